// The declaration reader over one entity file. Whatever the lines, each
// record is keyed by a name without white space, carries that name or
// none, a macro without quote or line end, and a code point exactly when
// one was set; warnings are whole lines; and the table joined from it
// reads back as written.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "declaration_reader.h"
#include "table_builder.h"
#include "messages.h"
#include "table_check.h"

namespace {
const bool named = (set_program_name("mxcrent"), true);
}  // namespace

namespace {

void check_record(const std::string& key, const entity& e) {
  if (key.empty()) std::abort();
  for (char c : key)
    if (std::isspace(static_cast<unsigned char>(c))) std::abort();
  if (!e.name.empty() && e.name != key) std::abort();
  if (e.unicode_set != (e.unicode != 0)) std::abort();
  if (e.latex_macro.find_first_of("\"\n") != std::string::npos) std::abort();
}

void check_messages(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (!line.starts_with("mxcrent: Entity \"")) std::abort();
  if (!text.empty() && text.back() != '\n') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  name_map names;
  code_point_map table;
  std::string messages;
  {
    captured_messages capture;
    read_entity_file(in, names);
    for (const auto& [key, e] : names) check_record(key, e);
    table = join_by_code_point(names);
    messages = capture.text();
  }
  check_messages(messages);
  check_round_trip(table);
  return 0;
}

// The table reader over an arbitrary table text. It stores what the
// stream reader that it replaced stores, and the replacer's table looks up
// the same; every stored entry has a name without white space and a macro
// on one line, U+FFFD always has a macro, and what is read, written again,
// reads back the same.
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "macro_table.h"
#include "messages.h"
#include "property.h"
#include "stream_table_reader.h"
#include "table_check.h"

namespace {
const bool named = (set_program_name("mxrplent"), true);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  code_point_map table;
  read_entities(std::string_view(text), table);
  std::istringstream in(text);
  code_point_map by_stream;
  read_entities_from_stream(in, by_stream);
  EXPECT_PROPERTY(table.size() == by_stream.size(), text);
  for (const auto& [code, e] : by_stream) {
    auto it = table.find(code);
    EXPECT_PROPERTY(it != table.end() && it->second.name == e.name &&
                        it->second.latex_macro == e.latex_macro,
                    text);
  }
  // The replacer's table, which reads each macro when it is looked up,
  // gives the same macro for every code and none for others.
  macro_table lines{file_text::copy_of(text)};
  for (const auto& [code, e] : table) {
    size_t at = lines.index_of(code);
    EXPECT_PROPERTY(at != macro_table::npos && lines.macro_at(at) == e.latex_macro, text);
    if (code < INT_MAX && !table.contains(code + 1))
      EXPECT_PROPERTY(lines.index_of(code + 1) == macro_table::npos, text);
  }
  for (const auto& [code, e] : table) {
    if (e.latex_macro.empty() || e.latex_macro.find('\n') != std::string::npos) std::abort();
    if (code == replacement_character) continue;
    if (e.name.empty()) std::abort();
    for (char c : e.name)
      if (std::isspace(static_cast<unsigned char>(c))) std::abort();
  }
  if (!table.contains(replacement_character)) std::abort();
  // The default U+FFFD has no name, so no line could hold it.
  if (table[replacement_character].name.empty()) table.erase(replacement_character);
  check_round_trip(table);
  return 0;
}

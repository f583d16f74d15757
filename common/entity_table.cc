#include "entity_table.h"

#include <istream>
#include <limits>
#include <ostream>
#include <string>

namespace {

constexpr size_t name_column_width = 25;

// Empty lines between entries whose code points lie `distance` apart.
int gap_lines(long long distance) {
  return (distance > 1) + (distance > 100) + (distance > 1000);
}

void write_entry(std::ostream& out, int code, const entity& e) {
  // A negative number from an entity file is written with its sign: as
  // two's complement it would read back as code point 0.
  long long magnitude = code < 0 ? -static_cast<long long>(code) : code;
  out << (code < 0 ? "0x-" : "0x") << std::hex << magnitude << std::dec << '\t' << e.name;
  // Longer names still need one blank before the quote to read back.
  size_t blanks = e.name.size() < name_column_width ? name_column_width - e.name.size() : 1;
  out << std::string(blanks, ' ') << '"' << e.latex_macro << "\"\n";
}

}  // namespace

void write_entity_file(std::ostream& out, const code_point_map& table) {
  int last_written = 0;
  for (const auto& [code, e] : table) {
    if (e.latex_macro.empty()) continue;
    if (last_written != 0) {
      long long distance = static_cast<long long>(code) - last_written;
      out << std::string(gap_lines(distance), '\n');
    }
    write_entry(out, code, e);
    last_written = code;
  }
}

std::istream& operator>>(std::istream& in, entity& e) {
  in >> e.name;
  std::string rest;
  std::getline(in, rest);
  size_t first = rest.find('"');
  size_t last = rest.rfind('"');
  if (first == std::string::npos) {
    rest.clear();
  } else {
    rest = rest.substr(first, last - first + 1);
    if (rest.size() > 1) rest = rest.substr(1, rest.size() - 2);
  }
  e.latex_macro = rest;
  return in;
}

void read_entities(std::istream& in, code_point_map& table) {
  std::string token;
  while (in >> token) {
    if (token[0] == '#') {
      in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
      continue;
    }
    entity e;
    if (!(in >> e)) break;
    if (e.latex_macro.empty()) continue;
    entity& stored = table[string_to_dec(token, hash_sign::ends_number)];
    stored.name = e.name;
    stored.latex_macro = e.latex_macro;
  }
  entity& replacement = table[replacement_character];
  if (replacement.latex_macro.empty()) replacement.latex_macro = default_replacement_macro;
}

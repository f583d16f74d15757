/*
 * Cuts a line into a name and a quoted value, then lets the value's first character, and after
 * that the name's prefix, decide which fields of the name's record are set. The map belongs to the
 * caller and records build up in it, so one line can supply a name's code point and a later one
 * its macro.
 */
#include "declaration_reader.h"

#include <cctype>

namespace {

// The cast matters for bytes of 0x80 and up: isspace is undefined for a negative char.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

struct declaration {
  std::string name;
  std::string value;
};

// Cuts name and value out of a line; false for a line that declares no
// general entity or ends before the value's closing quote.
bool parse_declaration(const std::string& line, declaration& d) {
  static const std::string keyword = "<!ENTITY ";
  size_t pos = line.find(keyword);
  if (pos == std::string::npos) return false;
  pos += keyword.size();
  while (pos < line.size() && is_space(line[pos])) ++pos;
  if (pos == line.size() || line[pos] == '%') return false;
  size_t name_end = pos;
  while (name_end < line.size() && !is_space(line[name_end])) ++name_end;
  if (name_end == line.size()) return false;
  // The search skips whatever stands between name and value, such as SDATA.
  size_t open_quote = line.find('"', name_end);
  if (open_quote == std::string::npos) return false;
  size_t close_quote = line.find('"', open_quote + 1);
  if (close_quote == std::string::npos) return false;
  d.name = line.substr(pos, name_end - pos);
  d.value = line.substr(open_quote + 1, close_quote - open_quote - 1);
  return true;
}

// "&#x00E9;" gives "x00E9": without "&#" and the closing ";".
std::string reference_text(const std::string& value) {
  // Below three characters the subtraction would wrap around.
  return value.size() < 3 ? std::string() : value.substr(2, value.size() - 3);
}

}  // namespace

void read_declaration_line(const std::string& line, name_map& names) {
  declaration d;
  if (!parse_declaration(line, d)) return;
  // Creates the record even when the code point then comes out as 0.
  entity& record = names[d.name];
  if (d.value.starts_with('&')) {
    record.set_name(d.name);
    record.set_unicode(string_to_dec(reference_text(d.value)));
  } else if (d.name.starts_with("uc--")) {
    record.set_name(d.name);
    record.set_unicode(string_to_dec(d.name.substr(4)));
    record.set_latex_macro(d.value);
  } else {
    record.set_latex_macro(d.value);
  }
}

void read_entity_file(std::istream& in, name_map& names) {
  std::string line;
  while (std::getline(in, line)) read_declaration_line(line, names);
}

// Writes the proof document for an entity table: a LaTeX file in UTF-8
// with region marks, as mxrplent reads it, that sets every character of
// the table four times -- outside any region, in a text region, in a math
// region and in a text math region.
//
// Usage: proof_document < mxents.txt > proof.utf8
#include <iostream>
#include <string>

#include "entity_table.h"
#include "messages.h"

namespace {
const bool named = (set_program_name("proof_document"), true);
}  // namespace

namespace {

// The region marks, as the replacer's input carries them.
constexpr int start_text = 0x98;
constexpr int end_text = 0x9C;
constexpr int start_math = 0x96;
constexpr int end_math = 0x97;
constexpr int start_text_math = 0x86;
constexpr int end_text_math = 0x87;

std::string utf8(int code_point) {
  std::string out;
  auto c = static_cast<unsigned>(code_point);
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// ASCII never reaches the table, and U+00A1 to U+00FF are written as
// Latin-1 bytes whatever the table says.
bool replaced_by_macro(int code_point) {
  return code_point > 0x7F && !(code_point >= 0xA1 && code_point <= 0xFF);
}

// One line per character. A letter follows it in text, so that a macro
// ending in a bare control word would run into it.
void write_character_line(std::ostream& out, int code_point) {
  std::string c = utf8(code_point);
  out << std::hex << code_point << std::dec << ": "
      << c << "x "
      << utf8(start_text) << c << "x" << utf8(end_text) << " "
      << "$" << utf8(start_math) << c << utf8(end_math) << "$ "
      << "$" << utf8(start_math) << "\\mathrm{" << utf8(start_text_math) << c
      << utf8(end_text_math) << "}" << utf8(end_math) << "$\\par\n";
}

}  // namespace

int main() {
  code_point_map table;
  read_entities(std::cin, table);

  std::cout << "\\documentclass{article}\n"
               "\\usepackage[latin1]{inputenc}\n"
               "\\usepackage[T1]{fontenc}\n"
               "\\usepackage{marlix}\n"
               "\\tracinglostchars=1\n"
               "\\setlength\\parindent{0pt}\n"
               "\\begin{document}\n";
  for (const auto& [code_point, record] : table) {
    if (replaced_by_macro(code_point)) write_character_line(std::cout, code_point);
  }
  std::cout << "\\typeout{proof: all characters set}\n"
               "\\end{document}\n";
  return 0;
}

// Writes the documents of the proof for an entity table, both in UTF-8.
//
//   proof_document proof [plain-text-math] < mxents.txt > proof.utf8
//     The document mxrplent converts: every character of the table and
//     U+00A1 to U+00FF in four region kinds -- outside any region, in a
//     text region, in a math region and in a text math region inside
//     math -- one line each, so that an error in the log names its
//     character and region kind. Each line sets the character once with
//     a letter after it (a control word must not run into the letter)
//     and once alone on a page of its own, whose bitmap is compared.
//     "plain-text-math" is for a replacer that writes bare math forms
//     in text math regions and runs a control word into a following
//     letter in math: no letter follows in math regions then, and text
//     math regions are set in \mathrm{...} instead of \text{...}.
//
//   proof_document reference UNICODE_MATH_TABLE < mxents.txt > reference.tex
//     The same characters as LaTeX's own tables set them: each one that
//     utf8 inputenc knows, in text, and each one that the math table
//     names with a command defined here, in math; one page each.
//
//   proof_document opentype < mxents.txt > reference-opentype.tex
//     The same characters for LuaLaTeX, each set alone from every
//     OpenType font below that has a glyph for it: the reference of the
//     characters that LaTeX's tables cannot set.
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <string_view>

#include "entity_table.h"
#include "messages.h"
#include "utf8_text.h"

namespace {

std::string hex(int code_point) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (int shift = code_point > 0xFFFF ? 16 : 12; shift >= 0; shift -= 4) {
    out += digits[(code_point >> shift) & 0xF];
  }
  return out;
}

std::string region(int start, const std::string& inside, int end) {
  return utf8(start) + inside + utf8(end);
}

// The characters proven: those the table gives a macro (ASCII never
// reaches it) and the Latin-1 ones, which mxrplent writes as bytes.
std::map<int, bool> proven_characters(const code_point_map& table) {
  std::map<int, bool> characters;
  for (const auto& [code_point, record] : table) {
    if (code_point > 0x7F) characters[code_point] = true;
  }
  for (int c = 0xA1; c <= 0xFF; ++c) characters[c] = true;
  return characters;
}

const char* const proof_preamble =
    "\\documentclass{article}\n"
    "\\usepackage[latin1]{inputenc}\n"
    "\\usepackage[T1]{fontenc}\n"
    "\\usepackage{lmodern}\n"
    "\\usepackage{marlix}\n"
    "\\input{proof-pages}\n"
    "\\begin{document}\n";

void write_proof(std::ostream& out, const code_point_map& table, bool text_math_in_text) {
  out << proof_preamble;
  for (const auto& [code_point, wanted] : proven_characters(table)) {
    const std::string c = utf8(code_point);
    const std::string math_letter = text_math_in_text ? "x" : "";
    const std::string text_math_box = text_math_in_text ? "\\text{" : "\\mathrm{";
    auto line = [&](const char* kind, const std::string& checked, const std::string& glyph) {
      out << "\\proofline{" << hex(code_point) << "}{" << kind << "}{" << checked << "}{"
          << glyph << "}\n";
    };
    line("outside", c + "x", c);
    line("text", region(start_text_delimiter, c + "x", end_text_delimiter),
         region(start_text_delimiter, c, end_text_delimiter));
    line("math", "$" + region(start_math_delimiter, c + math_letter, end_math_delimiter) + "$",
         "$" + region(start_math_delimiter, c, end_math_delimiter) + "$");
    auto text_math = [&](const std::string& inside) {
      return "$" +
             region(start_math_delimiter,
                    text_math_box +
                        region(start_text_math_delimiter, inside, end_text_math_delimiter) + "}",
                    end_math_delimiter) +
             "$";
    };
    line("text-math", text_math(c + math_letter), text_math(c));
  }
  out << "\\typeout{proof: all characters set}\n"
         "\\end{document}\n";
}

// unicode-math-table.tex: \UnicodeMathSymbol{"021D6}{\Nwarrow  }{\mathrel}{...}.
// Accents and the like take an argument and stand for no glyph alone.
bool takes_argument(const std::string& line) {
  return line.find("}{\\mathaccent") != std::string::npos ||
         line.find("}{\\mathbotaccent") != std::string::npos ||
         line.find("}{\\mathover}") != std::string::npos ||
         line.find("}{\\mathunder}") != std::string::npos;
}

std::map<int, std::string> math_table_names(std::istream& in) {
  std::map<int, std::string> names;
  const std::string_view key = "\\UnicodeMathSymbol{\"";
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0 || takes_argument(line)) continue;
    std::size_t end = line.find('}', key.size());
    std::size_t name = line.find('\\', end);
    if (end == std::string::npos || name == std::string::npos) continue;
    std::size_t name_end = line.find_first_of(" }", name + 1);
    if (name_end == std::string::npos) continue;
    int code_point = std::stoi(line.substr(key.size(), end - key.size()), nullptr, 16);
    names.emplace(code_point, line.substr(name, name_end - name));
  }
  return names;
}

const char* const reference_preamble =
    "\\documentclass{article}\n"
    "\\usepackage[utf8]{inputenc}\n"
    // T2A last of the Cyrillic ones, whose utf8 table then wins
    "\\usepackage[OT2,X2,T2C,T2B,LGR,T2A,T1]{fontenc}\n"
    "\\usepackage{lmodern}\n"
    "\\usepackage{textcomp}\n"
    "\\usepackage{textalpha}\n"
    "\\usepackage{xcolor}\n"  // pmboxdraw's shades are grey only with colour
    "\\usepackage{pmboxdraw}\n"
    "\\usepackage{amsmath}\n"
    "\\usepackage{amssymb}\n"
    "\\usepackage{stmaryrd}\n"
    "\\input{proof-pages}\n"
    "\\begin{document}\n";

void write_reference(std::ostream& out, const code_point_map& table,
                     const std::map<int, std::string>& math_names) {
  out << reference_preamble;
  for (const auto& [code_point, wanted] : proven_characters(table)) {
    const std::string c = utf8(code_point);
    bool cyrillic = code_point >= 0x400 && code_point <= 0x52F;
    out << "\\referencetext" << (cyrillic ? "[T2A,T2B,T2C,X2,OT2]" : "") << "{" << hex(code_point)
        << "}{" << c << "}\n";
    auto name = math_names.find(code_point);
    if (name != math_names.end()) {
      out << "\\referencemath{" << hex(code_point) << "}{" << name->second << "}\n";
    }
  }
  out << "\\end{document}\n";
}

// The reference fonts, each from a Debian package: Computer Modern's own
// design first, then the two with the widest reach, and for what none of
// them has, DejaVu Serif (its subscript letters).
struct opentype_font {
  const char* tag;
  const char* file;
  const char* package;
  bool fallback = false;
};
const opentype_font opentype_fonts[] = {
    {"lm-math", "latinmodern-math.otf", "fonts-lmodern"},
    {"lm-roman", "lmroman10-regular.otf", "fonts-lmodern"},
    {"stix-math", "STIXMath-Regular.otf", "fonts-stix"},
    {"freeserif", "FreeSerif.otf", "fonts-freefont-otf"},
    {"dejavu-serif", "DejaVuSerif.ttf", "fonts-dejavu-core", true},
};

void write_opentype_reference(std::ostream& out, const code_point_map& table) {
  out << "\\documentclass{article}\n"
         "\\input{proof-pages}\n";
  for (const opentype_font& font : opentype_fonts) {
    out << "\\referencefont" << (font.fallback ? "[fallback]" : "") << "{" << font.tag << "}{"
        << font.file << "}{" << font.package << "}\n";
  }
  out << "\\begin{document}\n";
  for (const auto& [code_point, wanted] : proven_characters(table)) {
    out << "\\referenceglyph{" << hex(code_point) << "}\n";
  }
  out << "\\end{document}\n";
}

int usage() {
  report("usage: proof_document proof [plain-text-math] | reference UNICODE_MATH_TABLE | opentype");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  set_program_name("proof_document");
  if (argc < 2) return usage();
  const std::string mode = argv[1];
  code_point_map table;
  read_entities(std::cin, table);
  if (mode == "proof" && argc <= 3) {
    bool text_math_in_text = argc < 3 || std::string(argv[2]) != "plain-text-math";
    write_proof(std::cout, table, text_math_in_text);
    return 0;
  }
  if (mode == "reference" && argc == 3) {
    std::ifstream math_table(argv[2]);
    if (!math_table) {
      report(std::string("cannot read ") + argv[2]);
      return 1;
    }
    write_reference(std::cout, table, math_table_names(math_table));
    return 0;
  }
  if (mode == "opentype" && argc == 2) {
    write_opentype_reference(std::cout, table);
    return 0;
  }
  return usage();
}

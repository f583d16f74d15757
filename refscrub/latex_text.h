// What LaTeX's letter, character and accent commands typeset, as XML
// character data: the tables of text_commands.h put to use.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What a letter or a control word gives as text, and as a base for an
// accent: its code point, or 0 if it is not one character.
struct text_unit {
  std::string_view text;
  char32_t code_point = 0;
  bool known = false;
};

// A font of plain TeX's naming (\tenrm, \ninesl, \slnine, \SMC): a size
// from five to twelve and a shape, in either order. It sets nothing itself,
// and its shape is italic for it and sl ones.
enum class font_shape { none, upright, italic };
font_shape plain_font_shape(std::string_view name);

// "&#xe9;": lower-case hexadecimal digits.
void append_code_point(std::string& out, char32_t code_point);

// A control word's text, by its name without the backslash; an unknown
// one gives its name, and known is false. A font name gives nothing.
text_unit control_word_text(std::string_view name);

// An accent command with its argument, as a rule matched it: "\'e",
// "\v{s}", "\c c", "\'{\i}", "\'{\"u}", "\t{oo}", "\'{}", or "\'{e" whose
// brace the match leaves open.
struct accent_text {
  std::string text;      // what it typesets; empty when the argument is no letter
  size_t taken = 0;      // the bytes of the match that it takes
  bool brace_left_open = false;  // its argument's "{" is still open after `taken`
};
accent_text read_accent(std::string_view matched);

// What TeX's special ASCII characters are written as in text and text
// math regions: the one list, from which the copiers' tables derive.
#pragma once

#include <array>
#include <string_view>

namespace text_escapes_detail {

// TeX's special characters, and the ones that form ligatures or
// punctuation spacing, written so that they print as themselves.
constexpr std::array<const char*, 128> make_text_escapes() {
  std::array<const char*, 128> escapes{};
  escapes['!'] = "!{}";
  escapes['"'] = "{\\mbox{\\char34{}}}";
  escapes['#'] = "\\#";
  escapes['$'] = "\\$";
  escapes['%'] = "\\%";
  escapes['&'] = "\\&";
  escapes['\''] = "'{}";
  escapes['-'] = "-{}";
  escapes['<'] = "<{}";
  escapes['>'] = ">{}";
  escapes['?'] = "?{}";
  escapes['\\'] = "{\\mbox{\\char92{}}}";
  escapes['^'] = "{\\mbox{\\char94{}}}";
  escapes['_'] = "{\\mbox{\\char95{}}}";
  escapes['`'] = "`{}";
  escapes['{'] = "\\{";
  escapes['}'] = "\\}";
  escapes['~'] = "{\\mbox{\\char126{}}}";
  return escapes;
}

inline constexpr std::array<const char*, 128> text_escapes = make_text_escapes();

}  // namespace text_escapes_detail

// What an ASCII byte is written as in text and text math regions; empty
// for a byte that stays as it is.
constexpr std::string_view text_escape(unsigned char byte) {
  if (byte >= text_escapes_detail::text_escapes.size()) return {};
  const char* escape = text_escapes_detail::text_escapes[byte];
  if (escape == nullptr) return {};
  return escape;
}

// Control characters, which stop pdfLaTeX in text ("Text line contains an
// invalid character", or no Unicode character defined): text regions drop
// them with a warning. Tab, line feed, form feed and carriage return are
// white space to TeX and stay.
constexpr bool is_dropped_control(unsigned char byte) {
  return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\f' && byte != '\r') ||
         byte == 0x7F;
}

// The bytes that text regions do not copy as they are.
constexpr bool changes_in_text(unsigned char byte) {
  return !text_escape(byte).empty() || is_dropped_control(byte);
}

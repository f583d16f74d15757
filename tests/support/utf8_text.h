// Text for the replacer's tests: the UTF-8 bytes of a code point, and the
// region marks as its input carries them.
#pragma once

#include <string>

#include "region_marks.h"

// The UTF-8 bytes of `code`, also for values that are no character
// (surrogates, and up to 0x1FFFFF).
inline std::string utf8(int code) {
  std::string bytes;
  auto c = static_cast<unsigned>(code);
  if (c < 0x80) {
    bytes += static_cast<char>(c);
  } else if (c < 0x800) {
    bytes += static_cast<char>(0xC0 | (c >> 6));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    bytes += static_cast<char>(0xE0 | (c >> 12));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (c >> 18));
    bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  }
  return bytes;
}

inline const std::string start_text = utf8(start_text_delimiter);
inline const std::string end_text = utf8(end_text_delimiter);
inline const std::string start_math = utf8(start_math_delimiter);
inline const std::string end_math = utf8(end_math_delimiter);
inline const std::string start_text_math = utf8(start_text_math_delimiter);
inline const std::string end_text_math = utf8(end_text_math_delimiter);

// The regions that the six delimiter characters open and close, and the
// stack of the regions open at the current point of the text.
#pragma once

#include <stack>
#include <vector>

enum class status { outside, text, math, text_math };

using status_stack = std::stack<status, std::vector<status>>;

// Text regions escape TeX's special characters; math regions adapt macros.
inline bool escapes_ascii(status region) {
  return region == status::text || region == status::text_math;
}
inline bool in_math(status region) {
  return region == status::math || region == status::text_math;
}

// The delimiter characters, each two bytes of UTF-8 (C2 xx).
inline constexpr int start_text_delimiter = 0x98;
inline constexpr int end_text_delimiter = 0x9C;
inline constexpr int start_math_delimiter = 0x96;
inline constexpr int end_math_delimiter = 0x97;
inline constexpr int start_text_math_delimiter = 0x86;
inline constexpr int end_text_math_delimiter = 0x87;

// Applies `code` to the stack if it is a delimiter, reporting one that
// does not fit where it stands; false for every other code point.
bool handle_delimiter(int code, status_stack& stack);

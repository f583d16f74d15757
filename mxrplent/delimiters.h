// The regions that the six delimiter characters open and close, and the
// stack of the regions open at the current point of the text.
#pragma once

#include "region_marks.h"
#include "status_stack.h"

// Text regions escape TeX's special characters; math regions adapt macros.
inline bool escapes_ascii(status region) {
  return region == status::text || region == status::text_math;
}
inline bool in_math(status region) {
  return region == status::math || region == status::text_math;
}


// Applies `code` to the stack if it is a delimiter, reporting one that
// does not fit where it stands; false for every other code point.
bool handle_delimiter(int code, status_stack& stack);

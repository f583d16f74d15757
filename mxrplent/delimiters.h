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


// What a delimiter does: the region it opens or closes.
struct mark_action {
  bool is_mark = false;
  bool opens = false;
  status region = status::outside;
};

constexpr mark_action mark_action_of(int code) {
  switch (code) {
    case start_text_delimiter: return {true, true, status::text};
    case start_math_delimiter: return {true, true, status::math};
    case start_text_math_delimiter: return {true, true, status::text_math};
    case end_text_delimiter: return {true, false, status::text};
    case end_math_delimiter: return {true, false, status::math};
    case end_text_math_delimiter: return {true, false, status::text_math};
    default: return {};
  }
}

// Opening `region` where `top` is open is reported: text math belongs
// in math, and the others do not nest in themselves.
constexpr bool is_strange_opening(status region, status top) {
  return region == status::text_math ? top != status::math : top == region;
}

// Whether the delimiter applies to the stack without a word: an opening
// that is not strange, or the end of the region open at the top.
constexpr bool applies_quietly(mark_action action, status top) {
  return action.is_mark && (action.opens ? !is_strange_opening(action.region, top)
                                         : top == action.region);
}

void report_strange_nesting(const char* what);
void report_unmatched_end(status top, const char* without_start, const char* after_other);

namespace delimiters_detail {

inline void open_region(status region, const char* what, status_stack& stack) {
  if (is_strange_opening(region, stack.top())) [[unlikely]]
    report_strange_nesting(what);
  stack.push(region);
}

// An end delimiter closes only its own region; anything else stays open.
inline void close_region(status region, const char* without_start, const char* after_other,
                         status_stack& stack) {
  if (stack.top() == region) [[likely]] {
    stack.pop();
  } else {
    report_unmatched_end(stack.top(), without_start, after_other);
  }
}

}  // namespace delimiters_detail

// Applies `code` to the stack if it is a delimiter, reporting one that
// does not fit where it stands; false for every other code point. Inline,
// for the copier meets a mark every few dozen characters.
inline bool handle_delimiter(int code, status_stack& stack) {
  using delimiters_detail::close_region;
  using delimiters_detail::open_region;
  switch (code) {
    case start_text_delimiter:
      open_region(status::text, "text", stack);
      return true;
    case start_math_delimiter:
      open_region(status::math, "math", stack);
      return true;
    case start_text_math_delimiter:
      open_region(status::text_math, "text math", stack);
      return true;
    case end_text_delimiter:
      close_region(status::text, "end delimiter without start delimiter",
                   "end text delimiter after another start delimiter", stack);
      return true;
    case end_math_delimiter:
      close_region(status::math, "end math delimiter without start math delimiter",
                   "end math delimiter after another start delimiter", stack);
      return true;
    case end_text_math_delimiter:
      close_region(status::text_math,
                   "end text math delimiter without start text math delimiter",
                   "end text math delimiter after another start delimiter", stack);
      return true;
    default:
      return false;
  }
}

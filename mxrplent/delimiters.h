// The regions that the six delimiter characters open and close, and the
// stack of the regions open at the current point of the text.
#pragma once

#include <array>

#include "region_marks.h"
#include "status_stack.h"
#include "utf8.h"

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

// Whether the two bytes `lead` and `second` are a region mark.
constexpr bool is_region_mark(unsigned char lead, unsigned char second) {
  return lead == region_mark_lead && is_continuation(second) &&
         mark_action_of(add_continuation(lead_bits(lead, 2), second)).is_mark;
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

// What is said of a region's delimiters where they do not fit, by kind.
struct region_words {
  status region;
  const char* name;           // in "strange nesting of NAME delimiters"
  const char* without_start;  // an end with no region open
  const char* after_other;    // an end where another region is open
};

inline constexpr std::array<region_words, region_kind_count> words_of_region = {{
    {status::outside, "", "", ""},  // no delimiter opens it
    {status::text, "text", "end delimiter without start delimiter",
     "end text delimiter after another start delimiter"},
    {status::math, "math", "end math delimiter without start math delimiter",
     "end math delimiter after another start delimiter"},
    {status::text_math, "text math", "end text math delimiter without start text math delimiter",
     "end text math delimiter after another start delimiter"},
}};
static_assert(has_a_row_for_each_kind(words_of_region), "a region kind has no words");

}  // namespace delimiters_detail

// Applies `code` to the stack if it is a delimiter, reporting one that
// does not fit where it stands: a strange opening opens all the same, and
// an end delimiter closes only its own region. False for every other code
// point.
inline bool handle_delimiter(int code, status_stack& stack) {
  const mark_action action = mark_action_of(code);
  if (!action.is_mark) return false;
  const bool fits = applies_quietly(action, stack.top());
  const auto& words = delimiters_detail::words_of_region[index_of(action.region)];
  if (action.opens) {
    if (!fits) [[unlikely]]
      report_strange_nesting(words.name);
    stack.push(action.region);
  } else if (fits) [[likely]] {
    stack.pop();
  } else {
    report_unmatched_end(stack.top(), words.without_start, words.after_other);
  }
  return true;
}

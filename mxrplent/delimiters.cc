#include "delimiters.h"

#include <string>

#include "messages.h"

namespace {

void open_region(status region, bool strange, const char* what, status_stack& stack) {
  if (strange) report(std::string("warning: strange nesting of ") + what + " delimiters");
  stack.push(region);
}

// An end delimiter closes only its own region; anything else stays open.
void close_region(status region, const char* without_start, const char* after_other,
                  status_stack& stack) {
  if (stack.top() == region) {
    stack.pop();
  } else if (stack.top() == status::outside) {
    report(std::string("Internal error: ") + without_start);
  } else {
    report(std::string("Internal error: ") + after_other);
  }
}

}  // namespace

bool handle_delimiter(int code, status_stack& stack) {
  switch (code) {
    case start_text_delimiter:
      open_region(status::text, stack.top() == status::text, "text", stack);
      return true;
    case start_math_delimiter:
      open_region(status::math, stack.top() == status::math, "math", stack);
      return true;
    case start_text_math_delimiter:
      open_region(status::text_math, stack.top() != status::math, "text math", stack);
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

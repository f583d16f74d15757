/*
 * Runs short strings of delimiter letters through handle_delimiter() and compares both the regions
 * left open and the exact text on stderr. A second test feeds it codes that are no delimiters and
 * expects the stack untouched.
 */
#include "delimiters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Delimiters by letter: upper case starts, lower case ends; T text,
// M math, X text math.
int delimiter_for(char letter) {
  switch (letter) {
    case 'T': return start_text_delimiter;
    case 't': return end_text_delimiter;
    case 'M': return start_math_delimiter;
    case 'm': return end_math_delimiter;
    case 'X': return start_text_math_delimiter;
    default: return end_text_math_delimiter;
  }
}

// Takes the stack by value, so emptying it here leaves the caller's as it was. The top comes off
// first, hence the insertion at the front.
std::vector<status> contents(status_stack stack) {
  std::vector<status> bottom_up;
  for (; !stack.empty(); stack.pop()) bottom_up.insert(bottom_up.begin(), stack.top());
  return bottom_up;
}

struct nesting_case {
  const char* delimiters;
  std::vector<status> stack;  // after them, bottom first
  // The whole of stderr, in order; empty where the delimiters nest quietly.
  std::string messages;
};

const std::string text_nesting = "mxrplent: warning: strange nesting of text delimiters\n";
const std::string math_nesting = "mxrplent: warning: strange nesting of math delimiters\n";
const std::string text_math_nesting =
    "mxrplent: warning: strange nesting of text math delimiters\n";

// Short names keep the table readable: {o, M, T} is text inside math inside nothing.
constexpr status o = status::outside, T = status::text, M = status::math,
                 X = status::text_math;

TEST(HandleDelimiter, TracksRegionsAndReportsWhatDoesNotFit) {
  // A strange opening is reported but still pushed, so "TT" leaves two text regions and needs two
  // ends. A wrong end is reported and pops nothing: in "Tmt" the m finds text on top and leaves
  // it, and the t then closes it, so only outside remains.
  const nesting_case cases[] = {
      {"Tt", {o}, ""},
      {"T", {o, T}, ""},
      {"TT", {o, T, T}, text_nesting},
      {"TTt", {o, T}, text_nesting},
      {"TTtt", {o}, text_nesting},
      {"MT", {o, M, T}, ""},
      {"MTt", {o, M}, ""},
      {"XT", {o, X, T}, text_math_nesting},
      {"MM", {o, M, M}, math_nesting},
      {"TM", {o, T, M}, ""},
      {"MXM", {o, M, X, M}, ""},
      {"MXx", {o, M}, ""},
      {"X", {o, X}, text_math_nesting},
      {"TX", {o, T, X}, text_math_nesting},
      {"XX", {o, X, X}, text_math_nesting + text_math_nesting},
      {"Xx", {o}, text_math_nesting},
      {"t", {o}, "mxrplent: Internal error: end delimiter without start delimiter\n"},
      {"m", {o}, "mxrplent: Internal error: end math delimiter without start math delimiter\n"},
      {"x", {o},
       "mxrplent: Internal error: end text math delimiter without start text math "
       "delimiter\n"},
      {"Mt", {o, M},
       "mxrplent: Internal error: end text delimiter after another start delimiter\n"},
      {"Tm", {o, T},
       "mxrplent: Internal error: end math delimiter after another start delimiter\n"},
      {"Tmt", {o},
       "mxrplent: Internal error: end math delimiter after another start delimiter\n"},
      {"Mx", {o, M},
       "mxrplent: Internal error: end text math delimiter after another start "
       "delimiter\n"},
      {"MXt", {o, M, X},
       "mxrplent: Internal error: end text delimiter after another start delimiter\n"},
  };
  for (const nesting_case& c : cases) {
    status_stack stack;
    // The bottom entry stands for no open region; handle_delimiter() reads the top even for the
    // first delimiter.
    stack.push(status::outside);
    // Capture starts anew for each case, so that messages do not run over into the next one.
    testing::internal::CaptureStderr();
    // The result says only that the code is a delimiter, so it is true even for one that is
    // reported.
    for (const char* letter = c.delimiters; *letter != '\0'; ++letter)
      EXPECT_TRUE(handle_delimiter(delimiter_for(*letter), stack)) << c.delimiters;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages) << c.delimiters;
    EXPECT_EQ(contents(stack), c.stack) << c.delimiters;
  }
}

TEST(HandleDelimiter, LeavesOtherCodePointsAlone) {
  for (int code : {0, 0x85, 0x88, 0x95, 0x99, 0x9B, 0x9D, 0xA0, 0x2701, 0xFFFD}) {
    status_stack stack;
    // With math open rather than outside, a code wrongly taken for the end of math would pop it
    // and show.
    stack.push(status::math);
    EXPECT_FALSE(handle_delimiter(code, stack)) << code;
    EXPECT_EQ(contents(stack), std::vector<status>{status::math}) << code;
  }
}

}  // namespace

// The rule that copies plain runs in one piece is there for speed only:
// with it and without it, refscrub writes the same.
#include <gtest/gtest.h>

#include "program_runner.h"
#include "random_text.h"

namespace {

const std::vector<std::string> pieces = {
    "a", "e", "d", "n", "ed", "x", " ", "\t", "\n", "\r", "\\", "{", "}", "$", "%", "%\n",
    "~", "&", "-", "--", "\"", "\"=", "<", ">", "\\'", "\\`", "\\^", "\\\"", "\\~", "\\r",
    "\\c", "o", "A", "\\emph{", "\\url{", "$^{\\mbox{\\scriptsize ", "}}$", "\\raise1ex",
    "\\hbox{\\underbar{\\scriptsize", "\\'on}}", "n\\textsuperscript{o}", "\\kern.2em",
    "\\relax", "\\aa", "{\\v s}", "\\#", "\\,", "\\/", "\\-", "\\mbox", "\\$", "\\%",
    "\\^^b{a}", "{\\`e}", "\\'{\\i}", "\\OE", "\\oe", "\\ss", std::string(1, '\0'), "\xc3\xa9",
    "abcdefghijklmnopqrstuvwxyz0123456789 ABCDEFGHIJ",
};

TEST(RefscrubEquivalence, PlainRunsChangeNothing) {
  std::mt19937 random(20261221);
  for (int round = 0; round < 300; ++round) {
    std::string input = random_text(random, pieces, 1 + round * 7);
    run_result fast = run_program(REFSCRUB_PATH, input);
    run_result reference = run_program(REFSCRUB_REFERENCE_PATH, input);
    ASSERT_EQ(fast.out, reference.out) << "round " << round;
    ASSERT_EQ(fast.err, reference.err) << "round " << round;
    ASSERT_EQ(fast.status, reference.status) << "round " << round;
  }
}

}  // namespace

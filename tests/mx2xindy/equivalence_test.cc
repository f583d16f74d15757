// The newline rule before a location tag takes the tag and gives it back,
// and the tables are the aligned kind, for speed only: the rules as first
// written, with the tag as trailing context, write the same.
#include <gtest/gtest.h>

#include "program_runner.h"
#include "random_text.h"

namespace {

const std::vector<std::string> pieces = {
    "<indexentry>", "<indexentry id=\"e\">", "</indexentry>", "<indexlocation>",
    "<indexlocation n=\"1\">", "</indexlocation>", "<index>", "</index>", "<glossary>",
    "<?xml version=\"1.0\"?>", "<!DOCTYPE index>", "<b>", "</b>", "<", ">", "!", "@", "|",
    "(", ")", "{", "}", "\"", "\\", "\\\"", " ", "  ", "\t", "\n", " \n ", "\n\t", "a", "key",
    "12", "see", std::string(1, '\0'), "\xc3\xa9",
};

TEST(Mx2xindyEquivalence, FastRulesChangeNothing) {
  std::mt19937 random(20261221);
  for (int round = 0; round < 300; ++round) {
    std::string input = random_text(random, pieces, 1 + round * 7);
    run_result fast = run_program(MX2XINDY_PATH, input);
    run_result reference = run_program(MX2XINDY_REFERENCE_PATH, input);
    ASSERT_EQ(fast.out, reference.out) << "round " << round;
    ASSERT_EQ(fast.err, reference.err) << "round " << round;
    ASSERT_EQ(fast.status, reference.status) << "round " << round;
  }
}

}  // namespace

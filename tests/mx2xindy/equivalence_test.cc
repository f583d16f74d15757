// For speed only, the newline rule before a location tag takes the tag
// and gives it back, and two rules hide what can no longer start a tag or
// an instruction: the rules without them, with the tag as trailing
// context, write the same. Both builds use flex's default tables.
#include <gtest/gtest.h>

#include "same_runs.h"

namespace {

const std::vector<std::string> pieces = {
    "<indexentry>", "<indexentry id=\"e\">", "</indexentry>", "<indexlocation>",
    "<indexlocation n=\"1\">", "</indexlocation>", "<index>", "</index>", "<glossary>",
    "<?xml version=\"1.0\"?>", "<!DOCTYPE index>", "<b>", "</b>", "<", ">", "!", "@", "|",
    "(", ")", "{", "}", "\"", "\\", "\\\"", " ", "  ", "\t", "\n", " \n ", "\n\t", "a", "key",
    "12", "see", std::string(1, '\0'), "\x01", "\xc3\xa9", "&amp;", "&#233;", "&#x2F;", "&",
    "<!-- c -->", "<?", "?>", "<?x", "<?x?>",
};

TEST(Mx2xindyEquivalence, FastRulesChangeNothing) {
  expect_same_runs(MX2XINDY_PATH, MX2XINDY_REFERENCE_PATH, pieces);
}

}  // namespace

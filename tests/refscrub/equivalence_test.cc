// The rule that copies plain runs in one piece and the full tables are
// there for speed only: without them, refscrub writes the same.
#include <gtest/gtest.h>

#include "same_runs.h"

namespace {

const std::vector<std::string> pieces = {
    "a", "e", "d", "n", "ed", "x", " ", "\t", "\n", "\r", "\\", "{", "}", "$", "%", "%\n",
    "~", "&", "-", "--", "\"", "\"=", "<", ">", "\\'", "\\`", "\\^", "\\\"", "\\~", "\\r",
    "\\c", "o", "A", "\\emph{", "\\url{", "$^{\\mbox{\\scriptsize ", "}}$", "\\raise1ex",
    "\\hbox{\\underbar{\\scriptsize", "\\'on}}", "n\\textsuperscript{o}", "\\kern.2em",
    "\\relax", "\\aa", "{\\v s}", "\\#", "\\,", "\\/", "\\-", "\\mbox", "\\$", "\\%",
    "\\^^b{a}", "{\\`e}", "\\'{\\i}", "\\OE", "\\oe", "\\ss", std::string(1, '\0'), "\xc3\xa9",
    "abcdefghijklmnopqrstuvwxyz0123456789 ABCDEFGHIJ",
    // control words and the states they lead to
    "\\TeX", "\\ldots", "\\em", "\\textit{", "\\v", "\\v ", "\\'{", "\\i", "\\unknown",
    "\\(", "\\)", "\\url", "\\path|", "\\verb+", "|", "+", "\\path{", "\\cite[p.~5]{",
    "\\ensuremath{", "\\mkbibparens{", "\\textsuperscript{", "\\kern-.15em", "\\\\", "\\ ",
    "``", "''", "'", "`", "\\{", "\\}", "\\t{oo}", "\\=\\ae", "  \n ",
};

TEST(RefscrubEquivalence, PlainRunsChangeNothing) {
  expect_same_runs(REFSCRUB_PATH, REFSCRUB_REFERENCE_PATH, pieces);
}

}  // namespace

// mx2xindy as a user runs it: an XML document on standard input, xindy raw
// index forms on standard output, messages and the exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "program_runner.h"
#include "temp_dir.h"
#include "utf8_text.h"
#include "write_errors.h"

namespace {

using namespace std::string_literals;

// A level without a printed form, as mx2xindy writes it: its sort text
// (quoted for the raw index), and again between the text marks, so that
// mxrplent writes it as text.
std::string level(const std::string& sort) {
  return "(\"" + sort + "\" \"" + start_text + sort + end_text + "\")";
}

// The form of an entry with these levels at location 1.
std::string at_one(const std::string& levels) {
  return "(indexentry :tkey (" + levels + ") :locref \"1\")\n";
}

const std::string worked_example_forms =
    "  (indexentry :tkey (" + level("alpha") + ") :locref \"3\")\n"
    " (indexentry :tkey ((\"gamma\" \"$\\\\gamma$\") " + level("function") + ") :locref \"17\")\n"
    " (indexentry :tkey (" + level("beta") + ") :attr \"emph\" :open-range :locref \"5\")\n"
    " (indexentry :tkey (" + level("delta") + ") :attr \"see\" :xref (\"alpha\" \"x\"))\n"
    " (indexentry :tkey (" + level("@-sign and \\\\\\\"o") + ") :locref \"4\")\n"
    "  \n";

// Starts a new process for every call, so line numbers and message counts never carry over from
// one case to the next.
run_result run_mx2xindy(const std::string& input) { return run_program(MX2XINDY_PATH, input); }

// An entry with the given key text, at location 1.
std::string entry(const std::string& key) {
  // The key goes in unescaped, which lets a case pass separators, an attribute such as
  // "beta|emph(", tags or bare newlines through it. The text adds no newline, so two entries
  // joined with + give forms with no space between them.
  return "<indexentry>" + key + "<indexlocation>1</indexlocation></indexentry>";
}

// The empty message text matters as much as the forms: the range beta opens and never closes is
// passed on without a complaint, because matching ranges is left to xindy.
TEST(Mx2xindy, ConvertsTheWorkedExample) {
  run_result r = run_mx2xindy(read_file(MX2XINDY_TEST_DATA "/worked_example.xml"));
  EXPECT_EQ(r.out, worked_example_forms);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// One row of the tables below. The last two fields default to a run without messages, so a row
// names them only when it expects a complaint.
struct scan_case {
  const char* name;
  // A std::string and not a char pointer, so that input may hold NUL bytes. A literal with a NUL
  // in it needs the s suffix, or the conversion stops at the first NUL.
  std::string input;
  std::string out;
  // Compared as a whole, so an additional message fails the case just as a lost one does.
  std::string err = "";
  // In these tests 0 is a run without messages, 1 a run that complained about the document but
  // converted on to its end, and 2 a fatal error, a file that could not be read or a wrong option.
  int status = 0;
};

// gtest finds this by argument-dependent lookup when it prints a parameter. Without it the report
// would show the struct as raw bytes.
void PrintTo(const scan_case& c, std::ostream* os) { *os << c.name; }

// Holds no state. It exists so that several tables can feed the one test body below, each through
// its own INSTANTIATE_TEST_SUITE_P.
class Mx2xindyRules : public testing::TestWithParam<scan_case> {};

// Checks output, messages and status with EXPECT and not ASSERT, so one failing case shows how all
// three came out.
TEST_P(Mx2xindyRules, ConvertsAsTheRulesSay) {
  const scan_case& c = GetParam();
  run_result r = run_mx2xindy(c.input);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
}

const scan_case entries_alone[] = {
    {"Plain", entry("alpha"), at_one(level("alpha")) + "\n"},
    {"PrintedFormAndLevels",
     "<indexentry>gamma@$\\gamma$!function\n  <indexlocation>17</indexlocation></indexentry>",
     "(indexentry :tkey ((\"gamma\" \"$\\\\gamma$\") " + level("function") +
         ") :locref \"17\")\n\n"},
    {"OpenRange", entry("beta|emph("),
     "(indexentry :tkey (" + level("beta") + ") :attr \"emph\" :open-range :locref \"1\")\n\n"},
    {"CrossReference", entry("delta|see{alpha!x}"),
     "(indexentry :tkey (" + level("delta") + ") :attr \"see\" :xref (\"alpha\" \"x\"))\n\n"},
    {"QuotedAtAndAccent", entry("\"@-sign and \\\"o"),
     at_one(level("@-sign and \\\\\\\"o")) + "\n"},
};
// The lambda puts the case's name into the test's name, as in
// WorkedExampleEntries/Mx2xindyRules.ConvertsAsTheRulesSay/Plain. gtest accepts only letters,
// digits and underscores there and wants each name once per table; a new row that breaks this
// stops the whole program, not just its own case.
INSTANTIATE_TEST_SUITE_P(WorkedExampleEntries, Mx2xindyRules, testing::ValuesIn(entries_alone),
                         [](const auto& info) { return std::string(info.param.name); });

// Blanks at the ends of each string are not part of it; a run of them
// inside becomes one space, a single one stays as it is.
const scan_case blanks_and_newlines[] = {
    {"BlanksAtTheEndsLeftOut", entry(" a\t") + entry("\n\ta \t\n \t") + entry("a\n\n"),
     at_one(level("a")) + at_one(level("a")) + at_one(level("a")) + "\n"},
    {"EntryOverSeveralLines",
     "<indexentry>\n  prices\n  <indexlocation>\n    4\n  </indexlocation>\n</indexentry>",
     "(indexentry :tkey (" + level("prices") + ") :locref \"4\")\n\n"},
    {"EachLevelAndPartTrimmed", entry(" a ! b @ B ! c |  emph "),
     "(indexentry :tkey (" + level("a") + " (\"b\" \"B\") " + level("c") +
         ") :attr \"emph\" :locref \"1\")\n\n"},
    {"TargetsTrimmed", entry("a|see{ b ! c }"),
     "(indexentry :tkey (" + level("a") + ") :attr \"see\" :xref (\"b\" \"c\"))\n\n"},
    {"RunsInsideBecomeOneSpace", entry("a \tb  c\nd\te"), at_one(level("a b c d\te")) + "\n"},
    {"NewlineInsideLocationIsSpace",
     "<indexentry>a<indexlocation> 1\n2 </indexlocation></indexentry>",
     "(indexentry :tkey (" + level("a") + ") :locref \"1 2\")\n\n"},
    {"QuotedBlankAndControlSpaceStay", entry("a\" !\\L\\ "),
     at_one(level("a ") + " " + level("\\\\L\\\\ ")) + "\n"},
    {"BlanksOutsideEntriesBecomeOneSpace", "x  \t y\tz", "  \n"},
    {"BlanksBeforeStartTagSkipped", " \t" + entry("a"), at_one(level("a")) + "\n"},
    {"NewlineBeforeLocationTagOutsideEntryDropped", "\n<indexlocation>", "\n"},
};
INSTANTIATE_TEST_SUITE_P(Blanks, Mx2xindyRules, testing::ValuesIn(blanks_and_newlines),
                         [](const auto& info) { return std::string(info.param.name); });

const scan_case quoting[] = {
    {"QuotedSpecials", entry("a\"!b\"@c\"|d\"\"\"\\\"<e"),
     at_one(level("a!b@c|d\\\"\\\\<e")) + "\n"},
    {"QuotedInAttribute", entry("a|x\"(\"{\"|"),
     "(indexentry :tkey (" + level("a") + ") :attr \"x({|\" :locref \"1\")\n\n"},
    {"QuotedNewlineStaysNewline", entry("a\"\nb"), at_one(level("a\nb")) + "\n"},
    {"QuotedNul", entry("a\"\0b"s), at_one(level("a\0b"s)) + "\n"},
    {"NulInKeyCopied", entry("a\0b"s), at_one(level("a\0b"s)) + "\n"},
    {"QuoteAtEndWritesNothing", "x\"", "\n"},
    {"BackslashAloneInKey", entry("\\alpha"), at_one(level("\\\\alpha")) + "\n"},
};
INSTANTIATE_TEST_SUITE_P(Quoting, Mx2xindyRules, testing::ValuesIn(quoting),
                         [](const auto& info) { return std::string(info.param.name); });

const scan_case keys_and_attributes[] = {
    {"MultipleAtsAndBars", "\n\n" + entry("a@b@c|x|y"),
     "  (indexentry :tkey ((\"a\" \"bc\")) :attr \"xy\" :locref \"1\")\n\n",
     "line 3: multiple @'s\nline 3: multiple |'s\n", 1},
    {"OneAtPerLevel", entry("k@p!q@r"), at_one("(\"k\" \"p\") (\"q\" \"r\")") + "\n"},
    {"BarAfterPrintedForm", entry("k@p|emph"),
     "(indexentry :tkey ((\"k\" \"p\")) :attr \"emph\" :locref \"1\")\n\n"},
    {"EmptyAttribute", entry("a|"),
     "(indexentry :tkey (" + level("a") + ") :attr \"\" :locref \"1\")\n\n"},
    {"CloseRange", entry("a|)"),
     "(indexentry :tkey (" + level("a") + ") :attr \"\" :close-range :locref \"1\")\n\n"},
    {"LaterRangeMarkDecides", entry("a|e(m)ph"),
     "(indexentry :tkey (" + level("a") + ") :attr \"emph\" :close-range :locref \"1\")\n\n"},
    {"RangeMarkResetsPerEntry", entry("a|(") + entry("b|x"),
     "(indexentry :tkey (" + level("a") + ") :attr \"\" :open-range :locref \"1\")\n"
     "(indexentry :tkey (" + level("b") + ") :attr \"x\" :locref \"1\")\n\n"},
    {"ColonIsAKeyCharacter", entry("a:b"), at_one(level("a:b")) + "\n"},
    {"LineNumbersCountTagAndQuotedNewlines", "<x\n>\"\n\n" + entry("a@b@"),
     " (indexentry :tkey ((\"a\" \"b\")) :locref \"1\")\n\n", "line 4: multiple @'s\n", 1},
    {"MessageLineAfterDroppedNewline",
     "<indexentry>a@b\n<indexlocation>1</indexlocation></indexentry>"
     "<indexentry>c@d@<indexlocation>1</indexlocation></indexentry>",
     "(indexentry :tkey ((\"a\" \"b\")) :locref \"1\")\n"
     "(indexentry :tkey ((\"c\" \"d\")) :locref \"1\")\n\n",
     "line 2: multiple @'s\n", 1},
};
INSTANTIATE_TEST_SUITE_P(KeysAndAttributes, Mx2xindyRules, testing::ValuesIn(keys_and_attributes),
                         [](const auto& info) { return std::string(info.param.name); });

// xindy stops its whole run at an empty string in a key, a printed form
// or a target: such an entry is reported and left out, and of an empty
// level at the end only the level. Blanks alone count as empty.
const scan_case empty_strings[] = {
    {"EmptyKey", entry("") + entry(" \n "), "\n",
     "line 1: empty key level: entry left out\nline 2: empty key level: entry left out\n", 1},
    {"EmptyLevelFirstOrInside", entry("!a") + entry("a! !b"), "\n",
     "line 1: empty key level: entry left out\nline 1: empty key level: entry left out\n", 1},
    {"EmptyLevelsAtTheEnd", entry("a!") + entry("a!b! ! "),
     at_one(level("a")) + at_one(level("a") + " " + level("b")) + "\n",
     "line 1: empty last key level left out\nline 1: empty last key level left out\n", 1},
    {"EmptySortKey", entry("@a") + entry("a! @b"), "\n",
     "line 1: empty sort key: entry left out\nline 1: empty sort key: entry left out\n", 1},
    {"EmptyPrintedForm", entry("a@ !b@"), at_one(level("a") + " " + level("b")) + "\n",
     "line 1: empty printed form left out\nline 1: empty printed form left out\n", 1},
    {"EmptyTarget", entry("a|see{}") + entry("a|see{ !b}"), "\n",
     "line 1: empty cross-reference target: entry left out\n"
     "line 1: empty cross-reference target: entry left out\n", 1},
    {"EmptyTargetLevelAtTheEnd", entry("a|see{b!}"),
     "(indexentry :tkey (" + level("a") + ") :attr \"see\" :xref (\"b\"))\n\n",
     "line 1: empty last cross-reference level left out\n", 1},
    {"EmptyLocation", "<indexentry>a<indexlocation> \n </indexlocation></indexentry>", "\n",
     "line 2: empty location: entry left out\n", 1},
    {"OnlyTheEntryGoes", entry("a") + "\n" + entry("!") + "\n" + entry("b"),
     at_one(level("a")) + "  " + at_one(level("b")) + "\n",
     "line 2: empty key level: entry left out\n", 1},
};
INSTANTIATE_TEST_SUITE_P(EmptyStrings, Mx2xindyRules, testing::ValuesIn(empty_strings),
                         [](const auto& info) { return std::string(info.param.name); });

// The targets end at the brace that closes the first one; what follows up
// to the location is reported and left out.
const scan_case cross_references[] = {
    {"SeveralTargets", entry("d|see{a!b!c}"),
     "(indexentry :tkey (" + level("d") + ") :attr \"see\" :xref (\"a\" \"b\" \"c\"))\n\n"},
    {"LocationTextDropped", "<indexentry>d|see{a}<indexlocation>12 b</indexlocation>x</indexentry>",
     "(indexentry :tkey (" + level("d") + ") :attr \"see\" :xref (\"a\"))\n\n"},
    {"BracesInsideTargetsPairUp", entry("d|see{\\emph{a!b}!{b}c}"),
     "(indexentry :tkey (" + level("d") + ") :attr \"see\" :xref (\"\\\\emph{a!b}\" \"{b}c\"))\n\n"},
    {"BlanksAfterTheBrace", "<indexentry>d|see{a} \n <indexlocation>2</indexlocation></indexentry>",
     "(indexentry :tkey (" + level("d") + ") :attr \"see\" :xref (\"a\"))\n\n"},
    {"TextAfterTheBrace",
     entry("centre mark|see{hole-punch mark}|indexother") + "\n" + entry("b|book{N}\\q\"x<i>y</i>"),
     "(indexentry :tkey (" + level("centre mark") +
         ") :attr \"see\" :xref (\"hole-punch mark\"))\n"
         " (indexentry :tkey (" + level("b") + ") :attr \"book\" :xref (\"N\"))\n\n",
     "line 1: text after the cross-reference left out\n"
     "line 2: text after the cross-reference left out\n", 1},
    {"LocationBeforeTheBrace", entry("d|see{a!\\b{c") + entry("e"),
     "(indexentry :tkey (" + level("d") + ") :attr \"see\" :xref (\"a\" \"\\\\b{c\"))\n" +
         at_one(level("e")) + "\n",
     "line 1: unclosed cross-reference\n", 1},
    {"TargetsWithoutLocation", "<indexentry>d|see{a}</indexentry>",
     "(indexentry :tkey (" + level("d") + ") :attr \"see\" :xref (\"a\"))\n\n"},
};
INSTANTIATE_TEST_SUITE_P(CrossReferences, Mx2xindyRules, testing::ValuesIn(cross_references),
                         [](const auto& info) { return std::string(info.param.name); });

// No tag of the XML goes into a string: tags inside text are left out,
// their content stays.
const scan_case tags_and_declarations[] = {
    {"TagsInTextLeftOut", entry("a<i class=\"x\">b</i>@<b\n>c<!-- d -->"),
     at_one("(\"ab\" \"c\")") + "\n"},
    {"LocationTagInLocation",
     "<indexentry>a<indexlocation>1<indexlocation>2</indexlocation></indexentry>",
     "(indexentry :tkey (" + level("a") + ") :locref \"12\")\n\n",
     "line 1: misplaced location tag left out\n", 1},
    {"EntryStartTagWithAttributes",
     "<indexentry id=\"e2\">a<indexlocation n=\"x\">1</indexlocation></indexentry>",
     at_one(level("a")) + "\n"},
    {"NotEntryStartTags", entry("a<indexentryx><indexentry\tid=\"1\"><indexentry\n>b"),
     at_one(level("ab")) + "\n"},
    {"ContainersSkippedWithTheirBlanks",
     "<index lang=\"en\"> \t" + entry("a") + " </index>\n<glossary>\t</glossary>",
     at_one(level("a")) + " \n"},
    {"ProcessingInstructionToLastEndOnItsLine", "<?a?>b?> c\n", "  \n"},
    {"ProcessingInstructionWithoutEndOnItsLine", entry("a<?pi\n?>b"), at_one(level("ab")) + "\n"},
    {"ProcessingInstructionBeforeANul",
     "<indexentry><?x v=\"1\"?>\0\\\\\"@<b>see\"\n><indexlocation>1</indexlocation></indexentry>"s,
     at_one("(\"\0\\\\\\\\\\\"\" \"see\n>\")"s) + "\n"},
    {"DoctypeEndsAtFirstGreaterThan", "<!DOCTYPE index [ <!ENTITY a \"b\"> ]>", " \n"},
    {"EmptyInput", "", "\n"},
    {"TextOutsideEntriesDropped", "ab\0\xff"s, "\n"},
    {"BytesAbove127Copied", entry("\xe9\xff"), at_one(level("\xe9\xff")) + "\n"},
};
INSTANTIATE_TEST_SUITE_P(TagsAndDeclarations, Mx2xindyRules,
                         testing::ValuesIn(tags_and_declarations),
                         [](const auto& info) { return std::string(info.param.name); });

// xindy evaluates every form it reads: between the forms only blanks.
const scan_case between_forms[] = {
    {"QuotedCharactersDropped", "<index>\n\"(\"e\"x\"t\":\"s\")\n" + entry("a") + "\"(\"x\")",
     "  " + at_one(level("a")) + "\n"},
    {"BackslashQuoteDropped", "x\\\"y", "\n"},
    {"QuotedBackslashDropped", "x\"\\y", "\n"},
    {"QuotedNewlineDropped", "\"\n" + entry("a@b@"),
     "(indexentry :tkey ((\"a\" \"b\")) :locref \"1\")\n\n", "line 2: multiple @'s\n", 1},
    {"QuotedNulAtEndDropped", "x\"\0"s, "\n"},
    {"CommentBetweenEntriesDropped", entry("a") + "\n<!-- built by hand -->\n" + entry("b"),
     at_one(level("a")) + "  " + at_one(level("b")) + "\n"},
    {"OtherTagsOutsideEntriesDropped", "<b>(x)</b><?pi\n?><indexlocation></indexentry>", "\n"},
    {"AfterTheLocationDropped",
     "<indexentry>a<indexlocation>1</indexlocation>\"(<i>y</i>\\\"z </indexentry>",
     at_one(level("a")) + "\n"},
};
INSTANTIATE_TEST_SUITE_P(BetweenForms, Mx2xindyRules, testing::ValuesIn(between_forms),
                         [](const auto& info) { return std::string(info.param.name); });

// An entry broken off is completed where the break shows when its
// location or targets are there, and left out when not; the user is
// told, and the forms after it convert as usual.
const scan_case broken_forms[] = {
    {"EndTagInKey", "<indexentry>key</indexentry>\n" + entry("b"), " " + at_one(level("b")) + "\n",
     "line 1: index entry without location left out\n", 1},
    {"EndTagInPrintedForm", "<indexentry>k@p</indexentry>", "\n",
     "line 1: index entry without location left out\n", 1},
    {"EndTagInAttribute", "<indexentry>a|(emph</indexentry>", "\n",
     "line 1: index entry without location left out\n", 1},
    {"EndTagInLocation", "<indexentry>a<indexlocation>1</indexentry>", at_one(level("a")) + "\n",
     "line 1: unclosed index entry\n", 1},
    {"StartTagInKey", "<indexentry>a\n" + entry("b"), at_one(level("b")) + "\n",
     "line 2: index entry without location left out\n", 1},
    {"StartTagInLocation", "<indexentry>a<indexlocation>1" + entry("b"),
     at_one(level("a")) + at_one(level("b")) + "\n", "line 1: unclosed index entry\n", 1},
    {"InputEndsBeforeEntryEnd", "<indexentry>a<indexlocation>1</indexlocation>\n\n",
     at_one(level("a")) + "\n", "line 3: unclosed index entry\n", 1},
    {"InputEndsInsideLocationTag", "<indexentry>a<indexloc", "\n",
     "line 1: index entry without location left out\n", 1},
    {"InputEndsAfterTagsNeverClosed", "<indexentry>a<\0!<x\0"s, "\n",
     "line 1: index entry without location left out\n", 1},
    {"InputEndsInTarget", "<indexentry>a|see{b",
     "(indexentry :tkey (" + level("a") + ") :attr \"see\" :xref (\"b\"))\n\n",
     "line 1: unclosed index entry\n", 1},
};
INSTANTIATE_TEST_SUITE_P(BrokenForms, Mx2xindyRules, testing::ValuesIn(broken_forms),
                         [](const auto& info) { return std::string(info.param.name); });

// XML's five predefined references and numeric character references
// become the characters they stand for, as literal text; others stay.
const scan_case references[] = {
    {"PredefinedOnes", entry("C &amp; T &lt;&gt;&quot;&apos;"),
     at_one(level("C & T <>\\\"'")) + "\n"},
    {"NumericInEveryString",
     "<indexentry>&#233;@&#xE9;|&#x28;&#33;<indexlocation>&#49;</indexlocation></indexentry>"
     "<indexentry>a|see{b&#x21;c&#125;}<indexlocation>1</indexlocation></indexentry>",
     "(indexentry :tkey ((\"\xc3\xa9\" \"\xc3\xa9\")) :attr \"(!\" :locref \"1\")\n"
     "(indexentry :tkey (" + level("a") + ") :attr \"see\" :xref (\"b!c}\"))\n\n"},
    {"WrittenAsUtf8", entry("&#127;&#128;&#x7FF;&#x800;&#xFFFF;&#x10000;&#x10FFFF;&#0000000065;"),
     at_one(level("\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80"
                  "\xf4\x8f\xbf\xbf" "A")) + "\n"},
    {"OthersStayAsWritten",
     entry("&#0;&#xD800;&#xDFFF;&#x110000;&#12345678901;&#x;&#X41;&amp&foo;&AMP;"),
     at_one(level("&#0;&#xD800;&#xDFFF;&#x110000;&#12345678901;&#x;&#X41;&amp&foo;&AMP;")) +
         "\n"},
    {"QuotedAmpersandStays", entry("\"&amp;"), at_one(level("&amp;")) + "\n"},
    {"ReferencedBlanksStay", entry("&#32;a&#x9;"), at_one(level(" a\t")) + "\n"},
};
INSTANTIATE_TEST_SUITE_P(References, Mx2xindyRules, testing::ValuesIn(references),
                         [](const auto& info) { return std::string(info.param.name); });

// The scanner's limits: one match below 8192 bytes, and no match attempt
// looking more than 16383 bytes ahead of its first byte.
const std::string token_too_large = "token too large, exceeds YYLMAX\n";
// Differs from the message above so that a test can tell which of the two limits ended the run.
const std::string buffer_overflow =
    "input buffer overflow, can't enlarge buffer because scanner uses REJECT\n";

// The length includes both angle brackets, so 8191 means 8189 x's. It must be at least 2, or the
// unsigned subtraction wraps round.
std::string tag_of_length(size_t length) { return "<" + std::string(length - 2, 'x') + ">"; }

TEST(Mx2xindyLimits, LongestTagAndBlankRunPass) {
  for (const std::string& text : {tag_of_length(8191), std::string(8191, ' ')}) {
    run_result r = run_mx2xindy(entry("a" + text + "b"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, at_one(level(text[0] == '<' ? "ab" : "a b")) + "\n");
  }
}

TEST(Mx2xindyLimits, TokenOf8192BytesIsFatal) {
  // The 16383-byte tag fills the buffer exactly: nothing after its ">" may
  // be looked at, or the message would be the buffer's.
  const std::string before = entry("a");
  for (const std::string& token :
       {tag_of_length(8192), tag_of_length(16383), std::string(8192, ' '),
        "<!DOCTYPE" + std::string(8200, 'x') + ">"}) {
    run_result r = run_mx2xindy(before + token + entry("b"));
    EXPECT_EQ(r.err, token_too_large);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, at_one(level("a"))) << "written before stays";
  }
}

// The newline before a location tag counts alone, not with the tag.
TEST(Mx2xindyLimits, NewlineBeforeLocationCountsWithoutTheTag) {
  const std::string long_tag = "<indexlocation " + std::string(8150, 'x') + ">";
  run_result r = run_mx2xindy("<indexentry>a\n" + std::string(40, ' ') + long_tag +
                              "1</indexlocation></indexentry>");
  EXPECT_EQ(r.out, at_one(level("a")) + "\n");
  EXPECT_EQ(r.status, 0);
  r = run_mx2xindy("<indexentry>a\n" + std::string(8191, ' ') + "<indexlocation>");
  EXPECT_EQ(r.err, token_too_large);
  EXPECT_EQ(r.status, 2);
}

// One byte more than the 16383-byte tag in the test above changes the outcome from the token
// message to the buffer message.
TEST(Mx2xindyLimits, LookingPastTheBufferIsFatal) {
  // Text before the tag shows that the limit counts from the match's start.
  for (const std::string& prefix : {std::string(), std::string(12000, 'y')}) {
    run_result r = run_mx2xindy(prefix + tag_of_length(16384));
    EXPECT_EQ(r.err, buffer_overflow);
    EXPECT_EQ(r.status, 2);
  }
  // A tag may span lines, so newlines do not end the search for its ">" and the same limit
  // applies.
  run_result r = run_mx2xindy("<" + std::string(30000, '\n') + ">");
  EXPECT_EQ(r.err, buffer_overflow);
}

// The 15001 bytes are more than a match may have but fewer than the scanner may look ahead. With
// no ">" there is no match to measure, so the bytes fall back to text outside an entry and are
// dropped, leaving just the closing newline.
TEST(Mx2xindyLimits, LookaheadEndingAtEndOfInputIsNoMatch) {
  run_result r = run_mx2xindy("<" + std::string(15000, 'x'));
  EXPECT_EQ(r.out, "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// Each form takes about 40 bytes, so the 20000 entries used below give roughly 800 KB of output,
// far more than the file size limit tested here.
std::string many_entries(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += entry("k" + std::to_string(i)) + "\n";
  return text;
}

// Runs each way of failing that the helper lists, with a document of one form and a large one to
// draw on. The exact comparison of the messages is what proves that the error is told once.
TEST(Mx2xindyOutput, WriteErrorIsReportedOnce) {
  for (const write_error_case& c : write_error_cases(entry("a"), many_entries(20000))) {
    SCOPED_TRACE(c.what);
    run_result r = run_program(MX2XINDY_PATH, c.options);
    EXPECT_EQ(r.err, "mx2xindy: write error: " + c.reason + "\n");
    EXPECT_EQ(r.status, 2);
  }
}

// Going over a file size limit normally raises SIGXFSZ, which would kill the process. The expected
// message and status 2 show that the failure has to arrive as a write error.
TEST(Mx2xindyOutput, FileSizeLimitStopsTheRunAtItsFirstFailedWrite) {
  temp_dir dir;
  run_options options = writing_to(dir.file("out"), many_entries(20000));
  options.file_size_limit = 100000;
  run_result r = run_program(MX2XINDY_PATH, options);
  EXPECT_EQ(r.err, "mx2xindy: write error: File too large\n");
  EXPECT_EQ(r.status, 2);
  // The file must hold exactly the first 100000 bytes of an unlimited run: nothing lost before the
  // limit, nothing out of place.
  EXPECT_EQ(dir.read("out"), run_mx2xindy(many_entries(20000)).out.substr(0, 100000));
}

// A directory can be opened for reading but not read, so redirecting input from / makes the first
// read fail. With exec the program replaces the shell, and the status is its own.
TEST(Mx2xindyInput, ReadErrorIsFatal) {
  run_result r = run_program("/bin/sh", "exec " MX2XINDY_PATH " < /\n");
  EXPECT_EQ(r.err, "input in flex scanner failed\n");
  EXPECT_EQ(r.status, 2);
}

// At a terminal an end of input is not the end of the terminal: a quote
// that asked for one more character must not make the program read on.
TEST(Mx2xindyInput, EndOfTerminalInputAfterAQuoteIsFinal) {
  // The parent's end of the pseudo-terminal; in the child forkpty makes the other end standard
  // input, output and error.
  int terminal = -1;
  pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) GTEST_SKIP() << "no pseudo-terminal here";
  if (pid == 0) {
    // execl is variadic, so the closing null needs a pointer type for the call to be well defined.
    execl(MX2XINDY_PATH, MX2XINDY_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  // Makes the read in the loop below return at once when there is no output. A blocking read could
  // wait for ever on a child that is itself waiting for input.
  fcntl(terminal, F_SETFL, O_NONBLOCK);
  // The first ^D hands over the pending line, the second is the end.
  ASSERT_EQ(write(terminal, "x\"\x04\x04", 4), 4);
  // On Linux -1 does not count as a normal exit for WIFEXITED, so if the loop gives up before the
  // child ends, the test sees it as still running.
  int status = -1;
  // Up to 500 rounds of 10 ms give the child about five seconds to end. waitpid returns 0 as long
  // as it is running.
  for (int tries = 0; tries < 500 && waitpid(pid, &status, WNOHANG) == 0; ++tries) {
    // What the terminal echoes and the child writes is read and thrown away, so that the child
    // cannot block on a full terminal buffer and look as if it were reading on.
    char drain[256];
    (void)!read(terminal, drain, sizeof drain);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  bool ended = WIFEXITED(status);
  // A child still waiting for input is killed and then reaped, so that a failing test leaves no
  // process behind.
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  // Closed only once the child is gone, because closing this end hangs up the terminal and would
  // end the child by itself.
  close(terminal);
  EXPECT_TRUE(ended) << "still reading after the end of input";
}

// The command line: GNU options, and file operands read in turn as one
// document, as cat reads them.
run_result run_with_args(std::vector<std::string> args, const std::string& input = "") {
  // The arguments are those after the program's name. Input defaults to empty for runs that are
  // not meant to read any.
  run_options options;
  options.args = std::move(args);
  options.input = input;
  return run_program(MX2XINDY_PATH, options);
}

TEST(Mx2xindyCommandLine, HelpAndVersion) {
  for (const char* help : {"--help", "-h"}) {
    run_result r = run_with_args({help}, entry("a"));
    // Only the usage line and the mention of --version are fixed, so the rest of the help text may
    // change without touching this test.
    EXPECT_TRUE(r.out.starts_with("Usage: mx2xindy [OPTION]... [FILE]...\n")) << r.out;
    EXPECT_NE(r.out.find("--version"), std::string::npos);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
  run_result r = run_with_args({"--version"});
  EXPECT_EQ(r.out, "mx2xindy (mxfilters) " MXFILTERS_VERSION "\n");
  EXPECT_EQ(r.status, 0);
}

TEST(Mx2xindyCommandLine, UnknownOptionReadsNothing) {
  // The complaints are in the wording of glibc's getopt_long, which quotes a long option with its
  // dashes and a short one as a bare letter.
  for (auto [option, complaint] : {std::pair{"--bogus", "unrecognized option '--bogus'"},
                                   std::pair{"-x", "invalid option -- 'x'"}}) {
    run_result r = run_with_args({option}, entry("a"));
    // Even an empty document gives a newline, so output with nothing in it shows that scanning
    // never began.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("mx2xindy: ") + complaint +
                         "\nTry 'mx2xindy --help' for more information.\n");
    EXPECT_EQ(r.status, 2);
  }
}

// Runs inside the directory so that operands can be bare names, which then appear in messages
// without a path that changes from run to run. The input is there for the operand "-".
run_result run_in(const temp_dir& dir, std::vector<std::string> args, const std::string& input) {
  run_options options;
  options.args = std::move(args);
  options.input = input;
  options.working_dir = dir.path();
  return run_program(MX2XINDY_PATH, options);
}

// An entry that begins in one file and ends in the next shows that they
// are one document; "--" ends the options, so "-h" is a file.
TEST(Mx2xindyCommandLine, FilesAreReadInTurnAsOneDocument) {
  temp_dir dir;
  dir.write("one", "<index>\n<indexentry>a@");
  dir.write("-h", "b<indexlocation>1</indexlocation></indexentry>\n");
  run_result r = run_in(dir, {"one", "--", "-h", "-"}, entry("c"));
  EXPECT_EQ(r.out, " (indexentry :tkey ((\"a\" \"b\")) :locref \"1\")\n"
                   " " + at_one(level("c")) + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// A file that cannot be read is reported and left; the others are still
// read, and the run ends with status 2. Messages keep their order, and
// each names its file and the line in it.
TEST(Mx2xindyCommandLine, UnreadableFileIsReportedAndTheRestRead) {
  temp_dir dir;
  dir.write("one", "<indexentry>a@b@<indexlocation>1</indexlocation></indexentry>");
  dir.write("sub/x", "");
  run_result r = run_in(dir, {"one", "missing", "sub", "-"}, entry("c@d@"));
  EXPECT_EQ(r.out, "(indexentry :tkey ((\"a\" \"b\")) :locref \"1\")\n"
                   "(indexentry :tkey ((\"c\" \"d\")) :locref \"1\")\n\n");
  EXPECT_EQ(r.err, "mx2xindy: one:1: multiple @'s\n"
                   "mx2xindy: missing: No such file or directory\n"
                   "mx2xindy: sub: Is a directory\n"
                   "mx2xindy: -:1: multiple @'s\n");
  EXPECT_EQ(r.status, 2);
}

std::string with_line_ends(const std::string& text, const std::string& line_end) {
  std::string out;
  for (char c : text) out += c == '\n' ? line_end : std::string(1, c);
  return out;
}

// XML reads CR LF and a CR alone as a line feed: so does mx2xindy, and
// no CR reaches a key or a location.
TEST(Mx2xindyLines, CrLfAndCrAreLineEnds) {
  const std::string document = read_file(MX2XINDY_TEST_DATA "/worked_example.xml") +
                               "<indexentry>\n  prices\n  <indexlocation>\n 4\n</indexlocation>\n</indexentry>";
  const std::string forms = run_mx2xindy(document).out;
  ASSERT_NE(forms.find("(\"prices\" "), std::string::npos);
  for (const char* line_end : {"\r\n", "\r"}) {
    run_result r = run_mx2xindy(with_line_ends(document, line_end));
    EXPECT_EQ(r.out, forms) << "line ends " << testing::PrintToString(line_end);
    EXPECT_EQ(r.err, "");
  }
}

// Every line end counts wherever it stands: inside tags, declarations and
// entries, quoted, or before a location tag, and where a block of the
// input ends. A slip after each of these is reported on its own line,
// from standard input and in the file that holds it.
TEST(Mx2xindyLines, MessagesNameTheLineOfTheSlip) {
  const std::string spanning[] = {
      "<x\n>", "<!DOCTYPE index [\n<!ENTITY a 'b'>\n]>", "<!--\n\n-->", "<index\n lang=\"en\">", "\"\n",
      "<indexentry id=\"a\"\n>k\n<indexlocation n=\"1\"\n>1</indexlocation></indexentry>",
      "<indexentry>k\"\n<indexlocation>1</indexlocation></indexentry>",
      "<indexentry>k<i\n>x</i\n>\n\t<indexlocation>1</indexlocation></indexentry>",
      "<indexentry>k|see{a\nb}\n<indexlocation>1</indexlocation></indexentry>",
  };
  temp_dir dir;
  dir.write("first.xml", "<index>\n\n");
  for (const std::string& text : spanning) {
    const std::string line = std::to_string(std::count(text.begin(), text.end(), '\n') + 2);
    for (const char* line_end : {"\n", "\r\n", "\r"}) {
      for (size_t block_end : {0, 8191}) {
        const std::string input = std::string(block_end, 'x') + with_line_ends(text + "\n", line_end) + entry("a@b@");
        const std::string where = text + " " + testing::PrintToString(line_end) + " " + std::to_string(block_end);
        EXPECT_EQ(run_mx2xindy(input).err, "line " + line + ": multiple @'s\n") << where;
        dir.write("second.xml", input);
        EXPECT_EQ(run_in(dir, {"first.xml", "second.xml"}, "").err,
                  "mx2xindy: second.xml:" + line + ": multiple @'s\n") << where;
      }
    }
  }
}

}  // namespace

/*
 * Feeds small inputs through the text pass and compares the exact output, the messages and the
 * returned UTF-8 flag. Tests that care about messages call run_pass on process_tex_file, some of
 * them with several block sizes, since neither text nor messages may depend on where a block ends.
 * Tests that care only about the written text list pairs of input and output for expect_written,
 * which fixes the text against the byte-at-a-time pass and then holds the copiers to that pass.
 */
#include "text_pass.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pass_test_support.h"
#include "utf8_text.h"

namespace {

using namespace pass_test;

const std::string not_closed = "mxrplent: Not all delimiters were closed\n";

TEST(ProcessTexFile, EmptyInputWritesNothing) {
  pass_result r = run_pass(process_tex_file, "", table);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST(ProcessTexFile, AsciiOutsideRegionsIsCopiedUnchanged) {
  // Every ASCII byte, NUL and the other control characters included, must come through. The markup
  // between the two copies has characters such as _ and % that a text region would rewrite.
  std::string ascii;
  for (int byte = 0; byte < 0x80; ++byte) ascii += static_cast<char>(byte);
  ascii = ascii + "\\section{A_b} 50% $x^2$ -- ``quoted''\n" + ascii;
  pass_result r = run_pass(process_tex_file, ascii, table);
  EXPECT_EQ(r.out, ascii);
  EXPECT_EQ(r.err, "");
}

TEST(ProcessTexFile, RegionsChangeHowTheTextIsWritten) {
  // The same "50% \ok" and "a_b" stand in different regions: outside any region and in math they
  // stay as they are, while in text, and in text within math, the special characters become
  // macros.
  const std::string input = "a" + start_text + "b" + end_text + "c " + "50% \\ok" + start_text +
                            "50% \\ok" + start_math + "a_b" + utf8(0x3B1) + start_text_math +
                            "a_b" + utf8(0x2026) + end_text_math + end_math + utf8(0x2026) +
                            "x" + end_text + utf8(0x2701) + "\n";
  pass_result r = run_pass(process_tex_file, input, table);
  EXPECT_EQ(r.out,
            "abc 50% \\ok50\\% {\\mbox{\\char92{}}}ok"
            "a_b\\alpha a{\\mbox{\\char95{}}}b\\text{\\ldots{}}\\ldots x\\ding{33}\n");
  EXPECT_EQ(r.err, "");
}

TEST(ProcessTexFile, ReportsOpenRegionsOnceAtTheEnd) {
  struct open_case {
    std::string input;
    std::string out;
    std::string err;
  };
  // The end of input gives one message however many regions are open. The triple start warns
  // twice, as the first start nests in nothing, and z is still written. An end mark with no start
  // is reported at once, the x after it is written, and nothing counts as left open.
  const open_case cases[] = {
      {"a" + start_text + "b_", "ab{\\mbox{\\char95{}}}", not_closed},
      {start_math + "x" + start_text + "y", "xy", not_closed},
      {start_text + start_text + start_text + "z", "z",
       "mxrplent: warning: strange nesting of text delimiters\n"
       "mxrplent: warning: strange nesting of text delimiters\n" + not_closed},
      {start_math + start_text + end_text + end_math, "", ""},
      {end_text + "x", "x", "mxrplent: Internal error: end delimiter without start delimiter\n"},
  };
  for (const open_case& c : cases) {
    pass_result r = run_pass(process_tex_file, c.input, table);
    EXPECT_EQ(r.out, c.out) << c.input;
    EXPECT_EQ(r.err, c.err) << c.input;
  }
}

struct written_case {
  std::string input;
  std::string out;
};

// What the byte-by-byte pass writes, and that every copier writes the same.
void expect_written(const std::vector<written_case>& cases);

TEST(ProcessTexFile, AMacroNeverRunsIntoALetter) {
  // The last two code points are entries of the test table: U+2C27 writes ab outside regions and
  // \text{ab} in math, and U+2C28 writes nothing in math.
  const std::string partial = utf8(0x2202), oe = utf8(0x153);
  const std::string begins_with_letter = utf8(0x2C27), writes_nothing_in_math = utf8(0x2C28);
  // A space goes in only where a letter would lengthen the control word: \partial before f gets
  // one, before 1, ( or a backslash none. The need for it outlasts region marks and a character
  // that writes nothing. C3 A9 is written as the single byte E9, which gets no space either.
  expect_written({
      {start_math + partial + "f", "\\partial f"},
      {start_math + partial + "1" + partial + "(" + partial + " f", "\\partial1\\partial(\\partial f"},
      {start_math + partial + start_text_math + "x", "\\partial x"},
      {start_math + partial + end_math + start_text + "x", "\\partial x"},
      {start_math + partial + writes_nothing_in_math + "f", "\\partial f"},
      {start_math + partial + partial + "\xc3\xa9", "\\partial\\partial\xe9"},
      {start_math + partial + begins_with_letter, "\\partial\\text{ab}"},
      {oe + "t " + oe + "\xc3\xa9" + oe + "\n" + oe + begins_with_letter, "\\oe t \\oe\xe9\\oe\n\\oe ab"},
      {start_text + oe + "_" + oe + start_text_math + "Z", "\\oe{\\mbox{\\char95{}}}\\oe Z"},
      {oe + start_text + end_text + start_math + end_math + "q", "\\oe q"},
      // A control word copied from the input is the author's.
      {"\\alphax" + start_math + "\\partialf", "\\alphax\\partialf"},
      {oe, "\\oe"},
  });
}

// A region mark writes nothing: the blank after it follows the macro and
// must not be swallowed by it.
TEST(ProcessTexFile, AMacroBeforeRegionMarksKeepsItsGroupBeforeTheBlankAfterThem) {
  const std::string ldots = utf8(0x2026);
  // Before a blank, a newline or the end of the input the macro ends in {}; before x, or the
  // backslash of \text, it ends in a space instead.
  expect_written({
      {start_text + ldots + end_text + " x", "\\ldots{} x"},
      {start_text + ldots + end_text + start_text + end_text + "\n", "\\ldots{}\n"},
      {start_text + ldots + end_text + "x", "\\ldots x"},
      {start_text + ldots + end_text + start_math + ldots, "\\ldots \\text{\\ldots{}}"},
      {start_text + ldots + end_text, "\\ldots{}"},
  });
}

TEST(ProcessTexFile, TextMathRegionsGiveMathMacrosMathModeOfTheirOwn) {
  const std::string partial = utf8(0x2202);
  // Text within math needs \ensuremath around \partial, and its closing brace makes a space before
  // f needless; back in math the bare macro needs the space again. U+2C28 writes nothing, and must
  // not leave an empty \ensuremath{} behind.
  expect_written({
      {start_math + start_text_math + partial + "f" + end_text_math + partial + "f",
       "\\ensuremath{\\partial}f\\partial f"},
      {start_math + start_text_math + utf8(0x2C28) + utf8(0x3B1) + utf8(0x2026),
       "\\ensuremath{\\alpha}\\text{\\ldots{}}"},
  });
}

TEST(ProcessTexFile, ByteOrderMarkIsDroppedOnlyAtTheStart) {
  const std::string mark = "\xef\xbb\xbf";
  // Only the first three bytes of the input count as a mark, so of two marks the second is
  // replaced, as is one after a region mark. The cut-short EF BB becomes one replacement, not two,
  // and the x after it is kept.
  expect_written({
      {mark + "abc", "abc"},
      {mark, ""},
      {mark + mark, "\\replacechar "},
      {"a" + mark + "b", "a\\replacechar b"},
      {start_text + mark, "\\replacechar "},
      {"\xef\xbb" "x", "\\replacechar x"},
  });
  // Away from the start, EF BB BF is well-formed UTF-8 for U+FEFF, a character without a macro, so
  // the result stays true.
  pass_result r = run_pass(process_tex_file, "a" + mark, table);
  EXPECT_EQ(r.err, "mxrplent: Not found: 0xfeff (-:1)\n");
  EXPECT_TRUE(r.utf8);
}

// A file in UTF-16 or UTF-32 is said to be so once and left out, not
// turned into a replacement macro or a message per byte.
TEST(ProcessTexFile, FileInAnotherEncodingIsReportedOnceAndSkipped) {
  struct encoding_case {
    std::string start;
    std::string said;
  };
  // The UTF-32LE mark begins with the whole UTF-16LE mark, so the longer one must be recognised
  // first. The explicit lengths keep the NUL bytes in the strings.
  const encoding_case cases[] = {
      {"\xff\xfe", "UTF-16LE text (byte-order mark FF FE)"},
      {"\xfe\xff", "UTF-16BE text (byte-order mark FE FF)"},
      {std::string("\xff\xfe\0\0", 4), "UTF-32LE text (byte-order mark FF FE 00 00)"},
      {std::string("\0\0\xfe\xff", 4), "UTF-32BE text (byte-order mark 00 00 FE FF)"},
  };
  for (const encoding_case& c : cases) {
    const std::string encoding = c.said.substr(0, c.said.find(' '));
    // Blocks of 1 and 3 bytes are shorter than the four-byte marks.
    for (size_t block : {1, 3, 65536}) {
      pass_result r = run_pass(process_tex_file, c.start + std::string("a\0b\0\n\0", 6), table, block);
      EXPECT_EQ(r.out, "") << c.said << block;
      EXPECT_EQ(r.err, "mxrplent: -: " + c.said + ", not UTF-8: skipped; iconv -f " + encoding +
                           " -t UTF-8 converts it\n") << block;
      EXPECT_FALSE(r.utf8);
    }
  }
}

// Latin-1 text, as a user may give by mistake: a message for each line
// that has a byte that is not UTF-8, and the replacement macro for each.
TEST(ProcessTexFile, BytesThatAreNotUtf8AreReportedOncePerLine) {
  const std::string latin1 = "caf\xe9 \xe0\n\xa0na\xefve na\xefve\n\nd\xe9j\xe0 vu";
  for (size_t block : {1, 2, 7, 65536}) {
    pass_result r = run_pass(process_tex_file, latin1, table, block);
    EXPECT_EQ(r.out,
              "caf\\replacechar  \\replacechar \n\\replacechar na\\replacechar ve "
              "na\\replacechar ve\n\nd\\replacechar j\\replacechar  vu") << block;
    EXPECT_EQ(r.err,
              "mxrplent: -:1: invalid UTF-8 byte 0xe9\n"
              "mxrplent: -:2: invalid UTF-8 byte 0xa0\n"
              "mxrplent: -:4: invalid UTF-8 byte 0xe9\n") << block;
    EXPECT_FALSE(r.utf8);
  }
  expect_same_as_byte_by_byte(latin1 + std::string(200, 'p') + latin1);
}

TEST(ProcessTexFile, CharacterWithoutAMacroIsReportedOncePerLineThatHasIt) {
  const std::string snowman = utf8(0x2603), comet = utf8(0x2604);
  const std::string input = snowman + " " + snowman + comet + "\n" + std::string(100, 'x') +
                            comet + "\n\n" + snowman + std::string(70000, 'y') + snowman;
  for (size_t block : {1, 5, 65536}) {
    pass_result r = run_pass(process_tex_file, input, table, block);
    EXPECT_EQ(r.err,
              "mxrplent: Not found: 0x2603 (-:1)\n"
              "mxrplent: Not found: 0x2604 (-:1)\n"
              "mxrplent: Not found: 0x2604 (-:2)\n"
              "mxrplent: Not found: 0x2603 (-:4)\n") << block;
    EXPECT_TRUE(r.utf8);
  }
  // The first 200 bytes reach into the long run, so they still hold every reported character.
  expect_same_as_byte_by_byte(input.substr(0, 200));
}

TEST(ProcessTexFile, ControlCharactersAreDroppedFromTextRegionsOnly) {
  // The length 4 keeps the NUL, and "c" stands in a literal of its own because \x1bc would be read
  // as one escape.
  const std::string controls = std::string("a\0b\x1b", 4) + "c\x7f\x0b";
  pass_result r = run_pass(process_tex_file,
                           controls + start_text + controls + "\n\x01" + end_text + start_math +
                               controls + "\n" + start_text_math + controls + end_text_math +
                               end_math,
                           table);
  EXPECT_EQ(r.out, controls + "abc\n" + controls + "\nabc");
  EXPECT_EQ(r.err,
            "mxrplent: -:1: warning: control character 0x0 dropped from a text region\n"
            "mxrplent: -:2: warning: control character 0x1 dropped from a text region\n"
            "mxrplent: -:3: warning: control character 0x0 dropped from a text region\n");
  EXPECT_TRUE(r.utf8);
  expect_same_as_byte_by_byte(std::string(50, 'p') + start_text + controls + std::string(70, 'q'));
}

// Unmarked math in a LaTeX file: a math-only macro must work there too.
TEST(ProcessTexFile, MathOnlyMacrosOutsideAnyRegionWorkInTextAndMath) {
  const std::string partial = utf8(0x2202);
  // Dollar signs in the input do not open a region, so both unmarked characters get \ensuremath,
  // which works in either mode. A text region gets dollars around the macro, a math region the
  // bare macro.
  expect_written({
      {"$x " + partial + " A$ and " + partial + "f", "$x \\ensuremath{\\partial} A$ and \\ensuremath{\\partial}f"},
      {start_text + partial + "f" + end_text, "$\\partial${}f"},
      {start_math + partial + "f" + end_math, "\\partial f"},
  });
}

void expect_written(const std::vector<written_case>& cases) {
  for (const written_case& c : cases) {
    // Only the text is compared with the expected one here, not the messages. PrintToString keeps
    // inputs with control or non-ASCII bytes readable in a failure.
    EXPECT_EQ(run_pass(process_tex_file_by_byte, c.input, table).out, c.out)
        << testing::PrintToString(c.input);
    expect_same_as_byte_by_byte(c.input);
    // Also with plain text before it, so that a copier meets it in a block.
    expect_same_as_byte_by_byte(std::string(40, 'p') + c.input + std::string(70, 'q'));
  }
}

}  // namespace

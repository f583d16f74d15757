/*
 * Runs the text pass over strings in memory and compares the bytes written and the messages on
 * stderr. Some tests hold outputs written by hand; the others take process_tex_file_by_byte as the
 * reference and require the same from every copier in copier_passes, with the input cut into
 * blocks of several sizes. expect_written joins the two: it ties the reference to the expected
 * text first and then the copiers to the reference. All share one constant macro table, and random
 * inputs come from generators with fixed seeds.
 */
#include "text_pass.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "block_copy.h"
#include "dingbats.h"
#include "utf8_text.h"

namespace {

struct pass_result {
  std::string out;
  std::string err;
};

using pass_function = void (*)(byte_reader&, byte_writer&, const macro_table&);

// `pass` can be a function such as process_tex_file or a copier_pass, since all it needs is to be
// callable with a reader, a writer and the table. The capture of stderr spans the whole life of
// the writer, so a message from any stage of the pass, the closing check in end_pass included,
// ends up in `err`.
template <class Pass>
pass_result run_pass(const Pass& pass, const std::string& input, const code_point_map& table,
                     size_t block_size = 65536) {
  pass_result result;
  byte_reader in(input, block_size);
  testing::internal::CaptureStderr();
  {
    byte_writer out(result.out);
    pass(in, out, table);
    out.flush();
  }
  result.err = testing::internal::GetCapturedStderr();
  return result;
}

code_point_map make_table() {
  code_point_map table;
  table[0x2026].latex_macro = "\\ldots{}";
  table[0x3B1].latex_macro = "$\\alpha${}";
  table[0x2014].latex_macro = "\\textemdash{}";
  table[0xFFFD].latex_macro = "\\replacechar ";
  // Longer than the copier keeps, and two that share a slot with \ldots{}
  // (their last ten bits and those of their block of 1024 give the same).
  table[0x2427].latex_macro = "\\somewhatlongmacroname{with}{two}{arguments}\\andmore{}";
  // With U+2026 the three give 0x26 ^ 8, 0x24 ^ 10 and 0x25 ^ 11, which are all 0x2E. A new code
  // point here keeps the clash only if it gives that value too.
  table[0x2824].latex_macro = "$\\beta${}";
  table[0x2C25].latex_macro = "\\ifmmode\\gamma\\else\\textgamma\\fi{}";
  // Ending in a control word in math, everywhere, and beginning with a
  // letter; and one that writes nothing in math.
  table[0x2202].latex_macro = "$\\partial${}";
  table[0x153].latex_macro = "\\oe";
  table[0x2C27].latex_macro = "ab";
  table[0x2C28].latex_macro = "${}";
  add_dingbat_macros(table);
  return table;
}

const code_point_map table = make_table();

// Every block copier that this machine can run, as a pass to compare.
struct copier_pass {
  const char* name;
  // Points into the list that chosen_copier_targets() gives, so that list has to outlive the
  // passes.
  const copier_target* target;

  void operator()(byte_reader& in, byte_writer& out, const code_point_map& t) const {
    process_tex_file_with(*target, in, out, t);
  }
};

std::vector<copier_pass> supported_copier_passes() {
  std::vector<copier_pass> passes;
  for (const copier_target& target : chosen_copier_targets())
    passes.push_back({target.name, &target});
  return passes;
}

const std::vector<copier_pass> copier_passes = supported_copier_passes();

// The prefix is the name that test_program_name.cc sets; a change there changes every expected
// message here.
const std::string not_closed = "mxrplent: Not all delimiters were closed\n";

// Says which copiers this run tests and which it cannot run here, so that
// a machine without a target shows it.
TEST(ProcessTexFile, EveryCopierThatRunsHereIsTested) {
  std::string tested, skipped;
  for (const copier_pass& copier : copier_passes) tested += std::string(" ") + copier.name;
  for (const copier_target& target : compiled_copier_targets()) {
    bool chosen = false;
    for (const copier_pass& copier : copier_passes) chosen = chosen || copier.target->target == target.target;
    if (!chosen) skipped += std::string(" ") + target.name;
  }
  std::printf("copiers tested:%s\ncopiers skipped, not run here or not chosen:%s\n", tested.c_str(),
              skipped.empty() ? " none" : skipped.c_str());
  RecordProperty("copiers_tested", tested);
  RecordProperty("copiers_skipped", skipped);
  // With no copier the loops over copier_passes in the other tests would run zero times and pass
  // without comparing anything.
  ASSERT_FALSE(copier_passes.empty());
  EXPECT_GE(compiled_copier_targets().size(), copier_passes.size());
}

TEST(ProcessTexFile, EmptyInputWritesNothing) {
  pass_result r = run_pass(process_tex_file, "", table);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST(ProcessTexFile, AsciiOutsideRegionsIsCopiedUnchanged) {
  std::string ascii;
  for (int byte = 0; byte < 0x80; ++byte) ascii += static_cast<char>(byte);
  ascii = ascii + "\\section{A_b} 50% $x^2$ -- ``quoted''\n" + ascii;
  pass_result r = run_pass(process_tex_file, ascii, table);
  EXPECT_EQ(r.out, ascii);
  EXPECT_EQ(r.err, "");
}

TEST(ProcessTexFile, RegionsChangeHowTheTextIsWritten) {
  const std::string input = "a" + start_text + "b" + end_text + "c " + "50% \\ok" + start_text +
                            "50% \\ok" + start_math + "a_b" + utf8(0x3B1) + start_text_math +
                            "a_b" + utf8(0x2026) + end_text_math + end_math + utf8(0x2026) +
                            "x" + end_text + utf8(0x2701) + "\n";
  pass_result r = run_pass(process_tex_file, input, table);
  // In math the alpha loses its dollars, and the space after it comes from the next byte written,
  // the `a` of the text math region; the delimiter between them writes nothing. The underscore
  // stays bare in math but is escaped in text math, where \ldots, having no dollars, is wrapped in
  // \text.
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
  // Three text regions in a row give two warnings, as only the second and third open inside text.
  // However many regions stay open, the closing report comes once: end_pass pops a single status
  // and only asks whether the stack is empty.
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

TEST(ProcessTexFile, LookaheadAfterAMacroIsHandledNext) {
  const std::string input = utf8(0x2026) + utf8(0x2014) + "\xc3\xa9" + utf8(0x2026) +
                            start_text + utf8(0x2026) + "\n";
  for (const copier_pass& copier : copier_passes) {
    // A block of one or two bytes cannot hold the three bytes of U+2026, so both the character and
    // the look at what follows it reach across refills. The braces of \ldots{} remain only before
    // the newline, where a bare control word would swallow the white space.
    for (size_t block : {1, 2, 3, 65536}) {
      pass_result r = run_pass(copier, input, table, block);
      EXPECT_EQ(r.out, "\\ldots \\textemdash \xe9\\ldots \\ldots{}\n") << copier.name << block;
      EXPECT_EQ(r.err, not_closed) << copier.name << block;
    }
  }
}

TEST(ProcessTexFile, EveryByteInEveryRegionGoesAsByteByByte) {
  const std::string openers[] = {"", start_text, start_math, start_math + start_text_math};
  for (const std::string& opener : openers) {
    for (int byte = 0; byte < 256; ++byte) {
      // After 0xC2 these sit on the edge of the Latin-1 letters: 0xA0 gives U+00A0, just below
      // what is_latin1_letter accepts, and 0xA1 gives U+00A1, the first that it takes. After 0xE2
      // or 0xF0 a single continuation byte leaves the sequence cut short.
      for (const char* after : {"", "\xa9", "\xa0", "\xa1", "\x98", "\x80", " ", "x"}) {
        // Before the last byte of a block of sixteen and of sixty-four.
        size_t before = byte % 2 == 0 ? 17 : 63;
        std::string input = opener + std::string(before, 'p') + static_cast<char>(byte) + after +
                            std::string(70, 'q');
        pass_result reference = run_pass(process_tex_file_by_byte, input, table);
        for (const copier_pass& copier : copier_passes) {
          pass_result fast = run_pass(copier, input, table);
          EXPECT_EQ(fast.out, reference.out) << copier.name << testing::PrintToString(input);
          EXPECT_EQ(fast.err, reference.err) << copier.name << testing::PrintToString(input);
        }
      }
    }
  }
}

struct written_case {
  std::string input;
  std::string out;
};

// What the byte-by-byte pass writes, and that every copier writes the same.
void expect_written(const std::vector<written_case>& cases);

TEST(ProcessTexFile, AMacroNeverRunsIntoALetter) {
  const std::string partial = utf8(0x2202), oe = utf8(0x153);
  const std::string begins_with_letter = utf8(0x2C27), writes_nothing_in_math = utf8(0x2C28);
  // The space is decided by the first byte written after the control word, not by the next byte
  // read. A letter needs it; a digit, a parenthesis, a backslash or the byte 0xE9 ends the word by
  // itself. Delimiters and the macro that is empty in math write nothing, so the wait goes on past
  // them. `ab` needs a space after \oe outside, but in math it arrives as \text{ab} and needs
  // none.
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

TEST(ProcessTexFile, TextMathRegionsGiveMathMacrosMathModeOfTheirOwn) {
  const std::string partial = utf8(0x2202);
  // The same macro is \ensuremath{\partial} in text math, where the closing brace already parts it
  // from the `f`, and a bare \partial back in math, where the `f` needs a space.
  expect_written({
      {start_math + start_text_math + partial + "f" + end_text_math + partial + "f",
       "\\ensuremath{\\partial}f\\partial f"},
      {start_math + start_text_math + utf8(0x2C28) + utf8(0x3B1) + utf8(0x2026),
       "\\ensuremath{\\alpha}\\text{\\ldots{}}"},
  });
}

TEST(ProcessTexFile, ByteOrderMarkIsDroppedOnlyAtTheStart) {
  const std::string mark = "\xef\xbb\xbf";
  // Only handle_first_character drops the mark. A second one, or one after a delimiter, is a
  // character without a macro and becomes the entry for U+FFFD, and so do the two bytes of a mark
  // cut short.
  expect_written({
      {mark + "abc", "abc"},
      {mark, ""},
      {mark + mark, "\\replacechar "},
      {"a" + mark + "b", "a\\replacechar b"},
      {start_text + mark, "\\replacechar "},
      {"\xef\xbb" "x", "\\replacechar x"},
  });
  pass_result r = run_pass(process_tex_file, "a" + mark, table);
  EXPECT_EQ(r.err, "mxrplent: Not found: 0xfeff\n");
}

// Pieces that exercise every path of handle_unicode, joined at random.
std::string random_input(std::mt19937& random, size_t pieces) {
  // Pieces can join into characters that neither holds: "\xe2\x80" before "\x80" makes U+2000. The
  // overlong "\xc0\x80" and the surrogate "\xed\xa0\x80" are whole sequences to utf8.h, which
  // decodes them to 0 and 0xD800.
  static const std::vector<std::string> alphabet = {
      "a", "Z", "0", " ", "\n", "\t", "\r", "\\", "{", "}", "%", "_", "~", "-", "\"", "!",
      "$", std::string(1, '\0'), "plain words ", "\xc3\xa9", "\xc2\xa0", "\xc2\xa1",
      utf8(0x2026), utf8(0x2014), utf8(0x3B1), utf8(0x2701), utf8(0x2460), utf8(0x1D400),
      start_text, end_text, start_math, end_math, start_text_math, end_text_math,
      "\x80", "\xbf", "\xf8", "\xff", "\xc3", "\xe2\x80", "\xf0\x9d", "\xf0\x9d\x90",
      "\xc0\x80", "\xed\xa0\x80", utf8(0x2202), utf8(0x153), utf8(0x2C27), utf8(0x2C28),
      utf8(0x2427), utf8(0x2824), utf8(0x2C25), "\xef\xbb\xbf", "f", "("};
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::string input;
  for (size_t i = 0; i < pieces; ++i) input += alphabet[pick(random)];
  return input;
}

// Compares every copier, at several block sizes of the input, with the
// byte-by-byte pass.
void expect_same_as_byte_by_byte(const std::string& input) {
  pass_result reference = run_pass(process_tex_file_by_byte, input, table);
  for (const copier_pass& copier : copier_passes) {
    for (size_t block : {1, 3, 16, 17, 31, 64, 65, 97, 65536}) {
      pass_result fast = run_pass(copier, input, table, block);
      // A failed ASSERT leaves only this function, so callers that loop test HasFatalFailure() to
      // stop at the first input that differs.
      ASSERT_EQ(fast.out, reference.out)
          << copier.name << " block " << block << " " << testing::PrintToString(input);
      ASSERT_EQ(fast.err, reference.err)
          << copier.name << " block " << block << " " << testing::PrintToString(input);
    }
  }
}

void expect_written(const std::vector<written_case>& cases) {
  for (const written_case& c : cases) {
    EXPECT_EQ(run_pass(process_tex_file_by_byte, c.input, table).out, c.out)
        << testing::PrintToString(c.input);
    expect_same_as_byte_by_byte(c.input);
    // Also with plain text before it, so that a copier meets it in a block.
    expect_same_as_byte_by_byte(std::string(40, 'p') + c.input + std::string(70, 'q'));
  }
}

TEST(ProcessTexFile, CopyingRunsChangesNothingAgainstTheByteByBytePass) {
  std::mt19937 random(20261221);
  for (int round = 0; round < 400; ++round) {
    expect_same_as_byte_by_byte(random_input(random, 1 + round % 200));
    if (testing::Test::HasFatalFailure()) return;
  }
}

// Runs of Latin-1 letters, delimiters, escapes and cut sequences, packed
// densely so that they fall on every position of a block and across the
// ends of the input's blocks.
std::string dense_input(std::mt19937& random, size_t pieces) {
  static const std::vector<std::string> alphabet = {
      "a", "\\", "_", " ", "\xc3\xa9", "\xc3\x80", "\xc3\xbf", "\xc2\xa1", "\xc2\xbf",
      "\xc2\xa0", "\xc2\x80", "\xc3", "\xc2", "\xc3\xc3\xa9", "\xc2\xc3", "\xc3 ",
      start_text, end_text, start_math, end_math, start_text_math, end_text_math,
      "\xc2\x98\xc2\x9c", utf8(0x2026), utf8(0x3B1), "\xe2\x80", "\xe2", "\xf0\x9d\x90",
      "\x80", "\xff", utf8(0x2202), utf8(0x153), "f", "\xef\xbb\xbf"};
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<size_t> plain_run(0, 20);
  std::string input;
  for (size_t i = 0; i < pieces; ++i) {
    input += alphabet[pick(random)];
    // About one piece in four is followed by 0 to 20 plain bytes, which shifts the pieces after it
    // to other positions in a block.
    if (pick(random) % 4 == 0) input += std::string(plain_run(random), 'x');
  }
  return input;
}

TEST(ProcessTexFile, DenseLettersAndDelimitersGoAsByteByByte) {
  std::mt19937 random(1221);
  for (int round = 0; round < 300; ++round) {
    expect_same_as_byte_by_byte(dense_input(random, 1 + round % 120));
    if (testing::Test::HasFatalFailure()) return;
  }
}

// A letter, a delimiter or a cut sequence at each offset from the start,
// so that each falls on every position of a block and at the buffer end.
TEST(ProcessTexFile, EachPositionInABlockGoesAsByteByByte) {
  const std::string pieces[] = {"\xc3\xa9", "\xc2\xa1", start_text + "_" + end_text,
                                start_math + utf8(0x2026) + end_math, "\xc3", "\xe2\x80",
                                utf8(0x2026) + "x", "\xc2\x9c"};
  for (const std::string& piece : pieces) {
    for (size_t offset = 0; offset < 140; ++offset) {
      // The tail is empty at offsets 0, 67 and 134, so there the piece itself ends the input.
      std::string input = std::string(offset, 'p') + piece + std::string(offset % 67, 'q');
      expect_same_as_byte_by_byte(input);
      expect_same_as_byte_by_byte(start_text + input + "\xc3\xa9-" + input);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

// Long enough that the output buffer is written out in the middle of a
// block, after a character handed over to write_code_point.
TEST(ProcessTexFile, OutputLongerThanItsBufferGoesAsByteByByte) {
  std::mt19937 random(65536);
  std::string input = dense_input(random, 30000) + random_input(random, 10000);
  // The length of the input is random, and the standard distributions may draw differently in
  // another library, so the size that this test relies on is checked first.
  ASSERT_GT(input.size(), 2 * 65536u);
  expect_same_as_byte_by_byte(input);
}

}  // namespace

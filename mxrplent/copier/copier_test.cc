#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "copier/copier.h"
#include "copier/cpu_features.h"
#include "pass_test_support.h"
#include "utf8_text.h"

namespace {

using namespace pass_test;

const std::string not_closed = "mxrplent: Not all delimiters were closed\n";

// Says which copiers this run tests and which it cannot run here, so that
// a machine without a target shows it.
TEST(Copier, EveryCopierThatRunsHereIsTested) {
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
  ASSERT_FALSE(copier_passes.empty());
  EXPECT_GE(compiled_copier_targets().size(), copier_passes.size());
}

TEST(Copier, LookaheadAfterAMacroIsHandledNext) {
  const std::string input = utf8(0x2026) + utf8(0x2014) + "\xc3\xa9" + utf8(0x2026) +
                            start_text + utf8(0x2026) + "\n";
  for (const copier_pass& copier : copier_passes) {
    for (size_t block : {1, 2, 3, 65536}) {
      pass_result r = run_pass(copier, input, table, block);
      EXPECT_EQ(r.out, "\\ldots \\textemdash \xe9\\ldots \\ldots{}\n") << copier.name << block;
      EXPECT_EQ(r.err, not_closed) << copier.name << block;
    }
  }
}

TEST(Copier, EveryByteInEveryRegionGoesAsByteByByte) {
  const std::string openers[] = {"", start_text, start_math, start_math + start_text_math};
  for (const std::string& opener : openers) {
    for (int byte = 0; byte < 256; ++byte) {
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

// Pieces that exercise every path of handle_unicode, joined at random.
std::string random_input(std::mt19937& random, size_t pieces) {
  static const std::vector<std::string> alphabet = {
      "a", "Z", "0", " ", "\n", "\t", "\r", "\\", "{", "}", "%", "_", "~", "-", "\"", "!",
      "$", std::string(1, '\0'), "plain words ", "\xc3\xa9", "\xc2\xa0", "\xc2\xa1",
      utf8(0x2026), utf8(0x2014), utf8(0x3B1), utf8(0x2701), utf8(0x2460), utf8(0x1D400),
      start_text, end_text, start_math, end_math, start_text_math, end_text_math,
      "\x80", "\xbf", "\xf8", "\xff", "\xc3", "\xe2\x80", "\xf0\x9d", "\xf0\x9d\x90",
      "\xc0\x80", "\xed\xa0\x80", utf8(0x2202), utf8(0x153), utf8(0x2C27), utf8(0x2C28),
      utf8(0x2427), utf8(0x2824), utf8(0x2C25), "\xef\xbb\xbf", "f", "(", utf8(0x301),
      utf8(0x323), utf8(0x308), utf8(0x370), "\xcc"};
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::string input;
  for (size_t i = 0; i < pieces; ++i) input += alphabet[pick(random)];
  return input;
}

TEST(Copier, CopyingRunsChangesNothingAgainstTheByteByBytePass) {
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
      start_text + end_text, utf8(0x2026), utf8(0x3B1), "\xe2\x80", "\xe2", "\xf0\x9d\x90",
      "\x80", "\xff", utf8(0x2202), utf8(0x153), "f", "\xef\xbb\xbf", utf8(0x301),
      utf8(0x323), "\xcd"};
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<size_t> plain_run(0, 20);
  std::string input;
  for (size_t i = 0; i < pieces; ++i) {
    input += alphabet[pick(random)];
    if (pick(random) % 4 == 0) input += std::string(plain_run(random), 'x');
  }
  return input;
}

TEST(Copier, DenseLettersAndDelimitersGoAsByteByByte) {
  std::mt19937 random(1221);
  for (int round = 0; round < 300; ++round) {
    expect_same_as_byte_by_byte(dense_input(random, 1 + round % 120));
    if (testing::Test::HasFatalFailure()) return;
  }
}

// A letter, a delimiter or a cut sequence at each offset from the start,
// so that each falls on every position of a block and at the buffer end.
TEST(Copier, EachPositionInABlockGoesAsByteByByte) {
  const std::string pieces[] = {"\xc3\xa9", "\xc2\xa1", start_text + "_" + end_text,
                                start_math + utf8(0x2026) + end_math, "\xc3", "\xe2\x80",
                                utf8(0x2026) + "x", end_text, "e" + utf8(0x301),
                                "\xc3\xa9" + utf8(0x323) + utf8(0x301), utf8(0x2026) + utf8(0x301)};
  for (const std::string& piece : pieces) {
    for (size_t offset = 0; offset < 140; ++offset) {
      std::string input = std::string(offset, 'p') + piece + std::string(offset % 67, 'q');
      expect_same_as_byte_by_byte(input);
      expect_same_as_byte_by_byte(start_text + input + "\xc3\xa9-" + input);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

// Long enough that the output buffer is written out in the middle of a
// block, after a character handed over to write_code_point.
TEST(Copier, OutputLongerThanItsBufferGoesAsByteByByte) {
  std::mt19937 random(65536);
  std::string input = dense_input(random, 30000) + random_input(random, 10000);
  ASSERT_GT(input.size(), 2 * 65536u);
  expect_same_as_byte_by_byte(input);
}

// A target's needs come from Highway's own list of the features it is
// compiled with; a name not known stops the build, and at run time never
// passes for one that is there.
TEST(Copier, TargetFeaturesAreReadFromHighwaysNames) {
  EXPECT_TRUE(features_named("").all_known);
  EXPECT_EQ(features_named("").bits, 0u);
  const std::string_view first = cpu_features[0].name;
  if (first.empty()) GTEST_SKIP() << "no features known on this architecture";
  const feature_set one = features_named(first);
  EXPECT_TRUE(one.all_known);
  EXPECT_EQ(one.bits, 1u);
  const feature_set unknown = features_named(std::string(first) + ",no-such-feature");
  EXPECT_FALSE(unknown.all_known);
  EXPECT_FALSE(runs_here(unknown, 0));
  EXPECT_TRUE(runs_here(feature_set{}, 0));
}

}  // namespace

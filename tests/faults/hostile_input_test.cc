// Hostile input: every byte value in every state of the two scanners,
// with NUL in front of each, lines far longer than any buffer, and a
// hundred thousand regions or entries that nest.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "program_runner.h"
#include "temp_dir.h"
#include "utf8_text.h"

namespace {

using namespace std::string_literals;

size_t count(std::string_view text, char c) {
  size_t n = 0;
  for (char t : text) n += t == c;
  return n;
}

struct state_case {
  const char* state;
  std::string prefix;  // brings the scanner from INITIAL into the state
  std::string leaving;  // bytes that end the state on their own
};

void PrintTo(const state_case& c, std::ostream* os) { *os << c.state; }

// Every byte value but those that leave the state, each with a NUL in
// front and behind, read in one run; then each leaving byte in a run of
// its own. The bytes in front of a NUL reach table entries that other
// bytes do not.
std::vector<std::string> every_byte_inputs(const state_case& c) {
  std::string all = c.prefix;
  for (int b = 0; b < 256; ++b) {
    char byte = static_cast<char>(b);
    if (c.leaving.find(byte) != std::string::npos) continue;
    all += "\0"s + byte + '\0' + byte;
  }
  std::vector<std::string> inputs = {all};
  for (char byte : c.leaving) inputs.push_back(c.prefix + "\0"s + byte + '\0');
  return inputs;
}

// Bytes that begin a rule of refscrub, or that its rules write.
constexpr std::string_view refscrub_special =
    "\\&{}~-\"$%<>'`&#x0123456789abcdef;OEoe&amp;<span width=\"0.2em\"/><sup></sup><u></u>"
    "<m></m><url></url><em></em>&lt;&gt;\n";

class RefscrubEveryByte : public testing::TestWithParam<state_case> {};

// Every other ASCII byte is copied, as often as it came; control
// characters are dropped and bytes that are not UTF-8 replaced, each told
// of, and the run ends with status 1 for them and what the input leaves
// open.
TEST_P(RefscrubEveryByte, CopiesWhatNoRuleTakes) {
  const std::string prefix_out = run_program(REFSCRUB_PATH, GetParam().prefix).out;
  for (const std::string& input : every_byte_inputs(GetParam())) {
    run_result r = run_program(REFSCRUB_PATH, input);
    // What the input leaves open is closed and reported, and only that.
    ASSERT_TRUE(r.status == 0 || r.status == 1) << r.status;
    EXPECT_EQ(r.status == 1, !r.err.empty());
    for (size_t start = 0; start < r.err.size(); start = r.err.find('\n', start) + 1)
      EXPECT_EQ(r.err.compare(start, 15, "refscrub: line "), 0) << r.err;
    std::string_view in = std::string_view(input).substr(GetParam().prefix.size());
    for (int b = 0; b < 256; ++b) {
      char byte = static_cast<char>(b);
      if (refscrub_special.find(byte) != std::string_view::npos || b >= 0x80) continue;
      // A CR is a line end, and becomes a line feed.
      bool gone = (b < 0x20 && byte != '\t') || b == 0x7f;
      EXPECT_EQ(count(r.out, byte), gone ? 0 : count(in, byte) + count(prefix_out, byte)) << "byte " << b;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(States, RefscrubEveryByte,
                         testing::Values(state_case{"INITIAL", "", "$"},
                                         state_case{"MATH", " $", "$"},
                                         state_case{"URL", "\\url{", "}"},
                                         state_case{"EMPH", "\\emph{", "}"},
                                         state_case{"SUP", "x$^{\\mbox{\\scriptsize ", ""}),
                         [](const auto& info) { return info.param.state; });

class Mx2xindyEveryByte : public testing::TestWithParam<state_case> {};

// Inside an entry a stray "@" or "|" draws its report, and the entry that
// the input leaves open draws one more.
TEST_P(Mx2xindyEveryByte, EndsWithReportsOnly) {
  bool in_entry = !GetParam().prefix.empty();
  for (const std::string& input : every_byte_inputs(GetParam())) {
    run_result r = run_program(MX2XINDY_PATH, input);
    ASSERT_EQ(r.status, in_entry ? 1 : 0) << r.err;
    if (in_entry) {
      EXPECT_TRUE(r.err.ends_with(": unclosed index entry\n") || r.err.ends_with(" left out\n"))
          << r.err;
    }
    for (size_t start = 0; start < r.err.size(); start = r.err.find('\n', start) + 1)
      EXPECT_EQ(r.err.compare(start, 5, "line "), 0) << r.err;
    EXPECT_TRUE(r.out.ends_with("\n"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, Mx2xindyEveryByte,
    testing::Values(state_case{"INITIAL", "", ""},
                    state_case{"KEY", "<indexentry>", "@|"},
                    state_case{"PRINTKEY", "<indexentry>a@", "!|"},
                    state_case{"ATTR", "<indexentry>a|", "{"},
                    state_case{"XREF", "<indexentry>a|see{", ""},
                    state_case{"LOCREF", "<indexentry>a<indexlocation>", ""},
                    state_case{"ENTRYEND", "<indexentry>a<indexlocation>1</indexlocation>", ""}),
    [](const auto& info) { return info.param.state; });

// A line much longer than the read buffer, without a newline, passes
// through whole: no match grows with it.
TEST(HostileLines, LongLineWithoutNewline) {
  const std::string unit = "Gauss, C. F. and M\\\"uller, pp.~1--10; ";
  std::string unit_out = run_program(REFSCRUB_PATH, unit).out;
  unit_out.pop_back();
  std::string line, line_out;
  for (int i = 0; i < 100000; ++i) line += unit, line_out += unit_out;
  run_result r = run_program(REFSCRUB_PATH, line);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out == line_out + "\n");

  const std::string entry = "<indexentry>key<indexlocation>1</indexlocation></indexentry>";
  std::string form = run_program(MX2XINDY_PATH, entry).out;
  form.pop_back();
  std::string entries, forms;
  for (int i = 0; i < 100000; ++i) entries += entry, forms += form;
  r = run_program(MX2XINDY_PATH, entries);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out == forms + "\n");
}

// Entry start tags that never close: one report each, and nothing else.
TEST(HostileLines, HundredThousandNestedEntries) {
  std::string input;
  for (int i = 0; i < 100000; ++i) input += "<indexentry>";
  run_result r = run_program(MX2XINDY_PATH, input);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(count(r.err, '\n'), 100000u);
}

// Text and math regions nested a hundred thousand deep: each keeps its
// own escapes, and only a region left open is reported, once.
TEST(HostileLines, HundredThousandNestedRegions) {
  const std::string start[2] = {start_text, start_math}, end[2] = {end_text, end_math};
  const std::string written[2] = {"{\\mbox{\\char95{}}}", "_"};
  const int depth = 100000;
  std::string input, expected;
  for (int i = 0; i < depth; ++i) input += start[i % 2] + "_", expected += written[i % 2];
  for (int i = depth - 1; i >= 0; --i) input += end[i % 2];
  temp_dir lib;
  lib.write("mxents.txt", "");
  run_options options;
  options.env = {{"MXLIBDIR", lib.path()}};
  options.input = input;
  run_result r = run_program(MXRPLENT_PATH, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == expected);

  options.input = input.substr(0, input.size() - end[0].size());
  r = run_program(MXRPLENT_PATH, options);
  EXPECT_EQ(r.err, "mxrplent: Not all delimiters were closed\n");
}

}  // namespace

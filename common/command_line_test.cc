#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mxfilters_version.h"

namespace {

bool quiet = false;
const program_option flags[] = {{'q', "quiet", "keep errors, drop warnings", &quiet}};

TEST(HelpMessage, OptionLinesInOneColumnAndWhereToReportBugsLast) {
  EXPECT_EQ(help_message({"Usage: prog [OPTION]...\n", "Environment: none.\n"}, flags),
            "Usage: prog [OPTION]...\n"
            "\n"
            "  -q, --quiet    keep errors, drop warnings\n"
            "  -h, --help     display this help and exit\n"
            "      --version  output version information and exit\n"
            "\n"
            "Environment: none.\n"
            "\n"
            "Report bugs to: " MXFILTERS_BUG_ADDRESS "\n");
  EXPECT_EQ(help_message({"Usage: prog\n"}),
            "Usage: prog\n"
            "\n"
            "  -h, --help     display this help and exit\n"
            "      --version  output version information and exit\n"
            "\n"
            "Report bugs to: " MXFILTERS_BUG_ADDRESS "\n");
}

// Each command line is parsed from its start, also the second one in a
// process, and a program's flag may stand anywhere among the operands.
TEST(ParseCommandLine, SetsTheProgramsFlags) {
  struct flag_case {
    std::vector<std::string> args;
    bool quiet;
    std::vector<std::string> operands;
  };
  const flag_case cases[] = {
      {{"a", "--quiet", "b"}, true, {"a", "b"}},
      {{"-q"}, true, {}},
      {{"--qu", "-"}, true, {"-"}},
      {{"a", "--", "-q"}, false, {"a", "-q"}},
      {{}, false, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = {"prog"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    quiet = false;
    EXPECT_EQ(parse_command_line(static_cast<int>(words.size()), argv.data(), {"Usage: prog\n"},
                                 flags),
              c.operands);
    EXPECT_EQ(quiet, c.quiet) << c.args.size();
  }
}

TEST(ParseCommandLine, AFlagTakesNoArgument) {
  char prog[] = "prog", word[] = "--quiet=yes";
  char* argv[] = {prog, word, nullptr};
  EXPECT_EXIT(parse_command_line(2, argv, {"Usage: prog\n"}, flags), testing::ExitedWithCode(2),
              "mxcrent: option '--quiet' doesn't allow an argument\n"
              "Try 'mxcrent --help' for more information.\n");
}

}  // namespace

TEST(ParseCommandLine, AnOptionWithAValueTakesItEitherWay) {
  std::string encoding;
  const program_option own[] = {
      {.letter = 0, .name = "encoding", .description = "", .value = &encoding, .value_name = "E"}};
  for (std::vector<std::string> words : {std::vector<std::string>{"prog", "--encoding=latin1", "a"},
                                         {"prog", "--encoding", "latin1", "a"}}) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    encoding.clear();
    EXPECT_EQ(parse_command_line(static_cast<int>(words.size()), argv.data(), {"Usage: prog\n"}, own),
              std::vector<std::string>{"a"});
    EXPECT_EQ(encoding, "latin1");
  }
  EXPECT_NE(help_message({"Usage: prog\n"}, own).find("      --encoding=E  \n"), std::string::npos);
  char prog[] = "prog", word[] = "--encoding";
  char* argv[] = {prog, word, nullptr};
  EXPECT_EXIT(parse_command_line(2, argv, {"Usage: prog\n"}, own), testing::ExitedWithCode(2),
              "mxcrent: option '--encoding' requires an argument\n"
              "Try 'mxcrent --help' for more information.\n");
}

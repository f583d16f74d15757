// The command line as a user coming from other filters meets it: --help
// and --version, file operands read in turn as cat reads them, and
// mistakes that are refused before anything is read or written.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.h"
#include "temp_dir.h"

namespace {

struct program {
  const char* name;
  const char* path;
};
const program table_programs[] = {{"mxcrent", MXCRENT_PATH}, {"mxrplent", MXRPLENT_PATH}};
const program all_programs[] = {{"mxcrent", MXCRENT_PATH},
                                {"mxrplent", MXRPLENT_PATH},
                                {"refscrub", REFSCRUB_PATH},
                                {"mx2xindy", MX2XINDY_PATH}};

run_result run(const char* path, std::vector<std::string> args, const std::string& libdir) {
  run_options options;
  options.args = std::move(args);
  options.env = {{"MXLIBDIR", libdir}};
  return run_program(path, options);
}

TEST(CommandLine, HelpTellsTheLibraryDirectoryInUseAndExitsZero) {
  for (const auto& p : table_programs) {
    for (const auto& [libdir, in_use] :
         {std::pair<std::string, std::string>{"/some/lib", "/some/lib"},
          {"", MXFILTERS_FULL_LIBRARY_DIR}}) {
      for (const char* option : {"--help", "-h", "--he"}) {
        run_result r = run(p.path, {option}, libdir);
        EXPECT_EQ(r.status, 0) << p.name << " " << option;
        EXPECT_EQ(r.err, "") << p.name << " " << option;
        EXPECT_EQ(r.out.rfind(std::string("Usage: ") + p.name + " [OPTION]...", 0), 0) << r.out;
        EXPECT_NE(r.out.find("  MXLIBDIR  "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(std::string("            ") + MXFILTERS_FULL_LIBRARY_DIR + "\n"),
                  std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\nLibrary directory in use: " + in_use + "\n"), std::string::npos)
            << r.out;
      }
    }
  }
}

// The same option lines in every program, and where to report bugs last.
TEST(CommandLine, HelpEndsWithWhereToReportBugs) {
  for (const auto& p : all_programs) {
    run_result r = run(p.path, {"--help"}, "/nowhere");
    EXPECT_EQ(r.status, 0) << p.name;
    // In one column with the program's own options, if it has any.
    const size_t help_line = r.out.find("\n  -h, --help ") + 1;
    const size_t version_line = r.out.find("\n      --version ", help_line) + 1;
    ASSERT_NE(help_line, 0u) << r.out;
    ASSERT_NE(version_line, 0u) << r.out;
    EXPECT_EQ(r.out.find("display this help and exit\n", help_line) - help_line,
              r.out.find("output version information and exit\n", version_line) - version_line)
        << r.out;
    EXPECT_TRUE(r.out.ends_with("\n\nReport bugs to: " MXFILTERS_BUG_ADDRESS "\n")) << r.out;
  }
}

TEST(CommandLine, VersionIsOneLineWithTheProjectVersion) {
  for (const auto& p : all_programs) {
    run_result r = run(p.path, {"--version"}, "/nowhere");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, std::string(p.name) + " (mxfilters) " + MXFILTERS_VERSION + "\n");
  }
}

// Each mistake gives its one line and the pointer to --help, status 2,
// and nothing else: no table read, none written, no output.
TEST(CommandLine, MistakesAreRefusedBeforeAnythingIsDone) {
  struct mistake {
    std::vector<std::string> args;
    std::string message;
    bool filters_too;  // the programs that take file operands
  };
  const mistake mistakes[] = {
      {{"--bogus"}, "unrecognized option '--bogus'", true},
      {{"--bogus=1"}, "unrecognized option '--bogus=1'", true},
      {{"-x"}, "invalid option -- 'x'", true},
      {{"--help=yes"}, "option '--help' doesn't allow an argument", true},
      {{"--version=2"}, "option '--version' doesn't allow an argument", true},
      {{"file", "--bogus"}, "unrecognized option '--bogus'", true},
      {{"table"}, "extra operand 'table'", false},
      {{"-", "x"}, "extra operand '-'", false},
      {{"--", "--help"}, "extra operand '--help'", false},
  };
  temp_dir lib;
  const std::string old_table = "0x41\tA                        \"A\"\n";
  lib.write("mxents.txt", old_table);
  struct stat before{};
  ASSERT_EQ(stat(lib.file("mxents.txt").c_str(), &before), 0);
  for (const auto& p : all_programs) {
    for (const auto& m : mistakes) {
      if (!m.filters_too && std::string(p.name) != "mxcrent") continue;
      run_options options;
      options.args = m.args;
      options.env = {{"MXLIBDIR", lib.path()}};
      options.input = "caf\xc3\xa9\n";
      run_result r = run_program(p.path, options);
      EXPECT_EQ(r.status, 2) << p.name << " " << m.message;
      EXPECT_EQ(r.err, std::string(p.name) + ": " + m.message + "\nTry '" + p.name +
                           " --help' for more information.\n");
      EXPECT_EQ(r.out, "") << p.name << " " << m.message;
    }
  }
  struct stat after{};
  ASSERT_EQ(stat(lib.file("mxents.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(lib.read("mxents.txt"), old_table);
}

// The operands are one stream: a character split between two files is one
// character, "-" is standard input where it stands, and a file that cannot
// be read is reported and skipped while the rest is still converted.
TEST(CommandLine, MxrplentReadsItsOperandsInTurnAsOneInput) {
  temp_dir dir;
  dir.write("lib/mxents.txt", "0x2026\thellip                   \"\\ldots{}\"\n");
  dir.write("first", "caf\xc3");
  dir.write("second", "\xa9 \xe2\x80");
  dir.write("-h", "\xa6.\n");
  std::filesystem::create_directory(dir.file("folder"));
  struct operands_case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  };
  const operands_case cases[] = {
      {{"first", "second", "--", "-h"}, "caf\xe9 \\ldots .\n", ""},
      {{"-", "first", "second", "--", "-h"}, "x caf\xe9 \\ldots .\n", ""},
      {{"first", "missing", "second", "folder", "--", "-h"}, "caf\xe9 \\ldots .\n",
       "mxrplent: missing: No such file or directory\nmxrplent: folder: Is a directory\n"},
      {{"-"}, "x ", ""},
  };
  for (const auto& c : cases) {
    run_options options;
    options.args = c.args;
    options.env = {{"MXLIBDIR", "lib"}};
    options.working_dir = dir.path();
    options.input = "x ";
    run_result r = run_program(MXRPLENT_PATH, options);
    EXPECT_EQ(r.out, c.out) << c.args.size();
    EXPECT_EQ(r.err, c.err) << c.args.size();
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1) << c.args.size();
  }
}

// refscrub reads its operands the same way (mx2xindy's own tests cover
// it); a file that cannot be read gives its I/O status, 2, after the rest
// is converted.
TEST(CommandLine, RefscrubReadsItsOperandsInTurnAsOneInput) {
  temp_dir dir;
  dir.write("first", "Erd\\H");
  dir.write("second", "{o}s");
  for (bool with_missing : {false, true}) {
    run_options options;
    options.args = {"first", "-", "second"};
    if (with_missing) options.args.insert(options.args.begin() + 1, "missing");
    options.working_dir = dir.path();
    run_result r = run_program(REFSCRUB_PATH, options);
    EXPECT_EQ(r.out, "Erd&#x151;s\n");
    EXPECT_EQ(r.err, with_missing ? "refscrub: missing: No such file or directory\n" : "");
    EXPECT_EQ(r.status, with_missing ? 2 : 0);
  }
}

}  // namespace

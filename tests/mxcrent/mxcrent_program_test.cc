// mxcrent as a user runs it: a library directory through MXLIBDIR, the
// messages on standard error, the exit status and the bytes of the table.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "program_runner.h"
#include "temp_dir.h"

namespace {

const char* const all_files[] = {
    "mathml/mmlalias.ent",    "iso8879/isoamsr.ent",    "iso9573-13/isoamsr.ent",
    "iso8879/isogrk1.ent",    "iso8879/isogrk2.ent",    "iso8879/isogrk4.ent",
    "iso9573-13/isogrk4.ent", "iso8879/isogrk3.ent",    "iso9573-13/isogrk3.ent",
    "iso8879/isodia.ent",     "html/lat1.ent",          "html/special.ent",
    "html/symbol.ent",        "mathml/mmlextra.ent",    "iso8879/isoamsa.ent",
    "iso9573-13/isoamsa.ent", "iso8879/isoamsb.ent",    "iso9573-13/isoamsb.ent",
    "iso8879/isoamsc.ent",    "iso9573-13/isoamsc.ent", "iso8879/isoamsn.ent",
    "iso9573-13/isoamsn.ent", "iso8879/isoamso.ent",    "iso9573-13/isoamso.ent",
    "iso8879/isobox.ent",     "iso8879/isocyr1.ent",    "iso8879/isocyr2.ent",
    "iso8879/isolat1.ent",    "iso8879/isolat2.ent",    "iso9573-13/isomfrk.ent",
    "iso9573-13/isomopf.ent", "iso9573-13/isomscr.ent", "iso8879/isonum.ent",
    "iso8879/isopub.ent",     "iso8879/isotech.ent",    "iso9573-13/isotech.ent",
    "mxlatex.ent",
};

std::string missing_messages(const std::string& prefix) {
  std::string text;
  for (const char* file : all_files)
    text += "mxcrent: File " + prefix + file + " couldn't be opened\n";
  return text;
}

run_result run_mxcrent(const std::string& libdir, const std::string& working_dir = "") {
  run_options options;
  options.env = {{"MXLIBDIR", libdir}};
  options.working_dir = working_dir;
  return run_program(MXCRENT_PATH, options);
}

// A library directory with every listed file; the given ones have content.
void lay_out(const temp_dir& dir, const std::map<std::string, std::string>& content) {
  for (const char* file : all_files) {
    auto it = content.find(file);
    dir.write(file, it == content.end() ? "" : it->second);
  }
}

TEST(Mxcrent, JoinsTheFilesInTheirOrder) {
  temp_dir lib;
  lay_out(lib, {
      {"iso8879/isoamsr.ent", "<!ENTITY rarr \"&#x2192;\" ><!-- arrow -->\n"
                              "<!ENTITY Aacute \"&#x00C1;\">\n"},
      {"iso9573-13/isoamsr.ent", "<!ENTITY rarr \"&#x21D2;\">\n"
                                 "<!ENTITY aacute \"&#x00C1;\">\n"},
      {"html/lat1.ent", "<!ENTITY eacute \"&#233;\">\n<!ENTITY hellip \"&#8230;\">\n"},
      {"iso8879/isopub.ent", "<!ENTITY % ISOpub PUBLIC \"x\">\n<!ENTITY mdash \"&#x2014;\">\n"
                             "<!ENTITY emdash \"&#x2014;\">\n"},
      {"mxlatex.ent", "<!ENTITY rarr \"$\\rightarrow${}\">\n"
                      "<!ENTITY aacute \"\\'{A}\">\n"
                      "<!ENTITY eacute \"\\'{e}\">\n"
                      "<!ENTITY mdash \"---\">\n<!ENTITY emdash \"\\textemdash{}\">\n"
                      "<!ENTITY orphan \"\\orphan\">\n"
                      "<!ENTITY uc--x1D504 \"\\mathfrak{A}\">\n"},
  });
  write_file(lib.file("mxents.txt"), "old table\n");
  run_result r = run_mxcrent(lib.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "mxcrent: Entity \"rarr\" with unicode 8594 is assigned unicode 8658\n"
            "mxcrent: Entity \"emdash\" with LaTeX macro \"\\textemdash{}\" is assigned "
            "LaTeX macro \"---\"\n");
  EXPECT_EQ(lib.read("mxents.txt"),
            "0xc1\tAacute                   \"\\'{A}\"\n"
            "\n"
            "0xe9\teacute                   \"\\'{e}\"\n"
            "\n\n\n"
            "0x2014\temdash                   \"\\textemdash{}\"\n"
            "\n\n"
            "0x2192\trarr                     \"$\\rightarrow${}\"\n"
            "\n\n\n"
            "0x1d504\tuc--x1D504               \"\\mathfrak{A}\"\n");
}

TEST(Mxcrent, ReportsEveryMissingFileInOrderAndWritesAnEmptyTable) {
  temp_dir lib;
  run_result r = run_mxcrent(lib.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, missing_messages(lib.path() + "/"));
  EXPECT_EQ(lib.read("mxents.txt"), "");
}

TEST(Mxcrent, JoinsTheLibraryDirectoryAsWritten) {
  struct prefix_case {
    std::string libdir;     // relative to the scratch directory's parent
    std::string in_message;
  };
  temp_dir scratch;
  std::filesystem::create_directory(scratch.file("lib"));
  const prefix_case cases[] = {
      {scratch.path() + "/lib", scratch.path() + "/lib/"},
      {scratch.path() + "/lib/", scratch.path() + "/lib/"},
      {scratch.path() + "/lib//", scratch.path() + "/lib//"},
      {"lib", "lib/"},
  };
  for (const auto& c : cases) {
    run_result r = run_mxcrent(c.libdir, scratch.path());
    EXPECT_EQ(r.status, 0) << c.libdir;
    EXPECT_EQ(r.err, missing_messages(c.in_message)) << c.libdir;
    EXPECT_TRUE(scratch.exists("lib/mxents.txt")) << c.libdir;
    std::filesystem::remove(scratch.file("lib/mxents.txt"));
  }
}

TEST(Mxcrent, UnsetOrEmptyLibraryDirectoryMeansTheDefault) {
  const std::string default_dir = MXFILTERS_LIBRARY_DIR;
  if (std::filesystem::exists(default_dir)) GTEST_SKIP() << "an installed library is there";
  for (bool unset : {true, false}) {
    run_options options;
    options.env = {{"MXLIBDIR", unset ? std::nullopt : std::optional<std::string>("")}};
    run_result r = run_program(MXCRENT_PATH, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, missing_messages(default_dir + "/") + "mxcrent: File " + default_dir +
                         "/mxents.txt couldn't be opened\n");
  }
}

TEST(Mxcrent, TableThatCannotBeCreatedKeepsNothingAndFails) {
  temp_dir scratch;
  scratch.write("plainfile", "");
  for (std::string libdir : {scratch.file("missing"), scratch.file("plainfile/sub")}) {
    run_result r = run_mxcrent(libdir);
    EXPECT_EQ(r.status, 1) << libdir;
    EXPECT_EQ(r.err, missing_messages(libdir + "/") + "mxcrent: File " + libdir +
                         "/mxents.txt couldn't be opened\n");
  }
}

TEST(Mxcrent, TableThatCannotBeWrittenLeavesTheOldOneIntact) {
  temp_dir lib;
  std::string big;
  for (int i = 0; i < 2000; ++i)
    big += "<!ENTITY uc--" + std::to_string(0x4e00 + i) + " \"\\cjk{" + std::to_string(i) +
           "}\">\n";
  lay_out(lib, {{"mxlatex.ent", big}});
  const std::string old_table = "0x41\tA                        \"A\"\n";
  lib.write("mxents.txt", old_table);
  run_options options;
  options.env = {{"MXLIBDIR", lib.path()}};
  options.file_size_limit = 4096;
  run_result r = run_program(MXCRENT_PATH, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "mxcrent: File " + lib.path() + "/mxents.txt couldn't be written\n");
  EXPECT_EQ(lib.read("mxents.txt"), old_table);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(lib.path()),
                          std::filesystem::directory_iterator()),
            6) << "no temporary file is left behind";
}

TEST(Mxcrent, RenameFailureIsAWriteError) {
  temp_dir lib;
  lay_out(lib, {});
  std::filesystem::create_directories(lib.file("mxents.txt/keep"));
  run_result r = run_mxcrent(lib.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "mxcrent: File " + lib.path() + "/mxents.txt couldn't be written\n");
  EXPECT_TRUE(lib.exists("mxents.txt/keep"));
}

TEST(Mxcrent, TableIsReadableAsTheUmaskAllows) {
  temp_dir lib;
  lay_out(lib, {});
  run_mxcrent(lib.path());
  struct stat info{};
  ASSERT_EQ(stat(lib.file("mxents.txt").c_str(), &info), 0);
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(Mxcrent, OddLinesAreReadWithoutLoss) {
  temp_dir lib;
  std::string long_line = "<!ENTITY long \"&#x3B1;\">" + std::string(2'000'000, ' ') + "\n";
  lay_out(lib, {
      {"iso8879/isogrk1.ent", long_line + "<!ENTITY cut \"&#x3B2;\n<!ENTITY beta \"&#x3B2;\">\n"
                              "<!ENTITY  \n<!ENTITY name-only\n"
                              "<!ENTITY caf\xc3\xa9 \"&#x3B3;\">\n"},
      {"mxlatex.ent", "<!ENTITY long \"\\alpha\">\n<!ENTITY beta \"\\beta\">\n"
                      "<!ENTITY cut \"\\cut\">\n<!ENTITY caf\xc3\xa9 \"\\g\xc3\xa9\">"},
  });
  run_result r = run_mxcrent(lib.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(lib.read("mxents.txt"),
            "0x3b1\tlong                     \"\\alpha\"\n"
            "0x3b2\tbeta                     \"\\beta\"\n"
            "0x3b3\tcaf\xc3\xa9                    \"\\g\xc3\xa9\"\n");
}

}  // namespace

// mxrplent as a user runs it: a table in the library directory through
// MXLIBDIR, a document on standard input, the converted text, the messages
// and the exit status.
#include <gtest/gtest.h>

#include <string>

#include "library_layout.h"
#include "program_runner.h"
#include "temp_dir.h"
#include "utf8_text.h"
#include "write_errors.h"

namespace {


const std::string scissors = "\xe2\x9c\x81";        // U+2701, dingbat 33
const std::string em_dash = "\xe2\x80\x94";         // U+2014
const std::string ellipsis = "\xe2\x80\xa6";        // U+2026
const std::string alpha = "\xce\xb1";               // U+03B1
// Expected in the output as the single Latin-1 byte 0xe9, with a table or without one.
const std::string e_acute = "\xc3\xa9";             // U+00E9

// The gaps matter to the tests: U+2014 and U+FFFD have no row, so an em dash is unknown and its
// replacement is the built-in \replacechar. Scissors has a row that must lose to \ding{33}, while
// U+2705 has one that must be used.
const char* const small_table =
    "0xa0\tnbsp                     \"~\"\n"
    "\n\n"
    "0x3b1\talpha                    \"$\\alpha${}\"\n"
    "\n\n\n"
    "0x2026\thellip                   \"\\ldots{}\"\n"
    "0x2701\tscissors                 \"\\scissors{}\"\n"
    "0x2705\tcheck                    \"\\checkmark{}\"\n";

// Takes the options by value, so adding MXLIBDIR to the environment leaves the caller's copy as it
// was.
run_result run_mxrplent(const std::string& libdir, run_options options) {
  options.env.push_back({"MXLIBDIR", libdir});
  return run_program(MXRPLENT_PATH, options);
}

run_result run_mxrplent(const std::string& libdir, const std::string& input) {
  run_options options;
  options.input = input;
  return run_mxrplent(libdir, options);
}

// The same scissors is plain \ding{33} in text but needs \text{} around it in math. Alpha's macro
// "$\alpha${}" loses its dollars and braces in math, and since "+" cannot extend the macro name,
// no space follows it.
TEST(Mxrplent, TakesEachCharacterItsWay) {
  temp_dir lib;
  lib.write("mxents.txt", small_table);
  run_result r = run_mxrplent(lib.path(), "caf" + e_acute + " " + scissors + " " + start_math +
                                              scissors + alpha + "+x" + end_math + "\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "caf\xe9 \\ding{33} \\text{\\ding{33}}\\alpha+x\n");
}

// A space is put after a math macro just where a letter follows: "\partial f" but "\partial1". The
// third one shows that the check looks past a delimiter, since the "x" comes after
// start_text_math. Inside text math each macro is wrapped in \ensuremath{} instead. U+FEFF is
// dropped as a byte-order mark at the start of the input, but at the end it is an unknown
// character like others.
TEST(Mxrplent, MathMacrosNeverRunIntoLettersAndWorkInTextMath) {
  temp_dir lib;
  lib.write("mxents.txt", std::string(small_table) + "0x2202\tpart                     \"$\\partial${}\"\n");
  const std::string partial = utf8(0x2202);
  run_result r = run_mxrplent(
      lib.path(), "\xef\xbb\xbf" + start_math + partial + "f=" + partial + "1+" + partial +
                      start_text_math + "x" + end_text_math + "\\text{" + start_text_math +
                      partial + alpha + end_text_math + "}" + end_math + "\xef\xbb\xbf");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "mxrplent: Not found: 0xfeff (ZERO WIDTH NO-BREAK SPACE, -:1)\n");
  EXPECT_EQ(r.out,
            "\\partial f=\\partial1+\\partial x\\text{\\ensuremath{\\partial}\\ensuremath{\\alpha}}"
            "\\replacechar ");
}

TEST(Mxrplent, EmptyInputWritesNothing) {
  temp_dir lib;
  lib.write("mxents.txt", small_table);
  run_result r = run_mxrplent(lib.path(), "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
}

TEST(Mxrplent, DingbatsReplaceTheTableButOnlyForTheirOwnCodePoints) {
  temp_dir lib;
  lib.write("mxents.txt", small_table);
  // In order U+2701, U+2460, U+2660, U+27BE and U+2705. The first four have a dingbat number, and
  // three of them have no row in the table; U+2705 lies among the dingbats but has no number, so
  // its row supplies \checkmark{}.
  run_result r = run_mxrplent(lib.path(), scissors + " \xe2\x91\xa0 \xe2\x99\xa0 \xe2\x9e\xbe " +
                                              "\xe2\x9c\x85 " + start_text + scissors + end_text);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "\\ding{33} \\ding{172} \\ding{171} \\ding{254} \\checkmark{} \\ding{33}");
}

TEST(Mxrplent, UnknownCharactersTakeTheTablesReplacementMacro) {
  temp_dir lib;
  // The row for U+FFFD sets the replacement macro. Its name is padded less than in the other rows,
  // so the macro cannot be looked for at a fixed column.
  lib.write("mxents.txt", std::string(small_table) + "\n\n\n0xfffd\treplace  \"[?]\"\n");
  run_result r = run_mxrplent(lib.path(), em_dash + "\xc2\xa0\xf0\x9d\x90\x80" + em_dash);
  EXPECT_EQ(r.status, 0);
  // The em dash occurs twice on the line and is replaced twice, but reported once.
  EXPECT_EQ(r.err,
            "mxrplent: Not found: 0x2014 (EM DASH, -:1)\n"
            "mxrplent: Not found: 0x1d400 (MATHEMATICAL BOLD CAPITAL A, -:1)\n");
  EXPECT_EQ(r.out, "[?]~[?][?]");
}

TEST(Mxrplent, MissingTableStillConvertsButFails) {
  temp_dir lib;
  // The first two characters need no table: one goes out as Latin-1, the other as a dingbat. Only
  // the em dash falls back to \replacechar.
  run_result r = run_mxrplent(lib.path(), e_acute + scissors + em_dash + "x\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "mxrplent: File " + lib.path() +
                       "/mxents.txt couldn't be opened\n"
                       "mxrplent: Not found: 0x2014 (EM DASH, -:1)\n");
  EXPECT_EQ(r.out, "\xe9\\ding{33}\\replacechar x\n");
}

TEST(Mxrplent, OpenRegionsAreReportedOnceAfterTheWholeOutput) {
  temp_dir lib;
  lib.write("mxents.txt", small_table);
  // Three regions are left open, each with its own rules: text escapes "%", math passes "_"
  // through, and text math writes it as \char95, its decimal code. The end of input adds no
  // closing text, and the status stays 0.
  run_result r = run_mxrplent(lib.path(), start_text + "50% " + start_math + "a_b" +
                                              start_text_math + "a_b" + ellipsis);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "mxrplent: Not all delimiters were closed\n");
  EXPECT_EQ(r.out, "50\\% a_ba{\\mbox{\\char95{}}}b\\text{\\ldots{}}");
}

// Not UTF-8: one message for each line that has such a byte, the
// replacement macro for each, and the run fails.
TEST(Mxrplent, TruncatedSequencesSwallowNothingAndFail) {
  temp_dir lib;
  lib.write("mxents.txt", small_table);
  run_result r = run_mxrplent(lib.path(), "caf\xe9\nna\xefve " + start_text + "x\xe2\x80" +
                                              end_text + "\xf0\x9d");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "mxrplent: -:1: invalid UTF-8 byte 0xe9\n"
            "mxrplent: -:2: invalid UTF-8 byte 0xef\n");
  EXPECT_EQ(r.out, "caf\\replacechar \nna\\replacechar ve x\\replacechar \\replacechar ");
}

// The messages of the example: a Latin-1 byte and a character
// without a macro on line 12, behind more than a buffer of text, so that
// the lines before it are counted again from a file and as they pass
// from a pipe; the character's name comes from Debian's unicode-data.
TEST(Mxrplent, MessagesNameTheFileTheLineAndTheCharacter) {
  temp_dir lib;
  lib.write("mxents.txt", small_table);
  std::string notes;
  for (int line = 1; line <= 11; ++line) notes += std::string(7000, 'a' + line) + "\n";
  const std::string s_comma = utf8(0x219);
  notes += "Bra" + s_comma + "ov, caf\xe9, " + s_comma + " " + s_comma + " and na\xefve\n";
  lib.write("notes.tex", notes);
  lib.write("second.tex", "\xef\xbb\xbfplain\n" + s_comma + "\n");
  // The length is given because the text holds NUL bytes, at which a plain literal would end.
  lib.write("utf16.tex", std::string("\xff\xfeM\0e\0\n\0", 8));
  const auto s_comma_on = [](const std::string& place) {
    return "mxrplent: Not found: 0x219 (LATIN SMALL LETTER S WITH COMMA BELOW, " + place + ")\n";
  };
  run_options piped;
  piped.input = notes;
  run_result r = run_mxrplent(lib.path(), piped);
  EXPECT_EQ(r.err, s_comma_on("-:12") + "mxrplent: -:12: invalid UTF-8 byte 0xe9\n");
  EXPECT_EQ(r.status, 1);

  run_options files;
  files.working_dir = lib.path();
  files.args = {"notes.tex", "utf16.tex", "second.tex"};
  r = run_mxrplent(lib.path(), files);
  EXPECT_EQ(r.err, s_comma_on("notes.tex:12") + "mxrplent: notes.tex:12: invalid UTF-8 byte 0xe9\n" +
                       "mxrplent: utf16.tex: UTF-16LE text (byte-order mark FF FE), not UTF-8: "
                       "skipped; iconv -f UTF-16LE -t UTF-8 converts it\n" +
                       s_comma_on("second.tex:2"));
  EXPECT_EQ(r.status, 1);
  // Each file's own byte-order mark is dropped, so "plain" directly follows the first file's last
  // line. On failure the print starts at 77000, just before the end of the filler.
  EXPECT_TRUE(r.out.ends_with(" and na\\replacechar ve\nplain\n\\replacechar \n")) << r.out.substr(77000);
}

TEST(Mxrplent, LongInputStreamsThroughUnchangedInShape) {
  temp_dir lib;
  lib.write("mxents.txt", small_table);
  // The "s" right after the ellipsis turns "\ldots{}" into "\ldots s".
  const std::string unit = "Le caf" + e_acute + " est " + start_text + "100% " + ellipsis +
                           "s" + end_text + " " + start_math + "x_1" + alpha + end_math + "\n";
  const std::string written = "Le caf\xe9 est 100\\% \\ldots s x_1\\alpha\n";
  std::string input, expected;
  for (int i = 0; i < 100000; ++i) {
    input += unit;
    expected += written;
  }
  run_result r = run_mxrplent(lib.path(), input);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // Compares inside EXPECT_TRUE so that a failure prints two sizes instead of two strings of about
  // 3.7 MB.
  EXPECT_TRUE(r.out == expected) << "output differs from the expected " << expected.size()
                                 << " bytes; got " << r.out.size();
}

TEST(Mxrplent, WriteErrorsFailWithTheReason) {
  temp_dir lib;
  lib.write("mxents.txt", small_table);
  for (const write_error_case& c :
       write_error_cases(std::string(10, 'x') + em_dash, std::string(1 << 20, 'x') + em_dash)) {
    run_result r = run_mxrplent(lib.path(), c.options);
    EXPECT_EQ(r.status, 1) << c.what;
    // The em dash in the input may be reported first, so the comparison starts at the write error,
    // which must then be the last message.
    EXPECT_EQ(r.err.substr(r.err.find("mxrplent: write error")),
              "mxrplent: write error: " + c.reason + "\n") << c.what;
  }
}

// Regions left open are not worth a word when the output is lost anyway.
TEST(Mxrplent, WriteErrorIsTheOnlyMessageAboutAFailedOutput) {
  temp_dir lib;
  lib.write("mxents.txt", small_table);
  run_options options;
  options.input = start_text + "open " + start_math + "x";
  // Linux's /dev/full opens normally and fails writes with ENOSPC, which gives the reason expected
  // below.
  options.stdout_file = "/dev/full";
  run_result r = run_mxrplent(lib.path(), options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "mxrplent: write error: No space left on device\n");
}

TEST(Mxrplent, ConvertsWithTheTableThatMxcrentBuilds) {
  temp_dir lib;
  lay_out_library(
      lib, {{"html/lat1.ent", "<!ENTITY eacute \"&#233;\" >\n<!ENTITY nbsp \"&#160;\" >\n"},
            {"iso8879/isogrk1.ent", "<!ENTITY alpha \"&#x003B1;\" >\n"},
            {"iso8879/isopub.ent",
             "<!ENTITY mdash \"&#x02014;\" >\n<!ENTITY hellip \"&#x02026;\" >\n"},
            {"mxlatex.ent",
             "<!ENTITY alpha \"$\\alpha${}\" >\n<!ENTITY mdash \"\\textemdash{}\" >\n"
             "<!ENTITY hellip \"\\ldots{}\" >\n<!ENTITY nbsp \"~\" >\n"
             "<!ENTITY uc--x2122 \"\\texttrademark{}\" >\n"}});
  run_options build;
  build.env = {{"MXLIBDIR", lib.path()}};
  run_result built = run_program(MXCRENT_PATH, build);
  // Stops here on failure, since the conversion below depends on the table this run wrote.
  ASSERT_EQ(built.status, 0) << built.err;

  run_result r = run_mxrplent(
      lib.path(), "Caf" + e_acute + "\xe2\x84\xa2" + "s" + em_dash + "well" + ellipsis + "\n" +
                      start_math + alpha + "\xc2\xa0" + start_text + "a" + em_dash + "b" +
                      end_text + end_math + " " + start_text + "\"" + alpha + "\"" + end_text +
                      "\xe2\x84\x9d\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "mxrplent: Not found: 0x211d (DOUBLE-STRUCK CAPITAL R, -:2)\n");
  // The trademark sign gets its macro from the code point in the name uc--x2122, as no set
  // declares it. Alpha is bare in math but keeps its dollars in a text region, and the no-break
  // space needs \text{} in math.
  EXPECT_EQ(r.out,
            "Caf\xe9\\texttrademark s\\textemdash well\\ldots{}\n"
            "\\alpha\\text{~}a\\textemdash b {\\mbox{\\char34{}}}$\\alpha${}{\\mbox{\\char34{}}}"
            "\\replacechar \n");
}

}  // namespace

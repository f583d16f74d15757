// refscrub as a user runs it: LaTeX bibliography text on standard input,
// XML character data on standard output, and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "program_runner.h"
#include "temp_dir.h"

namespace {

struct scrub_case {
  std::string input;
  std::string output;  // without the final newline that every run adds
};

std::string scrub(const std::string& input) {
  run_result result = run_program(REFSCRUB_PATH, input);
  EXPECT_EQ(result.status, 0) << "input: " << input;
  EXPECT_EQ(result.err, "") << "input: " << input;
  return result.out;
}

void expect_all(const std::vector<scrub_case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(scrub(c.input), c.output + "\n") << "input: " << c.input;
}

// An executable shell script in `dir`, for runs that need a redirection
// or a second program.
std::string write_script(const temp_dir& dir, const std::string& body) {
  std::string path = dir.file("run.sh");
  write_file(path, "#!/bin/sh\n" + body + "\n");
  chmod(path.c_str(), 0755);
  return path;
}

const std::string raise_prefix = "\\raise1ex\\hbox{\\underbar{\\scriptsize";

TEST(RefscrubAccents, EveryFormWithAndWithoutBrace) {
  struct accent {
    std::string command;  // accent character and letter
    std::string output;
  };
  const std::vector<accent> accents = {
      {"`A", "&#xc0;"}, {"'A", "&#xc1;"}, {"^A", "&#xc2;"}, {"~A", "&#xc3;"}, {"\"A", "&#xc4;"},
      {"rA", "&#xc5;"}, {"cC", "&#xc7;"}, {"`E", "&#xc8;"}, {"'E", "&#xc9;"}, {"^E", "&#xca;"},
      {"\"E", "&#xcb;"}, {"`I", "&#xcc;"}, {"'I", "&#xcd;"}, {"^I", "&#xce;"}, {"\"I", "&#xcf;"},
      {"~N", "&#xd1;"}, {"`O", "&#xd2;"}, {"'O", "&#xd3;"}, {"^O", "&#xd4;"}, {"~O", "&#xd5;"},
      {"\"O", "&#xd6;"}, {"`U", "&#xd9;"}, {"'U", "&#xda;"}, {"^U", "&#xdb;"}, {"\"U", "&#xdc;"},
      {"'Y", "&#xdd;"}, {"`a", "&#xe0;"}, {"'a", "&#xe1;"}, {"^a", "&#xe2;"}, {"~a", "&#xe3;"},
      {"\"a", "&#xe4;"}, {"ra", "&#xe5;"}, {"cc", "&#xe7;"}, {"`e", "&#xe8;"}, {"'e", "&#xe9;"},
      {"^e", "&#xea;"}, {"\"e", "&#xeb;"}, {"`i", "&#xec;"}, {"'i", "&#xed;"}, {"^i", "&#xee;"},
      {"\"i", "&#xef;"}, {"~n", "&#xf1;"}, {"`o", "&#xf2;"}, {"'o", "&#xf3;"}, {"^o", "&#xf4;"},
      {"~o", "&#xf5;"}, {"\"o", "&#xf6;"}, {"`u", "&#xf9;"}, {"'u", "&#xfa;"}, {"^u", "&#xfb;"},
      {"\"u", "&#xfc;"}, {"'y", "&#xfd;"},
  };
  ASSERT_EQ(accents.size(), 52u);
  std::string plain, braced, expected;
  for (const auto& a : accents) {
    plain += "\\" + a.command + " ";
    // The closing brace is not part of the match; ordinary text drops it.
    braced += "\\" + a.command.substr(0, 1) + "{" + a.command.substr(1) + "} ";
    expected += a.output + " ";
  }
  EXPECT_EQ(scrub(plain), expected + "\n");
  EXPECT_EQ(scrub(braced), expected + "\n");
}

TEST(RefscrubAccents, LetterCommandsAndFormsWithoutARule) {
  expect_all({
      {"\\AE \\OE \\O \\ss \\ae \\oe \\o", "&#xc6; OE &#xd8; &#xdf; &#xe6; oe &#xf8;"},
      {"\\OEx\\Ox", "OEx&#xd8;x"},
      {"\\\"y \\~e \\rb", "\"y &#160;e rb"},  // no rule: the backslash goes
      {"\\c c \\' e", "c c ' e"},             // a space breaks every form
      {"\\cc \\c{c} \\c{c", "&#xe7; &#xe7; &#xe7;"},
      {"\\'{{e}", "'e"},
  });
}

// One case or more for each of the rules after the letters.
TEST(RefscrubRules, EachRuleOfTheRest) {
  expect_all({
      {"A&B", "A&amp;B"},
      {"\\^^b{a}\\^^b{o}\\^^b{u}", "&#xe4;&#xf6;&#xfc;"},
      {"\\^^ba", "^^ba"},
      {"Garc\\'{\\i}a", "Garc&#xed;a"},
      {"Cr{\\`e}me", "Cr&#xe8;me"},
      {"Vn\\textsuperscript{o}5", "V&#x2116;5"},
      {"n\\textsuperscript{a}", "ntextsuperscripta"},
      {"a\\kern.2em b\\kern 2em c\\kern0.2em", "a<span width=\"0.2em\"/> b<span width=\"0.2em\"/> ckern0.2em"},
      {"a\\relax b", "a b"},
      {"x$^{\\mbox{\\scriptsize th}}$ end", "x<sup>th</sup> end"},
      {"2ed\\raise1ex\\hbox{\\underbar{\\scriptsize \\'on}}", "2ed<sup><u>&#xf3;n</u></sup>"},
      {"Seed\\raise1ex\\hbox{\\underbar{\\scriptsize\n\\'on}}", "Seed<sup><u>&#xf3;n</u></sup>"},
      {raise_prefix + "\n\ta}}", "&#xaa;"},
      {raise_prefix + " \t o}}", "&#xba;"},
      {raise_prefix + "o}}", "&#xe5;ise1exhboxunderbarscriptsizeo"},  // at least one blank
      {raise_prefix + "\r\no}}", "&#xe5;ise1exhboxunderbarscriptsize\r\no"},
      {"\\aa{\\v s}", "&#xe5;&#x161;"},
      {"pp.~5", "pp.&#160;5"},
      {"\\#1", "#1"},
      {"a---b--c-d----e", "a&#8212;b&#8211;c-d&#8212;-e"},
      {"10\\,000", "10&#x2009;000"},
      {"of\\/f", "off"},
      {"a\"=b", "a-b"},
      {"hy\\-phen", "hyphen"},
      {"a%\nb", "ab"},
      {"a%\r\nb", "a%\r\nb"},
      {"a% note\nb", "a% note\nb"},
      {"\\mbox{x}", "x"},
      {"\\textit{x}\\\\y", "textitxy"},
      {" $x$", " <m>{}x</m>"},
      {"\\url{a}", "<url>a</url>"},
      {"\\emph{a}", "<em>a</em>"},
      {"{a}\\{b\\}", "ab"},
      {"$a<b>c$ a<b>c", "<m>{}a&lt;b&gt;c</m> a<b>c"},
      {"\\\xe9", "\xe9"},
  });
}

TEST(RefscrubRules, ExamplesOfTheBibliography) {
  expect_all({
      {"M\\\"uller--Smith---x", "M&#xfc;ller&#8211;Smith&#8212;x"},
      {"x$^{\\mbox{\\scriptsizeth}}$ end", "x<m>{}^{{scriptsizeth}}</m> end"},
      {"\\emph{Caf\\'{e}}", "<em>Caf&#xe9;</em>"},
      {"\\emph{\\'{e} x}", "<em>&#xe9;</em> x"},
      {"\\emph{a \\emph{b} c}", "<em>a emph{b</em> c"},
      {"\\emph{a", "<em>a"},
      {"Caf\xc3\xa9 Caf\xe9", "Caf\xc3\xa9 Caf\xe9"},
  });
}

// Which rules each state takes, and that every state comes back.
TEST(RefscrubStates, BracesDollarsAndCommandsByState) {
  expect_all({
      {"$\\frac{a}{b}$", "<m>{}frac{a}{b}</m>"},
      {"\\url{a{b}c}", "<url>a{b</url>c"},
      {"\\emph{a{b}c}", "<em>a{b</em>c"},
      {"x$^{\\mbox{\\scriptsize {a}b}}$", "x<sup>{a}b</sup>"},
      {"$\\url{x}\\emph{y}$", "<m>{}url{x}emph{y}</m>"},
      {"\\url{a$b~c\\emph{d}", "<url>a$b&#160;cemph{d</url>"},
      {"\\emph{$x$}", "<em>$x$</em>"},
      {"x$^{\\mbox{\\scriptsize a$b}}$", "x<sup>a$b</sup>"},
      {"\\url{<a>}\\emph{<b>}", "<url><a></url><em><b></em>"},
      {"$\\'e\\ss$\\url{\\'e}\\emph{\\'e}x$^{\\mbox{\\scriptsize \\'e}}$", 
       "<m>{}&#xe9;&#xdf;</m><url>&#xe9;</url><em>&#xe9;</em>x<sup>&#xe9;</sup>"},
      {"$a\\$b$ \\$5", "<m>{}a$b</m> $5"},
      {"\\url{x", "<url>x"},
      {"x$^{\\mbox{\\scriptsize th", "x<sup>th"},
  });
}

TEST(RefscrubMends, DollarOpensMathWhereverItStands) {
  expect_all({
      {"$x$", "<m>{}x</m>"},
      {"&$x$", "&amp;<m>{}x</m>"},
      {"~$x$", "&#160;<m>{}x</m>"},
      {"\\'e$x$", "&#xe9;<m>{}x</m>"},
      {"--$x$", "&#8211;<m>{}x</m>"},
      {"{1}$x$", "1<m>{}x</m>"},
      {"$5 and $6", "<m>{}5 and </m>6"},
      {"a%\n$x$", "a<m>{}x</m>"},
      {"$a<$ $a}$", "<m>{}a&lt;</m> <m>{}a}</m>"},
      {"\\$5 \\$x\\$", "$5 $x$"},
      {"$$", "<m>{}</m>"},
      {"\n$x$", "\n<m>{}x</m>"},
  });
}

TEST(RefscrubMends, SuperscriptAndLineJoinWhereverTheyStand) {
  expect_all({
      {"$^{\\mbox{\\scriptsize th}}$", "<sup>th</sup>"},
      {"{1}$^{\\mbox{\\scriptsize st}}$", "1<sup>st</sup>"},
      {"\\$^{\\mbox{\\scriptsize th}}$", "$^scriptsize th<m>{}"},
      {"%\nb", "b"},
      {"--%\nb", "&#8211;b"},
      {"\\%\nb", "%\nb"},
      // The brace ends the URL as it would anywhere else; the join follows.
      {"\\url{a}%\nb}", "<url>a</url>b"},
  });
}

TEST(RefscrubMends, SuperscriptReturnsToTheStateItBeganIn) {
  expect_all({
      {"\\emph{1$^{\\mbox{\\scriptsize st}}$ ed}", "<em>1<sup>st</sup> ed</em>"},
      {"x$^{\\mbox{\\scriptsize th}}$ {y}", "x<sup>th</sup> y"},
      {"$a$^{\\mbox{\\scriptsize 2}}$ b$", "<m>{}a<sup>2</sup> b</m>"},
      {"\\url{a$^{\\mbox{\\scriptsize b}}$c}", "<url>a<sup>b</sup>c</url>"},
      {"x$^{\\mbox{\\scriptsize a$^{\\mbox{\\scriptsize b}}$}}$", "x<sup>a<sup>b</sup></sup>"},
  });
}

TEST(RefscrubMends, WriteErrorsEndTheRunWithStatusTwo) {
  temp_dir dir;
  struct write_case {
    const char* name;
    run_options options;
    std::string message;
  };
  std::string long_input(1 << 20, 'x');
  std::vector<write_case> cases(4);
  cases[0] = {"full device", {}, "No space left on device"};
  cases[0].options.stdout_file = "/dev/full";
  cases[0].options.input = "a~b";
  cases[1] = {"full device, long input", {}, "No space left on device"};
  cases[1].options.stdout_file = "/dev/full";
  cases[1].options.input = long_input;
  cases[2] = {"closed", {}, "Bad file descriptor"};
  cases[2].options.close_stdout = true;
  cases[2].options.input = "a~b";
  cases[3] = {"file size limit", {}, "File too large"};
  cases[3].options.stdout_file = dir.file("out");
  cases[3].options.file_size_limit = 4096;
  cases[3].options.input = long_input;
  for (const auto& c : cases) {
    run_result result = run_program(REFSCRUB_PATH, c.options);
    EXPECT_EQ(result.status, 2) << c.name;
    EXPECT_EQ(result.err, "refscrub: write error: " + c.message + "\n") << c.name;
  }
}

TEST(RefscrubScanner, EmptyInputNulAndEndOfInput) {
  expect_all({
      {"", ""},
      {std::string("a\0b\\\0$\0$", 8), std::string("a\0b\0<m>{}\0</m>", 14)},
      {"x\\kern.2e", "xkern.2e"},
      {"x$^{\\mbox{\\scripts", "x<m>{}^{{scripts"},
      {raise_prefix + "  ", "&#xe5;ise1exhboxunderbarscriptsize  "},
  });
}

TEST(RefscrubScanner, LongPlainTextPassesUnchanged) {
  std::string text;
  while (text.size() < 100000) text += "Gauss and Green, linear functions 1984end. ";
  std::string line(50000, 'd');
  EXPECT_EQ(scrub(text + "\n" + line), text + "\n" + line + "\n");
  EXPECT_EQ(scrub(text + "ed" + raise_prefix + " \\'on}}"),
            text + "ed<sup><u>&#xf3;n</u></sup>\n");
  EXPECT_EQ(scrub(text + "n\\textsuperscript{o}"), text + "&#x2116;\n");
}

// Only the blank run of the raised abbreviations can make a match long.
TEST(RefscrubScanner, MatchAndLookaheadLimits) {
  struct limit_case {
    size_t blanks;
    std::string tail;
    int status;
    std::string err;
    std::string out;
  };
  const std::string too_large = "token too large, exceeds YYLMAX\n";
  const std::string overflow =
      "input buffer overflow, can't enlarge buffer because scanner uses REJECT\n";
  const std::string missed = "&#xe5;ise1exhboxunderbarscriptsize";
  // The prefix is 36 bytes: 36 + 8153 + 3 is the first match of 8192.
  const std::vector<limit_case> cases = {
      {8153 - 1, "a}}", 0, "", "x&#xaa;\n"},
      {8153, "a}}", 2, too_large, "x"},
      {8153 - 6, "\\'on}}", 0, "", "xed<sup><u>&#xf3;n</u></sup>\n"},
      {8153 - 5, "\\'on}}", 2, too_large, "x"},
      // A failed match backs up to the backslash: 36 + 16346 + 1 bytes seen.
      {16346, "b", 0, "", "x" + missed + std::string(16346, ' ') + "b\n"},
      {16347, "b", 2, overflow, "x"},
      {100000, "a}}", 2, overflow, "x"},
  };
  for (const auto& c : cases) {
    bool with_ed = c.tail[0] == '\\';
    std::string input = std::string("x") + (with_ed ? "ed" : "") + raise_prefix +
                        std::string(c.blanks, ' ') + c.tail;
    run_result result = run_program(REFSCRUB_PATH, input);
    EXPECT_EQ(result.status, c.status) << c.blanks << c.tail;
    EXPECT_EQ(result.err, c.err) << c.blanks << c.tail;
    EXPECT_EQ(result.out, c.out) << c.blanks << c.tail;
  }
}

TEST(RefscrubScanner, ReadErrorIsFatal) {
  temp_dir dir;
  std::string script = write_script(dir, std::string("exec ") + REFSCRUB_PATH + " < /");
  run_result result = run_program(script, "");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "input in flex scanner failed\n");
}

// Fragments whose braces and dollars balance give character data that an
// XML parser accepts inside one root element.
TEST(RefscrubXml, BalancedFragmentsGiveWellFormedXml) {
  if (access("/usr/bin/xmllint", X_OK) != 0)
    GTEST_SKIP() << "xmllint is not installed (Debian package libxml2-utils)";
  const std::vector<std::string> fragments = {
      "M\\\"uller, J. and Garc\\'{\\i}a, M.~A. and {\\AE}sop",
      "Proc.\\ 3$^{\\mbox{\\scriptsize rd}}$ Conf., pp.~1--10, 1999---2001",
      "The $O(n<m>k)$ bound, \\emph{Caf\\'{e} \\& Co.} \\url{http://x.org/?a=1&b=~c}",
      "$a$^{\\mbox{\\scriptsize 2}}$+b$ and \\emph{x$^{\\mbox{\\scriptsize th}}$ y}",
      "2ed\\raise1ex\\hbox{\\underbar{\\scriptsize \\'on}}, n\\textsuperscript{o}~5%\n"
      "\\raise1ex\\hbox{\\underbar{\\scriptsize a}} \\kern.2em{\\v s}\\,\\#",
      "$5 and $6, \\$7, a%\n$x$",
  };
  std::string body;
  for (const auto& fragment : fragments) body += "<p>" + scrub(fragment) + "</p>\n";
  temp_dir dir;
  std::string script = write_script(dir, "exec xmllint --noout -");
  run_result result = run_program(script, "<r>\n" + body + "</r>\n");
  EXPECT_EQ(result.status, 0) << result.err << body;
  EXPECT_EQ(result.err, "");
}

}  // namespace

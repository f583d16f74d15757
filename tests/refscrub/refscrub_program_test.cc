// refscrub as a user runs it: LaTeX bibliography text on standard input,
// XML character data on standard output, and the exit status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "program_runner.h"
#include "temp_dir.h"
#include "write_errors.h"
#include "xml_markup.h"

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

// A case whose input leaves elements open: they are closed and reported.
struct unclosed_case {
  std::string input;
  std::string output;
  std::string err;
};

void expect_unclosed(const std::vector<unclosed_case>& cases) {
  for (const auto& c : cases) {
    run_result result = run_program(REFSCRUB_PATH, c.input);
    EXPECT_EQ(result.status, 1) << "input: " << c.input;
    EXPECT_EQ(result.out, c.output + "\n") << "input: " << c.input;
    EXPECT_EQ(result.err, c.err) << "input: " << c.input;
  }
}

void expect_all(const std::vector<scrub_case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(scrub(c.input), c.output + "\n") << "input: " << c.input;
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
    // "\r A": a letter accent is a control word, ended by the blank.
    std::string command = a.command.substr(0, 1);
    std::string blank = std::isalpha(static_cast<unsigned char>(command[0])) ? " " : "";
    plain += "\\" + command + blank + a.command.substr(1) + " ";
    braced += "\\" + command + "{" + a.command.substr(1) + "} ";
    expected += a.output + " ";
  }
  EXPECT_EQ(scrub(plain), expected + "\n");
  EXPECT_EQ(scrub(braced), expected + "\n");
}

TEST(RefscrubAccents, LetterCommandsAndFormsWithoutARule) {
  expect_all({
      // TeX skips the blanks after a control word.
      {"\\AE \\OE \\O \\ss \\ae \\oe \\o", "&#xc6;&#x152;&#xd8;&#xdf;&#xe6;&#x153;&#xf8;"},
      {"\\AE{} \\OE{} \\O{} \\ss{} \\ae{} \\oe{} \\o", "&#xc6; &#x152; &#xd8; &#xdf; &#xe6; &#x153; &#xf8;"},
      {"\\OEx\\Ox", "OExOx"},  // whole control words, unknown ones
      {"\\\"y \\~e \\rb", "&#xff; &#x1ebd; rb"},
      {"\\c c \\' e", "&#xe7; &#xe9;"},  // a blank before the argument
      {"\\cc \\c{c} \\c{c", "cc &#xe7; &#xe7;"},
      {"\\'{{e}", "'e"},
      {"\\\"1 \\'\\alpha", "1&#x308; 'alpha"},  // a digit takes it; no letter: the backslash goes
  });
}

// Every accent on every letter that has a precomposed character, in every
// form of its argument; the rest give the letter and the combining mark.
TEST(RefscrubAccents, EveryAccentInEveryForm) {
  expect_all({
      {"Erd\\H{o}s Dvo\\v{r}\\'ak", "Erd&#x151;s Dvo&#x159;&#xe1;k"},
      {"\\k{a}\\.{z}\\={o}\\c{s}\\u{g}\\d{s}\\b{k}\\r{u}", "&#x105;&#x17c;&#x14d;&#x15f;&#x11f;&#x1e63;&#x1e35;&#x16f;"},
      {"\\v{s}|\\v s|{\\v s}|{\\v{s}}|\\v{ s }|\\v\n s", "&#x161;|&#x161;|&#x161;|&#x161;|&#x161;|&#x161;"},
      {"\\'e|\\' e|\\'{e}|{\\'e}|\\'\n{e}", "&#xe9;|&#xe9;|&#xe9;|&#xe9;|&#xe9;"},
      // TeX skips the blanks after a letter command
      {"na\\\"{\\i}ve \\'\\i \\v\\j \\^{\\j} \\.I", "na&#xef;ve &#xed;&#x1f0;&#x135; &#x130;"},
      {"\\'\\o \\=\\ae \\'{\\AE}", "&#x1ff;&#x1e3;&#x1fc;"},
      {"Garc\\'\\i a Mart\\'\\i nez", "Garc&#xed;a Mart&#xed;nez"},
      // accents on accents, and on digits (Miller indices)
      {"\\'{\\\"u} Vi\\^{\\d e}t \\'{\\=x} (11\\=22)", "&#x1d8; Vi&#x1ec7;t x&#x304;&#x301; (112&#x304;2)"},
      {"\\textcommabelow{s} \\textcommabelow T", "&#x219; &#x21a;"},
      {"\\t{oo} \\d{x} \\k\\oe", "o&#x361;o x&#x323; &#x153;&#x328;"},
      {"\\'{} \\~{} \\^{} \\v{} \\c{}", "&#xb4; ~ ^ &#x2c7; &#xb8;"},
      {"\\'{ex} \\v\\alpha", "&#xe9;x alpha"},
      // The brace the accent opened and left open closes a group of its own.
      {"\\emph{\\'{ex y} z}", "<em>&#xe9;x y z</em>"},
  });
}

// Control words are whole words: a letter command or a letter accent
// matches only as all the letters after the backslash.
TEST(RefscrubControlWords, WholeWordsAndTheBlanksAfterThem) {
  expect_all({
      {"\\omega \\ssf x \\oex \\rA \\cite", "omega x oex rA "},
      {"{\\l}\\L{} \\i\\j\\AA\\dh\\DH\\th\\TH\\ng\\NG\\dj\\DJ\\SS",
       "&#x142;&#x141; &#x131;&#x237;&#xc5;&#xf0;&#xd0;&#xfe;&#xde;&#x14b;&#x14a;&#x111;&#x110;&#x1e9e;"},
      {"Stra\\ss e \\TeX\\ is \\TeX{} is", "Stra&#xdf;e TeX is TeX is"},
      {"\\TeX  \n  is \\TeX\n\nis", "TeXis TeX\nis"},  // one line end, not two
      {"\\unknown  x", "unknown  x"},               // an unknown word keeps all
  });
}

TEST(RefscrubControlWords, SymbolsWordsAndLogos) {
  expect_all({
      {"\\ldots\\dots\\textellipsis{} a\\slash b", "&#x2026;&#x2026;&#x2026; a/b"},
      {"\\textendash\\textemdash a\\Dash b", "&#x2013;&#x2014;a&#x2014;b"},
      {"\\S\\P\\dag\\ddag\\copyright\\textregistered\\texttrademark",
       "&#xa7;&#xb6;&#x2020;&#x2021;&#xa9;&#xae;&#x2122;"},
      {"\\pounds\\euro\\textdegree\\textbackslash\\textasciitilde\\textunderscore",
       "&#xa3;&#x20ac;&#xb0;&#x5c;~_"},
      {"\\textquoteleft\\textquoteright\\textquotedblleft\\textquotedblright",
       "&#x2018;&#x2019;&#x201c;&#x201d;"},
      {"``text'' `a' \\`{}`", "&#x201c;text&#x201d; &#x2018;a&#x2019; `&#x2018;"},
      {"\\{x\\} a\\\\b a\\newline b a\\\\[2pt]b", "{x} a b a b a b"},
      {"a\\ b\\,c\\;d\\:e\\!f\\quad g\\qquad h\\@. i\\/j",
       "a b&#x2009;c&#x2005;d&#x205f;ef&#x2003;g&#x2003;&#x2003;h. ij"},
      {"\\TeX\\ \\LaTeX\\ \\LaTeXe\\ \\BibTeX\\ \\MF\\ \\MP\\ \\AmS",
       "TeX LaTeX LaTeX2&#x3b5; BibTeX METAFONT MetaPost AMS"},
      // TUGboat's
      {"\\TUB, \\tubissue 12(2), Robert W. \\Mc Gaffey", "TUGboat, TUGboat&#160;12(2), Robert W. McGaffey"},
  });
}

TEST(RefscrubControlWords, StylesSwitchesAndCommandsThatVanish) {
  expect_all({
      {"\\textit{a}\\textbf{b}\\textsc{c}\\texttt{d}\\textsf{e}\\textrm{f}\\textsl{g}",
       "<em>a</em>bcdef<em>g</em>"},
      {"\\textup{a}\\textnormal{b}\\mbox{c}\\hbox{d}\\underline{e}", "abcde"},
      {"{\\em x} {\\tt x} \\bf x {\\itshape\\bfseries x} {\\Huge x}\\tiny{} y",
       "<em>x</em> x x <em>x</em> x y"},
      {"DVIto\\kern-.15em VDU a\\kern.2em b a\\hspace{1em}b\\vspace*{2pt}c", 
       "DVItoVDU a<span width=\"0.2em\"/>b abc"},
      // TeX's box shifts: the box stays, the length goes
      {"X\\kern-.14em\\lower.5ex\\hbox{T}\\raise 0.2ex\\hbox{S} \\raise x \\moveleft1pt\\hbox{y}", "XTS raise x y"},
      // fonts of plain TeX's naming: a size and a shape, in either order
      {"{\\ninesmc Keynote:} {\\SMC SGML} {\\tenrm a}\\sevenbf b {\\slnine GUT} {\\sltt DVI}",
       "Keynote: SGML ab <em>GUT</em> <em>DVI</em>"},
      {"\\TeXworks 0.4 \\nine x \\tenth y \\rmten z", "TeXworks 0.4 nine x tenth y z"},
      {"see \\cite{book-full}, \\cite[p.~5]{a}\\ref{b}\\label{c}\\index{d{e}f}.", "see , ."},
      {"\\begin{itemize}\\item a\\item b\\end{itemize}", " a b"},
      {"\\path|a~b--c| \\verb+x<y&z+ \\path{a{b}~}", "a~b--c x&lt;y&amp;z a{b}~"},
      {"\\verb|a\nb|", "a\nb|"},  // \verb ends with its line
  });
}

// A "}" ends an element only when it closes the brace that opened it.
TEST(RefscrubGroups, BracesNest) {
  expect_all({
      {"\\emph{{D}rosophila}", "<em>Drosophila</em>"},
      // an \emph in italic text is upright, as LaTeX sets it
      {"\\emph{a \\emph{b} c}", "<em>a </em>b<em> c</em>"},
      {"\\emph{a {\\emph{b}} {c}} d}", "<em>a </em>b<em> c</em> d"},
      {"\\url{a{b}c}d", "<url>a{b}c</url>d"},
      {"\\textsuperscript{th} n\\textsuperscript{o}", "<sup>th</sup> &#x2116;"},
      {"x$^{\\mbox{\\scriptsize {a}b}}$ \\emph{x}}$y$", "x<sup>ab</sup> <em>x</em><m>{}y</m>"},
  });
}

// Math and URLs are copied as they stand; only "&", "<" and ">" change.
TEST(RefscrubVerbatim, MathAndUrls) {
  expect_all({
      {"$\\alpha\\cdot\\beta$", "<m>{}\\alpha\\cdot\\beta</m>"},
      {"\\(x<y\\) $a\\$b$ $a&b>c$", "<m>{}x&lt;y</m> <m>{}a\\$b</m> <m>{}a&amp;b&gt;c</m>"},
      {"\\(a$b\\) $\\(x$", "<m>{}a$b</m> <m>{}\\(x</m>"},
      {"\\url{http://a.org/~u/a--b?x=1&y=<2>}", "<url>http://a.org/~u/a--b?x=1&amp;y=&lt;2&gt;</url>"},
      // escaped characters in a URL are the characters, as hyperref sets them
      {"\\url{a\\%27\\#b\\_c\\&d\\~e\\$f}", "<url>a%27#b_c&amp;d~e$f</url>"},
      // a URL's line as BibTeX ends it in a .bbl, with a comment
      {"\\url{http://x.org/am%\n  sldoc.pdf?a=50%}", "<url>http://x.org/amsldoc.pdf?a=50%</url>"},
      {"$\\%\\&$ \\path{a\\_b}", "<m>{}\\%\\&amp;</m> a&#x5c;_b"},
      {"\\ensuremath{\\alpha_{1}}", "<m>{}\\alpha_{1}</m>"},
      {"$x~--\\'e$", "<m>{}x~--\\'e</m>"},
  });
}

// At the end of the input every element still open is closed, innermost
// first, and reported with the line on which it opened.
TEST(RefscrubUnclosed, ClosedAndReported) {
  expect_unclosed({
      {"US$5", "US<m>{}5</m>", "refscrub: line 1: unclosed m at end of input\n"},
      {"a\n\\emph{b\n\\url{c", "a\n<em>b\n<url>c</url></em>",
       "refscrub: line 3: unclosed url at end of input\n"
       "refscrub: line 2: unclosed em at end of input\n"},
      // Each element, with the line it opened on.
      {"\\textit{\\textit{\n\\textit{x", "<em>\nx</em>",
       "refscrub: line 2: unclosed em at end of input\n"
       "refscrub: line 1: unclosed em at end of input\n"
       "refscrub: line 1: unclosed em at end of input\n"},
      {"\\emph{{a $b", "<em>a <m>{}b</m></em>",
       "refscrub: line 1: unclosed m at end of input\n"
       "refscrub: line 1: unclosed em at end of input\n"},
      {"x$^{\\mbox{\\scriptsize th", "x<sup>th</sup>", "refscrub: line 1: unclosed sup at end of input\n"},
      {"\\ensuremath{\\alpha", "<m>{}\\alpha</m>", "refscrub: line 1: unclosed m at end of input\n"},
      // Line ends count wherever a rule takes them.
      {"\\TeX\n\\'\n{e}\n%\n$x", "TeX&#xe9;\n<m>{}x</m>", "refscrub: line 5: unclosed m at end of input\n"},
      {"a b\nc\n\\emph {\n\\v\n s\\url{\n}\\begin{x\n}\n\\unknown\n$",
       "a b\nc\n<em>\n&#x161;<url>\n</url>\nunknown\n<m>{}</m></em>",
       "refscrub: line 9: unclosed m at end of input\nrefscrub: line 3: unclosed em at end of input\n"},
  });
  // Plain groups and \verb that stay open are not elements.
  expect_all({{"{a b", "a b"}, {"\\verb|a", "a"}, {"{{\\path{a", "a"}});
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
      {"n\\textsuperscript{a}", "n<sup>a</sup>"},
      // only \kern.2em itself; \kernx is a word of its own
      {"a\\kern.2em b\\kern 2em c\\kern0.2em d\\kernx2em e\\kern-2em", "a<span width=\"0.2em\"/>bcdkernx2em e"},
      {"a\\relax b", "ab"},
      {"x$^{\\mbox{\\scriptsize th}}$ end", "x<sup>th</sup> end"},
      {"2ed\\raise1ex\\hbox{\\underbar{\\scriptsize \\'on}}", "2ed<sup><u>&#xf3;n</u></sup>"},
      {"Seed\\raise1ex\\hbox{\\underbar{\\scriptsize\n\\'on}}", "Seed<sup><u>&#xf3;n</u></sup>"},
      {raise_prefix + "\n\ta}}", "&#xaa;"},
      {raise_prefix + " \t o}}", "&#xba;"},
      {raise_prefix + "o}}", "scriptsizeo"},  // at least one blank
      {raise_prefix + "\r\no}}", "&#xba;"},
      {"\\aa{\\v s}", "&#xe5;&#x161;"},
      {"pp.~5", "pp.&#160;5"},
      {"\\#1", "#1"},
      {"a---b--c-d----e", "a&#8212;b&#8211;c-d&#8212;-e"},
      {"10\\,000", "10&#x2009;000"},
      {"of\\/f", "off"},
      {"a\"=b", "a-b"},
      {"hy\\-phen", "hyphen"},
      {"a%\nb", "ab"},
      {"a%\r\nb", "ab"},
      {"a% note\nb", "a% note\nb"},
      {"\\mbox{x}", "x"},
      {"\\textit{x}\\\\y", "<em>x</em> y"},
      {" $x$", " <m>{}x</m>"},
      {"\\url{a}", "<url>a</url>"},
      {"\\emph{a}", "<em>a</em>"},
      {"{a}\\{b\\}", "a{b}"},
      {"$a<b>c$ a<b>c", "<m>{}a&lt;b&gt;c</m> a&lt;b&gt;c"},
      {"\\\xc3\xa9", "\xc3\xa9"},
  });
}

TEST(RefscrubRules, ExamplesOfTheBibliography) {
  expect_all({
      {"M\\\"uller--Smith---x", "M&#xfc;ller&#8211;Smith&#8212;x"},
      {"x$^{\\mbox{\\scriptsizeth}}$ end", "x<m>{}^{\\mbox{\\scriptsizeth}}</m> end"},
      {"\\emph{Caf\\'{e}}", "<em>Caf&#xe9;</em>"},
      {"\\emph{\\'{e} x}", "<em>&#xe9; x</em>"},
      {"Caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80", "Caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80"},
  });
}

// Which rules each state takes, and that every state comes back.
TEST(RefscrubStates, BracesDollarsAndCommandsByState) {
  expect_all({
      {"$\\frac{a}{b}$", "<m>{}\\frac{a}{b}</m>"},
      {"\\emph{a{b}c}", "<em>abc</em>"},
      {"$\\url{x}\\emph{y}$", "<m>{}\\url{x}\\emph{y}</m>"},
      {"\\url{a$b~c\\emph{d}}", "<url>a$b~c\\emph{d}</url>"},
      {"\\emph{$x$}", "<em><m>{}x</m></em>"},
      {"\\url{<a>}\\emph{<b>}", "<url>&lt;a&gt;</url><em>&lt;b&gt;</em>"},
      {"$\\'e\\ss$\\url{\\'e}\\emph{\\'e}x$^{\\mbox{\\scriptsize \\'e}}$",
       "<m>{}\\'e\\ss</m><url>\\'e</url><em>&#xe9;</em>x<sup>&#xe9;</sup>"},
      {"$a\\$b$ \\$5", "<m>{}a\\$b</m> $5"},
  });
  expect_unclosed({
      {"\\url{x", "<url>x</url>", "refscrub: line 1: unclosed url at end of input\n"},
      // A "$" inside the superscript opens math, which takes the "}}".
      {"x$^{\\mbox{\\scriptsize a$b}}$", "x<sup>a<m>{}b}}</m></sup>",
       "refscrub: line 1: unclosed sup at end of input\n"},
  });
}

TEST(RefscrubPlaces, DollarOpensMathWhereverItStands) {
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

TEST(RefscrubPlaces, SuperscriptAndLineJoinWhereverTheyStand) {
  expect_all({
      {"$^{\\mbox{\\scriptsize th}}$", "<sup>th</sup>"},
      {"{1}$^{\\mbox{\\scriptsize st}}$", "1<sup>st</sup>"},
      {"%\nb", "b"},
      {"--%\nb", "&#8211;b"},
      {"\\%\nb", "%\nb"},
      // The brace ends the URL as it would anywhere else; the join follows.
      {"\\url{a}%\nb}", "<url>a</url>b"},
  });
  expect_unclosed({{"\\$^{\\mbox{\\scriptsize th}}$", "$^th<m>{}</m>",
                    "refscrub: line 1: unclosed m at end of input\n"}});
}

TEST(RefscrubPlaces, SuperscriptReturnsToTheStateItBeganIn) {
  expect_all({
      {"\\emph{1$^{\\mbox{\\scriptsize st}}$ ed}", "<em>1<sup>st</sup> ed</em>"},
      {"x$^{\\mbox{\\scriptsize th}}$ {y}", "x<sup>th</sup> y"},
      // Math is copied as it stands, so it holds no superscript element.
      {"$a$^{\\mbox{\\scriptsize 2}}$ b$", "<m>{}a</m>^2<m>{} b</m>"},
      {"\\url{a$^{\\mbox{\\scriptsize b}}$c}", "<url>a$^{\\mbox{\\scriptsize b}}$c</url>"},
      {"x$^{\\mbox{\\scriptsize a$^{\\mbox{\\scriptsize b}}$}}$", "x<sup>a<sup>b</sup></sup>"},
  });
}

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Groups nest to any depth, of kinds in turn: each closes where its brace
// does, and the text after them is plain again. Left open, every element
// is closed and reported.
TEST(RefscrubGroups, NestingOfAnyDepth) {
  struct nesting_case {
    std::string open, close;
    size_t elements;  // opened by each level
  };
  const size_t depth = 100000;
  for (const nesting_case& c : {nesting_case{"\\textit{{", "}}", 1},
                                nesting_case{"x$^{\\mbox{\\scriptsize \\emph{", "}}}$", 2},
                                nesting_case{"\\textsuperscript{\\enquote{{\\em ", "}}}", 1}}) {
    std::string opened;
    for (size_t i = 0; i < depth; ++i) opened += c.open;
    std::string input = opened + "x";
    for (size_t i = 0; i < depth; ++i) input += c.close;
    run_result r = run_program(REFSCRUB_PATH, input + " $y$ \\emph{z}");
    EXPECT_EQ(r.status, 0) << c.open;
    EXPECT_EQ(r.err, "") << c.open;
    EXPECT_TRUE(xml_markup::well_formed(r.out)) << c.open;
    EXPECT_TRUE(r.out.ends_with("> <m>{}y</m> <em>z</em>\n")) << c.open << r.out.substr(r.out.size() - 80);

    run_result left_open = run_program(REFSCRUB_PATH, opened + "x");
    EXPECT_EQ(left_open.status, 1) << c.open;
    EXPECT_TRUE(xml_markup::well_formed(left_open.out)) << c.open;
    EXPECT_EQ(occurrences(left_open.err, "refscrub: line 1: unclosed "), depth * c.elements) << c.open;
  }
}

// Emphasis and italics as LaTeX sets them: the text that is italic is in
// an <em>, and an \emph or \em inside italic text is upright.
TEST(RefscrubGroups, EmphasisAsLaTeXSetsIt) {
  expect_all({
      {"{\\em TUGboat}, \\textit{Title}, {\\it X}, \\emph{Y}, \\textsl{Z}, {\\sl W}",
       "<em>TUGboat</em>, <em>Title</em>, <em>X</em>, <em>Y</em>, <em>Z</em>, <em>W</em>"},
      {"{\\itshape a \\upshape b} {\\slshape c\\/}", "<em>a </em>b <em>c</em>"},
      {"\\textit{a \\textit{b} \\emph{c} \\textup{d} {\\em e}}", "<em>a b </em>c<em> </em>d<em> </em>e"},
      {"{\\em a {\\em b} \\emph{\\emph{c}}}", "<em>a </em>b<em> c</em>"},
      {"\\em to the end", "<em>to the end</em>"},
      {"\\emph{}\\textit{ }x", "<em> </em>x"},
      // elements inside italic text nest in its <em>
      {"\\emph{see $x$ and \\url{u}}", "<em>see <m>{}x</m> and <url>u</url></em>"},
      {"\\emph{1\\textsuperscript{st} ed}", "<em>1<sup>st</sup> ed</em>"},
      {"\\textsuperscript{\\emph{a}b}c", "<sup><em>a</em>b</sup>c"},
      {"\\enquote{\\em q} \\textbf{\\textit{b}}", "&#x201c;<em>q</em>&#x201d; <em>b</em>"},
      // an upright stretch inside a superscript of italic text stays italic
      {"\\emph{x\\textsuperscript{\\upshape y}z}", "<em>x<sup>y</sup>z</em>"},
  });
}

// Commands that the exporters write, each as LaTeX sets it; an unknown
// command gives the text of its argument.
TEST(RefscrubControlWords, UnknownCommandsAndTheExportersCommands) {
  expect_all({
      {"\\proglang{R} package version 1.2-4, \\pkg {lme4}", "R package version 1.2-4, lme4"},
      {"\\booktitle{A}{B} \\unknown x \\etal{} y", "AB unknown x etal y"},
      {"Fran\\ifmmode \\mbox{\\c{c}}\\else \\c{c}\\fi{}ois", "Fran&#xe7;ois"},
      {"\\ifmmode x\\ifx a b\\fi y\\else z\\fi.", "z."},
      {"Fun with \\ifmmode, part 2", "Fun with ifmmode, part 2"},  // named, not used
      {"\\href{http://x.org/a%20b}{the text}", "the text"},
      {"\\noopsort{1983}Knuth {{\\vphantom}}GaAs\\vphantom{} \\phantom{x}y", "Knuth GaAs y"},
      {"low\\hyp cost H\\textsubscript{2}O", "low-cost H<sub>2</sub>O"},
      {"\\foreignlanguage{ngerman}{Stra\\ss e} \\mbox{a} \\hbox{b}", "Stra&#xdf;e a b"},
      {"Vil\\cprime ni\\par Next", "Vil&#x2b9;ni Next"},
      // what TUGboat's and DANTE's bibliographies use
      {"{\\tt\\char`\\\\let} \\char\"41\\char65 {\\tt\\bs x} \\dante{} {\\string:} {\\KOMAScript}",
       "&#x5c;let AA &#x5c;x DANTE : KOMA-Script"},
      {"{\\noop{isozaki}Iso}zaki G\\a'el", "Isozaki G&#xe9;l"},
      // the arguments of LaTeX's own that are no text: colours, links, widths, options
      {"\\textbf{\\color{red}Journal} \\textcolor[rgb]{1,0,0}{x} \\hyperlink{a}{b} \\parbox[t]{3cm}{p}",
       "Journal x b p"},
      {"\\raisebox{1pt}{r} \\makebox[2cm]{m} \\foo[opt]{arg} \\item[a] b", "r m arg  [a] b"},
      // NASA ADS writes journals as AASTeX's macros
      {"\\apj, \\mnras, \\aap{} and \\araa", "ApJ, MNRAS, A&amp;A and ARA&amp;A"},
      // babel's numero, the AMS switch to Cyrillic transliteration, TS1's and biblatex's signs
      {"{\\No}~4 \\no6 {\\cyr Doklady} Taupin{\\textsuperscript{\\textdied}} 41\\bibrangedash 56",
       "&#x2116;&#160;4 &#x2116;6 Doklady Taupin<sup>&#x2020;</sup> 41&#x2013;56"},
  });
}

TEST(RefscrubQuotes, QuotesAndShorthands) {
  expect_all({
      {"`x' and ``y''", "&#x2018;x&#x2019; and &#x201c;y&#x201d;"},
      // an apostrophe in a word, or with no quote open, stays
      {"`Don't' d'Entreprise Jones' '90s", "&#x2018;Don't&#x2019; d'Entreprise Jones' '90s"},
      {"\"`Anf\\\"uhrung\"' \"=", "&#x201e;Anf&#xfc;hrung&#x201c; -"},
      // babel's umlauts and sz inside a word; a quote before a word stays
      {"Pr\"ufung D\"usseldorf Gro\"s \"Ubel\"O \u00e4\"o \"uber \"Abc\" x\"y",
       "Pr&#xfc;fung D&#xfc;sseldorf Gro&#xdf; \"Ubel&#xd6; \u00e4&#xf6; \"uber \"Abc\" x\"y"},
  });
}

// A .bbl as BibTeX's standard styles write it gives the list as a reader
// sees it.
TEST(RefscrubRules, BblFiles) {
  expect_all({
      {"\\begin{thebibliography}{10}\n\n\\bibitem{knuth:84}\nD.~E. Knuth.\n\\newblock {\\em The\n  {\\TeX}book}.\n\\newblock "
       "Addison-Wesley, 1984.\n\n\\bibitem{lamport}\nL.~Lamport.\n\n\\end{thebibliography}",
       "\n\n[1]\nD.&#160;E. Knuth.\n <em>The\n  TeXbook</em>.\n Addison-Wesley, 1984.\n\n[2]\nL.&#160;Lamport.\n\n"},
      {"\\begin{thebibliography}{OX{\\singleletter{stoc}}83b}\n\\bibitem[Kn{\\\"u}84]{knuth:84}\nD. Knuth",
       "\n[Kn&#xfc;84]\nD. Knuth"},
      {"\\providecommand{\\natexlab}[1]{#1}\n\\expandafter\\ifx\\csname urlstyle\\endcsname\\relax\n"
       "  \\providecommand{\\doi}[1]{doi: #1}\\else\n  \\providecommand{\\doi}{doi: \\begingroup \\urlstyle{rm}\\Url}\\fi\n"
       "1984\\natexlab{a}",
       "\n1984a"},
  });
}

TEST(RefscrubOutput, WriteErrorsEndTheRunWithStatusTwo) {
  temp_dir dir;
  std::string long_input(1 << 20, 'x');
  std::vector<write_error_case> cases = write_error_cases("a~b", long_input);
  cases.push_back({"file size limit", writing_to(dir.file("out"), long_input), "File too large"});
  cases.back().options.file_size_limit = 4096;
  for (const auto& c : cases) {
    run_result result = run_program(REFSCRUB_PATH, c.options);
    EXPECT_EQ(result.status, 2) << c.what;
    EXPECT_EQ(result.err, "refscrub: write error: " + c.reason + "\n") << c.what;
  }
}

TEST(RefscrubScanner, EmptyInputNulAndEndOfInput) {
  expect_all({
      {"", ""},
      {"x\\kern.2e", "x.2e"},
      {raise_prefix + "  ", ""},
  });
  expect_unclosed({{"x$^{\\mbox{\\scripts", "x<m>{}^{\\mbox{\\scripts</m>",
                    "refscrub: line 1: unclosed m at end of input\n"}});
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

// A file is read in blocks of 8192 bytes, so each block of the read
// buffer ends at a known place: a run of plain text that reaches it must
// still leave "ed" and "n" to the rules that begin with them.
TEST(RefscrubScanner, PlainRunsAcrossTheEndOfABlock) {
  struct special_case {
    std::string input;
    std::string output;
  };
  const std::vector<special_case> specials = {
      {"ed" + raise_prefix + " \\'on}}", "ed<sup><u>&#xf3;n</u></sup>"},
      {"n\\textsuperscript{o}", "&#x2116;"},
      {"ed\\'e", "ed&#xe9;"},
      {"Pr\"ufung", "Pr&#xfc;fung"},
  };
  const std::string words = "Gauss and Green, linear functions 1984end. ";
  temp_dir dir;
  run_options options;
  options.args = {dir.file("in.tex")};
  for (const auto& special : specials) {
    for (size_t block_end : {8192, 16384}) {
      for (size_t before = block_end - 4; before <= block_end + 1; ++before) {
        std::string text;
        while (text.size() < before) text += words;
        text.resize(before);
        dir.write("in.tex", text + special.input + " more");
        run_result result = run_program(REFSCRUB_PATH, options);
        EXPECT_EQ(result.out, text + special.output + " more\n") << special.input << " after " << before;
      }
    }
  }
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
  // The prefix is 36 bytes: 36 + 8153 + 3 is the first match of 8192.
  const std::vector<limit_case> cases = {
      {8153 - 1, "a}}", 0, "", "x&#xaa;\n"},
      {8153, "a}}", 2, too_large, "x"},
      {8153 - 6, "\\'on}}", 0, "", "xed<sup><u>&#xf3;n</u></sup>\n"},
      {8153 - 5, "\\'on}}", 2, too_large, "x"},
      // A failed match backs up to the backslash: 36 + 16346 + 1 bytes seen.
      {16346, "b", 0, "", "xb\n"},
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
  std::string script = dir.write_script(std::string("exec ") + REFSCRUB_PATH + " < /");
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
  std::string script = dir.write_script("exec xmllint --noout -");
  run_result result = run_program(script, "<r>\n" + body + "</r>\n");
  EXPECT_EQ(result.status, 0) << result.err << body;
  EXPECT_EQ(result.err, "");
}

// A command whose argument gives nothing, left open, is reported like an
// element; a blank line ends it, as in TeX, and the text after it stays.
TEST(RefscrubUnclosed, ArgumentsAndConditionals) {
  expect_unclosed({
      {"see \\cite{book-full", "see ", "refscrub: line 1: unclosed \\cite argument at end of input\n"},
      {"a\n\\label{x\nb\n\n\\emph{c} \\hspace{", "a\n\n\n<em>c</em> ",
       "refscrub: line 2: unclosed \\label argument at end of paragraph\n"
       "refscrub: line 5: unclosed \\hspace argument at end of input\n"},
      {"\\begin{x \\href{u", "", "refscrub: line 1: unclosed \\begin argument at end of input\n"},
      {"x\\iffalse a \\else b", "x", "refscrub: line 1: unclosed \\iffalse at end of input\n"},
      {"\\ifmmode a \\iffalse b\\else", "", "refscrub: line 1: unclosed \\ifmmode at end of input\n"},
  });
}

// A fatal error still closes what is open, so that the output so far is
// well-formed.
TEST(RefscrubUnclosed, FatalErrorClosesElements) {
  std::string input = "\\emph{a $^{\\mbox{\\scriptsize \\textsubscript{b" + raise_prefix + std::string(9000, ' ') + "a}}";
  run_result r = run_program(REFSCRUB_PATH, input);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "token too large, exceeds YYLMAX\n");
  EXPECT_EQ(r.out, "<em>a <sup><sub>b</sub></sup></em>");
}

// Output is XML whatever the input: control characters go, with one
// message a line; bytes that are not UTF-8 become U+FFFD, with one
// message a file; another encoding is read through iconv.
TEST(RefscrubInput, ControlCharactersAndEncodings) {
  expect_unclosed({
      {"a\002b\nc\033$Bd\033(B\x7f\n\f", "ab\ncd\n",
       "refscrub: line 1: control character U+0002 dropped\n"
       "refscrub: line 2: control character U+001B dropped\n"
       "refscrub: line 3: control character U+000C dropped\n"},
      {std::string("x\0y\xc2\x96z", 6), "xyz", "refscrub: line 1: control character U+0000 dropped\n"},
      {"ok\nCaf\xe9 \\'e \xe9", "ok\nCaf\xef\xbf\xbd &#xe9; \xef\xbf\xbd",
       "refscrub: line 2: not UTF-8 (byte 0xe9); name the encoding with --input-encoding\n"},
  });
  temp_dir dir;
  dir.write("latin1.bib", "M\xfcller \\emph{Caf\xe9}\n");
  dir.write("cp1252.bib", "\x93x\x94 \x80\n");
  struct encoding_case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  };
  const std::vector<encoding_case> cases = {
      {{"--input-encoding=ISO-8859-1", dir.file("latin1.bib")}, 0, "M\xc3\xbcller <em>Caf\xc3\xa9</em>\n\n", ""},
      {{"--input-encoding", "WINDOWS-1252", dir.file("cp1252.bib")}, 0, "\xe2\x80\x9cx\xe2\x80\x9d \xe2\x82\xac\n\n", ""},
      {{dir.file("latin1.bib")}, 1, "M\xef\xbf\xbdller <em>Caf\xef\xbf\xbd</em>\n\n",
       "refscrub: " + dir.file("latin1.bib") + ":1: not UTF-8 (byte 0xfc); name the encoding with --input-encoding\n"},
      {{"--input-encoding=NO-SUCH", dir.file("latin1.bib")}, 2, "",
       "refscrub: unsupported input encoding 'NO-SUCH'\nTry 'refscrub --help' for more information.\n"},
      {{"--input-encoding"}, 2, "",
       "refscrub: option '--input-encoding' requires an argument\nTry 'refscrub --help' for more information.\n"},
  };
  for (const encoding_case& c : cases) {
    run_options options;
    options.args = c.args;
    run_result r = run_program(REFSCRUB_PATH, options);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_EQ(r.out, c.out) << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
  }
}

// With file operands a message names the file and the line in it, also
// where a file does not end with a line end; from standard input it names
// the line alone.
TEST(RefscrubInput, MessagesNameTheFileAndItsLine) {
  temp_dir dir;
  dir.write("one.tex", "a\nb \\emph{c}\n");
  dir.write("two.tex", "x\n\n\\emph{y");
  dir.write("three.tex", "q\002 \\cite{k");
  dir.write("empty.tex", "");
  run_options options;
  options.working_dir = dir.path();
  options.args = {"one.tex", "two.tex", "empty.tex", "three.tex", "-"};
  options.input = "\n\n$z";
  run_result r = run_program(REFSCRUB_PATH, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "refscrub: three.tex:1: control character U+0002 dropped\n"
            "refscrub: three.tex:1: unclosed \\cite argument at end of paragraph\n"
            "refscrub: -:3: unclosed m at end of input\n"
            "refscrub: two.tex:3: unclosed em at end of input\n");
  // The same lines from standard input are counted over all of it.
  options.args = {};
  options.input = "a\nb \\emph{c}\nx\n\n\\emph{y";
  EXPECT_EQ(run_program(REFSCRUB_PATH, options).err, "refscrub: line 5: unclosed em at end of input\n");
}

std::string with_line_ends(const std::string& text, const std::string& line_end) {
  std::string out;
  for (char c : text) out += c == '\n' ? line_end : std::string(1, c);
  return out;
}

// TeX ends a line at CR LF, at a CR alone and at LF: a .bib file written
// on Windows gives what the same file with LF gives.
TEST(RefscrubLines, CrLfAndCrAreLineEnds) {
  const std::string text =
      "a %\n\\emph\n{b} \\TeX\nc \\cite{k\n} \\foo\n{d}\\\\\n\\'\n{e}\n\n$x\ny$ \\url{u\nv}";
  const std::string out = scrub(text);
  ASSERT_EQ(out, "a <em>b</em> TeXc  d \n&#xe9;\n\n<m>{}x\ny</m> <url>u\nv</url>\n");
  for (const char* line_end : {"\r\n", "\r"}) EXPECT_EQ(scrub(with_line_ends(text, line_end)), out);
}

// Every line end counts wherever a rule takes it, alone or inside a long
// match, and where a block of the input ends: an element opened after
// each of these is reported on its own line.
TEST(RefscrubLines, MessagesNameTheLineOfTheElement) {
  const std::string spanning[] = {
      "\\emph\n{a\nb}", "$a\nb$", "\\url{a\\%\nb}", "\\cite{a\n}", "\\ifmmode a\n\\else b\n\\fi", "\\'\n{e}",
      "\\foo\n{x\ny}", "\\TeX\n\nx", "\\\\\n", "a\\\nb", "%\n", "\\kern\n2pt", "\\char\n65", "\\bibitem\n[a]\n{k}",
      "\\begin{thebibliography}\n{9}", "\\newcommand\n{\\x}\n{y}", "\\verb|a\n",
      "\\expandafter\n\\ifx\n\\csname x\\endcsname\\fi", "ed\\raise1ex\\hbox{\\underbar{\\scriptsize\n\\'on}}",
  };
  temp_dir dir;
  dir.write("first.bib", "x\n\n");
  for (const std::string& text : spanning) {
    const std::string line = std::to_string(std::count(text.begin(), text.end(), '\n') + 2);
    for (const char* line_end : {"\n", "\r\n", "\r"}) {
      for (size_t block_end : {0, 8191}) {
        const std::string input = std::string(block_end, 'y') + with_line_ends(text + " \n", line_end) + "\\emph{z";
        const std::string where = text + " " + testing::PrintToString(line_end) + " " + std::to_string(block_end);
        EXPECT_EQ(run_program(REFSCRUB_PATH, input).err, "refscrub: line " + line + ": unclosed em at end of input\n")
            << where;
        dir.write("second.bib", input);
        run_options options;
        options.working_dir = dir.path();
        options.args = {"first.bib", "second.bib"};
        EXPECT_EQ(run_program(REFSCRUB_PATH, options).err,
                  "refscrub: second.bib:" + line + ": unclosed em at end of input\n") << where;
      }
    }
  }
}

}  // namespace

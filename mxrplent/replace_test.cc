/*
 * Each case feeds a short byte string to one call of handle_unicode and checks what was written,
 * what was reported on stderr and which bytes stayed in the input. handle_first builds the
 * streams, the region stack and the look-up afresh for a case and returns these results.
 * expect_cases runs lists of cases through it with the shared table and compares all but the
 * region left on top, which only the delimiter test checks. Tests that need other macros change a
 * copy of the table. ends_in_control_word is called directly.
 */
#include "replace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "utf8_text.h"

namespace {

// Listed by hand: a status added to the enumeration is not covered by the loops below until it is
// added here.
const status all_regions[] = {status::outside, status::text, status::math, status::text_math};

const char* name_of(status region) {
  switch (region) {
    case status::outside: return "outside";
    case status::text: return "text";
    case status::math: return "math";
    // The default gives every path a return value, so a status without a case of its own would be
    // shown as text_math in failure messages.
    default: return "text_math";
  }
}

// What one call leaves behind, copied out of the streams so that it outlives them.
struct handled {
  std::string out;
  std::string err;
  std::string rest;  // what the next read would see
  status top;
};

// One call of handle_unicode on the first byte of `input`.
handled handle_first(const std::string& input, status region, const code_point_map& table) {
  byte_reader in(input, 1);
  status_stack stack;
  // The outside status lies at the bottom, as in the real pass, so an end mark that closes the
  // region under test brings the top back to outside.
  stack.push(status::outside);
  if (region != status::outside) stack.push(region);
  handled result;
  // Capture starts before the look-up and the reports are made and ends after they are destroyed,
  // so all they print in between lands in err.
  testing::internal::CaptureStderr();
  {
    byte_writer out(result.out);
    macro_lookup macros(table);
    character_names names("");
    pass_reports reports(names);
    pass_state pass{in, out, stack, macros, reports};
    // handle_unicode expects its first byte to be read already. The input must not be empty: the
    // end-of-input value would be cast to a byte and handled as one.
    handle_unicode(static_cast<unsigned char>(in.get()), pass);
    // Output may still be in the writer's buffer; result.out is compared only after this flush.
    out.flush();
  }
  result.err = testing::internal::GetCapturedStderr();
  // Draining the reader shows how far the call went: a byte it only peeked at is still here, one
  // it consumed is not.
  for (int byte = in.get(); byte != byte_reader::end_of_input; byte = in.get())
    result.rest += static_cast<char>(byte);
  result.top = stack.top();
  return result;
}

// Real characters have macros of the usual shapes; the private-use codes from U+E001 carry the odd
// shapes that the tests of the macro forms need. Codes such as U+0800 and U+1D400 are left out on
// purpose, since the tests expect them to be reported as not found. U+FFFD must be present, as its
// macro is the replacement.
code_point_map make_table() {
  code_point_map table;
  auto add = [&table](int code, const char* macro) { table[code].latex_macro = macro; };
  add(0x2701, "\\ding{33}");
  add(0x2026, "\\ldots{}");
  add(0x3B1, "$\\alpha${}");
  add(0xA0, "~");
  add(0x80, "\\pad{}");
  add(0xE001, "${}");
  add(0xE002, "\\ifmmode");
  // One letter short of \ifmmode, so a test on a shorter prefix would wrongly take it for a
  // conditional.
  add(0xE003, "\\ifmmod");
  // Fits two forms at once: it begins like a conditional and ends like a math-only macro, which
  // shows which test comes first.
  add(0xE004, "\\ifmmode\\alpha\\else a\\fi${}");
  add(0xE005, "\\ifmmode x\\fi{}");
  add(0xE006, "{}");
  add(0xE007, "x{}");
  add(0xE008, "ab");
  // An empty macro counts as no macro: the character is reported as not found and replaced.
  add(0xE009, "");
  add(0xE00A, "\\ifmmode\\Lambda\\else\\textLambda\\fi{}");
  add(0xE00B, "\\ifmmode\\mathrm{B}\\else\\textBeta\\fi{}");
  add(0xE00C, "\\ifmmode{o}\\else\\textomicron\\fi{}");
  // The inner \ifx has an \else and a \fi of its own, so the math branch does not end at the first
  // \else.
  add(0xE00D, "\\ifmmode\\ifx ab\\else c\\fi\\else d\\fi{}");
  add(0xE00E, "\\ifmmodex\\else y\\fi{}");
  add(0xE00F, "$\\mathord{\\mxchar{1D401}{\\mathbf{B}}}${}");
  add(0xE010, "$\\mathrel{\\mxchar{219D}{\\rightsquigarrow}}${}");
  add(0x301, "\\mxmark{0301}{\\'}");
  add(0x323, "\\mxmark{0323}{\\d}");
  add(0x308, "\\mxchar{0308}{\\textasciidieresis}");
  add(0x10400, "\\DESERETLONGI{}");
  add(0xFFFD, "\\replacechar ");
  return table;
}

// Built before the tests run and shared by them, so it is const; a test that needs other entries
// copies it.
const code_point_map table = make_table();

struct character_case {
  std::string input;
  status region;
  std::string out;
  std::string err;
  std::string rest;
};

void expect_cases(const std::vector<character_case>& cases) {
  for (const character_case& c : cases) {
    // Each case gets a new stack and new reports, so the order of the cases does not matter.
    handled h = handle_first(c.input, c.region, table);
    std::string where = testing::PrintToString(c.input) + " in " + name_of(c.region);
    EXPECT_EQ(h.out, c.out) << where;
    EXPECT_EQ(h.err, c.err) << where;
    EXPECT_EQ(h.rest, c.rest) << where;
  }
}

TEST(HandleUnicode, EscapesTheSpecialAsciiCharactersAndDropsControlsInTextRegionsOnly) {
  const std::map<char, std::string> escapes = {
      {'!', "!{}"},   {'"', "{\\mbox{\\char34{}}}"}, {'#', "\\#"},  {'$', "\\$"},
      {'%', "\\%"},   {'&', "\\&"},                  {'\'', "'{}"}, {'-', "-{}"},
      {'<', "<{}"},   {'>', ">{}"},                  {'?', "?{}"},  {'\\', "{\\mbox{\\char92{}}}"},
      {'^', "{\\mbox{\\char94{}}}"}, {'_', "{\\mbox{\\char95{}}}"}, {'`', "`{}"},
      {'{', "\\{"},   {'}', "\\}"},                  {'~', "{\\mbox{\\char126{}}}"},
  };
  // A map silently drops a repeated key, so the count catches a character listed twice in place of
  // another.
  ASSERT_EQ(escapes.size(), 18u);
  for (status region : all_regions) {
    bool escaping = region == status::text || region == status::text_math;
    for (int byte = 0; byte < 0x80; ++byte) {
      // Built from a count and a character, since a string made from a C literal would end at the
      // zero byte, which is tested too.
      std::string input(1, static_cast<char>(byte));
      auto escape = escapes.find(static_cast<char>(byte));
      // pdfLaTeX stops at control characters but at TeX's white space.
      bool control = (byte < 0x20 && std::string("\t\n\f\r").find(static_cast<char>(byte)) ==
                                         std::string::npos) || byte == 0x7F;
      // Controls override this below. Vertical tab is among them and is dropped in text regions,
      // although is_white_space accepts it after a macro.
      std::string expected = escaping && escape != escapes.end() ? escape->second : input;
      std::string err;
      if (escaping && control) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%x", byte);
        expected = "";
        err = std::string("mxrplent: -:1: warning: control character 0x") + hex +
              " dropped from a text region\n";
      }
      // The added x must come back unread: an ASCII character takes one byte, whether it is
      // copied, escaped or dropped.
      handled h = handle_first(input + "x", region, table);
      EXPECT_EQ(h.out, expected) << byte << " in " << name_of(region);
      EXPECT_EQ(h.err, err) << byte << " in " << name_of(region);
      EXPECT_EQ(h.rest, "x");
    }
  }
}

// What is not UTF-8 is written as the replacement macro once for each of
// Unicode's maximal parts: the lead and the continuation bytes that fit it.
TEST(HandleUnicode, DecodesUtf8AndReportsWhatIsNot) {
  // The message names the lead byte alone, however many bytes the broken sequence took.
  const auto invalid = [](const char* byte) {
    return std::string("mxrplent: -:1: invalid UTF-8 byte 0x") + byte + "\n";
  };
  // C3 A9 gives 3 * 64 + 0x29 = 0xE9, written as that single byte. A second byte outside the range
  // its lead allows is not consumed: E0 needs A0 or more, ED at most 9F, F0 at least 90 and F4 at
  // most 8F. So F4 90 80 80, which would be 0x110000, yields one replacement for F4 and leaves
  // three bytes for later reads.
  expect_cases({
      {"\xc3\xa9z", status::outside, "\xe9", "", "z"},
      {"\xc3\xa9z", status::math, "\xe9", "", "z"},
      {utf8(0x2701) + "z", status::text, "\\ding{33}", "", "z"},
      {utf8(0x2701), status::text_math, "\\text{\\ding{33}}", "", ""},
      {"\xf0\x9d\x90\x80", status::outside, "\\replacechar ",
       "mxrplent: Not found: 0x1d400 (-:1)\n", ""},
      {"\xf0\x9d\x90\x80", status::math, "\\text{\\replacechar }",
       "mxrplent: Not found: 0x1d400 (-:1)\n", ""},
      {utf8(0x10FFFF), status::outside, "\\replacechar ", "mxrplent: Not found: 0x10ffff (-:1)\n",
       ""},
      // overlong forms, surrogates, values above U+10FFFF
      {"\xc1\x81", status::outside, "\\replacechar ", invalid("c1"), "\x81"},
      {"\xc0\x80", status::outside, "\\replacechar ", invalid("c0"), "\x80"},
      {"\xe0\x81\x81", status::outside, "\\replacechar ", invalid("e0"), "\x81\x81"},
      {"\xe0\x82\xa6\xe2", status::math, "\\text{\\replacechar }", invalid("e0"), "\x82\xa6\xe2"},
      {"\xed\xa0\x80", status::outside, "\\replacechar ", invalid("ed"), "\xa0\x80"},
      {"\xf0\x8f\xbf\xbf", status::outside, "\\replacechar ", invalid("f0"), "\x8f\xbf\xbf"},
      {"\xf4\x90\x80\x80", status::outside, "\\replacechar ", invalid("f4"), "\x90\x80\x80"},
      {"\xf7\xbf\xbf\xbf", status::outside, "\\replacechar ", invalid("f7"), "\xbf\xbf\xbf"},
      // an overlong region mark is no mark
      {"\xe0\x82\x96", status::outside, "\\replacechar ", invalid("e0"), "\x82\x96"},
      // the last of each range
      {"\xed\x9f\xbf", status::outside, "\\replacechar ", "mxrplent: Not found: 0xd7ff (-:1)\n", ""},
      {"\xe0\xa0\x80", status::outside, "\\replacechar ", "mxrplent: Not found: 0x800 (-:1)\n", ""},
      // U+0080 to U+00A0 are looked up like any other code point
      {"\xc2\x80 ", status::outside, "\\pad{}", "", " "},
      {"\xc2\x80y", status::outside, "\\pad ", "", "y"},
  });
}

TEST(HandleUnicode, ByteThatBeginsNoCharacterIsReported) {
  // The literals are split where a hex digit follows: "\x80a" would be read as one escape of three
  // digits.
  expect_cases({
      {"\x80" "a", status::outside, "\\replacechar ", "mxrplent: -:1: invalid UTF-8 byte 0x80\n",
       "a"},
      {"\xbf\x80", status::outside, "\\replacechar ", "mxrplent: -:1: invalid UTF-8 byte 0xbf\n",
       "\x80"},
      {"\xf8\x80\x80\x80\x80", status::outside, "\\replacechar ",
       "mxrplent: -:1: invalid UTF-8 byte 0xf8\n", "\x80\x80\x80\x80"},
      {"\xff", status::math, "\\text{\\replacechar }", "mxrplent: -:1: invalid UTF-8 byte 0xff\n",
       ""},
  });
}

TEST(HandleUnicode, TruncatedSequenceLeavesTheByteThatCutItShort) {
  const auto invalid = [](const char* byte) {
    return std::string("mxrplent: -:1: invalid UTF-8 byte 0x") + byte + "\n";
  };
  // Bytes that fit the lead go with it, so E2 9C before b gives one replacement and one message.
  // The byte that does not fit may begin something valid: the second C3 starts a whole character,
  // and a region mark still opens its region at the next read. The end of the input cuts a
  // sequence short in the same way.
  expect_cases({
      {"\xc3" "A", status::outside, "\\replacechar ", invalid("c3"), "A"},
      {"\xe9\n", status::text, "\\replacechar ", invalid("e9"), "\n"},
      {"\xe2\x9c" "b", status::outside, "\\replacechar ", invalid("e2"), "b"},
      {"\xf0\x9d\x90" + start_math, status::outside, "\\replacechar ", invalid("f0"), start_math},
      {"\xc3\xc3\xa9", status::outside, "\\replacechar ", invalid("c3"), "\xc3\xa9"},
      {"\xc3", status::outside, "\\replacechar ", invalid("c3"), ""},
      {"\xe2\x9c", status::math, "\\text{\\replacechar }", invalid("e2"), ""},
      {"\xf0\x9d\x90", status::outside, "\\replacechar ", invalid("f0"), ""},
  });
}

TEST(HandleUnicode, WritesLatin1AsBytesAndLooksUpTheRest) {
  code_point_map latin1_table = table;
  // Every code written as a byte gets a macro here, so a look-up for one of them would show up in
  // the output.
  for (int code = 0xA1; code <= 0xFF; ++code) latin1_table[code].latex_macro = "\\unused{}";
  for (status region : all_regions) {
    for (int code = 0xA1; code <= 0xFF; ++code) {
      handled h = handle_first(utf8(code) + "x", region, latin1_table);
      EXPECT_EQ(h.out, std::string(1, static_cast<char>(code))) << code;
      EXPECT_EQ(h.err, "");
    }
  }
  // U+00A0 is just below the range written as bytes, so its macro is used, and wrapped in \text in
  // math like other text macros.
  expect_cases({
      {"\xc2\xa0", status::outside, "~", "", ""},
      {"\xc2\xa0", status::math, "\\text{~}", "", ""},
      {"\xc2\x99", status::text, "\\replacechar ", "mxrplent: Not found: 0x99 (-:1)\n", ""},
      {utf8(0xE009), status::text, "\\replacechar ", "mxrplent: Not found: 0xe009 (-:1)\n", ""},
  });
}

TEST(HandleUnicode, DelimitersWriteNothingWhateverTheTableSays) {
  struct delimiter_case {
    int code;
    status before;
    status after;
  };
  // A start mark puts its region on top of the one before; an end mark uncovers the outside status
  // that handle_first put at the bottom.
  const delimiter_case cases[] = {
      {start_text_delimiter, status::math, status::text},
      {end_text_delimiter, status::text, status::outside},
      {start_math_delimiter, status::text, status::math},
      {end_math_delimiter, status::math, status::outside},
      {start_text_math_delimiter, status::math, status::text_math},
      {end_text_math_delimiter, status::text_math, status::outside},
  };
  code_point_map delimiter_table = table;
  // The marks are recognised before the table is asked, so these macros must not appear.
  for (const delimiter_case& c : cases) delimiter_table[c.code].latex_macro = "\\wrong{}";
  for (const delimiter_case& c : cases) {
    handled h = handle_first(utf8(c.code) + "q", c.before, delimiter_table);
    EXPECT_EQ(h.out, "") << c.code;
    EXPECT_EQ(h.err, "") << c.code;
    EXPECT_EQ(h.rest, "q") << c.code;
    EXPECT_EQ(h.top, c.after) << c.code;
  }
}

// The math-only ending is tested before the \ifmmode beginning. U+E004 has both, so it loses its
// first character and the closing ${}, which leaves ifmmode without its backslash. A conditional
// without an \else is kept whole, and what fits neither form goes into \text, where its {} stays
// even before a letter.
TEST(HandleUnicode, AdaptsMacrosToMathInTheOrderOfTheTests) {
  for (status region : {status::math, status::text_math}) {
    expect_cases({
        {utf8(0xE001), region, "", "", ""},
        {utf8(0xE002), region, "\\ifmmode", "", ""},
        {utf8(0xE003), region, "\\text{\\ifmmod}", "", ""},
        {utf8(0xE005) + "x", region, "\\ifmmode x\\fi{}", "", "x"},
        {utf8(0x2026) + "x", region, "\\text{\\ldots{}}", "", "x"},
        {utf8(0xE008), region, "\\text{ab}", "", ""},
    });
  }
  // Math regions take the bare math form; text math regions may sit in a
  // text-mode wrapper, so they give it math mode of its own.
  expect_cases({
      {utf8(0x3B1) + "x", status::math, "\\alpha", "", "x"},
      {utf8(0xE004), status::math, "ifmmode\\alpha\\else a\\fi", "", ""},
      {utf8(0x3B1) + "x", status::text_math, "\\ensuremath{\\alpha}", "", "x"},
      {utf8(0xE004), status::text_math, "\\ensuremath{ifmmode\\alpha\\else a\\fi}", "", ""},
  });
}

// In a math region a macro before the character (\hat, ^) takes it as
// one argument: the math branch of an \ifmmode form, braced when it is
// more than one token, and a \mathord form as its group, both ordinary
// symbols as before; a relation keeps its class. Elsewhere the forms stay.
TEST(HandleUnicode, InMathRegionsACharacterIsOneArgument) {
  // \Lambda is a single token and needs no braces, \mathrm{B} is several and gets them, and {o} is
  // a group already and gets no second pair. \ifmmodex is another control word, so it is not
  // split. In text math the conditional stays whole, as the mode there is not known.
  expect_cases({
      {utf8(0xE00A) + "x", status::math, "\\Lambda", "", "x"},
      {utf8(0xE00B), status::math, "{\\mathrm{B}}", "", ""},
      {utf8(0xE00C), status::math, "{o}", "", ""},
      {utf8(0xE00D), status::math, "{\\ifx ab\\else c\\fi}", "", ""},
      {utf8(0xE00E), status::math, "\\ifmmodex\\else y\\fi{}", "", ""},
      {utf8(0xE00F), status::math, "{\\mxchar{1D401}{\\mathbf{B}}}", "", ""},
      {utf8(0xE010), status::math, "\\mathrel{\\mxchar{219D}{\\rightsquigarrow}}", "", ""},
      {utf8(0xE00A), status::text_math, "\\ifmmode\\Lambda\\else\\textLambda\\fi{}", "", ""},
      {utf8(0xE00F), status::text_math, "\\ensuremath{\\mathord{\\mxchar{1D401}{\\mathbf{B}}}}", "",
       ""},
      {utf8(0xE00A) + " ", status::text, "\\ifmmode\\Lambda\\else\\textLambda\\fi{}", "", " "},
  });
}

// A letter with combining marks after it is one character: it goes under
// their accents, in text; a mark with no letter before it stands alone.
TEST(HandleUnicode, ALetterTakesTheCombiningMarksAfterIt) {
  const std::string acute = utf8(0x301), dot = utf8(0x323);
  for (status region : {status::outside, status::text}) {
    // The key holds the characters as UTF-16 code units in input order: e, U+0323 and U+0301 give
    // 006503230301, and U+10400 gives the surrogates D801 DC00. The accents follow in the same
    // order. A base taken from the table loses its closing {}, as the braces around it end the
    // control word. A mark that cannot be taken stays unread, and so does a cut-off lead such as
    // CC, which is not reported by this call.
    expect_cases({
        {"e" + acute + "x", region, "\\mxcomb{00650301}{\\'}{e}", "", "x"},
        {"e" + dot + acute + " ", region, "\\mxcomb{006503230301}{\\d\\'}{e}", "", " "},
        {"\xc3\xa9" + acute, region, "\\mxcomb{00E90301}{\\'}{\xe9}", "", ""},
        {utf8(0x2026) + acute, region, "\\mxcomb{20260301}{\\'}{\\ldots}", "", ""},
        {utf8(0x10400) + acute, region, "\\mxcomb{D801DC000301}{\\'}{\\DESERETLONGI}", "", ""},
        {acute + "e", region, "\\mxmark{0301}{\\'}", "", "e"},
        // Not a letter, a math-only macro, a mark of another form.
        {"1" + acute, region, "1", "", acute},
        {utf8(0x3B1) + acute, region, region == status::text ? "$\\alpha${}" : "\\ensuremath{\\alpha}", "",
         acute},
        {"e" + utf8(0x308), region, "e", "", utf8(0x308)},
        {"e\xcc", region, "e", "", "\xcc"},
    });
  }
  // In both math regions the letter is written alone and the mark is left for the next call.
  for (status region : {status::math, status::text_math})
    expect_cases({{"e" + acute, region, "e", "", acute}});
}

TEST(EndsInControlWord, NeedsLettersAfterABackslashThatIsNoControlSymbol) {
  // Backslashes pair up from the left: in \\\ab the first two are a control symbol and the third
  // begins \ab, while in \\ab none is left to begin a word.
  const std::pair<const char*, bool> cases[] = {
      {"\\oe", true},         {"x\\a", true},        {"\\\\\\ab", true},
      {"\\ldots{}", false},   {"\\\\ab", false},     {"ab", false},
      {"\\", false},          {"\\ding{33}", false}, {"\\replacechar ", false},
      {"", false},             {"\\ss1", false},
  };
  for (auto [text, expected] : cases) EXPECT_EQ(ends_in_control_word(text), expected) << text;
}

TEST(HandleUnicode, EmptyGroupBecomesABlankBeforeAnythingButWhiteSpace) {
  for (status region : {status::outside, status::text}) {
    // TeX skips blanks after a control word, so one blank can stand for {} before a letter, but
    // before white space the {} must stay or the space in the text would be lost. It also stays at
    // the end of the input. The ending alone decides: x{} becomes x and a blank, while {} by
    // itself and \ding{33} are left as they are.
    expect_cases({
        {utf8(0x2026) + "x", region, "\\ldots ", "", "x"},
        {utf8(0x2026) + "{", region, "\\ldots ", "", "{"},
        {utf8(0x2026) + "\xc3\xa9", region, "\\ldots ", "", "\xc3\xa9"},
        {utf8(0x2026) + "\x80", region, "\\ldots ", "", "\x80"},
        {utf8(0x2026) + " x", region, "\\ldots{}", "", " x"},
        {utf8(0x2026) + "\n", region, "\\ldots{}", "", "\n"},
        {utf8(0x2026) + "\t", region, "\\ldots{}", "", "\t"},
        {utf8(0x2026) + "\v", region, "\\ldots{}", "", "\v"},
        {utf8(0x2026) + "\f", region, "\\ldots{}", "", "\f"},
        {utf8(0x2026) + "\r", region, "\\ldots{}", "", "\r"},
        {utf8(0x2026), region, "\\ldots{}", "", ""},
        {utf8(0xE006) + "x", region, "{}", "", "x"},
        {utf8(0xE007) + "x", region, "x ", "", "x"},
        {utf8(0xE005) + "x", region, "\\ifmmode x\\fi ", "", "x"},
        {utf8(0x2701) + "x", region, "\\ding{33}", "", "x"},
    });
  }
  // Region marks write nothing: what follows them decides.
  const std::string end = end_text, start = start_text, math = start_math;
  // The look ahead passes over any number of marks without consuming them, so they are all still
  // in the rest. If only marks follow, the {} stays as at the end of the input. C2 A1 is a
  // character and a lone C2 is no mark, so both count as something other than white space.
  expect_cases({
      {utf8(0x2026) + end + " x", status::text, "\\ldots{}", "", end + " x"},
      {utf8(0x2026) + end + start + "\n", status::text, "\\ldots{}", "", end + start + "\n"},
      {utf8(0x2026) + end + "x", status::text, "\\ldots ", "", end + "x"},
      {utf8(0x2026) + math + end, status::text, "\\ldots{}", "", math + end},
      {utf8(0x2026) + "\xc2\xa1 ", status::outside, "\\ldots ", "", "\xc2\xa1 "},
      {utf8(0x2026) + "\xc2", status::outside, "\\ldots ", "", "\xc2"},
  });
}

// A macro for math mode alone works where it stands: bare in math, as it
// is in text, and where the mode is not sure (outside any region, where
// unmarked math may stand, and in text math) in either mode.
TEST(HandleUnicode, MathOnlyMacrosAreWrittenForTheModeOfTheirRegion) {
  // The result must not depend on what follows: unlike \ldots{}, the form $\alpha${} keeps its {}
  // before a letter too.
  for (const char* next : {"x", " "}) {
    expect_cases({
        {utf8(0x3B1) + next, status::outside, "\\ensuremath{\\alpha}", "", next},
        {utf8(0x3B1) + next, status::text, "$\\alpha${}", "", next},
        {utf8(0x3B1) + next, status::math, "\\alpha", "", next},
        {utf8(0x3B1) + next, status::text_math, "\\ensuremath{\\alpha}", "", next},
    });
  }
  // "${}" stands for nothing: writing it in text would open math.
  for (status region : all_regions) expect_cases({{utf8(0xE001) + "x", region, "", "", "x"}});
}

}  // namespace

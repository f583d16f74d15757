/*
 * Feeds single lines, then a short stream, to the reader and checks the map it leaves. One test
 * lists lines that yield a record, another those that must leave the map empty, and the last
 * checks that a name's first code point and first macro survive later, different ones, which cause
 * messages on standard error.
 */
#include "declaration_reader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct line_case {
  const char* line;
  const char* name;  // the map key expected, or nullptr for no record
  int unicode;
  // Empty where the line supplies just a macro, since the reader then leaves the record's own name
  // unset.
  const char* record_name;
  const char* macro;
};

TEST(ReadDeclarationLine, RecordsWhatEachKindOfLineSays) {
  // A reference loses two characters in front and one behind, whatever they are: "&#233" leaves
  // "23", so 23, and "&#38;#38;" leaves "38;#38", which counts as no code point.
  const line_case cases[] = {
      {"<!ENTITY eacute \"&#x00E9;\" >", "eacute", 233, "eacute", ""},
      {"<!ENTITY nbsp   \"&#160;\">", "nbsp", 160, "nbsp", ""},
      {"<!ENTITY amp    \"&#38;#38;\">", "amp", 0, "amp", ""},
      {"<!ENTITY twochars \"&#x41;&#x42;\" >", "twochars", 0, "twochars", ""},
      {"<!ENTITY eacute \"\\'{e}\">", "eacute", 0, "", "\\'{e}"},
      {"<!ENTITY uc--x2026 \"\\ldots{}\">", "uc--x2026", 8230, "uc--x2026", "\\ldots{}"},
      {"<!ENTITY uc--8230 \"\\ldots{}\">", "uc--8230", 8230, "uc--8230", "\\ldots{}"},
      {"<!ENTITY foo SDATA \"[foo]\">", "foo", 0, "", "[foo]"},
      {"<!ENTITY semi \"&#233\">", "semi", 23, "semi", ""},
      {"<!ENTITY arrows \"&#x0003C;&#x020D2;\">", "arrows", 0, "arrows", ""},
      {"<!ENTITY dots \"\\ldots \">", "dots", 0, "", "\\ldots "},
      {"   <!ENTITY    spaced \t \"&#65;\">", "spaced", 65, "spaced", ""},
      {"<!-- <!ENTITY incomment \"&#66;\"> -->", "incomment", 66, "incomment", ""},
      {"<!ENTITY first \"&#67;\"><!ENTITY second \"&#68;\">", "first", 67, "first", ""},
      {"<!ENTITY empty \"\">", "empty", 0, "", ""},
      {"<!ENTITY caf\xc3\xa9 \"\\caf\xc3\xa9\">", "caf\xc3\xa9", 0, "", "\\caf\xc3\xa9"},
      {"<!ENTITY short \"&\">", "short", 0, "short", ""},
  };
  for (const auto& c : cases) {
    // A fresh map per case, because "eacute" comes twice and the earlier record would show
    // through.
    name_map names;
    read_declaration_line(c.line, names);
    ASSERT_EQ(names.size(), 1u) << c.line;
    const entity& e = names.at(c.name);
    EXPECT_EQ(e.unicode, c.unicode) << c.line;
    EXPECT_EQ(e.name, c.record_name) << c.line;
    EXPECT_EQ(e.latex_macro, c.macro) << c.line;
  }
}

TEST(ReadDeclarationLine, LinesThatDeclareNothing) {
  // The keyword is matched exactly, in capitals and with a space after it, so the lower-case and
  // tab lines fail there.
  const char* lines[] = {
      "<!entity lower \"&#65;\">",
      "<!ENTITY\ttab \"&#65;\">",
      "<!ENTITY % param \"&#65;\">",
      "<!ENTITY     ",
      "<!ENTITY runs-to-the-end",
      "<!ENTITY noquote &#65;>",
      "<!ENTITY single '&#65;'>",
      "<!ENTITY unclosed \"&#65;",
      "no declaration here",
      "",
  };
  for (const char* line : lines) {
    name_map names;
    read_declaration_line(line, names);
    EXPECT_TRUE(names.empty()) << line;
  }
}

TEST(ReadEntityFile, ReadsEveryLineAndWarnsAboutConflicts) {
  // The last line has no newline, yet getline still delivers it.
  std::istringstream in(
      "<!ENTITY alpha \"&#x3B1;\">\n"
      "<!ENTITY alpha \"&#x251;\">\n"
      "<!ENTITY alpha \"\\alpha\">\n"
      "<!ENTITY alpha \"\\upalpha\">\n"
      "<!ENTITY last \"&#66;\">");
  name_map names;
  ::testing::internal::CaptureStderr();
  read_entity_file(in, names);
  // Hexadecimal 3B1 and 251 are 945 and 593; the first code point and the first macro are taken
  // silently.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "mxcrent: Entity \"alpha\" with unicode 945 is assigned unicode 593\n"
            "mxcrent: Entity \"alpha\" with LaTeX macro \"\\alpha\" is assigned LaTeX macro "
            "\"\\upalpha\"\n");
  EXPECT_EQ(names["alpha"].unicode, 945);
  EXPECT_EQ(names["alpha"].latex_macro, "\\alpha");
  EXPECT_EQ(names["last"].unicode, 66);
}

}  // namespace

/*
 * Builds name maps from declaration lines and checks how the join picks one name and one macro for
 * a code point, what it reports and what it drops.
 */
#include "table_builder.h"

#include <gtest/gtest.h>

namespace {

name_map declared(const std::vector<std::string>& lines) {
  name_map names;
  for (const auto& line : lines) read_declaration_line(line, names);
  return names;
}

TEST(JoinByCodePoint, FirstNameInByteOrderNamesTheLine) {
  // 'A' is 0x41 and 'a' is 0x61, so Aacute sorts first; it has no macro, so aacute's is used.
  name_map names = declared({
      "<!ENTITY aacute \"&#225;\">",
      "<!ENTITY Aacute \"&#225;\">",
      "<!ENTITY aacute \"\\'{a}\">",
  });
  ::testing::internal::CaptureStderr();
  code_point_map table = join_by_code_point(names);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(table[225].name, "Aacute");
  EXPECT_EQ(table[225].latex_macro, "\\'{a}");
}

TEST(JoinByCodePoint, DifferentMacrosWarnWithTheKeptName) {
  name_map names = declared({
      "<!ENTITY b \"&#945;\">", "<!ENTITY a \"&#945;\">", "<!ENTITY c \"&#945;\">",
      "<!ENTITY b \"\\beta\">", "<!ENTITY a \"\\alpha\">", "<!ENTITY c \"\\alpha\">",
  });
  ::testing::internal::CaptureStderr();
  // The join visits a, b, c, not the order declared: \alpha is kept, \beta draws the message, and
  // c's equal \alpha passes silently.
  code_point_map table = join_by_code_point(names);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "mxcrent: Entity \"a\" with LaTeX macro \"\\alpha\" is assigned LaTeX macro "
            "\"\\beta\"\n");
  EXPECT_EQ(table[945].latex_macro, "\\alpha");
}

TEST(JoinByCodePoint, NamesWithoutCodePointAreDroppedSilently) {
  // orphan has a macro alone; amp's doubly escaped reference reads as 0.
  name_map names = declared({"<!ENTITY orphan \"\\orphan\">", "<!ENTITY amp \"&#38;#38;\">"});
  EXPECT_TRUE(join_by_code_point(names).empty());
}

TEST(JoinByCodePoint, UcNameYieldsToANameThatSortsFirst) {
  name_map alone = declared({"<!ENTITY uc--x2026 \"\\ldots{}\">"});
  EXPECT_EQ(join_by_code_point(alone)[0x2026].name, "uc--x2026");

  // Sorted, these are Hellip, hellip, uc--x2026: the first gives the name, the last the only
  // macro.
  name_map shared = declared({"<!ENTITY hellip \"&#x2026;\">", "<!ENTITY uc--x2026 \"\\ldots{}\">",
                              "<!ENTITY Hellip \"&#x2026;\">"});
  code_point_map table = join_by_code_point(shared);
  EXPECT_EQ(table[0x2026].name, "Hellip");
  EXPECT_EQ(table[0x2026].latex_macro, "\\ldots{}");
}

}  // namespace

/*
 * Checks the numbering against known code points and for duplicates, then adds the macros to both
 * kinds of table. Each table test starts with entries beside and under the dingbats, to show which
 * are replaced and which stay.
 */
#include "dingbats.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "file_text.h"
#include "macro_table.h"

namespace {

TEST(DingbatCodePoint, FollowsTheDingbatsBlockButForTheMovedOnes) {
  // Holds the moved numbers and both sides of the places where the rule changes, such as 171, 172,
  // 181 and 182.
  const std::pair<int, int> expected[] = {
      {33, 0x2701},  {36, 0x2704},  {37, 0x260E},  {38, 0x2706},  {42, 0x261B},
      {43, 0x261E},  {72, 0x2605},  {108, 0x25CF}, {110, 0x25A0}, {115, 0x25B2},
      {116, 0x25BC}, {117, 0x25C6}, {119, 0x25D7}, {127, 0x275F}, {160, 0x2780},
      {167, 0x2787}, {168, 0x2663}, {169, 0x2666}, {170, 0x2665}, {171, 0x2660},
      {172, 0x2460}, {181, 0x2469}, {182, 0x2796}, {240, 0x27D0}, {254, 0x27DE},
  };
  for (auto [n, code] : expected) EXPECT_EQ(dingbat_code_point(n), code) << n;
}

TEST(DingbatCodePoint, GivesEveryNumberItsOwnCharacter) {
  std::set<int> codes;
  int offset_rule = 0;
  for (int n = first_dingbat; n <= last_dingbat; ++n) {
    codes.insert(dingbat_code_point(n));
    // Adds one for each number that the plain offset explains.
    offset_rule += dingbat_code_point(n) == n + 0x26E0;
  }
  // 254 - 33 + 1 = 222; two numbers sharing a character would make the set smaller.
  EXPECT_EQ(codes.size(), 222u);
  EXPECT_EQ(codes.count(0xFFFD), 0u);
  // Leaves 198, once the fourteen moved dingbats and the ten circled digits are taken off.
  EXPECT_EQ(offset_rule, 222 - 14 - 10);
}

TEST(AddDingbatMacros, ReplacesTheTablesMacroAndKeepsTheRest) {
  code_point_map table;
  table[0x2701] = entity{.name = "scissors", .latex_macro = "\\other"};
  // The plain offset would put number 37 here, but it is a moved one, so no dingbat claims 0x2705
  // and the entry keeps its macro.
  table[0x2705] = entity{.name = "check", .latex_macro = "\\checkmark{}"};
  add_dingbat_macros(table);
  // The 222 dingbats, 0x2701 among them, and the untouched 0x2705.
  EXPECT_EQ(table.size(), 223u);
  EXPECT_EQ(table[0x2701].name, "scissors");
  EXPECT_EQ(table[0x2701].latex_macro, "\\ding{33}");
  EXPECT_EQ(table[0x2705].latex_macro, "\\checkmark{}");
  for (int n = first_dingbat; n <= last_dingbat; ++n)
    EXPECT_EQ(table[dingbat_code_point(n)].latex_macro, "\\ding{" + std::to_string(n) + "}");
}

// A table read from its text: the dingbats win over its lines, and every
// other line stays as it reads.
TEST(AddDingbatMacros, OverridesAReadTable) {
  // Two lines that no dingbat claims surround one that is overridden.
  macro_table table{file_text::copy_of("0x2700\tnone  \"\\other\"\n"
                                       "0x2701\tscissors  \"\\other\"\n"
                                       "0x2705\tcheck  \"\\checkmark{}\"\n")};
  add_dingbat_macros(table);
  auto macro_of = [&](int code) {
    size_t at = table.index_of(code);
    // A missing code gets a text of its own, so that it cannot pass for a macro.
    return at == macro_table::npos ? std::string("(none)") : std::string(table.macro_at(at));
  };
  EXPECT_EQ(macro_of(0x2700), "\\other");
  EXPECT_EQ(macro_of(0x2701), "\\ding{33}");
  EXPECT_EQ(macro_of(0x2705), "\\checkmark{}");
  // Not in the text above: a dingbat is added where the table has no line for it.
  EXPECT_EQ(macro_of(0x2706), "\\ding{38}");
  // Neither a line nor a dingbat, so the lookup must still find nothing.
  EXPECT_EQ(macro_of(0x26FF), "(none)");
  for (int n = first_dingbat; n <= last_dingbat; ++n)
    EXPECT_EQ(macro_of(dingbat_code_point(n)), "\\ding{" + std::to_string(n) + "}");
}

}  // namespace

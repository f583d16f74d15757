/*
 * Checks the mapping from dingbat numbers to code points, then both ways of putting the macros
 * into a table. The mapping is compared with fixed samples and searched for duplicates over its
 * whole range. The table tests start from a few entries, some on dingbat code points and some not,
 * so that they show both what is replaced and what is left alone.
 */
#include "dingbats.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "file_text.h"
#include "macro_table.h"

namespace {

// As Adobe maps Zapf Dingbats to Unicode: the second half starts again at
// U+2761, right after the first; 127 to 160 and 240 are no character.
TEST(DingbatCodePoint, FollowsAdobesMapOfZapfDingbats) {
  const std::pair<int, int> expected[] = {
      {33, 0x2701},  {36, 0x2704},  {37, 0x260E},  {38, 0x2706},  {42, 0x261B},
      {43, 0x261E},  {72, 0x2605},  {108, 0x25CF}, {110, 0x25A0}, {115, 0x25B2},
      {116, 0x25BC}, {117, 0x25C6}, {119, 0x25D7}, {126, 0x275E}, {127, 0},
      {128, 0},      {160, 0},      {161, 0x2761}, {167, 0x2767}, {168, 0x2663},
      {169, 0x2666}, {170, 0x2665}, {171, 0x2660}, {172, 0x2460}, {181, 0x2469},
      {182, 0x2776}, {192, 0x2780}, {216, 0x2798}, {224, 0x27A0}, {239, 0x27AF},
      {240, 0},      {241, 0x27B1}, {254, 0x27BE},
  };
  for (auto [n, code] : expected) EXPECT_EQ(dingbat_code_point(n), code) << n;
}

TEST(DingbatCodePoint, GivesEveryNumberItsOwnCharacter) {
  std::set<int> codes;
  int numbers = 0;
  for (int n = first_dingbat; n <= last_dingbat; ++n) {
    if (dingbat_code_point(n) == 0) continue;
    ++numbers;
    codes.insert(dingbat_code_point(n));
  }
  // 33 to 254 makes 222 numbers; 127 to 160 takes away 34 and 240 one more, which leaves 187.
  EXPECT_EQ(numbers, 222 - 35);
  // A set drops duplicates, so equal counts mean that no two numbers share a code point.
  EXPECT_EQ(codes.size(), size_t(numbers));
  EXPECT_EQ(codes.count(0xFFFD), 0u);
  // The math symbols after the Dingbats block keep the table's macros.
  EXPECT_LT(*codes.rbegin(), 0x27C0);
}

TEST(AddDingbatMacros, ReplacesTheTablesMacroAndKeepsTheRest) {
  code_point_map table;
  table[0x2701] = entity{.name = "scissors", .latex_macro = "\\other"};
  // U+2705 is where the plain offset would put 37, but that number moves to U+260E, so this entry
  // must survive.
  table[0x2705] = entity{.name = "check", .latex_macro = "\\checkmark{}"};
  add_dingbat_macros(table);
  // The 187 dingbats, one of which was already there as U+2701, and U+2705.
  EXPECT_EQ(table.size(), 188u);
  EXPECT_EQ(table[0x2701].name, "scissors");
  EXPECT_EQ(table[0x2701].latex_macro, "\\ding{33}");
  EXPECT_EQ(table[0x2705].latex_macro, "\\checkmark{}");
  for (int n = first_dingbat; n <= last_dingbat; ++n)
    if (dingbat_code_point(n) != 0) {
      EXPECT_EQ(table[dingbat_code_point(n)].latex_macro, "\\ding{" + std::to_string(n) + "}");
    }
}

// A table read from its text: the dingbats win over its lines, and every
// other line stays as it reads.
TEST(AddDingbatMacros, OverridesAReadTable) {
  macro_table table{file_text::copy_of("0x2700\tnone  \"\\other\"\n"
                                       "0x2701\tscissors  \"\\other\"\n"
                                       "0x2705\tcheck  \"\\checkmark{}\"\n")};
  add_dingbat_macros(table);
  auto macro_of = [&](int code) {
    size_t at = table.index_of(code);
    // An index from index_of may lie past the table's own entries, where macro_at reads the
    // overrides.
    return at == macro_table::npos ? std::string("(none)") : std::string(table.macro_at(at));
  };
  EXPECT_EQ(macro_of(0x2700), "\\other");
  EXPECT_EQ(macro_of(0x2701), "\\ding{33}");
  EXPECT_EQ(macro_of(0x2705), "\\checkmark{}");
  // No line of the text has U+2706, so this macro can come only from the overrides.
  EXPECT_EQ(macro_of(0x2706), "\\ding{38}");
  EXPECT_EQ(macro_of(0x26FF), "(none)");
  for (int n = first_dingbat; n <= last_dingbat; ++n)
    if (dingbat_code_point(n) != 0) {
      EXPECT_EQ(macro_of(dingbat_code_point(n)), "\\ding{" + std::to_string(n) + "}");
    }
}

}  // namespace

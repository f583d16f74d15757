/*
 * Checks how numbers are parsed from text and how an entity's setters treat repeated values. Each
 * number text is parsed under both meanings of "#". The setter tests share a fixture that captures
 * standard error while the steps run, so that a warning, or its absence, is compared as exact
 * text.
 */
#include "entity.h"

#include <gtest/gtest.h>

namespace {

struct number_case {
  const char* text;
  int as_reference;  // hash_sign::means_none
  int as_table_code;  // hash_sign::ends_number
};

TEST(StringToDec, ReadsHexAfterXAndDecimalOtherwise) {
  // The modes part only at "38;#38": 0 where "#" means none, 38 where it ends the number. A value
  // past the int range gives 0 and is not clamped: x7fffffff is kept, x80000000 is not. Capital
  // "X" does not introduce hexadecimal.
  const number_case cases[] = {
      {"x00E9", 233, 233}, {"0xe9", 233, 233},     {"233", 233, 233},
      {"233;", 233, 233},  {"x2026", 8230, 8230},  {"ng", 0, 0},
      {"X00E9", 0, 0},     {"", 0, 0},             {"38;#38", 0, 38},
      {"x 1F", 31, 31},    {"99999999999", 0, 0},  {"x80000000", 0, 0},
      {"x7fffffff", 2147483647, 2147483647}, {"x1d504", 120068, 120068},
      {"x-e9", -233, -233}, {"x+e9", 233, 233},  {"x0x1F", 31, 31},
      {"x0fffffff", 268435455, 268435455}, {"999999999", 999999999, 999999999},
      {"2147483647", 2147483647, 2147483647}, {"2147483648", 0, 0}, {"-", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(string_to_dec(c.text, hash_sign::means_none), c.as_reference) << c.text;
    EXPECT_EQ(string_to_dec(c.text, hash_sign::ends_number), c.as_table_code) << c.text;
  }
}

class EntitySetters : public ::testing::Test {
 protected:
  std::string warnings_of(const std::function<void()>& steps) {
    ::testing::internal::CaptureStderr();
    steps();
    return ::testing::internal::GetCapturedStderr();
  }
  // GoogleTest makes a new fixture object for each test, so no value carries over.
  entity e;
};

TEST_F(EntitySetters, ZeroCodePointIsNoValue) {
  EXPECT_EQ(warnings_of([&] {
              e.set_unicode(0);
              EXPECT_FALSE(e.unicode_set);
              // Still accepted without a warning, because the 0 did not count as a first value.
              e.set_unicode(945);
            }),
            "");
  EXPECT_EQ(e.unicode, 945);
}

TEST_F(EntitySetters, FirstCodePointWinsWithOneWarning) {
  // Named first, since the warning quotes the name.
  e.set_name("alpha");
  EXPECT_EQ(warnings_of([&] {
              e.set_unicode(945);
              // Repeating the same value is silent; only 593 conflicts.
              e.set_unicode(945);
              e.set_unicode(593);
            }),
            "mxcrent: Entity \"alpha\" with unicode 945 is assigned unicode 593\n");
  EXPECT_EQ(e.unicode, 945);
}

TEST_F(EntitySetters, FirstNonEmptyNameWinsSilently) {
  // An empty name leaves the slot free for "first".
  e.set_name("");
  EXPECT_FALSE(e.name_set);
  EXPECT_EQ(warnings_of([&] {
              e.set_name("first");
              e.set_name("second");
            }),
            "");
  EXPECT_EQ(e.name, "first");
}

TEST_F(EntitySetters, FirstMacroWinsAndUnnamedWarningShowsEmptyName) {
  EXPECT_EQ(warnings_of([&] {
              e.set_latex_macro("\\alpha");
              e.set_latex_macro("");
              e.set_latex_macro("\\alpha");
              e.set_latex_macro("\\beta");
            }),
            "mxcrent: Entity \"\" with LaTeX macro \"\\alpha\" is assigned LaTeX macro "
            "\"\\beta\"\n");
  EXPECT_EQ(e.latex_macro, "\\alpha");
}

}  // namespace

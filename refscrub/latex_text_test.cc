#include "latex_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_commands.h"

namespace {

struct accent_case {
  std::string matched;
  std::string text;
  size_t taken;
  bool brace_left_open = false;
};

TEST(ReadAccent, EveryFormOfTheArgument) {
  const std::vector<accent_case> cases = {
      {"\\'e", "&#xe9;", 3},
      {"\\v{s}", "&#x161;", 5},
      {"\\c c", "&#xe7;", 4},
      {"\\'{\\i}", "&#xed;", 6},
      {"\\'\\i ", "&#xed;", 5},  // TeX skips the blank after \i
      {"\\=2", "2&#x304;", 3},    // no precomposed character: the mark follows
      {"\\'{\\\"u}", "&#x1d8;", 7},
      {"\\'{\\^a}", "&#x1ea5;", 7},
      {"\\'{\\= x}", "x&#x304;&#x301;", 8},
      {"\\t{oo}", "o&#x361;o", 6},
      {"\\'{}", "&#xb4;", 4},
      {"\\textcommabelow{}", ",", 17},
      {"\\'{ex", "&#xe9;x", 5, true},
      {"\\\"1", "1&#x308;", 3},
      {"\\'\\alpha", "", 1},  // no letter: only the backslash goes
      {"\\v\\alpha", "", 2},  // or the whole accent word
      {"\\'{", "", 1},
  };
  for (const accent_case& c : cases) {
    accent_text a = read_accent(c.matched);
    EXPECT_EQ(a.text, c.text) << c.matched;
    EXPECT_EQ(a.taken, c.taken) << c.matched;
    EXPECT_EQ(a.brace_left_open, c.brace_left_open) << c.matched;
  }
}

// Every accent that the tables know has a text of its own alone and on
// a letter, so that no rule's match finds a missing row.
TEST(ReadAccent, EveryAccentOfTheTables) {
  for (const accent_mark& a : accent_marks) {
    std::string command = "\\" + std::string(a.command);
    EXPECT_EQ(read_accent(command + "{}").text, a.alone) << command;
    EXPECT_FALSE(read_accent(command + "{x}").text.empty()) << command;
  }
}

TEST(ControlWordText, KnownAndUnknown) {
  EXPECT_EQ(control_word_text("ss").code_point, 0xdfu);
  EXPECT_EQ(control_word_text("OE").code_point, 0x152u);
  EXPECT_EQ(control_word_text("aa").code_point, 0xe5u);
  text_unit unknown = control_word_text("proglang");
  EXPECT_FALSE(unknown.known);
  EXPECT_EQ(unknown.text, "proglang");
}

}  // namespace

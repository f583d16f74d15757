#include "macro_table.h"

#include <gtest/gtest.h>

#include <string>

#include "dingbats.h"
#include "replace.h"

namespace {

// The table that main builds from a text holds what the code-point map
// holds after read_entities and the dingbats: the same code points, each
// with the same macro.
TEST(MacroTable, HoldsWhatTheCodePointMapHolds) {
  const char* const texts[] = {
      "",
      "0xa0\tnbsp  \"~\"\n0x3b1\talpha  \"$\\alpha${}\"\n0x2026\thellip  \"\\ldots{}\"\n",
      // Out of order, a code point twice, dingbat code points, U+FFFD.
      "0x2026 b \"\\two\"\n0x41 a \"A\"\n0x2026 c \"\\three\"\n0x2701 s \"\\scissors\"\n"
      "0x2705 k \"\\check\"\n0x27de z \"\\last\"\n0x10000 p \"\\plane\"\n0xfffd r \"?\"\n",
      "0x2701 only \"\\one\"\n",
      // Out of order, with a later entry for a code point that has no
      // macro: the earlier macro stays.
      "0x42 b \"B\"\n0x41 a \"A\"\n0x42 c \"\"\n# 0x43 c \"C\"\n",
      // The builder's form, read a line at a time: an empty macro, a
      // quote for a macro, a lone quote, a name to the line's end, an
      // empty U+FFFD, and a last line without its newline.
      "0x41\tA  \"\"\n0x42\tB  \"\"\"\n\n0x43\tC  \"\n0x44\tD\"\n0xfffd\tr  \"\"\n"
      "0x10000\tE  \"\\e\"",
  };
  for (const char* text : texts) {
    code_point_map expected;
    read_entities(std::string_view(text), expected);
    add_dingbat_macros(expected);
    macro_table table{file_text::copy_of(text)};
    add_dingbat_macros(table);
    for (int code = 0; code < 0x11000; ++code)
      EXPECT_EQ(table.index_of(code) != macro_table::npos, expected.contains(code))
          << code << " in " << text;
    for (const auto& [code, e] : expected) {
      size_t at = table.index_of(code);
      ASSERT_NE(at, macro_table::npos) << code << " in " << text;
      EXPECT_EQ(table.macro_at(at), e.latex_macro) << code << " in " << text;
    }
    EXPECT_EQ(table.replacement(), expected[replacement_character].latex_macro) << text;
  }
}

// Two code points that share a slot of the look-up's cache, taken in turn:
// each keeps its own macro.
TEST(MacroLookup, CodePointsSharingASlotKeepTheirMacros) {
  code_point_map map;
  map[0x2014].latex_macro = "\\textemdash{}";
  map[0x2014 + 256].latex_macro = "\\somethingelse{}";
  map[0x2014 + 512].latex_macro = "\\yetanother{}";
  macro_lookup macros(map);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(macros.find(0x2014), "\\textemdash{}");
    EXPECT_EQ(macros.find(0x2014 + 256), "\\somethingelse{}");
    EXPECT_EQ(macros.find(0x2014 + 512), "\\yetanother{}");
  }
  EXPECT_EQ(macros.find(0x2015), "");
  EXPECT_EQ(macros.replacement(), "\\replacechar ");
}

}  // namespace

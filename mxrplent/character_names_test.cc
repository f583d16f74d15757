/*
 * Looks names up in a small table written to a temporary file, with plain names, controls and
 * ranges, and checks that codes without a name give an empty one. The same codes are asked for in
 * rounds, so that searching the file and searching its copy in memory must agree.
 */
#include "character_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Lines as UnicodeData.txt has them, its ranges among them, and one that
// is not.
const char* const some_lines =
    "0000;<control>;Cc;0;BN;;;;;N;NULL;;;;\n"
    "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n"
    "0099;<control>;Cc;0;BN;;;;;N;;;;;\n"
    "0219;LATIN SMALL LETTER S WITH COMMA BELOW;Ll;0;L;0073 0326;;;;N;;;0218;;0218\n"
    "4E00;<CJK Ideograph, First>;Lo;0;L;;;;;N;;;;;\n"
    "9FFF;<CJK Ideograph, Last>;Lo;0;L;;;;;N;;;;;\n"
    "AC00;<Hangul Syllable, First>;Lo;0;L;;;;;N;;;;;\n"
    "D7A3;<Hangul Syllable, Last>;Lo;0;L;;;;;N;;;;;\n"
    "E000;<Private Use, First>;Co;0;L;;;;;N;;;;;\n"
    "F8FF;<Private Use, Last>;Co;0;L;;;;;N;;;;;\n"
    "17000;<Tangut Ideograph, First>;Lo;0;L;;;;;N;;;;;\n"
    "187F7;<Tangut Ideograph, Last>;Lo;0;L;;;;;N;;;;;\n"
    "1D400;MATHEMATICAL BOLD CAPITAL A;Lu;0;L;<font> 0041;;;;N;;;;;\n"
    "not a line";

TEST(CharacterNames, NamesFromTheFileAndTheRangesItGives) {
  std::string pattern = testing::TempDir() + "character_names_test.XXXXXX";
  char* path = pattern.data();
  // mkstemp() writes the final name into pattern, which path points into.
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  std::ofstream(path) << some_lines;
  character_names names(path);
  // Sixteen codes, so the first round uses up the 16 searches and the second reads the file whole.
  // There 0x219 is looked up again because 0x99 took its slot: both leave 25 when divided by 64.
  // 0xD55C is 10588 past 0xAC00, and 18 * 588 + 0 * 28 + 4 picks H, A and N.
  const std::pair<int, const char*> cases[] = {
      {0x41, "LATIN CAPITAL LETTER A"},
      {0x219, "LATIN SMALL LETTER S WITH COMMA BELOW"},
      {0x1D400, "MATHEMATICAL BOLD CAPITAL A"},
      {0x0, "NULL"},
      {0x99, ""},
      {0x42, ""},
      {0x4E00, "CJK UNIFIED IDEOGRAPH-4E00"},
      {0x6C34, "CJK UNIFIED IDEOGRAPH-6C34"},
      {0x9FFF, "CJK UNIFIED IDEOGRAPH-9FFF"},
      {0xA000, ""},
      {0xAC00, "HANGUL SYLLABLE GA"},
      {0xD55C, "HANGUL SYLLABLE HAN"},
      {0xD7A3, "HANGUL SYLLABLE HIH"},
      {0xE123, ""},
      {0x17000, "TANGUT IDEOGRAPH-17000"},
      {0x10FFFF, ""},
  };
  // Enough rounds that the file is first searched, then read whole.
  for (int round = 0; round < 8; ++round)
    for (auto [code, name] : cases) EXPECT_EQ(names.name_of(code), name) << std::hex << code;
  std::remove(path);
}

TEST(CharacterNames, NoFileNoNames) {
  character_names missing("/nonexistent/UnicodeData.txt");
  EXPECT_EQ(missing.name_of(0x41), "");
  // An empty path is not opened at all.
  character_names none("");
  EXPECT_EQ(none.name_of(0x41), "");
}

}  // namespace

#include "entity_table.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "stream_table_reader.h"

namespace {

entity record(const std::string& name, const std::string& macro) {
  entity e;
  e.name = name;
  e.latex_macro = macro;
  return e;
}

std::string written(const code_point_map& table) {
  std::ostringstream out;
  write_entity_file(out, table);
  return out.str();
}

// Starts from an empty table, so the result also holds U+FFFD when `text` does not give it; size
// checks have to count that entry.
code_point_map read_back(const std::string& text) {
  std::istringstream in(text);
  code_point_map table;
  read_entities(in, table);
  return table;
}

TEST(WriteEntityFile, WorkedExample) {
  code_point_map table = {
      {0xe9, record("eacute", "\\'{e}")},
      {0xea, record("ecirc", "\\^{e}")},
      {0xeb, record("euml", "")},
      {0x3b1, record("alpha", "\\ensuremath{\\alpha}")},
      {0x2026, record("hellip", "\\ldots{}")},
  };
  // "euml" has no macro, so its line is missing. From 0xea to 0x3b1 is 711 code points, which
  // gives two empty lines; from 0x3b1 to 0x2026 is 7285, which gives three.
  EXPECT_EQ(written(table),
            "0xe9\teacute                   \"\\'{e}\"\n"
            "0xea\tecirc                    \"\\^{e}\"\n"
            "\n\n"
            "0x3b1\talpha                    \"\\ensuremath{\\alpha}\"\n"
            "\n\n\n"
            "0x2026\thellip                   \"\\ldots{}\"\n");
}

TEST(WriteEntityFile, GapRuleCountsFromTheLastWrittenLine) {
  struct gap_case {
    int distance;
    int empty_lines;
  };
  // The distances lie on both sides of each step: 1 gives none, 2 to 100 one, 101 to 1000 two,
  // 1001 three.
  const gap_case cases[] = {{1, 0}, {2, 1}, {100, 1}, {101, 2}, {1000, 2}, {1001, 3}};
  for (const auto& c : cases) {
    code_point_map table = {{1000, record("a", "A")}, {1000 + c.distance, record("b", "B")}};
    // A record without macro in between must not move the gap's start.
    if (c.distance > 1) table[1001] = record("skipped", "");
    // At distance 1 the second record itself is at 1001, so the skipped one would overwrite it. At
    // distance 2, counting from the skipped record would give 1 and no empty line instead of one.
    std::string text = written(table);
    size_t first_end = text.find('\n');
    size_t second_start = text.find("0x", first_end);
    // Only newlines lie between the two positions, so the characters between them are the empty
    // lines: with "\n\n\n0x44d" the difference is 3, and 2 lines are empty.
    EXPECT_EQ(static_cast<int>(second_start - first_end - 1), c.empty_lines)
        << "distance " << c.distance;
  }
}

TEST(WriteEntityFile, PadsNamesToTwentyFiveColumns) {
  const size_t lengths[] = {6, 24, 25, 40};
  for (size_t length : lengths) {
    std::string name(length, 'n');
    std::string text = written({{0x41, record(name, "m")}});
    // A name of 25 or more bytes fills the column, yet one blank still parts it from the quote.
    size_t blanks = length < 25 ? 25 - length : 1;
    EXPECT_EQ(text, "0x41\t" + name + std::string(blanks, ' ') + "\"m\"\n") << length;
  }
}

TEST(WriteEntityFile, EmptyTableGivesEmptyFile) { EXPECT_EQ(written({}), ""); }

TEST(ReadEntities, ReadsBackWhatTheWriterWrote) {
  // Covers an inner double quote, blanks within a macro, a name wider than the column and bytes
  // beyond ASCII. The table brings its own U+FFFD, so the reader adds none and the sizes can be
  // equal.
  code_point_map table = {
      {0xe4, record("auml", "\\\"{a}")},
      {0x3b1, record("alpha", "$\\alpha${}")},
      {0x1d504, record("Afr", "\\mathfrak{A}")},
      {0x2026, record("hellip", "\\ldots \\ldots{}")},
      {0x10000, record(std::string(30, 'x'), "\\long")},
      {0x10001, record("nonascii\xc3\xa9", "\\caf\xc3\xa9")},
      {replacement_character, record("fffd", "\\unknown")},
  };
  code_point_map back = read_back(written(table));
  ASSERT_EQ(back.size(), table.size());
  for (const auto& [code, e] : table) {
    EXPECT_EQ(back[code].name, e.name) << code;
    EXPECT_EQ(back[code].latex_macro, e.latex_macro) << code;
  }
}

// The reader finds each entry's line by its code alone, and the entry
// read there later is the one that the writer wrote.
TEST(ReadTableLines, EntriesAtTheirLinesAreWhatTheWriterWrote) {
  code_point_map table = {
      {0xa0, record("nbsp", "~")},
      {0xe4, record("auml", "\\\"{a}")},
      {0x2026, record("hellip", "\\ldots \\ldots{}")},
      {0x10000, record(std::string(30, 'x'), "\\long")},
      {replacement_character, record("fffd", "\\unknown")},
  };
  std::string text = written(table);
  std::vector<table_line> lines;
  EXPECT_TRUE(read_table_lines(text, lines));
  ASSERT_EQ(lines.size(), table.size());
  auto line = lines.begin();
  for (const auto& [code, e] : table) {
    EXPECT_EQ(line->code, code);
    EXPECT_EQ(line->borrowed, 0u);
    table_entry entry = entry_at(text, *line++);
    EXPECT_EQ(entry.name, e.name);
    EXPECT_EQ(entry.macro, e.latex_macro);
  }
  lines.clear();
  EXPECT_FALSE(read_table_lines(text + "0x41 a \"A\"\n", lines));
}

// Entity files can declare negative numbers; none may come back as 0,
// the code point of bytes that begin no character.
TEST(ReadEntities, NegativeCodesReadBackWithTheirSign) {
  code_point_map table = {
      {std::numeric_limits<int>::min(), record("min", "\\min")},
      {-8, record("minus8", "\\m")},
      {5, record("five", "\\f")},
  };
  std::string text = written(table);
  // The sign comes after the "0x". The magnitude of the smallest int, 0x80000000, does not itself
  // fit in an int.
  EXPECT_EQ(text.substr(0, text.find('\t')), "0x-80000000");
  code_point_map back = read_back(text);
  EXPECT_FALSE(back.contains(0));
  // The extra entry is U+FFFD, which the reader adds.
  ASSERT_EQ(back.size(), table.size() + 1);
  for (const auto& [code, e] : table) EXPECT_EQ(back[code].latex_macro, e.latex_macro) << code;
}

TEST(ReadEntities, SkipsCommentsEmptyLinesAndTrailingText) {
  code_point_map plain = read_back("0xe9\teacute  \"\\'{e}\"\n0x2026 hellip \"\\ldots{}\"\n");
  code_point_map noisy = read_back(
      "# anything at all\n\n\n0xe9\teacute  \"\\'{e}\"   \r\n"
      "   # another comment \"x\"\n0x2026 hellip junk\"\\ldots{}\" tail\n");
  ASSERT_EQ(noisy.size(), plain.size());
  for (const auto& [code, e] : plain) EXPECT_EQ(noisy[code].latex_macro, e.latex_macro);
}

TEST(ReadEntities, LaterEntryReplacesEarlierOne) {
  // Without an "x" the digits are decimal, so 65 is the same code point as 0x41.
  code_point_map table = read_back("0x41 first \"one\"\n65 second \"two\"\n");
  EXPECT_EQ(table[0x41].name, "second");
  EXPECT_EQ(table[0x41].latex_macro, "two");
}

TEST(ReadEntities, LinesWithoutMacroStoreNothing) {
  // A line with no quote and one with nothing between its quotes both give no macro, but a lone
  // quote is taken as the macro itself. Absence is tested with count, since operator[] would
  // insert the key.
  code_point_map table = read_back("0x41 noquote\n0x42 empty \"\"\n0x43 one \"\n");
  EXPECT_EQ(table.count(0x41), 0u);
  EXPECT_EQ(table.count(0x42), 0u);
  EXPECT_EQ(table[0x43].latex_macro, "\"");
}

TEST(ReadEntities, NameOnTheNextLineIsTaken) {
  // The name is the next token after the code, and a newline is white space like a blank.
  code_point_map table = read_back("0x41\nname \"A\"\n");
  EXPECT_EQ(table[0x41].name, "name");
  EXPECT_EQ(table[0x41].latex_macro, "A");
}

TEST(ReadEntities, StopsAtACodeWithoutEntry) {
  // The entries before the unfinished one are kept.
  code_point_map table = read_back("0x41 a \"A\"\n0x42");
  EXPECT_EQ(table.count(0x41), 1u);
  EXPECT_EQ(table.count(0x42), 0u);
}

TEST(ReadEntities, EmptyInputLeavesOnlyTheReplacementCharacter) {
  code_point_map table = read_back("");
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[replacement_character].name, "");
  EXPECT_EQ(table[replacement_character].latex_macro, "\\replacechar ");
}

TEST(ReadEntities, KeepsTheTablesOwnReplacementMacro) {
  code_point_map table = read_back("0xfffd repl \"?\"\n");
  EXPECT_EQ(table[replacement_character].latex_macro, "?");
}

// Random texts from the pieces that the reader's tolerances turn on: the
// reader of texts must store exactly what the stream reader stores.
TEST(ReadEntities, AgreesWithTheStreamReaderOnRandomTexts) {
  // The NUL piece needs the length constructor, as a plain literal would end at once and give an
  // empty string.
  const std::vector<std::string> pieces = {
      "0x41", "0xe9", "0xFFFD", "65", "0x", "0x-3", "0x0x41", "x7", "99999999999", "0x1d504",
      "#", "#c", "a#", "name", "n\xc2\xa0m", std::string("\0", 1), "\"", "\"\\'{e}\"", "\"\"",
      " ", "  ", "\t", "\n", "\n\n", "\r", "\v", "\f", "tail", "\"q\"x", "\\ding{3}",
  };
  // The fixed seed gives the same texts on each run with the same library, so a failure can be
  // repeated.
  std::mt19937 random(20261221);
  std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1), length(0, 40);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (size_t n = length(random); n > 0; --n) text += pieces[piece(random)];
    std::istringstream in(text);
    code_point_map expected, actual;
    read_entities_from_stream(in, expected);
    read_entities(std::string_view(text), actual);
    ASSERT_EQ(actual.size(), expected.size()) << text;
    for (const auto& [code, e] : expected) {
      // Equal sizes and every expected key present mean equal key sets. This comes before
      // operator[], which would insert a missing key.
      ASSERT_TRUE(actual.contains(code)) << code << " in " << text;
      EXPECT_EQ(actual[code].name, e.name) << text;
      ASSERT_EQ(actual[code].latex_macro, e.latex_macro) << text;
    }
  }
}

}  // namespace

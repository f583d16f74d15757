// The entity table file: one line per code point, in order,
//   0xHEX<tab>NAME<blanks to 25 columns>"MACRO"
// with empty lines marking larger gaps between code points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string_view>
#include <vector>

#include "entity.h"

using code_point_map = std::map<int, entity>;

// The file name of the entity table in the library directory.
inline constexpr const char* entity_table_file_name = "mxents.txt";

// Writes every record with a macro; records without one are left out.
void write_entity_file(std::ostream& out, const code_point_map& table);

// A line of a table text that holds an entry: its code, and where in the
// text its name begins. In 8 bytes, since a table's lines are the bulk of
// what a start of the replacer touches.
inline constexpr int table_line_offset_bits = 31;
struct table_line {
  int code;
  uint32_t name_offset : table_line_offset_bits;
  // Left 0 by the reader, for a mark of the lines' user: the replacer
  // keeps its own macros among the lines with it.
  uint32_t borrowed : 32 - table_line_offset_bits;
};
static_assert(sizeof(table_line) == 8);

// The longest table text whose lines are read: every offset in it fits in
// a table_line.
inline constexpr size_t longest_table_text = size_t{1} << table_line_offset_bits;

// The name and the macro of an entry, as views into its table text.
struct table_entry {
  std::string_view name;
  std::string_view macro;
};

// The one reader of table texts. Appends to `lines` the line of each entry
// of `text`, in the order of the text, with every tolerance of a reader
// that takes white-space-delimited tokens from a stream: comment lines,
// empty lines, a name on the next line, anything outside the outer
// quotes. Reading stops at a code token that no entry follows; a text
// longer than longest_table_text gives no lines. An entry whose macro is
// empty stores nothing. Gives whether the codes ascend, each above the
// one before.
//
// Finding a line reads its code alone, and entry_at reads the rest when
// it is wanted: a reader that looks up a few codes reads only their lines.
bool read_table_lines(std::string_view text, std::vector<table_line>& lines);

// The entry of a line that read_table_lines gave for `text`.
table_entry entry_at(std::string_view text, const table_line& line);

// Reads entries until the input gives out, a later entry for a code point
// replacing an earlier one; then makes sure U+FFFD has a macro.
void read_entities(std::istream& in, code_point_map& table);

// The same over a table text in memory.
void read_entities(std::string_view text, code_point_map& table);

// What U+FFFD stands for when the table gives it nothing.
inline constexpr int replacement_character = 0xFFFD;
inline constexpr const char* default_replacement_macro = "\\replacechar ";

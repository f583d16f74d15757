// The entity table file "mxents.txt": one line per code point, in order,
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

// Writes every record with a macro; records without one are left out.
void write_entity_file(std::ostream& out, const code_point_map& table);

// One entry of a table text, as views into that text.
struct table_entry {
  int code = 0;
  std::string_view name;
  std::string_view macro;
};

// Hands out the entries of a table text one by one, in the order of the
// text, with every tolerance of a reader that takes white-space-delimited
// tokens from a stream: comment lines, empty lines, a name on the next
// line, anything outside the outer quotes. Entries without a macro are
// skipped; reading stops at a code token that no entry follows.
class table_text_reader {
 public:
  explicit table_text_reader(std::string_view text)
      : pos_(text.data()), end_(text.data() + text.size()) {}

  // The next entry with a macro; false at the end.
  bool next(table_entry& entry);

 private:
  std::string_view token();
  const char* end_of_line(const char* from) const;

  const char* pos_;
  const char* end_;
};

// A line of a table text in the builder's own form: where it begins and
// the code that it begins with.
struct written_line {
  int code;
  uint32_t offset;
};

// When every line of `text` is empty or in the builder's own form ("0x"
// and one to seven hexadecimal digits, a tab, a name, and a double quote
// as its last byte) and their codes ascend, fills `lines` with its lines
// and gives true; otherwise false. Such a text reads as table_text_reader
// reads it, each line on its own: a line gives the entry of its code with
// macro_of_written_line as the macro, or none when that is empty. Finding
// the lines costs less than reading them whole, and a reader that looks
// up a few codes reads only their lines.
bool find_written_lines(std::string_view text, std::vector<written_line>& lines);

// The macro of the line at `offset` of `text`, which find_written_lines
// gave, as table_text_reader reads it; empty for a line without one.
std::string_view macro_of_written_line(std::string_view text, uint32_t offset);

// Reads entries until the input gives out, a later entry for a code point
// replacing an earlier one; then makes sure U+FFFD has a macro.
void read_entities(std::istream& in, code_point_map& table);

// The same over a table text in memory.
void read_entities(std::string_view text, code_point_map& table);

// What U+FFFD stands for when the table gives it nothing.
inline constexpr int replacement_character = 0xFFFD;
inline constexpr const char* default_replacement_macro = "\\replacechar ";

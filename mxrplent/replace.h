// One character of the text pass: decoding it from UTF-8 and writing what
// stands for it in the current region.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "byte_io.h"
#include "delimiters.h"
#include "entity_table.h"
#include "macro_table.h"
#include "pass_reports.h"
#include "text_escapes.h"

// The macros of the table, with recent look-ups kept in a small array:
// text repeats its characters. The views point into the table, which
// outlives the look-up: no string is made for a macro.
class macro_lookup {
 public:
  explicit macro_lookup(const macro_table& table);
  // For tests: a table of its own, made from the map.
  explicit macro_lookup(const code_point_map& table);

  // The macro for `code`; empty when the table has none.
  std::string_view find(int code) {
    slot& cached = slots_[static_cast<unsigned>(code) % slots_.size()];
    if (cached.code != code) cached = {code, find_in_table(code)};
    return cached.macro;
  }
  // The macro for U+FFFD, which stands for every character without one.
  std::string_view replacement() const { return replacement_; }

 private:
  struct slot {
    int code = -1;
    std::string_view macro;
  };

  std::string_view find_in_table(int code) const;

  std::unique_ptr<macro_table> own_table_;
  const macro_table& table_;
  std::string_view replacement_;
  std::array<slot, 256> slots_{};
};

// isspace in the C locale; bytes from 0x80 up are never white space.
// Without a branch: the copier asks it of whatever follows a macro.
constexpr bool is_white_space(int byte) {
  return (byte == ' ') | (static_cast<unsigned>(byte - '\t') <= '\r' - '\t');
}

// True when `text` ends in a control word: a backslash that is not itself
// escaped, then one or more ASCII letters.
bool ends_in_control_word(std::string_view text);

// What handling a character works with: the pass's streams, the regions
// open, the table's macros and the reports on the input.
struct pass_state {
  byte_reader& in;
  byte_writer& out;
  status_stack& stack;
  macro_lookup& macros;
  pass_reports& reports;
};

// Handles the character that begins with `first_byte`, which the caller
// has just read from pass.in: reads the rest of its UTF-8 sequence, and
// may peek at the byte after it, which stays in the input. A sequence
// that is not UTF-8 is reported and written as the replacement macro, as
// many times as Unicode counts maximal parts of one (a lead cut short by
// a byte that cannot go on it, which stays in the input, is one).
void handle_unicode(unsigned char first_byte, pass_state& pass);

// The start of a file: a UTF-8 byte-order mark there (EF BB BF) is
// dropped; anywhere else U+FEFF is a character. False after reporting the
// byte-order mark of UTF-16 or UTF-32: the caller skips the file.
bool take_byte_order_mark(pass_state& pass);

// The part of handle_unicode after decoding: writes what stands for the
// code point of a UTF-8 sequence, for a caller that decoded it from the
// bytes in hand.
void write_code_point(int code, pass_state& pass);

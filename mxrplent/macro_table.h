// The replacer's macros in the form its look-up wants: one array of code
// points in ascending order, each with where its macro is in the table
// text that the object keeps. The macro of an entry is read when its code
// is looked up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "entity_table.h"
#include "file_text.h"

struct code_macro {
  int code;
  std::string_view macro;
};

class macro_table {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  // What a table file may hold: far beyond any table that the builder
  // writes (about 70 KB, lines of about 45 bytes); a larger file is no
  // table but a mistake.
  static constexpr file_text_limits file_limits{.most_bytes = 64 << 20,
                                                .longest_line = 1 << 20};

  // No table file: U+FFFD alone, with the default replacement macro.
  macro_table();
  // The entries of a table text, as read_entities takes them.
  explicit macro_table(file_text text);
  // The macros of a code-point map, copied; an empty one counts as none.
  // Not explicit, so that a map can stand where a table is wanted.
  macro_table(const code_point_map& table);

  // The views point into the object's own text, which a move keeps.
  macro_table(macro_table&&) = default;
  macro_table& operator=(macro_table&&) = default;
  macro_table(const macro_table&) = delete;
  macro_table& operator=(const macro_table&) = delete;

  // Gives each code point of `macros`, which are in ascending order of
  // code point and outlive the table, its macro there in place of the
  // table's; a later call takes the place of an earlier one. Looked up
  // first, not merged: merging cost a start more than the look-ups do.
  void override_with(std::span<const code_macro> macros) { overrides_ = macros; }

  // The position of `code` in the table, or npos.
  size_t index_of(int code) const;
  std::string_view macro_at(size_t index) const;
  // The positions that index_of may give, from 0.
  size_t size() const { return entries_.size() + overrides_.size(); }

  // The macro for U+FFFD, the default one where the table has none.
  std::string_view replacement() const;

 private:
  // Its code, and where its macro is: in the entry of the table text at
  // its line, or (with `borrowed` set, for a macro of the object's own)
  // at macros_[name_offset].
  using entry = table_line;
  static_assert(file_limits.most_bytes <= longest_table_text);

  entry own_entry(int code, std::string_view macro);
  void keep_last_macro_of_each_code();
  void give_replacement_its_default();

  file_text text_;
  std::vector<entry> entries_;
  std::vector<std::string_view> macros_;
  // At the positions after those of entries_.
  std::span<const code_macro> overrides_;
};

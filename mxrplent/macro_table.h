// The replacer's macros in the form its look-up wants: one array of code
// points in ascending order, each with a view of its macro in the table
// text that the object keeps. Built from the table file in one pass.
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
  // code point, its macro there in place of the table's.
  void override_with(std::span<const code_macro> macros);

  // The position of `code` in the table, or npos.
  size_t index_of(int code) const;
  std::string_view macro_at(size_t index) const {
    return {entries_[index].macro, entries_[index].size};
  }
  size_t size() const { return entries_.size(); }

  // The macro for U+FFFD, the default one where the table has none.
  std::string_view replacement() const;

 private:
  // A code_macro in 16 bytes: the table's pages are the bulk of what a
  // start touches.
  struct entry {
    const char* macro;
    uint32_t size;
    int32_t code;
  };
  static entry entry_of(const code_macro& macro);

  void keep_last_of_each_code();
  void give_replacement_its_default();

  file_text text_;
  std::vector<entry> entries_;
};

#include "macro_table.h"

#include <algorithm>
#include <string>

macro_table::entry macro_table::own_entry(int code, std::string_view macro) {
  macros_.push_back(macro);
  return {code, static_cast<uint32_t>(macros_.size() - 1), 1};
}

macro_table::macro_table() { give_replacement_its_default(); }

macro_table::macro_table(file_text text) : text_(std::move(text)) {
  std::string_view view = text_.view();
  // Table lines run to about 45 bytes; this is room for every entry of a
  // table that the builder writes.
  entries_.reserve(view.size() / 32 + 1);
  if (!read_table_lines(view, entries_)) keep_last_macro_of_each_code();
  give_replacement_its_default();
}

macro_table::macro_table(const code_point_map& table) {
  std::string macros;
  for (const auto& [code, e] : table) macros += e.latex_macro;
  // The views below must point into text_, not into the local string, which ends with the
  // constructor.
  text_ = file_text::copy_of(macros);
  const char* next = text_.view().data();
  for (const auto& [code, e] : table) {
    if (e.latex_macro.empty()) continue;
    entries_.push_back(own_entry(code, std::string_view(next, e.latex_macro.size())));
    next += e.latex_macro.size();
  }
}

// A table that the builder did not write may be out of order: sorted
// here, a later entry with a macro for a code point winning over an
// earlier one. In order, an entry without a macro is found and passed
// over when it is looked up.
void macro_table::keep_last_macro_of_each_code() {
  std::erase_if(entries_, [this](const entry& e) {
    return entry_at(text_.view(), e).macro.empty();
  });
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const entry& a, const entry& b) { return a.code < b.code; });
  auto kept = entries_.begin();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    auto next = std::next(it);
    if (next != entries_.end() && next->code == it->code) continue;
    *kept++ = *it;
  }
  entries_.erase(kept, entries_.end());
}

void macro_table::give_replacement_its_default() {
  auto at = std::lower_bound(entries_.begin(), entries_.end(), replacement_character,
                             [](const entry& e, int code) { return e.code < code; });
  if (at != entries_.end() && at->code == replacement_character) {
    // A line of the text may hold no macro after all.
    if (!macro_at(static_cast<size_t>(at - entries_.begin())).empty()) return;
    *at = own_entry(replacement_character, default_replacement_macro);
    return;
  }
  // This grows macros_ alone, so `at` still points into entries_.
  entry replacement = own_entry(replacement_character, default_replacement_macro);
  entries_.insert(at, replacement);
}

std::string_view macro_table::macro_at(size_t index) const {
  if (index >= entries_.size()) return overrides_[index - entries_.size()].macro;
  const entry& e = entries_[index];
  if (e.borrowed) return macros_[e.name_offset];
  return entry_at(text_.view(), e).macro;
}

size_t macro_table::index_of(int code) const {
  auto overriding = std::lower_bound(overrides_.begin(), overrides_.end(), code,
                                     [](const code_macro& m, int wanted) { return m.code < wanted; });
  // An override with an empty macro hides the table's entry.
  if (overriding != overrides_.end() && overriding->code == code)
    return overriding->macro.empty()
               ? npos
               : entries_.size() + static_cast<size_t>(overriding - overrides_.begin());
  auto at = std::lower_bound(entries_.begin(), entries_.end(), code,
                             [](const entry& e, int wanted) { return e.code < wanted; });
  if (at == entries_.end() || at->code != code) return npos;
  auto index = static_cast<size_t>(at - entries_.begin());
  return macro_at(index).empty() ? npos : index;
}

// The fallback serves, among others, a table made from a map without U+FFFD.
std::string_view macro_table::replacement() const {
  size_t at = index_of(replacement_character);
  return at == npos ? std::string_view(default_replacement_macro) : macro_at(at);
}

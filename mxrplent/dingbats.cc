/*
 * Builds, at compile time, the macro \ding{n} for each number that has a character and pairs it
 * with its code point. One array holds the macros' text end to end; a second, sorted by code
 * point, holds views into it. Both ways of adding the macros to a table read that second array,
 * and the lookup by number uses the same mapping that filled it.
 */
#include "dingbats.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// The numbers follow the Dingbats block as Adobe maps Zapf Dingbats to
// Unicode: 33 to 126 from U+2701 on, 161 to 254 from U+2761 on. The
// circled digits live elsewhere, and these fourteen have older homes in
// Unicode. 127 to 160 and 240 are no character, and no glyph of pifont's
// font.
constexpr int low_offset = 0x26E0;
constexpr int high_offset = 0x26C0;
constexpr int first_high = 161;
constexpr int circled_digits_offset = 0x23B4;

// True for numbers below 33 as well, so the caller must check the range itself.
constexpr bool has_character(int n) { return n <= 126 || (n >= first_high && n != 240); }

struct moved_dingbat {
  int number;
  int code_point;
};

constexpr moved_dingbat moved_dingbats[] = {
    {37, 0x260E},  {42, 0x261B},  {43, 0x261E},  {72, 0x2605},  {108, 0x25CF},
    {110, 0x25A0}, {115, 0x25B2}, {116, 0x25BC}, {117, 0x25C6}, {119, 0x25D7},
    {168, 0x2663}, {169, 0x2666}, {170, 0x2665}, {171, 0x2660},
};

constexpr int code_point_of(int n) {
  if (n < first_dingbat || n > last_dingbat || !has_character(n)) return 0;
  // This has to come before the general offset, which would put 172 at U+276C instead of U+2460.
  if (n >= 172 && n <= 181) return n + circled_digits_offset;
  for (const moved_dingbat& moved : moved_dingbats)
    if (moved.number == n) return moved.code_point;
  return n + (n >= first_high ? high_offset : low_offset);
}

// The macros are made while compiling, so that starting costs nothing.
constexpr int count_dingbats() {
  int count = 0;
  for (int n = first_dingbat; n <= last_dingbat; ++n) count += has_character(n) ? 1 : 0;
  return count;
}
constexpr int dingbat_count = count_dingbats();
constexpr std::string_view ding_open = "\\ding{";

constexpr size_t macro_length(int n) { return ding_open.size() + (n >= 100 ? 3 : 2) + 1; }

constexpr size_t all_macros_length() {
  size_t total = 0;
  for (int n = first_dingbat; n <= last_dingbat; ++n)
    if (has_character(n)) total += macro_length(n);
  return total;
}

using macro_text = std::array<char, all_macros_length()>;

// No terminator follows a macro, so it can be read only through a view of its exact length: 9
// characters for 33, 10 for 100.
constexpr macro_text make_macro_text() {
  macro_text text{};
  size_t at = 0;
  for (int n = first_dingbat; n <= last_dingbat; ++n) {
    if (!has_character(n)) continue;
    for (char c : ding_open) text[at++] = c;
    if (n >= 100) text[at++] = static_cast<char>('0' + n / 100);
    text[at++] = static_cast<char>('0' + n / 10 % 10);
    text[at++] = static_cast<char>('0' + n % 10);
    text[at++] = '}';
  }
  return text;
}

constexpr macro_text all_macros = make_macro_text();

constexpr std::array<code_macro, dingbat_count> make_dingbat_macros() {
  std::array<code_macro, dingbat_count> macros{};
  size_t at = 0;
  size_t next = 0;
  for (int n = first_dingbat; n <= last_dingbat; ++n) {
    if (!has_character(n)) continue;
    // The views fit the text only while this loop visits and skips the same numbers, in the same
    // order, as make_macro_text.
    macros[next++] = {code_point_of(n), std::string_view(all_macros.data() + at, macro_length(n))};
    at += macro_length(n);
  }
  // Number order is not code point order: 37 gives U+260E, below the U+2701 of 33.
  std::sort(macros.begin(), macros.end(),
            [](const code_macro& a, const code_macro& b) { return a.code < b.code; });
  return macros;
}

constexpr std::array<code_macro, dingbat_count> macros_by_code = make_dingbat_macros();

}  // namespace

int dingbat_code_point(int n) { return code_point_of(n); }

std::span<const code_macro> dingbat_macros() { return macros_by_code; }

void add_dingbat_macros(code_point_map& table) {
  // Indexing adds an entry for a code point that the table lacks.
  for (const code_macro& dingbat : dingbat_macros())
    table[dingbat.code].latex_macro = dingbat.macro;
}

void add_dingbat_macros(macro_table& table) { table.override_with(dingbat_macros()); }

// The kinds of region that the marks open: the one list that the status
// enumeration and the number of kinds come from, and what each kind does
// to the text in it. Every table by kind is sized by the number of kinds
// and holds a row for each, or the compiler stops it (a row names its
// kind, and a missing one names outside in another's place).
//
// A new kind: a name in the list, its row below, its marks in
// region_marks.h and delimiters.h and its words in delimiters.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#define MXRPLENT_REGION_KINDS(KIND) KIND(outside) KIND(text) KIND(math) KIND(text_math)

#define MXRPLENT_REGION_ENUMERATOR(kind) kind,
enum class status : uint8_t { MXRPLENT_REGION_KINDS(MXRPLENT_REGION_ENUMERATOR) };
#undef MXRPLENT_REGION_ENUMERATOR

#define MXRPLENT_REGION_ONE(kind) +1
inline constexpr size_t region_kind_count = 0 MXRPLENT_REGION_KINDS(MXRPLENT_REGION_ONE);
#undef MXRPLENT_REGION_ONE

constexpr size_t index_of(status region) { return static_cast<size_t>(region); }

// What a kind of region does to the text in it.
struct region_traits {
  status region;
  bool escapes_ascii;  // TeX's special ASCII characters written as escapes
  bool in_math;        // macros adapted to math mode
  // TeX's mode there is sure: a math-only macro is written for that mode
  // alone, elsewhere so that it works in either (\ensuremath).
  bool mode_known;
};

inline constexpr std::array<region_traits, region_kind_count> region_traits_table = {{
    {status::outside, false, false, false},  // no region open: the stack's bottom
    {status::text, true, false, true},
    {status::math, false, true, true},
    {status::text_math, true, true, false},  // text in a math region
}};

// Whether each row of a table by kind stands at its kind's place.
template <class Table>
constexpr bool has_a_row_for_each_kind(const Table& table) {
  for (size_t i = 0; i < table.size(); ++i)
    if (index_of(table[i].region) != i) return false;
  return true;
}
static_assert(has_a_row_for_each_kind(region_traits_table), "a region kind has no traits");

constexpr const region_traits& traits_of(status region) {
  return region_traits_table[index_of(region)];
}
constexpr bool escapes_ascii(status region) { return traits_of(region).escapes_ascii; }
constexpr bool in_math(status region) { return traits_of(region).in_math; }

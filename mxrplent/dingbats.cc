#include "dingbats.h"

#include <string>

namespace {

// Most numbers follow the Dingbats block from U+2701 on; the circled
// digits live elsewhere, and these fourteen have older homes in Unicode.
constexpr int dingbats_offset = 0x26E0;
constexpr int circled_digits_offset = 0x23B4;

struct moved_dingbat {
  int number;
  int code_point;
};

constexpr moved_dingbat moved_dingbats[] = {
    {37, 0x260E},  {42, 0x261B},  {43, 0x261E},  {72, 0x2605},  {108, 0x25CF},
    {110, 0x25A0}, {115, 0x25B2}, {116, 0x25BC}, {117, 0x25C6}, {119, 0x25D7},
    {168, 0x2663}, {169, 0x2666}, {170, 0x2665}, {171, 0x2660},
};

}  // namespace

int dingbat_code_point(int n) {
  if (n >= 172 && n <= 181) return n + circled_digits_offset;
  for (const moved_dingbat& moved : moved_dingbats)
    if (moved.number == n) return moved.code_point;
  return n + dingbats_offset;
}

void add_dingbat_macros(code_point_map& table) {
  for (int n = first_dingbat; n <= last_dingbat; ++n)
    table[dingbat_code_point(n)].latex_macro = "\\ding{" + std::to_string(n) + "}";
}

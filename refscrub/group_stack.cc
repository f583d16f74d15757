#include "group_stack.h"

void group_stack::push(uint8_t group, bool with_place, place at) {
  if (!runs_.empty() && top() == group && runs_.back() < UINT32_MAX - count_unit + 1)
    runs_.back() += count_unit;
  else
    runs_.push_back(group);
  if (!with_place) return;
  // Elements open in the order of the input, so neither difference is
  // negative.
  push_number(static_cast<uint64_t>(at.line - top_place_.line));
  push_number(at.offset - top_place_.offset);
  top_place_ = at;
}

void group_stack::pop(bool with_place) {
  if (runs_.back() >= count_unit) runs_.back() -= count_unit;
  else runs_.pop_back();
  if (!with_place) return;
  top_place_.offset -= pop_number();
  top_place_.line -= static_cast<int64_t>(pop_number());
}

void group_stack::clear() {
  runs_.clear();
  places_.clear();
  top_place_ = {};
}

// The lowest 7 bits first, with the top bit clear; the higher parts after
// it with the top bit set. Read from the end, a number ends at the first
// byte whose top bit is clear.
void group_stack::push_number(uint64_t value) {
  places_.push_back(static_cast<uint8_t>(value & 0x7f));
  for (value >>= 7; value != 0; value >>= 7) places_.push_back(static_cast<uint8_t>(0x80 | (value & 0x7f)));
}

uint64_t group_stack::pop_number() {
  uint64_t value = 0;
  for (;;) {
    uint8_t part = places_.back();
    places_.pop_back();
    value = value << 7 | (part & 0x7f);
    if ((part & 0x80) == 0) return value;
  }
}

#include "group_stack.h"

namespace {

// A number of 7-bit parts: the lowest first, with the top bit clear, the
// higher ones after it with the top bit set. Read from the end, a number
// ends at the first byte whose top bit is clear.
void push_number(std::vector<uint8_t>& bytes, uint64_t value) {
  bytes.push_back(static_cast<uint8_t>(value & 0x7f));
  for (value >>= 7; value != 0; value >>= 7) bytes.push_back(static_cast<uint8_t>(0x80 | (value & 0x7f)));
}

uint64_t pop_number(std::vector<uint8_t>& bytes) {
  uint64_t value = 0;
  for (;;) {
    uint8_t part = bytes.back();
    bytes.pop_back();
    value = value << 7 | (part & 0x7f);
    if ((part & 0x80) == 0) return value;
  }
}

}  // namespace

void group_stack::push(uint8_t group, bool with_place, place at) {
  if (!groups_.empty() && top() == group) {
    uint64_t more = 1;
    if (groups_.back() & repeated) {
      groups_.pop_back();
      more += pop_number(groups_);
    } else {
      groups_.pop_back();
    }
    push_number(groups_, more);
    groups_.push_back(group | repeated);
  } else {
    groups_.push_back(group);
  }
  if (!with_place) return;
  // Elements open in the order of the input, so neither difference is
  // negative.
  push_number(places_, static_cast<uint64_t>(at.line - top_place_.line));
  push_number(places_, at.offset - top_place_.offset);
  top_place_ = at;
}

void group_stack::pop(bool with_place) {
  uint8_t last = groups_.back();
  groups_.pop_back();
  if (last & repeated) {
    uint64_t more = pop_number(groups_);
    if (more > 1) push_number(groups_, more - 1);
    groups_.push_back(more > 1 ? last : static_cast<uint8_t>(last & group_bits));
  }
  if (!with_place) return;
  top_place_.offset -= pop_number(places_);
  top_place_.line -= static_cast<int64_t>(pop_number(places_));
}

void group_stack::clear() {
  groups_.clear();
  places_.clear();
  top_place_ = {};
}

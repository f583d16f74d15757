#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "delimiters.h"
#include "replace.h"

// What write_code_point writes for the characters with a macro, learnt by
// running it once per code point and kept padded, so that the copier
// writes each with one copy of fixed size. Slots are taken once and never
// given to another code point; a character without a slot goes the long
// way. The forms are kept one after another in the order learnt, so that
// a short document touches a few pages of them, not all the slots' worth.
class written_macros {
 public:
  static constexpr size_t longest = 48;

  struct form {
    std::array<char, longest> text{};
    size_t size = 0;
    // A letter written next needs a space before it.
    bool ends_in_control_word = false;
  };
  struct macro {
    int code = -1;
    bool usable = false;
    std::array<form, 4> forms;  // by form_index
  };

  // Which form a character takes in `region` before the byte `next`: in
  // math, in text math, and elsewhere before white space or before other.
  // A table, not branches: what follows a character comes in no order.
  static size_t form_index(status region, unsigned char next) {
    static constexpr std::array<uint8_t, 8> by_region_and_space = {3, 2, 3, 2, 0, 0, 1, 1};
    return by_region_and_space[static_cast<size_t>(region) * 2 + (is_white_space(next) ? 1 : 0)];
  }

  // The forms for `code`, or null when it must go to write_code_point.
  // The pointer holds until the next call.
  const macro* find(int code, macro_lookup& macros) {
    if (code < 0x100) return nullptr;  // delimiters and Latin-1 letters
    uint16_t& learnt_at = slots_[slot_of(code)];
    if (learnt_at == 0) learnt_at = learn(code, macros);
    const macro& slot = learnt_[learnt_at - 1];
    return slot.code == code && slot.usable ? &slot : nullptr;
  }

 private:
  // Code points 1024 apart share no slot when their blocks of 1024 are
  // neighbours: the mathematical operators (U+22xx) and the miscellaneous
  // symbols (U+26xx) would, as U+2205 and U+2605 of the benchmark prose did.
  size_t slot_of(int code) const {
    auto value = static_cast<unsigned>(code);
    return (value ^ value >> 10) % slots_.size();
  }

  static bool write_alone(int code, status region, char next, macro_lookup& macros,
                          form& written);
  static bool learn_form(int code, status region, char next, macro_lookup& macros, macro& slot);
  // Learns the forms of `code` and gives their position, counted from 1.
  uint16_t learn(int code, macro_lookup& macros);

  // Per slot, the position in learnt_ counted from 1; 0 for a free slot.
  std::array<uint16_t, 1024> slots_{};
  std::vector<macro> learnt_;
};

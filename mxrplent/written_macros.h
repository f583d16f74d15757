#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "delimiters.h"
#include "replace.h"

// What write_code_point writes for the characters with a macro, learnt by
// running it once per code point and kept padded, so that the copier
// writes each with one copy of fixed size. Slots are taken once and never
// given to another code point; a character without a slot goes the long
// way. The slots are made on first use, so a run without such characters
// starts no slower.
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
    form in_math;
    form in_text_math;
    form before_white_space;
    form before_other;
  };

  // The forms for `code`, or null when it must go to write_code_point.
  const macro* find(int code, macro_lookup& macros) {
    if (code < 0x100) return nullptr;  // delimiters and Latin-1 letters
    if (slots_.empty()) slots_.resize(slot_count);
    macro& slot = slots_[static_cast<unsigned>(code) % slot_count];
    if (slot.code == -1) learn(slot, code, macros);
    return slot.code == code && slot.usable ? &slot : nullptr;
  }

 private:
  static bool write_alone(int code, status region, char next, macro_lookup& macros,
                          form& written);
  static void learn(macro& slot, int code, macro_lookup& macros);

  static constexpr unsigned slot_count = 1024;

  std::vector<macro> slots_;
};

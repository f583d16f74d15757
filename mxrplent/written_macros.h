#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "delimiters.h"
#include "region_kinds.h"
#include "replace.h"
#include "utf8.h"

// The kinds of place that give a character's macro its forms: one for
// each region kind in math, two for each other (before white space and
// before anything else, for the empty-group rule), derived from the list
// of region kinds.
namespace form_kinds {

struct place {
  status region;
  bool before_space;
};

constexpr size_t count() {
  size_t kinds = 0;
  for (const region_traits& traits : region_traits_table) kinds += traits.in_math ? 1 : 2;
  return kinds;
}

inline constexpr size_t kinds = count();

constexpr std::array<place, kinds> make_places() {
  std::array<place, kinds> places{};
  size_t kind = 0;
  for (const region_traits& traits : region_traits_table) {
    places[kind++] = {traits.region, !traits.in_math};
    if (!traits.in_math) places[kind++] = {traits.region, false};
  }
  return places;
}

// Each kind of place, at its own index.
inline constexpr std::array<place, kinds> places = make_places();

// What the byte after a character is, for its form: anything else, white
// space, or the lead of a combining mark, before which no form is kept
// (the letter goes to write_code_point, which takes the marks).
enum next_byte : uint8_t { other_byte, white_space, mark_lead, next_byte_kinds };

constexpr std::array<uint8_t, 256> make_next_bytes() {
  std::array<uint8_t, 256> bytes{};
  for (int byte = 0; byte < 256; ++byte)
    bytes[byte] = may_begin_combining_mark(static_cast<unsigned char>(byte)) ? mark_lead
                  : is_white_space(byte)                                    ? white_space
                                                                             : other_byte;
  return bytes;
}

inline constexpr std::array<uint8_t, 256> next_bytes = make_next_bytes();

// No form has this index.
inline constexpr uint8_t none = kinds;

// The index of a place by its region and the byte after the character.
constexpr std::array<uint8_t, next_byte_kinds * region_kind_count> make_index() {
  std::array<uint8_t, next_byte_kinds * region_kind_count> index{};
  for (uint8_t& kind : index) kind = none;
  for (size_t kind = 0; kind < kinds; ++kind) {
    const size_t at = index_of(places[kind].region) * next_byte_kinds;
    if (traits_of(places[kind].region).in_math) {
      index[at + other_byte] = index[at + white_space] = static_cast<uint8_t>(kind);
    } else {
      index[at + (places[kind].before_space ? white_space : other_byte)] = static_cast<uint8_t>(kind);
    }
  }
  return index;
}

inline constexpr std::array<uint8_t, next_byte_kinds * region_kind_count> index_by_region_and_next =
    make_index();

}  // namespace form_kinds

// What write_code_point writes for the characters with a macro, learnt by
// running it once per code point and kind of place and kept padded, so
// that the copier writes each with one copy of fixed size. Slots are taken
// once and never given to another code point; a character without a slot
// goes the long way. The forms are kept one after another in the order
// learnt, so that a short document touches a few pages of them, not all
// the slots' worth.
class written_macros {
 public:
  static constexpr size_t longest = 48;
  static_assert(longest < 256, "a form's size is kept in a byte");

  written_macros();
  ~written_macros();

  struct form {
    std::array<char, longest> text{};
    uint8_t size = 0;
    // A letter written next needs a space before it.
    bool ends_in_control_word = false;
  };
  // Which form a character takes in `region` before the byte `next`; no
  // form's index before a combining mark. Tables, not branches: what
  // follows a character comes in no order.
  static constexpr size_t form_index(status region, unsigned char next) {
    return form_kinds::index_by_region_and_next[index_of(region) * form_kinds::next_byte_kinds +
                                                form_kinds::next_bytes[next]];
  }
  static constexpr size_t kinds = form_kinds::kinds;
  static_assert(kinds < 8, "a macro's learnt and fits keep one bit a kind, and one for none");

  struct macro {
    int code = -1;
    bool has_macro = false;
    uint8_t learnt = 0;  // one bit a kind
    uint8_t fits = 0;    // one bit a kind: it has a macro, and its form is in forms
    std::array<form, kinds> forms;  // by form_index
  };

  // The form of `code` in `region` before the byte `next`, or null when
  // it must go to write_code_point. Each form is learnt when it is first
  // asked for: most characters of a document stand in one or two kinds
  // of place. The pointer holds until the next call.
  const form* find(int code, status region, unsigned char next, macro_lookup& macros) {
    if (code < 0x100) return nullptr;  // delimiters and Latin-1 letters
    const size_t kind = form_index(region, next);
    const uint16_t learnt_at = slots_[slot_of(code)];
    if (learnt_at != 0) {
      const macro& slot = learnt_[learnt_at - 1];
      if (slot.code == code && (slot.fits >> kind & 1) != 0) return &slot.forms[kind];
    }
    return find_first(code, kind, macros);
  }

 private:
  // Code points 1024 apart share no slot when their blocks of 1024 are
  // neighbours: the mathematical operators (U+22xx) and the miscellaneous
  // symbols (U+26xx) would, as U+2205 and U+2605 of the benchmark prose did.
  size_t slot_of(int code) const {
    auto value = static_cast<unsigned>(code);
    return (value ^ value >> 10) % slots_.size();
  }

  // find, for a form not learnt or that does not fit: learns what it
  // must, out of line.
  const form* find_first(int code, size_t kind, macro_lookup& macros);
  bool write_alone(int code, status region, char next, macro_lookup& macros, form& written);
  // Takes a slot for `code` and gives its position, counted from 1.
  uint16_t learn(int code, macro_lookup& macros);
  void learn_form(macro& slot, size_t kind, macro_lookup& macros);

  // Per slot, the position in learnt_ counted from 1; 0 for a free slot.
  std::array<uint16_t, 1024> slots_{};
  std::vector<macro> learnt_;
  struct scratch;
  std::unique_ptr<scratch> scratch_;
};

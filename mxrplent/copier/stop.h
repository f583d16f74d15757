// One character that stops a block of the copier, taken where it stands.
#pragma once

#include <cstddef>
#include <cstring>
#include <hwy/base.h>

#include "copier/copier.h"
#include "copier/tables.h"
#include "delimiters.h"
#include "utf8.h"
#include "written_macros.h"

struct step {
  size_t read = 0;       // 0: the character goes to handle_unicode
  size_t written = 0;
  bool go_on = false;    // false: the copier stops after it
};

// The bytes in hand from a stop: the stop's and eight after it.
inline constexpr size_t in_hand_after_stop = 9;

// Takes the character at `at`, which has at least eight bytes in hand
// after it: an escape, a delimiter, or a character whose macro
// state.known holds (none before a combining mark). Writes into `out`,
// which has room for 64 bytes.
// Inlined: a call at every stop cost AVX2 a tenth of its speed.
HWY_INLINE step take_character(const unsigned char* at, char* out, copy_state& state) {
  if (*at < 0x80) {
    // Only a byte that text regions change stops a block below 0x80; a
    // control character, without an escape, goes to handle_unicode.
    const padded_escape& escape = padded_escapes[*at];
    if (escape.size == 0) [[unlikely]]
      return {};
    std::memcpy(out, escape.text.data(), escape.text.size());
    return {1, escape.size, true};
  }
  // A region mark, a third of the stops in prose, before any decoding.
  if (*at == region_mark_lead) {
    const mark_action mark = marks_by_second_byte[at[1]];
    if (mark.is_mark) {
      if (!applies_quietly(mark, state.stack.top())) [[unlikely]]
        handle_delimiter(add_continuation(lead_bits(*at, 2), at[1]), state.stack);
      else if (mark.opens)
        state.stack.push(mark.region);
      else
        state.stack.pop();
      return {2, 0, true};
    }
  }
  size_t length = 0;
  int code = decode_in_hand(at, length);
  if (length == 0) return {};
  const unsigned char next = at[length];
  // A region mark writes nothing: the byte after the marks decides the
  // form, when it is in hand.
  unsigned char written_next = next;
  if (next == region_mark_lead) [[unlikely]] {
    size_t after = length;
    while (is_region_mark(at[after], at[after + 1])) {
      after += 2;
      if (after + 1 >= in_hand_after_stop) return {};
    }
    written_next = at[after];
  }
  const written_macros::form* known =
      state.known.find(code, state.stack.top(), written_next, state.macros);
  if (known == nullptr) return {};
  const written_macros::form& form = *known;
  std::memcpy(out, form.text.data(), form.text.size());
  // A control word at its end takes a space before a letter: written
  // always and counted without a branch, for characters with and without
  // one come in no order. The byte after it is the next one written when
  // it is ASCII, escaped or not, and no escape begins with a letter; not
  // when a text region drops it. (A letter with combining marks is
  // written after a space too.)
  out[form.size] = ' ';
  if (form.ends_in_control_word && !is_written_next[next]) [[unlikely]] {
    state.out.separate_next_letter();
    return {length, form.size, false};
  }
  return {length, size_t{form.size} + (form.ends_in_control_word & is_ascii_letter(next)), true};
}

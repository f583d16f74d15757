// The block copier of the text pass: its contract, which every target
// meets, and the list of its targets. kernel.cc holds the copier, written
// once and compiled by Google Highway for each SIMD target; targets.cc
// lists the targets compiled and picks the one to run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "byte_io.h"
#include "status_stack.h"
#include "utf8.h"

class macro_lookup;
class written_macros;

struct copied {
  size_t read = 0;
  size_t written = 0;
};

// What a copier works on besides its input and its room, lent by the pass.
struct copy_state {
  status_stack& stack;    // the regions open; marks are applied to it
  written_macros& known;  // the forms of the macros it writes
  macro_lookup& macros;   // where a form not known yet is learnt from
  byte_writer& out;       // told when the last form ends in a control word
};

// The contract of every copier, whatever its target:
//   copy(ahead, room, state) reads the input from the start of `ahead`
//   (the reader's ahead(), which begins at a character) and writes from
//   the start of `room` (the writer's room()); it returns how many bytes it
//   read and wrote, and the caller skips and commits them. It writes exactly
//   what handle_unicode would for each character it takes: ASCII, escapes,
//   Latin-1 letters, region marks (applied to state.stack) and characters
//   whose macro state.known holds; it stops before any other character,
//   and at the end of `ahead` or `room`, and the caller hands that
//   character to handle_unicode. It may read all of `ahead` and store
//   anywhere in `room` beyond what it reports as written. It changes
//   nothing else but state.stack, state.known's slots and, when it stops
//   after a macro that ends in a control word and cannot see the next byte
//   written, state.out.separate_next_letter(). It is never called while
//   state.out.separating().
using copy_function = copied (*)(std::string_view ahead, std::span<char> room,
                                 copy_state& state);

// One compiled copier: its Highway target, the target's name, and whether
// this processor runs it.
struct copier_target {
  int64_t target = 0;
  const char* name = "";
  copy_function copy = nullptr;
  bool runs_here = false;
};

// The one list: every target compiled in, best first.
const std::vector<copier_target>& compiled_copier_targets();

// The environment variable that forces one target by its name, for tests
// and for measuring.
inline constexpr const char* copier_target_variable = "MXRPLENT_TARGET";

// The targets to use: those that run here, best first, or only the one
// that MXRPLENT_TARGET names. One that it names but that does not run
// here is reported once, and the list is then the full one.
const std::vector<copier_target>& chosen_copier_targets();

// A combining mark at `mark` (its first byte) goes with the letter
// before it, which a copier writes as one byte (an ASCII or a Latin-1
// letter): how many input bytes that letter takes, from `begin` on; 0
// when there is none. The copier hands the letter to handle_unicode.
inline size_t letter_before_mark(const unsigned char* mark, const unsigned char* begin) {
  if (!may_begin_combining_mark(*mark)) return 0;
  if (mark - begin >= 1 && is_ascii_letter(mark[-1])) return 1;
  if (mark - begin >= 2 && is_latin1_pair(mark[-2], mark[-1])) return 2;
  return 0;
}

// The tail of every copier: plain ASCII, escapes and Latin-1 letters from
// `done` on, a byte at a time, under the same contract.
copied copy_rest(std::string_view ahead, std::span<char> room, bool escaping, copied done);

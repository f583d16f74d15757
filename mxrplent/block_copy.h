// The block copier of the text pass: one source, compiled with Google
// Highway for every SIMD target it offers, chosen at run time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "byte_io.h"
#include "delimiters.h"
#include "replace.h"
#include "text_escapes.h"
#include "utf8.h"
#include "written_macros.h"

struct copied {
  size_t read = 0;
  size_t written = 0;

  // This copy, done after `earlier`, counted from where `earlier` began.
  copied after(copied earlier) const { return {earlier.read + read, earlier.written + written}; }
};

// The streams of the pass, for a copier that applies delimiters to the
// stack and writes known macros on the way.
struct pass_streams {
  byte_reader& in;
  byte_writer& out;
  status_stack& stack;
  macro_lookup& macros;
  written_macros& known;
};

// The contract of every copier, whatever its target:
//   copy(ahead, room, pass) reads the input from the start of `ahead`
//   (pass.in.ahead(), which begins at a character) and writes from the
//   start of `room` (pass.out.room()); it returns how many bytes it read
//   and wrote, and the caller skips and commits them. It writes exactly
//   what handle_unicode would for each character it takes: ASCII, escapes,
//   Latin-1 letters, delimiters (applied to pass.stack) and characters
//   whose macro pass.known holds; it stops before any other character, and
//   at the end of `ahead` or `room`, and the caller hands that character
//   to handle_unicode. It may read all of `ahead` and store anywhere in
//   `room` beyond what it reports as written. It changes nothing else but
//   pass.stack, pass.known's slots and, when it stops after a macro that
//   ends in a control word and cannot see the next byte written, the
//   writer's pass.out.separate_next_letter(). It is never called while
//   pass.out.separating().
using copy_function = copied (*)(std::string_view ahead, std::span<char> room,
                                 pass_streams& pass);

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

// The scalar tail of the copiers: plain ASCII, escapes and Latin-1
// letters from `done` on, a byte at a time, under the same contract.
copied copy_rest(std::string_view ahead, std::span<char> room, bool escaping, copied done);

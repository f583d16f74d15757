// UTF-8 as the replacer reads it, in one place: the length of a sequence
// by its first byte, the range of the byte after it, the decoding, and
// which two-byte sequences are the Latin-1 letters U+00A1 to U+00FF. The
// copiers' tables derive from these.
#pragma once

#include <cstddef>

// The bytes of the sequence that `lead` begins: 1 for ASCII, 2 to 4, or 0
// for a byte that begins none (a continuation byte, C0, C1, F5 and up,
// which could only begin overlong forms or values beyond U+10FFFF).
constexpr int sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF5) return 4;
  return 0;
}

constexpr bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Whether `second` may follow `lead` (Unicode's table 3-7): after E0, F0
// and F4 a narrower range keeps out overlong forms and values beyond
// U+10FFFF, after ED the surrogates.
constexpr bool fits_after_lead(unsigned char lead, unsigned char second) {
  switch (lead) {
    case 0xE0: return second >= 0xA0 && second <= 0xBF;
    case 0xED: return second >= 0x80 && second <= 0x9F;
    case 0xF0: return second >= 0x90 && second <= 0xBF;
    case 0xF4: return second >= 0x80 && second <= 0x8F;
    default: return is_continuation(second);
  }
}

// The code point bits of the lead byte of a sequence of `length` bytes.
constexpr int lead_bits(unsigned char lead, int length) { return lead & (0x7F >> length); }

// `code` with the six bits of one more continuation byte.
constexpr int add_continuation(int code, unsigned char next) { return code << 6 | (next & 0x3F); }

// U+00A1 to U+00FF, which are written as the one byte of their value.
constexpr bool is_latin1_letter(int code) { return code >= 0xA1 && code <= 0xFF; }

// Whether `lead` and `next` make a Latin-1 letter.
constexpr bool is_latin1_pair(unsigned char lead, unsigned char next) {
  return sequence_length(lead) == 2 && is_continuation(next) &&
         is_latin1_letter(add_continuation(lead_bits(lead, 2), next));
}

// The code point of the sequence at `in` when the bytes in hand (at least
// four) hold all of it and it is UTF-8; `length` is set to its length, or
// to 0 when the sequence is ASCII, cut short or not UTF-8.
inline int decode_in_hand(const unsigned char* in, size_t& length) {
  int count = sequence_length(in[0]);
  length = 0;
  if (count < 2 || !fits_after_lead(in[0], in[1])) return 0;
  int code = add_continuation(lead_bits(in[0], count), in[1]);
  for (int i = 2; i < count; ++i) {
    if (!is_continuation(in[i])) return 0;
    code = add_continuation(code, in[i]);
  }
  length = static_cast<size_t>(count);
  return code;
}

// The combining diacritical marks, U+0300 to U+036F, which the letter
// before them takes.
constexpr bool is_combining_mark(int code) { return code >= 0x300 && code <= 0x36F; }

// Whether `byte` may begin one: it begins all of them and a few others.
constexpr bool may_begin_combining_mark(unsigned char byte) { return (byte & 0xFE) == 0xCC; }
static_assert(lead_bits(0xCC, 2) << 6 == 0x300 && ((lead_bits(0xCD, 2) << 6) | 0x3F) >= 0x36F,
              "the combining marks begin with another byte");

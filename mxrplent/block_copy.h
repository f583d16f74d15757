// What the block copiers of the text pass share: the counts they return,
// the streams they work on, their entry points and the small helpers that
// more than one of them inlines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include "byte_io.h"
#include "delimiters.h"
#include "replace.h"
#include "written_macros.h"

// The bytes that handle_unicode copies unchanged, outside text regions
// and inside them.
using plain_bytes = std::array<bool, 256>;

inline plain_bytes make_plain_bytes(bool escaping) {
  plain_bytes plain{};
  for (int byte = 0; byte < 0x80; ++byte)
    plain[byte] = !escaping || text_escape(static_cast<unsigned char>(byte)).empty();
  return plain;
}

inline const plain_bytes plain_elsewhere = make_plain_bytes(false);
inline const plain_bytes plain_in_text = make_plain_bytes(true);

struct copied {
  size_t read = 0;
  size_t written = 0;

  // This copy, done after `earlier`, counted from where `earlier` began.
  copied after(copied earlier) const { return {earlier.read + read, earlier.written + written}; }
};

// Writes the escape of the ASCII byte at `done.read` if it has one and it
// fits; false, with nothing done, otherwise.
inline bool copy_escape(unsigned char byte, std::span<char> room, copied& done) {
  std::string_view escape = text_escape(byte);
  if (escape.empty() || escape.size() > room.size() - done.written) return false;
  escape.copy(room.data() + done.written, escape.size());
  done.written += escape.size();
  done.read += 1;
  return true;
}

// The scalar tail of the copiers: on from `done` a byte at a time.
copied copy_rest(std::string_view ahead, std::span<char> room, bool escaping, copied done);

#ifdef __SSE2__
// Bit i set where byte i of `bytes` would not be copied as it is.
inline unsigned special_bytes(__m128i bytes, bool escaping) {
  __m128i special = bytes;
  if (escaping) {
    auto equal = [bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    // lo <= byte <= hi, as a signed comparison after moving lo to -128
    auto within = [bytes](int lo, int hi) {
      __m128i moved = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - lo)));
      return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(0x80 + hi - lo + 1)));
    };
    special = _mm_or_si128(special, _mm_or_si128(within('!', '\''), equal('-')));
    special = _mm_or_si128(special, _mm_or_si128(equal('<'), within('>', '?')));
    special = _mm_or_si128(special, _mm_or_si128(equal('\\'), within('^', '`')));
    special = _mm_or_si128(special, _mm_or_si128(equal('{'), within('}', '~')));
  }
  return static_cast<unsigned>(_mm_movemask_epi8(special));
}
#endif

// Copies what handle_unicode would copy unchanged, escapes and Latin-1
// letters straight from the input buffer into the output buffer, up to the
// first byte that needs handle_unicode or the end of either buffer.
copied copy_plain_text(std::string_view ahead, std::span<char> room, status_stack& stack);

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define MXRPLENT_HAVE_SSSE3 1

// The delimiter that the two bytes at `in` make, applied to `stack`;
// false, with nothing done, if they make none.
inline bool take_delimiter(const unsigned char* in, status_stack& stack) {
  return in[0] == 0xC2 && (in[1] & 0xC0) == 0x80 && handle_delimiter(in[1], stack);
}

// As copy_plain_text, but Latin-1 letters do not end a block: each block
// turns its letters into single bytes and packs them without branching.
// Delimiters are applied to `stack` on the way.
__attribute__((target("ssse3,popcnt"))) copied copy_plain_text_ssse3(std::string_view ahead,
                                                                     std::span<char> room,
                                                                     status_stack& stack);
#endif

// The length of the sequence that `first` leads, 0 for a byte that leads
// none, by its top five bits.
inline constexpr std::array<unsigned char, 32> sequence_lengths = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 3, 3, 4, 0};

// The code point of the sequence at `in` when the four bytes in hand hold
// all of it; `length` is set to its length, or to 0 when the sequence is
// cut short or begins no character and handle_unicode should take it.
inline int decode_in_hand(const unsigned char* in, size_t& length) {
  static constexpr uint32_t continuation_mask[5] = {0, 0, 0xC00000, 0xC0C000, 0xC0C0C0};
  static constexpr uint32_t continuation_bits[5] = {0, 0, 0x800000, 0x808000, 0x808080};
  static constexpr uint32_t code_mask[5] = {0, 0, 0x7FF, 0xFFFF, 0x1FFFFF};
  unsigned count = sequence_lengths[in[0] >> 3];
  uint32_t word = static_cast<uint32_t>(in[0]) << 24 | static_cast<uint32_t>(in[1]) << 16 |
                  static_cast<uint32_t>(in[2]) << 8 | in[3];
  if (count == 0 || (word & continuation_mask[count]) != continuation_bits[count]) {
    length = 0;
    return 0;
  }
  length = count;
  uint32_t bytes = word >> (8 * (4 - count));
  uint32_t code = (bytes & 0x3F) | (bytes >> 2 & 0xFC0) | (bytes >> 4 & 0x3F000) |
                  (bytes >> 6 & 0x1C0000);
  return static_cast<int>(code & code_mask[count]);
}

// The streams of the pass, for a copier that hands a character over to
// write_code_point where it stands and then goes on.
struct pass_streams {
  byte_reader& in;
  byte_writer& out;
  status_stack& stack;
  macro_lookup& macros;
  written_macros& known;
};

#ifdef MXRPLENT_HAVE_SSSE3
#define MXRPLENT_HAVE_AVX512 1
#define AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi,popcnt")))

// As copy_plain_text_ssse3, sixty-four bytes at a time, packing with
// vpcompressb. A character that is wholly in hand, with the byte after it,
// goes to write_code_point on the spot; the counts returned are then
// relative to where the streams stand on return.
AVX512_TARGET copied copy_plain_text_avx512(std::string_view ahead, std::span<char> room,
                                           pass_streams& pass);
#endif

// The AVX-512 VBMI2 block copier: sixty-four bytes at a time, writing
// escapes and known macros from padded forms.
#include "block_copy.h"

#ifdef MXRPLENT_HAVE_AVX512

#include <algorithm>
#include <cstring>

namespace {

// The escapes again, each in a slot of its own that can be copied whole,
// so that writing one takes no call and no branch on its length.
struct padded_escape {
  std::array<char, 32> text{};
  size_t size = 0;
};
using padded_escapes = std::array<padded_escape, 128>;

padded_escapes make_padded_escapes() {
  padded_escapes escapes{};
  for (int byte = 0; byte < 0x80; ++byte) {
    std::string_view escape = text_escape(static_cast<unsigned char>(byte));
    escape.copy(escapes[byte].text.data(), escapes[byte].text.size());
    escapes[byte].size = std::min(escape.size(), escapes[byte].text.size());
  }
  return escapes;
}

const padded_escapes escapes_in_slots = make_padded_escapes();

// The bytes that text regions escape as two lookups by nibble: byte b is
// escaped where low[b & 15] & high[b >> 4] is not zero. Each table is
// repeated in the four lanes that a byte shuffle looks up in.
struct escape_nibbles {
  std::array<unsigned char, 64> low{};
  std::array<unsigned char, 64> high{};
};

escape_nibbles make_escape_nibbles() {
  escape_nibbles nibbles;
  for (int byte = 0; byte < 0x80; ++byte) {
    if (plain_in_text[byte]) continue;
    for (int lane = 0; lane < 64; lane += 16) {
      nibbles.low[lane + (byte & 15)] |= static_cast<unsigned char>(1 << (byte >> 4));
      nibbles.high[lane + (byte >> 4)] = static_cast<unsigned char>(1 << (byte >> 4));
    }
  }
  return nibbles;
}

const escape_nibbles nibbles = make_escape_nibbles();

// Bit i set where byte i is escaped in text regions: TeX's specials by
// lookups of both nibbles, each a bit of the high nibble.
AVX512_TARGET uint64_t escaped_bytes_avx512(__m512i bytes) {
  const __m512i low = _mm512_loadu_si512(nibbles.low.data());
  const __m512i high = _mm512_loadu_si512(nibbles.high.data());
  const __m512i nibble = _mm512_set1_epi8(0x0F);
  __m512i low_bits = _mm512_shuffle_epi8(low, _mm512_and_si512(bytes, nibble));
  __m512i high_bits =
      _mm512_shuffle_epi8(high, _mm512_and_si512(_mm512_srli_epi16(bytes, 4), nibble));
  return _mm512_test_epi8_mask(low_bits, high_bits);
}

// The bytes of one block of the AVX-512 copier, and which of them it must
// look at.
struct wide_block {
  __m512i bytes;
  __m512i written;            // each Latin-1 letter as its byte at its lead
  uint64_t high = 0;          // bytes from 0x80 up
  uint64_t escaped = 0;       // bytes that text regions escape, once known
  bool escapes_known = false;
  uint64_t leads = 0;         // Latin-1 letters begin here
  uint64_t trails = 0;        // and end here

  AVX512_TARGET uint64_t special(bool escaping) {
    if (!escaping) return high;
    if (!escapes_known) {
      escaped = escaped_bytes_avx512(bytes);
      escapes_known = true;
    }
    return high | escaped;
  }
};

AVX512_TARGET wide_block read_wide_block(const unsigned char* in) {
  wide_block block;
  block.bytes = _mm512_loadu_si512(in);
  __m512i next = _mm512_loadu_si512(in + 1);
  __mmask64 continuation =
      _mm512_cmplt_epi8_mask(next, _mm512_set1_epi8(static_cast<char>(0xC0)));
  __mmask64 above_a0 = _mm512_cmpgt_epi8_mask(next, _mm512_set1_epi8(static_cast<char>(0xA0)));
  __mmask64 is_c3 = _mm512_cmpeq_epi8_mask(block.bytes, _mm512_set1_epi8(static_cast<char>(0xC3)));
  __mmask64 is_c2 = _mm512_cmpeq_epi8_mask(block.bytes, _mm512_set1_epi8(static_cast<char>(0xC2)));
  block.high = _mm512_movepi8_mask(block.bytes);
  block.leads = continuation & (is_c3 | (is_c2 & above_a0));
  block.trails = block.leads << 1;
  // C2 xx is xx, C3 xx is xx + 0x40.
  __m512i letters = _mm512_mask_add_epi8(next, is_c3, next, _mm512_set1_epi8(0x40));
  block.written = _mm512_mask_blend_epi8(block.leads, block.bytes, letters);
  return block;
}

}  // namespace

// A block is loaded once however many delimiters, escapes and characters
// it holds: `start` is its first byte not yet handled.
AVX512_TARGET copied copy_plain_text_avx512(std::string_view ahead, std::span<char> room,
                                           pass_streams& pass) {
  const auto* in = reinterpret_cast<const unsigned char*>(ahead.data());
  const unsigned char* end = in + ahead.size();
  bool escaping = escapes_ascii(pass.stack.top());
  copied done;
  const unsigned char* block_in = in;
  unsigned start = 0;
  // Sixty-five bytes in hand: a letter may begin at the last of the 64.
  while (end - block_in >= 65 && done.written + 64 <= room.size()) {
    wide_block block = read_wide_block(block_in);
    bool block_done = false;
    for (;;) {
      uint64_t from_start = ~uint64_t{0} << start;
      uint64_t stop_bits = block.special(escaping) & ~(block.leads | block.trails) & from_start;
      auto stop = static_cast<unsigned>(_tzcnt_u64(stop_bits));
      uint64_t before_stop = stop == 64 ? ~uint64_t{0} : (uint64_t{1} << stop) - 1;
      uint64_t kept = ~block.trails & before_stop & from_start;
      _mm512_storeu_si512(room.data() + done.written,
                          _mm512_maskz_compress_epi8(kept, block.written));
      done.written += static_cast<size_t>(_mm_popcnt_u64(kept));
      if (stop == 64) {
        // A letter that begins at the last byte ends in the next block.
        start = static_cast<unsigned>(block.leads >> 63);
        block_done = true;
        break;
      }
      const unsigned char* at = block_in + stop;
      done.read = static_cast<size_t>(at - in);
      size_t length = 0;
      int code = 0;
      const written_macros::macro* known = nullptr;
      if (take_delimiter(at, pass.stack)) {
        start = stop + 2;
      } else if (*at < 0x80 && done.written + 32 <= room.size()) {
        // Only an escaped byte stops the block below 0x80.
        const padded_escape& escape = escapes_in_slots[*at];
        std::memcpy(room.data() + done.written, escape.text.data(), escape.text.size());
        done.written += escape.size;
        start = stop + 1;
      } else if (*at < 0x80) {
        if (!copy_escape(*at, room, done)) return done;
        start = stop + 1;
      } else if (end - at > 4 && (code = decode_in_hand(at, length), length != 0) &&
                 done.written + written_macros::longest <= room.size() &&
                 (known = pass.known.find(code, pass.macros)) != nullptr) {
        const written_macros::form& form =
            pass.stack.top() == status::math      ? known->in_math
            : pass.stack.top() == status::text_math ? known->in_text_math
            : is_white_space(at[length]) ? known->before_white_space
                                         : known->before_other;
        std::memcpy(room.data() + done.written, form.text.data(), form.text.size());
        done.written += form.size;
        start = stop + static_cast<unsigned>(length);
      } else if (length != 0) {
        pass.in.skip(done.read + length);
        pass.out.commit(done.written);
        write_code_point(code, pass.in, pass.out, pass.stack, pass.macros);
        // The next byte written decides on a space: the text pass sees to it.
        if (pass.out.separating()) return copied{};
        // The byte after the character was in hand, so the input buffer
        // is the same; the output buffer may have been written out.
        ahead = pass.in.ahead();
        room = pass.out.room();
        in = reinterpret_cast<const unsigned char*>(ahead.data());
        done = copied{};
        start = stop + static_cast<unsigned>(length);
      } else {
        return done;
      }
      escaping = escapes_ascii(pass.stack.top());
      if (start >= 64) {
        start -= 64;
        block_done = true;
        break;
      }
      if (done.written + 64 > room.size()) break;
    }
    if (!block_done) break;
    block_in += 64;
  }
  done.read = static_cast<size_t>(block_in + start - in);
  return copy_plain_text_ssse3(ahead.substr(done.read), room.subspan(done.written), pass.stack)
      .after(done);
}
#endif

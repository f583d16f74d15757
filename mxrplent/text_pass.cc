#include "text_pass.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include "delimiters.h"
#include "messages.h"
#include "replace.h"

namespace {

// The bytes that handle_unicode copies unchanged, outside text regions
// and inside them.
using plain_bytes = std::array<bool, 256>;

plain_bytes make_plain_bytes(bool escaping) {
  plain_bytes plain{};
  for (int byte = 0; byte < 0x80; ++byte)
    plain[byte] = !escaping || text_escape(static_cast<unsigned char>(byte)).empty();
  return plain;
}

const plain_bytes plain_elsewhere = make_plain_bytes(false);
const plain_bytes plain_in_text = make_plain_bytes(true);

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

// C2 A1 to C3 BF: U+00A1 to U+00FF, which handle_unicode writes as one byte
// in every region. C2 80 to C2 A0 hold the delimiters and are looked up.
bool is_latin1_pair(unsigned char lead, unsigned char next) {
  if (lead == 0xC3) return (next & 0xC0) == 0x80;
  return lead == 0xC2 && next >= 0xA1 && next <= 0xBF;
}

struct copied {
  size_t read = 0;
  size_t written = 0;

  // This copy, done after `earlier`, counted from where `earlier` began.
  copied after(copied earlier) const { return {earlier.read + read, earlier.written + written}; }
};

// The Latin-1 byte of the letter that starts at `in`, or -1 if the bytes
// in hand do not make one.
int latin1_letter(const unsigned char* in, size_t available) {
  if (available < 2 || !is_latin1_pair(in[0], in[1])) return -1;
  return ((in[0] & 0x1F) << 6) | (in[1] & 0x3F);
}

// Writes the escape of the ASCII byte at `done.read` if it has one and it
// fits; false, with nothing done, otherwise.
bool copy_escape(unsigned char byte, std::span<char> room, copied& done) {
  std::string_view escape = text_escape(byte);
  if (escape.empty() || escape.size() > room.size() - done.written) return false;
  escape.copy(room.data() + done.written, escape.size());
  done.written += escape.size();
  done.read += 1;
  return true;
}

// The two cases that need no more than the bytes in hand: an escape, or a
// Latin-1 letter written as its byte. False, with nothing done, for
// anything else.
bool copy_simple_character(std::string_view ahead, std::span<char> room, copied& done) {
  const auto* in = reinterpret_cast<const unsigned char*>(ahead.data()) + done.read;
  if (*in < 0x80) return copy_escape(*in, room, done);
  int letter = latin1_letter(in, ahead.size() - done.read);
  if (letter < 0 || done.written == room.size()) return false;
  room[done.written++] = static_cast<char>(letter);
  done.read += 2;
  return true;
}

// The scalar tail of the copiers: on from `done` a byte at a time.
copied copy_rest(std::string_view ahead, std::span<char> room, bool escaping, copied done) {
  const auto* in = reinterpret_cast<const unsigned char*>(ahead.data());
  const plain_bytes& plain = escaping ? plain_in_text : plain_elsewhere;
  while (done.read < ahead.size() && done.written < room.size()) {
    unsigned char byte = in[done.read];
    if (plain[byte]) {
      room[done.written++] = static_cast<char>(byte);
      ++done.read;
    } else if (!copy_simple_character(ahead, room, done)) {
      break;
    }
  }
  return done;
}

#ifdef __SSE2__
// Bit i set where byte i of `bytes` would not be copied as it is.
unsigned special_bytes(__m128i bytes, bool escaping) {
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
copied copy_plain_text(std::string_view ahead, std::span<char> room, status_stack& stack) {
  bool escaping = escapes_ascii(stack.top());
  copied done;
#ifdef __SSE2__
  const auto* in = reinterpret_cast<const unsigned char*>(ahead.data());
  // Sixteen bytes at a time: all of them are stored, and those before the
  // first one that needs attention count as copied.
  while (done.read + 16 <= ahead.size() && done.written + 16 <= room.size()) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done.read));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(room.data() + done.written), bytes);
    unsigned special = special_bytes(bytes, escaping);
    size_t plain = special == 0 ? 16 : static_cast<size_t>(std::countr_zero(special));
    done.read += plain;
    done.written += plain;
    if (special == 0) continue;
    // Latin-1 letters are the most common case by far; the block leaves room.
    int letter = latin1_letter(in + done.read, ahead.size() - done.read);
    if (letter >= 0) {
      room[done.written++] = static_cast<char>(letter);
      done.read += 2;
    } else if (in[done.read] >= 0x80 || !copy_escape(in[done.read], room, done)) {
      return done;
    }
  }
#endif
  return copy_rest(ahead, room, escaping, done);
}

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define MXRPLENT_HAVE_SSSE3 1

// For each set of kept bytes among eight, the positions of those bytes in
// order: the shuffle that packs them to the front.
struct packing_table {
  std::array<uint64_t, 256> shuffle{};
  constexpr packing_table() {
    for (unsigned kept = 0; kept < 256; ++kept) {
      uint64_t order = 0;
      int filled = 0;
      for (int position = 0; position < 8; ++position) {
        if ((kept >> position & 1) == 0) continue;
        order |= static_cast<uint64_t>(position) << (8 * filled++);
      }
      shuffle[kept] = order;
    }
  }
};

constexpr packing_table packing;

// Bit i set where byte i of `bytes` leads a Latin-1 letter: C3 before any
// continuation byte, or C2 before A1 to BF. `next` is `bytes` moved on by one.
__attribute__((target("ssse3,popcnt"))) __m128i latin1_leads(__m128i bytes, __m128i next) {
  __m128i continuation = _mm_cmplt_epi8(next, _mm_set1_epi8(static_cast<char>(0xC0)));
  __m128i above_a0 = _mm_cmpgt_epi8(next, _mm_set1_epi8(static_cast<char>(0xA0)));
  __m128i c3 = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xC3)));
  __m128i c2 = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xC2)));
  return _mm_and_si128(continuation, _mm_or_si128(c3, _mm_and_si128(c2, above_a0)));
}

// Writes the bytes of `bytes` whose bits are set in `kept` (16 bits), packed
// together; stores 16 bytes in all.
__attribute__((target("ssse3,popcnt"))) void store_packed(__m128i bytes, unsigned kept, char* out) {
  unsigned low = kept & 0xFF;
  unsigned high = kept >> 8;
  __m128i order = _mm_set_epi64x(
      static_cast<long long>(packing.shuffle[high] + 0x0808080808080808ULL),
      static_cast<long long>(packing.shuffle[low]));
  __m128i packed = _mm_shuffle_epi8(bytes, order);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + std::popcount(low)),
                   _mm_srli_si128(packed, 8));
}

// The delimiter that the two bytes at `in` make, applied to `stack`;
// false, with nothing done, if they make none.
bool take_delimiter(const unsigned char* in, status_stack& stack) {
  return in[0] == 0xC2 && (in[1] & 0xC0) == 0x80 && handle_delimiter(in[1], stack);
}

// As copy_plain_text, but Latin-1 letters do not end a block: each block
// turns its letters into single bytes and packs them without branching.
// Delimiters are applied to `stack` on the way.
__attribute__((target("ssse3,popcnt"))) copied copy_plain_text_ssse3(std::string_view ahead,
                                                                     std::span<char> room,
                                                                     status_stack& stack) {
  const auto* in = reinterpret_cast<const unsigned char*>(ahead.data());
  bool escaping = escapes_ascii(stack.top());
  copied done;
  // Seventeen bytes in hand: a letter may begin at the last of the sixteen.
  while (done.read + 17 <= ahead.size() && done.written + 16 <= room.size()) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done.read));
    __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done.read + 1));
    unsigned special = special_bytes(bytes, escaping);
    __m128i leads = latin1_leads(bytes, next);
    unsigned lead_bits = static_cast<unsigned>(_mm_movemask_epi8(leads));
    unsigned trail_bits = (lead_bits << 1) & 0xFFFF;
    unsigned stop_bits = special & ~(lead_bits | trail_bits);
    auto stop = static_cast<unsigned>(std::countr_zero(stop_bits | 0x10000));
    // C2 xx is xx, C3 xx is xx + 0x40.
    __m128i c3 = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xC3)));
    __m128i letters = _mm_add_epi8(next, _mm_and_si128(c3, _mm_set1_epi8(0x40)));
    __m128i written = _mm_or_si128(_mm_and_si128(leads, letters), _mm_andnot_si128(leads, bytes));
    unsigned kept = ~trail_bits & ((1U << stop) - 1);
    store_packed(written, kept, room.data() + done.written);
    done.written += static_cast<size_t>(std::popcount(kept));
    // A letter that begins at the last byte ends in the next block.
    done.read += stop + (stop == 16 ? lead_bits >> 15 : 0);
    if (stop == 16) continue;
    const unsigned char* at = in + done.read;
    if (take_delimiter(at, stack)) {
      done.read += 2;
      escaping = escapes_ascii(stack.top());
    } else if (*at >= 0x80 || !copy_escape(*at, room, done)) {
      return done;
    }
  }
  return copy_rest(ahead, room, escaping, done);
}
#endif

// The length of the sequence that `first` leads, 0 for a byte that leads
// none, by its top five bits.
constexpr std::array<unsigned char, 32> sequence_lengths = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 3, 3, 4, 0};

// The code point of the sequence at `in` when the four bytes in hand hold
// all of it; `length` is set to its length, or to 0 when the sequence is
// cut short or begins no character and handle_unicode should take it.
int decode_in_hand(const unsigned char* in, size_t& length) {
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
  };
  struct macro {
    int code = -1;
    bool usable = false;
    form in_math;
    form before_white_space;
    form before_other;
  };

  // The forms for `code`, or null when it must go to write_code_point.
  const macro* find(int code, macro_lookup& macros) {
    if (code < 0x100) return nullptr;  // delimiters and Latin-1 letters
    if (slots_.empty()) slots_.resize(1024);
    macro& slot = slots_[static_cast<unsigned>(code) % slots_.size()];
    if (slot.code == -1) learn(slot, code, macros);
    return slot.code == code && slot.usable ? &slot : nullptr;
  }

 private:
  static bool write_alone(int code, status region, char next, macro_lookup& macros,
                          form& written) {
    std::string sink;
    {
      std::string_view after(&next, 1);
      byte_reader in(after);
      byte_writer out(sink);
      status_stack stack;
      stack.push(region);
      write_code_point(code, in, out, stack, macros);
      out.flush();
    }
    if (sink.size() > written.text.size()) return false;
    sink.copy(written.text.data(), sink.size());
    written.size = sink.size();
    return true;
  }

  static void learn(macro& slot, int code, macro_lookup& macros) {
    slot.code = code;
    // A character without a macro is reported at every occurrence.
    if (macros.find(code) == nullptr) return;
    slot.usable = write_alone(code, status::math, 'x', macros, slot.in_math) &&
                  write_alone(code, status::outside, ' ', macros, slot.before_white_space) &&
                  write_alone(code, status::outside, 'x', macros, slot.before_other);
  }

  std::vector<macro> slots_;
};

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

// As copy_plain_text_ssse3, sixty-four bytes at a time, packing with
// vpcompressb. A block is loaded once however many delimiters, escapes
// and characters it holds: `start` is its first byte not yet handled. A
// character that is wholly in hand, with the byte after it, goes to
// write_code_point on the spot; the counts returned are then relative to
// where the streams stand on return.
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
            in_math(pass.stack.top())   ? known->in_math
            : is_white_space(at[length]) ? known->before_white_space
                                         : known->before_other;
        std::memcpy(room.data() + done.written, form.text.data(), form.text.size());
        done.written += form.size;
        start = stop + static_cast<unsigned>(length);
      } else if (length != 0) {
        pass.in.skip(done.read + length);
        pass.out.commit(done.written);
        write_code_point(code, pass.in, pass.out, pass.stack, pass.macros);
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

// The character at the read position, which the copier left for
// handle_unicode; decoded here when it is wholly in the buffer.
void handle_next_character(std::string_view ahead, byte_reader& in, byte_writer& out,
                           status_stack& stack, macro_lookup& macros) {
  if (ahead.size() >= 4) {
    size_t length = 0;
    int code = decode_in_hand(reinterpret_cast<const unsigned char*>(ahead.data()), length);
    if (length != 0) {
      in.skip(length);
      write_code_point(code, in, out, stack, macros);
      return;
    }
  }
  handle_unicode(static_cast<unsigned char>(in.get()), in, out, stack, macros);
}



status_stack start_pass() {
  status_stack stack;
  stack.push(status::outside);
  return stack;
}

void end_pass(status_stack& stack) {
  stack.pop();
  if (!stack.empty()) report("Not all delimiters were closed");
}

}  // namespace

namespace {

using copy_function = copied (*)(std::string_view, std::span<char>, pass_streams&);

copied copy_portable(std::string_view ahead, std::span<char> room, pass_streams& pass) {
  return copy_plain_text(ahead, room, pass.stack);
}

#ifdef MXRPLENT_HAVE_SSSE3
copied copy_ssse3(std::string_view ahead, std::span<char> room, pass_streams& pass) {
  return copy_plain_text_ssse3(ahead, room, pass.stack);
}
#endif

// The copier asked for where it is built in, else the portable one.
copy_function copy_function_of(block_copier copier) {
  switch (copier) {
#ifdef MXRPLENT_HAVE_SSSE3
    case block_copier::ssse3:
      return copy_ssse3;
#endif
#ifdef MXRPLENT_HAVE_AVX512
    case block_copier::avx512:
      return copy_plain_text_avx512;
#endif
    default:
      return copy_portable;
  }
}

block_copier fastest_block_copier() {
  for (block_copier copier : {block_copier::avx512, block_copier::ssse3})
    if (block_copier_supported(copier)) return copier;
  return block_copier::portable;
}

}  // namespace

bool block_copier_supported(block_copier copier) {
  switch (copier) {
    case block_copier::portable:
      return true;
    case block_copier::ssse3:
#ifdef MXRPLENT_HAVE_SSSE3
      return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
#else
      return false;
#endif
    case block_copier::avx512:
#ifdef MXRPLENT_HAVE_AVX512
      return block_copier_supported(block_copier::ssse3) &&
             __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi");
#else
      return false;
#endif
  }
  return false;
}

void process_tex_file_with(block_copier copier, byte_reader& in, byte_writer& out,
                           const code_point_map& table) {
  copy_function copy = copy_function_of(copier);
  status_stack stack = start_pass();
  macro_lookup macros(table);
  written_macros known;
  pass_streams pass{in, out, stack, macros, known};
  while (!out.failed()) {
    if (in.ahead().empty()) break;
    copied done = copy(in.ahead(), out.room(), pass);
    // The counts are relative to where the streams stand now.
    std::string_view ahead = in.ahead();
    std::span<char> room = out.room();
    in.skip(done.read);
    out.commit(done.written);
    if (done.read == ahead.size() || done.written == room.size()) continue;
    handle_next_character(ahead.substr(done.read), in, out, stack, macros);
  }
  end_pass(stack);
}

void process_tex_file(byte_reader& in, byte_writer& out, const code_point_map& table) {
  static const block_copier best = fastest_block_copier();
  process_tex_file_with(best, in, out, table);
}

void process_tex_file_by_byte(byte_reader& in, byte_writer& out,
                              const code_point_map& table) {
  status_stack stack = start_pass();
  macro_lookup macros(table);
  for (int byte = in.get(); byte != byte_reader::end_of_input && !out.failed();
       byte = in.get())
    handle_unicode(static_cast<unsigned char>(byte), in, out, stack, macros);
  end_pass(stack);
}

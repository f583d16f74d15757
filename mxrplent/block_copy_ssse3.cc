// The SSSE3 block copier: packs the Latin-1 letters of sixteen bytes with
// one shuffle.
#include "block_copy.h"

#ifdef MXRPLENT_HAVE_SSSE3

#include <bit>

namespace {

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

}  // namespace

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

// The block copier, written once and compiled by Highway for each of its
// targets (targets.cc lists them). In three parts: a block view (what the
// copier needs to know of 64 input bytes), the stop loop of one block, and
// a driver that takes the input a block at a time.
#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "copier/copier.h"
#include "copier/stop.h"
#include "copier/tables.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "copier/kernel.cc"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace mxrplent_copy {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// A block's bytes, one bit each in a word. Targets with shorter vectors
// look at a block a vector at a time.
constexpr size_t block_bytes = 64;
using byte_tag = hn::CappedTag<uint8_t, block_bytes>;

// Bytes in hand from the start of a block: the block, a character at its
// last byte and the byte after that. Room beyond what is written: a run
// and the form at its stop.
constexpr size_t in_hand = block_bytes + 8;
constexpr size_t slack = block_bytes + 64;
static_assert(written_macros::longest + 1 <= slack - block_bytes, "a form and its space fit");

static_assert(std::endian::native == std::endian::little, "mask bits are read as one word");

// The bits as one word. For 32 lanes a word of their size: with eight
// bytes, the compiler joined them to the upper half of an earlier word,
// four instructions a mask (AVX2, 38 MB of Debian's vim documentation and
// BibTeX files: 12.7 ms against 13.3 ms).
template <class M>
HWY_INLINE uint64_t bits_of(byte_tag d, M mask) {
  using word = std::conditional_t<hn::MaxLanes(byte_tag()) == 32, uint32_t, uint64_t>;
  uint8_t bytes[sizeof(word)] = {};
  hn::StoreMaskBits(d, mask, bytes);
  word bits;
  std::memcpy(&bits, bytes, sizeof bits);
  return bits;
}

// The nibble tables of a byte set, looked up for every byte of `v`.
HWY_INLINE hn::Vec<byte_tag> look_up(byte_tag d, const nibble_tables& tables,
                                     hn::Vec<byte_tag> v) {
  if constexpr (hn::MaxLanes(byte_tag()) < 16) {
    // A byte shuffle needs sixteen lanes to hold a table: a lane at a time.
    HWY_ALIGN uint8_t lanes[hn::MaxLanes(byte_tag())];
    hn::Store(v, d, lanes);
    for (uint8_t& lane : lanes) lane = tables.low[lane & 15] & tables.high[lane >> 4];
    return hn::Load(d, lanes);
  }
  const auto low = hn::LoadDup128(d, tables.low.data());
  const auto high = hn::LoadDup128(d, tables.high.data());
  return hn::And(hn::TableLookupBytes(low, hn::And(v, hn::Set(d, 0x0F))),
                 hn::TableLookupBytes(high, hn::ShiftRight<4>(v)));
}

// The bits of the bytes of one vector, one a byte.
struct vector_bits {
  uint64_t high = 0;     // from 0x80 up
  uint64_t escaped = 0;  // escaped in text regions
  uint64_t leads = 0;    // Latin-1 letters begin here
};

// Looks at the vector at `p`: sets its bits, and returns what it writes
// (a Latin-1 letter's byte at its lead, the other bytes as they are).
HWY_INLINE hn::Vec<byte_tag> look_at(byte_tag d, const unsigned char* p, vector_bits& bits) {
  const hn::RebindToSigned<byte_tag> di;
  const auto bytes = hn::LoadU(d, p);
  const auto next = hn::LoadU(d, p + 1);
  bits.high = bits_of(d, hn::RebindMask(d, hn::Lt(hn::BitCast(di, bytes), hn::Zero(di))));
  bits.escaped = bits_of(d, hn::Ne(look_up(d, escaped_bytes, bytes), hn::Zero(d)));
  // Latin-1 letters: the second byte, moved, above its lead's floor; half
  // the operations of nibble tables for the second byte (SSE4, 64 MB of
  // the benchmark prose: 0.098 s against 0.101 s; AVX2 within the noise).
  const auto first_lead = hn::Eq(bytes, hn::Set(d, latin1_ranges.leads[0]));
  const auto second_lead = hn::Eq(bytes, hn::Set(d, latin1_ranges.leads[1]));
  const auto floor = hn::IfThenElse(
      first_lead, hn::Set(d, latin1_ranges.floor[0]),
      hn::IfThenElse(second_lead, hn::Set(d, latin1_ranges.floor[1]),
                     hn::Set(d, latin1_pair_ranges::no_floor)));
  const auto moved = hn::Add(next, hn::Set(d, latin1_ranges.shift));
  const auto letter_leads =
      hn::RebindMask(d, hn::Gt(hn::BitCast(di, moved), hn::BitCast(di, floor)));
  const auto letter_bits =
      hn::Or(hn::IfThenElseZero(first_lead, hn::Set(d, latin1_ranges.letter_bits[0])),
             hn::IfThenElseZero(second_lead, hn::Set(d, latin1_ranges.letter_bits[1])));
  bits.leads = bits_of(d, letter_leads);
  return hn::IfThenElse(letter_leads, hn::Or(next, letter_bits), bytes);
}

// Packs the bytes of `lanes` (a block) whose bits are set in `kept` one
// after another into `packed`, which may be written a block beyond them.
// AVX-512 has an 8-bit compress of Highway's own; elsewhere Highway's
// builds a 2 KiB table on the stack at every call (0.34 s on AVX2 for the
// benchmark prose, against 0.16 s at first with a static table of
// shuffles for eight bytes at a time).
constexpr bool compresses_bytes = HWY_TARGET == HWY_AVX3_DL || HWY_TARGET == HWY_AVX3;
static_assert(!compresses_bytes || hn::MaxLanes(byte_tag()) == block_bytes, "a block is one vector");

HWY_INLINE void pack(const uint8_t* lanes, uint64_t kept, uint8_t* packed) {
  const hn::CappedTag<uint8_t, 8> d8;
  if constexpr (compresses_bytes) {
    const byte_tag d;
    const auto mask = hn::LoadMaskBits(d, reinterpret_cast<const uint8_t*>(&kept));
    hn::StoreU(hn::Compress(hn::LoadU(d, lanes), mask), d, packed);
  } else if constexpr (hn::MaxLanes(d8) == 8) {
    for (size_t i = 0; i < block_bytes; i += 8) {
      const unsigned group = static_cast<unsigned>(kept >> i & 0xFF);
      const auto order = hn::LoadU(d8, packing_shuffles.data() + group * 8);
      hn::StoreU(hn::TableLookupBytes(hn::LoadU(d8, lanes + i), order), d8, packed);
      packed += std::popcount(group);
    }
  } else {
    for (size_t i = 0; i < block_bytes; ++i)
      if ((kept >> i & 1) != 0) *packed++ = lanes[i];
  }
}

// What the copier needs to know of a block, one bit a byte, and the bytes
// it writes for it, packed.
struct block_view {
  uint64_t stops = 0;    // the characters it stops at out of text regions
  uint64_t escaped = 0;  // and the more it stops at in them
  uint64_t kept = 0;     // the bytes that are written: all but letters' second bytes
  bool ends_in_letter = false;      // a Latin-1 letter begins at the last byte
  const uint8_t* packed = nullptr;  // what the kept bytes write, in order
  HWY_ALIGN uint8_t own_packed[2 * block_bytes];
};

// Looks at the block at `at`, with `in_hand` bytes in hand from it.
HWY_INLINE void view_block(const unsigned char* at, const unsigned char* end, block_view& view) {
  const byte_tag d;
  HWY_ALIGN uint8_t written[block_bytes];
  uint64_t high = 0, escaped = 0, leads = 0;
  for (size_t i = 0; i < block_bytes; i += hn::Lanes(d)) {
    vector_bits bits;
    hn::StoreU(look_at(d, at + i, bits), d, written + i);
    high |= bits.high << i;
    escaped |= bits.escaped << i;
    leads |= bits.leads << i;
  }
  const uint64_t trails = leads << 1;
  view.stops = high & ~(leads | trails);
  view.escaped = escaped;
  view.kept = ~trails;
  view.ends_in_letter = (leads >> (block_bytes - 1)) != 0;
  // A block without a letter writes its own bytes, read where they are,
  // when a run can be read whole from any of them (AVX2, the vim and
  // BibTeX files: 12.7 ms against 17.0 ms packing every block).
  if (leads == 0 && static_cast<size_t>(end - at) >= 2 * block_bytes) {
    view.packed = at;
  } else {
    pack(written, view.kept, view.own_packed);
    view.packed = view.own_packed;
  }
}

// Copies 64 bytes a whole vector at a time: as a memcpy of 64, AVX2
// took four 16-byte moves (the vim and BibTeX files: 12.7 ms against
// 13.6 ms).
HWY_INLINE void copy_64(const uint8_t* from, char* to) {
  const byte_tag d;
  if constexpr (hn::MaxLanes(byte_tag()) < 16) {
    std::memcpy(to, from, 64);
    return;
  }
  for (size_t i = 0; i < 64; i += hn::Lanes(d))
    hn::StoreU(hn::LoadU(d, from + i), d, reinterpret_cast<uint8_t*>(to) + i);
}

// Where the copier stands: the block it is in, the byte of it where it
// goes on (past the block when a character ended beyond it), and how much
// it has written.
struct position {
  const unsigned char* block;
  size_t start;
  size_t written;
};

enum class block_end { next_block, handed_over, room_short };

// The stop loop of one block: from `at.start`, the run of bytes up to the
// next stop, copied whole from the packed bytes, then the character at the
// stop, until the block ends, a character must go to handle_unicode (it
// is at at.start then; a letter before a combining mark goes back with
// it, unless it is before `begin`) or the room runs short.
HWY_INLINE block_end copy_block(const block_view& view, position& at, std::span<char> room,
                                copy_state& state, const unsigned char* begin) {
  for (;;) {
    // A branch on the region, not a select: predicted, it lets the next
    // stop be found before this one's mark is applied (with the two masks
    // held apart and selected, AVX2 took 8% longer on the prose).
    const uint64_t stops = escapes_ascii(state.stack.top()) ? view.stops | view.escaped : view.stops;
    const uint64_t stop_bits = stops & (~uint64_t{0} << at.start);
    // All bits below the first stop; all of them where there is none.
    const uint64_t before_stop = (stop_bits - 1) & ~stop_bits;
    const auto packed_at = [&view](uint64_t below) { return std::popcount(view.kept & below); };
    const int from = packed_at((uint64_t{1} << at.start) - 1);
    copy_64(view.packed + from, room.data() + at.written);
    at.written += static_cast<size_t>(packed_at(before_stop) - from);
    if (stop_bits == 0) {
      // A letter that begins at the last byte ends in the next block.
      at.start = std::max(at.start, block_bytes + (view.ends_in_letter ? 1 : 0));
      return block_end::next_block;
    }
    const size_t stop = static_cast<size_t>(std::countr_zero(stop_bits));
    const step taken = take_character(at.block + stop, room.data() + at.written, state);
    at.written += taken.written;
    at.start = stop + taken.read;
    if (taken.read == 0 || !taken.go_on) {
      if (taken.read == 0) {
        const size_t letter = letter_before_mark(at.block + stop, begin);
        // Unsigned: a letter in the block before takes at.start below 0.
        at.start -= letter;
        at.written -= letter == 0 ? 0 : 1;
      }
      return block_end::handed_over;
    }
    if (at.start >= block_bytes) return block_end::next_block;
    if (room.size() - at.written < slack) return block_end::room_short;
  }
}

// The driver: block after block while a whole one and its bytes in hand
// are left, then the tail a byte at a time.
copied copy_text(std::string_view ahead, std::span<char> room, copy_state& state) {
  const auto* in = reinterpret_cast<const unsigned char*>(ahead.data());
  const unsigned char* end = in + ahead.size();
  position at{in, 0, 0};
  const auto in_hand_from = [end](const unsigned char* block) {
    return static_cast<size_t>(end - block) >= in_hand;
  };
  if (in_hand_from(at.block) && room.size() >= slack) {
    // The next block is looked at before the stops of this one: the
    // processor does that work while each stop waits on the one before it
    // (AVX2, 64 MB of the benchmark prose: 71.9 ms against 73.8 ms, and
    // 26.8 ms against 28.7 ms on its Latin-1 twin).
    block_view views[2];
    block_view* view = &views[0];
    block_view* next = &views[1];
    view_block(at.block, end, *view);
    for (;;) {
      const bool next_in_hand = in_hand_from(at.block + block_bytes);
      if (next_in_hand) view_block(at.block + block_bytes, end, *next);
      const block_end how = copy_block(*view, at, room, state, in);
      if (how == block_end::handed_over)
        return {static_cast<size_t>(at.block - in) + at.start, at.written};
      if (how == block_end::room_short || !next_in_hand || room.size() - at.written < slack) break;
      at.block += block_bytes;
      at.start -= block_bytes;
      std::swap(view, next);
    }
  }
  const copied done{static_cast<size_t>(at.block - in) + at.start, at.written};
  return copy_rest(ahead, room, escapes_ascii(state.stack.top()), done);
}

// NOLINTNEXTLINE(google-readability-namespace-comments)
}  // namespace HWY_NAMESPACE
}  // namespace mxrplent_copy
HWY_AFTER_NAMESPACE();

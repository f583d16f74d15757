// The block copier, written once and compiled by Highway for each of its
// targets; the text pass picks one at run time.
#include "block_copy.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "block_copy_step.h"
#include "copy_tables.h"
#include "messages.h"

#if defined(__x86_64__) || defined(__i386__)
// The C library's header is C, and its _Bool is no type to clang's C++.
#ifdef __clang__
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#endif
#if defined(__aarch64__) && defined(__linux__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#include <sys/prctl.h>
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "block_copy.cc"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace mxrplent_copy {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// At most 64 lanes, so that the bits of a block fit in one word.
using byte_tag = hn::CappedTag<uint8_t, 64>;

static_assert(std::endian::native == std::endian::little, "mask bits are read as one word");

// The bits as one word. For 32 lanes a word of their size: with eight
// bytes, the compiler joined them to the upper half of an earlier word,
// four instructions a mask.
template <class M>
HWY_INLINE uint64_t bits_of(byte_tag d, M mask) {
  using word = std::conditional_t<hn::MaxLanes(byte_tag()) == 32, uint32_t, uint64_t>;
  uint8_t bytes[sizeof(word)] = {};
  hn::StoreMaskBits(d, mask, bytes);
  word bits;
  std::memcpy(&bits, bytes, sizeof bits);
  return bits;
}

// Packing in registers needs an 8-bit compress of Highway's own: x86's
// AVX-512 targets have one.
constexpr bool compress_in_registers = HWY_TARGET == HWY_AVX3_DL || HWY_TARGET == HWY_AVX3;

// Stores the bytes of `v` whose bits are set in `kept`, packed together;
// may store up to a whole vector beyond them. Compress and a whole store:
// CompressBitsStore, which stores with vpcompressb on AVX3_DL, took 0.48 s
// for the 64 MB benchmark prose here (AMD EPYC), this 0.13 s.
HWY_INLINE void store_compressed(byte_tag d, hn::Vec<byte_tag> v, uint64_t kept, char* out) {
  hn::StoreU(hn::Compress(v, hn::LoadMaskBits(d, reinterpret_cast<const uint8_t*>(&kept))), d,
             reinterpret_cast<uint8_t*>(out));
}

// Where packing goes through memory: the `block` bytes at `lanes` whose
// bits are set in `kept`, packed into `packed` by groups of eight with a
// static table. Highway's 8-bit compress for these targets builds its
// 2 KiB table on the stack at every call (0.34 s on AVX2 for the
// benchmark prose, against 0.16 s at first with this).
HWY_INLINE void pack(const uint8_t* lanes, size_t block, uint64_t kept, uint8_t* packed) {
  const hn::CappedTag<uint8_t, 8> d8;
  uint8_t* to = packed;
  for (size_t i = 0; i < block; i += 8) {
    const unsigned group = static_cast<unsigned>(kept >> i & 0xFF);
    const auto order = hn::LoadU(d8, packing_shuffles.data() + group * 8);
    hn::StoreU(hn::TableLookupBytes(hn::LoadU(d8, lanes + i), order), d8, to);
    to += std::popcount(group);
  }
}

// Copies 64 bytes a whole vector at a time: as a memcpy of 64, AVX2
// took four 16-byte moves.
HWY_INLINE void copy_64(const uint8_t* from, char* to) {
  const hn::CappedTag<uint8_t, 64> d;
  if constexpr (hn::MaxLanes(d) < 16) {
    std::memcpy(to, from, 64);
    return;
  }
  for (size_t i = 0; i < 64; i += hn::Lanes(d))
    hn::StoreU(hn::LoadU(d, from + i), d, reinterpret_cast<uint8_t*>(to) + i);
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

// What the copier needs to know of a block, one bit a byte, and the bytes
// it writes, packed.
struct block_view {
  uint64_t stops = 0;    // the characters it stops at out of text regions
  uint64_t escaped = 0;  // and the more it stops at in them
  uint64_t trails = 0;   // the second bytes of Latin-1 letters
  bool ends_in_letter = false;
  const uint8_t* packed = nullptr;  // 64 bytes can be read from any of them
};

copied copy_plain_text(std::string_view ahead, std::span<char> room, pass_streams& pass) {
  const byte_tag d;
  const size_t lanes = hn::Lanes(d);
  // Blocks of up to 64 bytes, several vectors where they are short: fewer
  // blocks end between two stops (AVX2: 0.129 s against 0.133 s with one).
  const size_t vectors =
      compress_in_registers || lanes < 16 ? 1 : std::max<size_t>(1, 64 / lanes);
  const size_t block = lanes * vectors;
  const uint64_t all = block == 64 ? ~uint64_t{0} : (uint64_t{1} << block) - 1;
  // A character at the last byte and the byte after it are in hand; a
  // block, then an escape or a macro with its space, fit in the room.
  const size_t in_hand = block + 8, slack = block + 64;
  const auto* in = reinterpret_cast<const unsigned char*>(ahead.data());
  const unsigned char* end = in + ahead.size();
  bool escaping = escapes_ascii(pass.stack.top());
  copied done;
  const unsigned char* block_in = in;
  size_t start = 0;
  if (static_cast<size_t>(end - in) < in_hand || room.size() < slack)
    return copy_rest(ahead, room, escaping, done);
  // The next block is looked at (and packed) before the stops of this one:
  // the processor does that work while each stop waits on the one before
  // it (32 MB of the benchmark prose, AVX3_DL: 27.5 ms against 33.5 ms).
  // Not where a block is a byte or a few: the next one is then often in
  // the middle of the character at a stop, and is skipped (the scalar
  // target took 124 ms against 73 ms for 8 MB of prose looking ahead).
  constexpr bool look_ahead = hn::MaxLanes(byte_tag()) >= 16;
  block_view views[2];
  HWY_ALIGN uint8_t packed[2][64 + 64];
  auto prepare = [&](const unsigned char* at, block_view& view, uint8_t* packed_into) {
    HWY_ALIGN uint8_t written_lanes[64];
    vector_bits bits;
    const auto written = look_at(d, at, bits);
    if constexpr (!compress_in_registers) hn::Store(written, d, written_lanes);
    uint64_t high = bits.high, escaped = bits.escaped, leads = bits.leads;
    for (size_t v = 1; v < vectors; ++v) {
      const auto more = look_at(d, at + v * lanes, bits);
      if constexpr (!compress_in_registers) hn::Store(more, d, written_lanes + v * lanes);
      high |= bits.high << (v * lanes);
      escaped |= bits.escaped << (v * lanes);
      leads |= bits.leads << (v * lanes);
    }
    view.trails = (leads << 1) & all;
    const uint64_t letters = leads | view.trails;
    view.stops = high & ~letters;
    view.escaped = escaped;
    view.ends_in_letter = (leads >> (block - 1) & 1) != 0;
    if constexpr (!compress_in_registers) {
      // A block without a letter writes its own bytes, read where they
      // are (AVX2, 16 MB of ASCII without a stop: 11.5 ms against 13.9 ms
      // packing them).
      if (leads == 0 && static_cast<size_t>(end - at) >= block + 64) {
        view.packed = at;
      } else {
        // Packed once for the block: the bytes between two stops are then
        // one run of it, copied whole (AVX2: 0.105 s against 0.128 s
        // packing the block at each stop).
        view.packed = packed_into;
        pack(written_lanes, block, ~view.trails & all, packed_into);
      }
    }
    return written;
  };
  auto written = prepare(block_in, views[0], packed[0]);
  for (size_t current = 0;; current ^= 1) {
    const bool next_in_hand = static_cast<size_t>(end - block_in) >= block + in_hand;
    auto next_written = written;
    if (look_ahead && next_in_hand)
      next_written = prepare(block_in + block, views[current ^ 1], packed[current ^ 1]);
    const block_view& b = views[current];
    // Where `start` is among the bytes written: a character taken at a stop
    // has no letter's second byte in it.
    const uint64_t kept_bytes = ~b.trails & all;
    size_t packed_at = static_cast<size_t>(std::popcount(kept_bytes & ((uint64_t{1} << start) - 1)));
    for (;;) {
      // A branch on `escaping`, not a select: predicted, it lets the next
      // stop be found before this one's mark is applied (with the two masks
      // held apart and selected, AVX2 took 8% longer on the prose).
      const uint64_t stop_bits = (escaping ? b.stops | b.escaped : b.stops) & (~uint64_t{0} << start);
      // All bits below the first stop, all of them where there is none.
      const uint64_t before_stop = (stop_bits - 1) & ~stop_bits;
      const size_t packed_to = static_cast<size_t>(std::popcount(kept_bytes & before_stop));
      if constexpr (compress_in_registers) {
        const uint64_t kept = kept_bytes & before_stop & (~uint64_t{0} << start);
        store_compressed(d, written, kept, room.data() + done.written);
      } else {
        copy_64(b.packed + packed_at, room.data() + done.written);
      }
      done.written += packed_to - packed_at;
      if (stop_bits == 0) {
        // A letter that begins at the last byte ends in the next block;
        // so may a character taken in an earlier block shorter than it.
        start = std::max(start, block + (b.ends_in_letter ? 1 : 0));
        break;
      }
      const size_t stop = static_cast<size_t>(std::countr_zero(stop_bits));
      const unsigned char* at = block_in + stop;
      step taken = take_character(at, room.data() + done.written, pass);
      done.written += taken.written;
      if (taken.read == 0 || !taken.go_on) {
        done.read = static_cast<size_t>(at + taken.read - in);
        return done;
      }
      escaping = escapes_ascii(pass.stack.top());
      start = stop + taken.read;
      packed_at = packed_to + taken.read;
      if (start >= block) break;
      if (room.size() - done.written < slack) {
        done.read = static_cast<size_t>(block_in + start - in);
        return copy_rest(ahead, room, escaping, done);
      }
    }
    // A character may end past the block: the next one begins after it.
    if constexpr (look_ahead) {
      if (!next_in_hand || room.size() - done.written < slack) break;
      block_in += block;
      start -= block;
      written = next_written;
    } else {
      block_in += start;
      start = 0;
      if (static_cast<size_t>(end - block_in) < in_hand || room.size() - done.written < slack)
        break;
      written = prepare(block_in, views[current ^ 1], packed[current ^ 1]);
    }
  }
  done.read = static_cast<size_t>(block_in + start - in);
  return copy_rest(ahead, room, escaping, done);
}

// NOLINTNEXTLINE(google-readability-namespace-comments)
}  // namespace HWY_NAMESPACE
}  // namespace mxrplent_copy
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace mxrplent_copy {
namespace {

// Highway's dispatch table, with the copier of each target at the index
// that hwy::ChosenTarget gives it. Highway's library, which would choose
// for us, costs 6 ms at every start (it measures its timer when loaded:
// 8.3 ms against 2.8 ms for mxrplent on empty input), more than a typical
// document takes; so the processor's features are asked for here.
#if (HWY_TARGETS & (HWY_TARGETS - 1)) == 0
copy_function copier_of(int64_t) { return &HWY_STATIC_DISPATCH(copy_plain_text); }
#else
copy_function const copiers_by_index[HWY_MAX_DYNAMIC_TARGETS + 2] = {
    nullptr, HWY_CHOOSE_TARGET_LIST(copy_plain_text), HWY_CHOOSE_FALLBACK(copy_plain_text)};

copy_function copier_of(int64_t target) {
  hwy::ChosenTarget chosen;
  chosen.Update(target);
  return copiers_by_index[chosen.GetIndex()];
}
#endif

#if HWY_ARCH_ARM_A64 && defined(__linux__)
// The length of SVE vectors in bytes, which the system may set per process.
int sve_vector_bytes() {
  int length = prctl(PR_SVE_GET_VL);
  return length < 0 ? 0 : (length & PR_SVE_VL_LEN_MASK);
}
#endif

// Whether this processor and its system run `target`: every feature that
// Highway compiles the target with (its HWY_TARGET_STR), as Highway's own
// check asks for them. A target not known here is not run.
bool runs_here(int64_t target) {
  switch (target) {
    case HWY_SCALAR:
    case HWY_EMU128:
      return true;
#if HWY_ARCH_X86
    // The C library has asked the processor already, and knows which
    // registers the system saves; asking again costs a trap to the
    // hypervisor per CPUID on a virtual machine (about 5 us each here,
    // and libgcc's own check asks a dozen times: 80 us of a 1 ms start).
    case HWY_SSSE3:
      return CPU_FEATURE_ACTIVE(SSE2) && CPU_FEATURE_ACTIVE(SSSE3);
    case HWY_SSE4:
      return runs_here(HWY_SSSE3) && CPU_FEATURE_ACTIVE(SSE4_1) && CPU_FEATURE_ACTIVE(SSE4_2) &&
             CPU_FEATURE_ACTIVE(PCLMULQDQ) && CPU_FEATURE_ACTIVE(AES);
    case HWY_AVX2:
      return runs_here(HWY_SSE4) && CPU_FEATURE_ACTIVE(AVX) && CPU_FEATURE_ACTIVE(AVX2) &&
             CPU_FEATURE_ACTIVE(BMI1) && CPU_FEATURE_ACTIVE(BMI2) && CPU_FEATURE_ACTIVE(FMA) &&
             CPU_FEATURE_ACTIVE(F16C);
    case HWY_AVX3:
      return runs_here(HWY_AVX2) && CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512VL) &&
             CPU_FEATURE_ACTIVE(AVX512DQ) && CPU_FEATURE_ACTIVE(AVX512BW);
    case HWY_AVX3_DL:
      // The compiler may also use AVX-VNNI here, for dot products, which the
      // copier does not compute; Highway asks for AVX-512 VNNI instead.
      return runs_here(HWY_AVX3) && CPU_FEATURE_ACTIVE(VPCLMULQDQ) &&
             CPU_FEATURE_ACTIVE(AVX512_VBMI) && CPU_FEATURE_ACTIVE(AVX512_VBMI2) &&
             CPU_FEATURE_ACTIVE(VAES) && CPU_FEATURE_ACTIVE(AVX512_VNNI) &&
             CPU_FEATURE_ACTIVE(AVX512_BITALG) && CPU_FEATURE_ACTIVE(AVX512_VPOPCNTDQ);
#endif
#if HWY_ARCH_ARM_A64 && defined(__linux__)
    case HWY_NEON:
      return (getauxval(AT_HWCAP) & HWCAP_ASIMD) != 0 && (getauxval(AT_HWCAP) & HWCAP_AES) != 0;
    case HWY_SVE:
      return (getauxval(AT_HWCAP) & HWCAP_SVE) != 0;
    case HWY_SVE2:
      return runs_here(HWY_SVE) && (getauxval(AT_HWCAP2) & HWCAP2_SVE2) != 0 &&
             (getauxval(AT_HWCAP2) & HWCAP2_SVEAES) != 0;
    case HWY_SVE_256:
      return runs_here(HWY_SVE) && sve_vector_bytes() == 32;
    case HWY_SVE2_128:
      return runs_here(HWY_SVE2) && sve_vector_bytes() == 16;
#endif
    default:
      return false;
  }
}

std::vector<copier_target> list_compiled_targets() {
  std::vector<copier_target> targets;
  // Lower bits are better targets.
  for (int64_t left = HWY_TARGETS; left != 0; left &= left - 1) {
    int64_t target = left & -left;
    targets.push_back({target, hwy::TargetName(target), copier_of(target), runs_here(target)});
  }
  return targets;
}

std::vector<copier_target> choose_targets() {
  std::vector<copier_target> runnable;
  for (const copier_target& target : compiled_copier_targets())
    if (target.runs_here) runnable.push_back(target);
  const char* forced = std::getenv(copier_target_variable);
  if (forced == nullptr || *forced == '\0') return runnable;
  std::string names;
  for (const copier_target& target : runnable) {
    if (target.name == std::string_view(forced)) return {target};
    names += std::string(names.empty() ? "" : " ") + target.name;
  }
  report(std::string("warning: ") + copier_target_variable + "=" + forced +
         " is no target that runs here; these do: " + names);
  return runnable;
}

}  // namespace
}  // namespace mxrplent_copy

const std::vector<copier_target>& compiled_copier_targets() {
  static const std::vector<copier_target> targets = mxrplent_copy::list_compiled_targets();
  return targets;
}

const std::vector<copier_target>& chosen_copier_targets() {
  static const std::vector<copier_target> targets = mxrplent_copy::choose_targets();
  return targets;
}
#endif  // HWY_ONCE

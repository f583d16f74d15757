// The copiers' lookup tables, derived from the one list of escapes and
// the one Latin-1 pair test, and checked against them when compiled.
#pragma once

#include <array>
#include <cstdint>

#include "delimiters.h"
#include "text_escapes.h"
#include "utf8.h"

// A set of bytes as two 16-entry tables for a byte shuffle: byte b is in
// the set where low[b & 15] & high[b >> 4] is not zero.
struct nibble_tables {
  std::array<uint8_t, 16> low{};
  std::array<uint8_t, 16> high{};

  constexpr bool holds(unsigned char byte) const {
    return (low[byte & 15] & high[byte >> 4]) != 0;
  }
};

// The bytes that text regions escape or drop, one bit for each high
// nibble; they are all ASCII, so eight bits will do.
constexpr nibble_tables make_escaped_bytes() {
  nibble_tables tables;
  for (int byte = 0; byte < 0x80; ++byte) {
    if (!changes_in_text(static_cast<unsigned char>(byte))) continue;
    tables.low[byte & 15] |= static_cast<uint8_t>(1 << (byte >> 4));
    tables.high[byte >> 4] = static_cast<uint8_t>(1 << (byte >> 4));
  }
  return tables;
}

inline constexpr nibble_tables escaped_bytes = make_escaped_bytes();

// The Latin-1 letters as ranges, for a few compares a vector: two lead
// bytes, and for each the second bytes from a lowest one up to the last
// continuation byte. Second bytes are moved by `shift` (wrapping) so that
// the last one is 0x7F; then a pair is a letter where its moved second
// byte, signed, is above its lead's floor (0x7F, which nothing is above,
// for any other byte). The letter is its second byte with the lead's
// `letter_bits` set.
struct latin1_pair_ranges {
  static constexpr int last_continuation = 0xBF;
  static constexpr uint8_t no_floor = 0x7F;
  std::array<unsigned char, 2> leads{};
  std::array<uint8_t, 2> floor{no_floor, no_floor};
  std::array<uint8_t, 2> letter_bits{};
  uint8_t shift = static_cast<uint8_t>(no_floor - last_continuation);

  constexpr int floor_of(unsigned char lead) const {
    return static_cast<int8_t>(lead == leads[0] ? floor[0] : lead == leads[1] ? floor[1] : no_floor);
  }
  constexpr bool holds(unsigned char lead, unsigned char next) const {
    return static_cast<int8_t>(static_cast<uint8_t>(next + shift)) > floor_of(lead);
  }
  constexpr unsigned char letter(unsigned char lead, unsigned char next) const {
    return static_cast<unsigned char>(next | (lead == leads[0] ? letter_bits[0] : letter_bits[1]));
  }
};

constexpr bool leads_latin1_letter(unsigned char lead) {
  for (int next = 0; next < 256; ++next)
    if (is_latin1_pair(lead, static_cast<unsigned char>(next))) return true;
  return false;
}

constexpr latin1_pair_ranges make_latin1_ranges() {
  latin1_pair_ranges ranges;
  int found = 0;
  for (int lead = 0; lead < 256 && found < 2; ++lead)
    if (leads_latin1_letter(static_cast<unsigned char>(lead)))
      ranges.leads[found++] = static_cast<unsigned char>(lead);
  for (int k = 0; k < found; ++k) {
    int lowest = 0;
    while (!is_latin1_pair(ranges.leads[k], static_cast<unsigned char>(lowest))) ++lowest;
    ranges.floor[k] = static_cast<uint8_t>(lowest + ranges.shift - 1);
    int letter = add_continuation(lead_bits(ranges.leads[k], 2), static_cast<unsigned char>(lowest));
    ranges.letter_bits[k] = static_cast<uint8_t>((letter ^ lowest) & 0xFF);
  }
  return ranges;
}

inline constexpr latin1_pair_ranges latin1_ranges = make_latin1_ranges();

namespace copy_tables_check {

constexpr bool escapes_match() {
  for (int byte = 0; byte < 256; ++byte) {
    auto b = static_cast<unsigned char>(byte);
    if (escaped_bytes.holds(b) != changes_in_text(b)) return false;
  }
  return true;
}

// The ranges give the pair test for every pair of bytes (so no third lead
// begins a letter), and each letter's byte; a quarter of the leads at a
// time, within clang's steps for one constant.
constexpr bool latin1_ranges_match(int first_lead) {
  for (int lead = first_lead; lead < first_lead + 64; ++lead) {
    for (int next = 0; next < 256; ++next) {
      auto l = static_cast<unsigned char>(lead), n = static_cast<unsigned char>(next);
      if (latin1_ranges.holds(l, n) != is_latin1_pair(l, n)) return false;
      if (is_latin1_pair(l, n) &&
          latin1_ranges.letter(l, n) != (add_continuation(lead_bits(l, 2), n) & 0xFF))
        return false;
    }
  }
  return true;
}

static_assert(escapes_match(), "the escape tables miss the list of escapes");
static_assert(latin1_ranges_match(0x00), "the Latin-1 ranges miss the pair test");
static_assert(latin1_ranges_match(0x40), "the Latin-1 ranges miss the pair test");
static_assert(latin1_ranges_match(0x80), "the Latin-1 ranges miss the pair test");
static_assert(latin1_ranges_match(0xC0), "the Latin-1 ranges miss the pair test");

}  // namespace copy_tables_check

// Each escape in a slot of its own that can be copied whole, so that
// writing one takes no call and no branch on its length.
struct padded_escape {
  std::array<char, 32> text{};
  uint8_t size = 0;
};

constexpr std::array<padded_escape, 128> make_padded_escapes() {
  std::array<padded_escape, 128> escapes{};
  for (int byte = 0; byte < 0x80; ++byte) {
    std::string_view escape = text_escape(static_cast<unsigned char>(byte));
    for (size_t i = 0; i < escape.size(); ++i) escapes[byte].text[i] = escape[i];
    escapes[byte].size = static_cast<uint8_t>(escape.size());
  }
  return escapes;
}

inline constexpr std::array<padded_escape, 128> padded_escapes = make_padded_escapes();

namespace copy_tables_check {
constexpr bool escapes_fit() {
  for (int byte = 0; byte < 0x80; ++byte)
    if (text_escape(static_cast<unsigned char>(byte)).size() > 32) return false;
  return true;
}
static_assert(escapes_fit(), "an escape is longer than its slot");
}  // namespace copy_tables_check

// For each set of kept bytes among eight, the positions of those bytes in
// order: the byte shuffle that packs them to the front.
constexpr std::array<uint8_t, 256 * 8> make_packing_shuffles() {
  std::array<uint8_t, 256 * 8> shuffles{};
  for (unsigned kept = 0; kept < 256; ++kept) {
    unsigned filled = 0;
    for (unsigned position = 0; position < 8; ++position)
      if ((kept >> position & 1) != 0) shuffles[kept * 8 + filled++] = static_cast<uint8_t>(position);
  }
  return shuffles;
}

alignas(16) inline constexpr std::array<uint8_t, 256 * 8> packing_shuffles = make_packing_shuffles();

// What a region mark does, by its second byte, for the copier to apply
// the marks without decoding them.
constexpr std::array<mark_action, 256> make_marks_by_second_byte() {
  std::array<mark_action, 256> marks{};
  for (int byte = 0; byte < 256; ++byte)
    if (is_continuation(static_cast<unsigned char>(byte)))
      marks[byte] = mark_action_of(
          add_continuation(lead_bits(region_mark_lead, 2), static_cast<unsigned char>(byte)));
  return marks;
}

inline constexpr std::array<mark_action, 256> marks_by_second_byte = make_marks_by_second_byte();

// The bytes that are the next byte written when they follow a macro:
// ASCII, escaped or not, but for the controls that text regions drop.
constexpr std::array<bool, 256> make_written_next() {
  std::array<bool, 256> written{};
  for (int byte = 0; byte < 0x80; ++byte) written[byte] = !is_dropped_control(static_cast<unsigned char>(byte));
  return written;
}

inline constexpr std::array<bool, 256> is_written_next = make_written_next();


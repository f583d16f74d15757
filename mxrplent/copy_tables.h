// The copiers' lookup tables, derived from the one list of escapes and
// the one Latin-1 pair test, and checked against them when compiled.
#pragma once

#include <array>
#include <cstdint>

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

// The bytes that text regions escape, one bit for each high nibble; they
// are all ASCII, so eight bits will do.
constexpr nibble_tables make_escaped_bytes() {
  nibble_tables tables;
  for (int byte = 0; byte < 0x80; ++byte) {
    if (text_escape(static_cast<unsigned char>(byte)).empty()) continue;
    tables.low[byte & 15] |= static_cast<uint8_t>(1 << (byte >> 4));
    tables.high[byte >> 4] = static_cast<uint8_t>(1 << (byte >> 4));
  }
  return tables;
}

inline constexpr nibble_tables escaped_bytes = make_escaped_bytes();

// The second bytes of Latin-1 letters, for each of the two lead bytes that
// begin them: bit 4 * k + (h - 8) of low[l] stands for lead
// latin1_leads[k] and second byte h * 16 + l (h from 8 to 11). high[h]
// has both bits of h; a lead's own bits are lead_bits[k].
struct latin1_pair_tables {
  std::array<unsigned char, 2> leads{};
  std::array<uint8_t, 2> lead_bits{0x0F, 0xF0};
  nibble_tables second;
};

constexpr latin1_pair_tables make_latin1_pairs() {
  latin1_pair_tables tables;
  int found = 0;
  // Only leads of two-byte sequences can begin one.
  for (int lead = 0xC0; lead < 0xE0; ++lead) {
    bool leads_one = false;
    for (int next = 0; next < 256; ++next)
      leads_one = leads_one || is_latin1_pair(static_cast<unsigned char>(lead),
                                              static_cast<unsigned char>(next));
    if (leads_one && found < 2) tables.leads[found] = static_cast<unsigned char>(lead);
    if (leads_one) ++found;
  }
  for (int k = 0; k < 2; ++k) {
    for (int next = 0x80; next < 0xC0; ++next) {
      if (!is_latin1_pair(tables.leads[k], static_cast<unsigned char>(next))) continue;
      int bit = 4 * k + (next >> 4) - 8;
      tables.second.low[next & 15] |= static_cast<uint8_t>(1 << bit);
    }
  }
  for (int h = 8; h < 12; ++h) tables.second.high[h] = static_cast<uint8_t>(0x11 << (h - 8));
  return tables;
}

inline constexpr latin1_pair_tables latin1_pairs = make_latin1_pairs();

namespace copy_tables_check {

constexpr bool escapes_match() {
  for (int byte = 0; byte < 256; ++byte) {
    auto b = static_cast<unsigned char>(byte);
    if (escaped_bytes.holds(b) != !text_escape(b).empty()) return false;
  }
  return true;
}

// Exactly two lead bytes, and the tables give the pair test for every pair
// whose first byte leads a two-byte sequence (for the others both say no).
constexpr bool latin1_pairs_match() {
  for (int lead = 0xC0; lead < 0xE0; ++lead) {
    for (int next = 0; next < 256; ++next) {
      auto l = static_cast<unsigned char>(lead), n = static_cast<unsigned char>(next);
      uint8_t own = l == latin1_pairs.leads[0]   ? latin1_pairs.lead_bits[0]
                    : l == latin1_pairs.leads[1] ? latin1_pairs.lead_bits[1]
                                                 : 0;
      bool table = (latin1_pairs.second.low[n & 15] & latin1_pairs.second.high[n >> 4] & own) != 0;
      if (table != is_latin1_pair(l, n)) return false;
    }
  }
  return true;
}

static_assert(escapes_match(), "the escape tables miss the list of escapes");
static_assert(latin1_pairs_match(), "the Latin-1 tables miss the pair test");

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

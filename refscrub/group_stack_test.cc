#include "group_stack.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Pushes a nesting given as bytes, each element on a line of its own at
// growing offsets, and pops it all, checking each byte and place.
void expect_round_trip(const std::vector<uint8_t>& nesting) {
  group_stack stack;
  for (size_t i = 0; i < nesting.size(); ++i)
    stack.push(nesting[i], nesting[i] & 1, {static_cast<int64_t>(i / 3 + 1), i * 1000});
  for (size_t i = nesting.size(); i-- > 0;) {
    ASSERT_EQ(stack.top(), nesting[i]) << i;
    if (nesting[i] & 1) {
      EXPECT_EQ(stack.top_place().line, static_cast<int64_t>(i / 3 + 1)) << i;
      EXPECT_EQ(stack.top_place().offset, i * 1000) << i;
    }
    stack.pop(nesting[i] & 1);
  }
  EXPECT_TRUE(stack.empty());
}

TEST(GroupStack, EveryNestingComesBack) {
  std::vector<uint8_t> alternating, repeated(100000, 4), mixed;
  for (int i = 0; i < 100000; ++i) alternating.push_back(i % 2 ? 1 : 8);
  for (int i = 0; i < 300; ++i) mixed.insert(mixed.end(), static_cast<size_t>(i), static_cast<uint8_t>(i % 3));
  for (int i = 0; i < 5000; ++i) mixed.push_back(static_cast<uint8_t>((i * 7919) % 5));
  expect_round_trip(alternating);
  expect_round_trip(repeated);
  expect_round_trip(mixed);
}

// A run of one byte costs nothing per level; elements a byte or two.
TEST(GroupStack, MemoryPerLevel) {
  group_stack plain, elements;
  for (int i = 0; i < 1000000; ++i) plain.push(0, false, {});
  EXPECT_LE(plain.bytes(), 4u);
  // "\emph{{" on lines of ten: 7 bytes of input a level
  for (int i = 0; i < 100000; ++i) elements.push(i % 2 ? 0 : 1, i % 2 == 0, {1 + i / 10, 7u * i});
  EXPECT_LE(elements.bytes(), 100000u * 7 / 2);
}

}  // namespace

/*
 * Checks status_stack against a std::vector of statuses that takes the same pushes and pops. The
 * random test compares emptiness and top after each step, then drains both stacks, so that the run
 * encoding is undone right to its bottom. The other two tests look at runs() instead: nesting that
 * repeats must stay within two runs a million levels deep, and nesting without a pattern must fill
 * its runs.
 */
#include "status_stack.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

constexpr status statuses[] = {status::outside, status::text, status::math, status::text_math};

// Pushes and pops at random on both stacks, checking the top each time.
// Pushes follow a pattern of `period` statuses, broken now and then.
void expect_same_as_plain_stack(std::mt19937& random, unsigned period, int steps) {
  status_stack stack;
  std::vector<status> plain;
  std::vector<status> pattern;
  std::uniform_int_distribution<int> pick(0, 3);
  for (unsigned i = 0; i < period; ++i) pattern.push_back(statuses[pick(random)]);
  std::uniform_int_distribution<int> percent(0, 99);
  for (int step = 0; step < steps; ++step) {
    int roll = percent(random);
    if (!plain.empty() && roll < 35) {
      stack.pop();
      plain.pop_back();
    } else {
      // The pattern is indexed by depth, not by step, so a level popped and pushed again gets the
      // same status and whole units can repeat. Rolls 35 to 39 break the pattern.
      status next = roll < 40 ? statuses[pick(random)] : pattern[plain.size() % period];
      stack.push(next);
      plain.push_back(next);
    }
    ASSERT_EQ(stack.empty(), plain.empty()) << "period " << period << " step " << step;
    if (!plain.empty()) {
      ASSERT_EQ(stack.top(), plain.back()) << "period " << period << " step " << step;
    }
  }
  while (!plain.empty()) {
    ASSERT_EQ(stack.top(), plain.back());
    stack.pop();
    plain.pop_back();
  }
  EXPECT_TRUE(stack.empty());
}

TEST(StatusStack, BehavesAsAPlainStack) {
  std::mt19937 random(3103);
  for (unsigned period : {1u, 2u, 3u, 5u, 7u, 24u, 25u, 48u}) {
    for (int round = 0; round < 20; ++round) {
      expect_same_as_plain_stack(random, period, 3000);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(StatusStack, RepeatedNestingTakesOneRunAtAnyDepth) {
  const std::vector<std::vector<status>> patterns = {
      {status::text},
      {status::math, status::text},
      {status::math, status::text_math},
      {status::math, status::text_math, status::text},
  };
  for (const auto& pattern : patterns) {
    status_stack stack;
    stack.push(status::outside);
    for (int level = 0; level < 1000000; ++level) stack.push(pattern[level % pattern.size()]);
    // The outside status below the pattern spoils the first unit of 24: its repetition would have
    // to begin with outside, so a second run starts there. Periods 1, 2 and 3 divide 24, and that
    // run takes the rest.
    EXPECT_LE(stack.runs(), 2u) << pattern.size();
    for (int level = 1000000 - 1; level >= 0; --level) {
      ASSERT_EQ(stack.top(), pattern[level % pattern.size()]);
      stack.pop();
    }
    EXPECT_EQ(stack.top(), status::outside);
  }
}

TEST(StatusStack, NestingWithoutPatternHoldsAFullUnitInEveryRunButTheTop) {
  std::mt19937 random(24);
  std::uniform_int_distribution<int> pick(1, 3);
  status_stack stack;
  const size_t depth = 240000;
  for (size_t level = 0; level < depth; ++level) stack.push(statuses[pick(random)]);
  EXPECT_LE(stack.runs(), depth / 24 + 1);
}

}  // namespace

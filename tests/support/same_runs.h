// Two builds of one program compared on seeded random inputs.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "program_runner.h"
#include "random_text.h"

// Runs both on the same inputs, of growing length, and expects the same
// output, messages and status.
inline void expect_same_runs(const std::string& first, const std::string& second,
                             const std::vector<std::string>& pieces, int rounds = 300) {
  std::mt19937 random(20261221);
  for (int round = 0; round < rounds; ++round) {
    std::string input = random_text(random, pieces, 1 + round * 7);
    run_result one = run_program(first, input);
    run_result other = run_program(second, input);
    ASSERT_EQ(one.out, other.out) << "round " << round;
    ASSERT_EQ(one.err, other.err) << "round " << round;
    ASSERT_EQ(one.status, other.status) << "round " << round;
  }
}

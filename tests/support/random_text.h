// Seeded random inputs made of pieces that matter to a program, mixed
// with arbitrary bytes, for tests that compare two builds of it.
#pragma once

#include <random>
#include <string>
#include <vector>

inline std::string random_text(std::mt19937& random, const std::vector<std::string>& pieces,
                               size_t length) {
  std::string text;
  std::uniform_int_distribution<size_t> pick(0, pieces.size());
  std::uniform_int_distribution<int> byte(0, 255);
  while (text.size() < length) {
    size_t which = pick(random);
    // One draw in pieces.size() + 1 is a byte of any value.
    text += which == pieces.size() ? std::string(1, static_cast<char>(byte(random)))
                                   : pieces[which];
  }
  return text;
}


// The groups open at the current point of the text, to any depth: a byte
// that the rules give each group, and for a group that is an element the
// place where it opened, for the report if it is never closed.
//
// Hostile input nests groups over gigabytes, so a level costs little:
// each group takes its byte, and groups with the same byte in a row share
// it with a count ("{{{{" of any depth is a few bytes); the places are
// kept as the differences from the place before, a byte or two each.
// Memory grows with the depth but stays under a byte per byte of input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class group_stack {
 public:
  struct place {
    int64_t line = 0;
    uint64_t offset = 0;
  };

  // The rules' bytes have their top bit clear.
  static constexpr uint8_t group_bits = 0x7f;

  // `with_place`: the group is an element, whose place is kept.
  void push(uint8_t group, bool with_place, place at);
  // The innermost group; the stack must not be empty.
  uint8_t top() const { return groups_.back() & group_bits; }
  // The place of the innermost element group.
  place top_place() const { return top_place_; }
  // Takes the innermost group off, with its place if it has one.
  void pop(bool with_place);
  bool empty() const { return groups_.empty(); }
  void clear();

  // The memory held, to show that it stays small.
  size_t bytes() const { return groups_.size() + places_.size(); }

 private:
  // A group byte with this bit stands for more than one group: their
  // count less one comes before it.
  static constexpr uint8_t repeated = 0x80;

  std::vector<uint8_t> groups_;  // the bytes, and the counts of repeated ones
  std::vector<uint8_t> places_;  // line and offset differences
  place top_place_;
};

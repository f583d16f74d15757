// The groups open at the current point of the text, to any depth: a byte
// that the rules give each group, and for a group that is an element the
// place where it opened, for the report if it is never closed.
//
// Hostile input nests groups over gigabytes, so a level costs little:
// groups with the same byte in a row share one run of 4 bytes ("{{{{" of
// any depth is one run), and the places are kept as the differences from
// the place before, a byte or two each. Memory grows with the depth but
// stays under a byte per byte of input.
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

  // `with_place`: the group is an element, whose place is kept.
  void push(uint8_t group, bool with_place, place at);
  // The innermost group; the stack must not be empty.
  uint8_t top() const { return static_cast<uint8_t>(runs_.back() & 0xff); }
  // The place of the innermost element group.
  place top_place() const { return top_place_; }
  // Takes the innermost group off, with its place if it has one.
  void pop(bool with_place);
  bool empty() const { return runs_.empty(); }
  void clear();

  // The memory held, to show that it stays small.
  size_t bytes() const { return runs_.size() * sizeof(uint32_t) + places_.size(); }

 private:
  static constexpr uint32_t count_unit = 0x100;  // a run's count sits above its byte

  void push_number(uint64_t value);
  uint64_t pop_number();

  std::vector<uint32_t> runs_;   // the byte, and above it how often it repeats
  std::vector<uint8_t> places_;  // line and offset differences, as numbers of 7-bit parts
  place top_place_;
};

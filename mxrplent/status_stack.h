// The stack of the regions open at the current point of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "region_kinds.h"

// A stack of statuses whose depth has no limit, kept as runs of a
// repeated unit: a unit of up to 24 statuses (2 bits each: 4 kinds of
// region at most, which the compiler checks) and how often
// it repeats, the last repetition perhaps in part. Marks nest without
// limit, and hostile input nests them over gigabytes; a plain stack would
// hold a byte or more for each level. Here a nesting that repeats with a
// period dividing 24 (one status, text and math in turn, math, text math
// and text in turn, ...) takes one run of 24 bytes at any depth. Nesting
// without a pattern cannot be held in less than about 1.6 bits a level,
// since the end marks that follow may ask for each level in turn; every
// run but the top one holds at least 24 levels, so that costs at most one
// byte a level, half a byte per byte of input.
class status_stack {
 public:
  // The common cases inline: the text pass meets a mark every few dozen
  // characters.
  void push(status region) {
    if (!runs_.empty() && runs_.back().length < unit_capacity) {
      run& top_run = runs_.back();
      top_run.unit |= static_cast<uint64_t>(region) << (status_bits * top_run.length++);
      top_ = region;
      return;
    }
    push_slow(region);
  }
  void pop() {
    run& top_run = runs_.back();
    if (top_run.repeats == 1 && top_run.partial == 0 && top_run.length > 1) {
      --top_run.length;
      top_run.unit &= (uint64_t{1} << (status_bits * top_run.length)) - 1;
      top_ = top_run.at(top_run.length - 1u);
      return;
    }
    pop_slow();
  }
  status top() const { return top_; }
  bool empty() const { return runs_.empty(); }

  // The runs held, to show that memory stays flat.
  size_t runs() const { return runs_.size(); }

 private:
  static constexpr unsigned unit_capacity = 24;
  static constexpr unsigned status_bits = 2;
  static_assert(region_kind_count <= 1u << status_bits, "a status is kept in status_bits bits");
  static_assert(unit_capacity * status_bits <= 64, "a unit is kept in one word");

  struct run {
    uint64_t unit = 0;       // status i in the status_bits bits from status_bits * i
    uint64_t repeats = 1;    // whole repetitions of the unit
    uint8_t length = 0;      // statuses in the unit, 1 to unit_capacity
    uint8_t partial = 0;     // statuses of the next repetition, below length

    status at(unsigned index) const {
      return static_cast<status>(unit >> (status_bits * index) & ((1u << status_bits) - 1));
    }
  };

  void push_slow(status region);
  void pop_slow();
  status top_of_runs() const;

  std::vector<run> runs_;
  status top_ = status::outside;  // that of runs_, asked for at every character
};

#include "status_stack.h"

// A run grows its unit until it is full and only then repeats it, so that
// every run below the top one is full.
void status_stack::push_slow(status region) {
  top_ = region;
  if (!runs_.empty()) {
    run& top_run = runs_.back();
    if (top_run.length < unit_capacity) {
      top_run.unit |= static_cast<uint64_t>(region) << (status_bits * top_run.length++);
      return;
    }
    if (top_run.at(top_run.partial) == region) {
      if (++top_run.partial == top_run.length) {
        top_run.partial = 0;
        ++top_run.repeats;
      }
      return;
    }
  }
  run fresh;
  fresh.unit = static_cast<uint64_t>(region);
  fresh.length = 1;
  runs_.push_back(fresh);
}

void status_stack::pop_slow() {
  run& top_run = runs_.back();
  if (top_run.partial > 0) {
    --top_run.partial;
  } else if (top_run.repeats > 1) {
    --top_run.repeats;
    top_run.partial = static_cast<uint8_t>(top_run.length - 1);
  } else if (--top_run.length == 0) {
    runs_.pop_back();
  } else {
    top_run.unit &= (uint64_t{1} << (status_bits * top_run.length)) - 1;
  }
  if (!runs_.empty()) top_ = top_of_runs();
}

status status_stack::top_of_runs() const {
  const run& top_run = runs_.back();
  return top_run.at(top_run.partial > 0 ? top_run.partial - 1 : top_run.length - 1);
}

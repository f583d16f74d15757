/*
 * Builds the form in one fixed buffer, writing the text that closes a part only when the next part
 * begins; part_ tells which string is open. begin_string marks where its text starts, put_literal
 * moves content_end_ along, and end_string cuts length_ back to that point. Empty pieces are
 * undone in the same way, by setting length_ back. The first problem that costs the entry sets
 * left_out_; later ones then go unreported, and the entry cannot be kept until start opens a new
 * one.
 */
#include "index_form.h"

#include <cstring>

#include "region_marks.h"

namespace {

// In this range UTF-8 is the lead byte 0xC2 followed by the code point itself, which is how the
// marks below are spelled.
static_assert(start_text_delimiter >= 0x80 && start_text_delimiter < 0xC0 &&
                  end_text_delimiter >= 0x80 && end_text_delimiter < 0xC0,
              "the text marks are written as two bytes of UTF-8");
// The closing zero is needed: append takes the mark as a string_view, which finds its length by
// it.
constexpr char start_text_mark[] = {static_cast<char>(0xC2),
                                    static_cast<char>(start_text_delimiter), '\0'};
constexpr char end_text_mark[] = {static_cast<char>(0xC2), static_cast<char>(end_text_delimiter),
                                  '\0'};

}  // namespace

void index_form::start() {
  length_ = 0;
  left_out_ = false;
  finished_ = false;
  stray_told_ = false;
  items_kept_ = 0;
  empty_items_ = 0;
  append("(indexentry :tkey (");
  open_level();
}

void index_form::put_literal(char c) {
  if (c == '"' || c == '\\') append('\\');
  append(c);
  // Blanks from put_blank do not move this, so for "ab" and two spaces it stays behind the b and
  // end_string drops both.
  content_end_ = length_;
  after_backslash_ = c == '\\';
}

void index_form::append(std::string_view text) {
  // length_ never passes capacity, so the subtraction cannot wrap. Text that does not fit is not
  // copied even in part.
  if (text.size() > capacity - length_) return overflow();
  std::memcpy(bytes_ + length_, text.data(), text.size());
  length_ += text.size();
}

void index_form::overflow() { leave_out("index entry too long: left out"); }

void index_form::leave_out(const char* why) {
  if (left_out_) return;
  left_out_ = true;
  report_(why);
}

void index_form::tell(const char* what) {
  if (!left_out_) report_(what);
}

void index_form::begin_string(part p) {
  part_ = p;
  string_start_ = content_end_ = length_;
  after_backslash_ = false;
}

bool index_form::end_string() {
  length_ = content_end_;
  return length_ == string_start_;
}

void index_form::end_sort() {
  sort_empty_ = end_string();
  sort_start_ = string_start_;
  sort_end_ = length_;
}

void index_form::open_level() {
  // Taken before the separating space, so that dropping an empty level drops its space too.
  item_start_ = length_;
  if (items_kept_ > 0) append(' ');
  append("(\"");
  begin_string(part::sort);
}

// An empty level is held back until the key shows whether another one
// follows it.
void index_form::end_level() {
  bool printed = false;
  bool print_empty = false;
  if (part_ == part::print) {
    printed = !end_string();
    print_empty = !printed;
    // Also cuts off the quotes that start_printed_form wrote, so the level goes on as if it had no
    // "@".
    if (print_empty) length_ = sort_end_;
  } else {
    end_sort();
  }
  if (sort_empty_ && !printed) {
    length_ = item_start_;
    ++empty_items_;
    return;
  }
  if (sort_empty_) return leave_out("empty sort key: entry left out");
  // In a!!b the second level only raises empty_items_ to 1, and b then ends the entry here. In a!
  // no level follows, so end_key merely tells of the loss.
  if (empty_items_ > 0) return leave_out("empty key level: entry left out");
  if (print_empty) tell("empty printed form left out");
  if (!printed) {
    append("\" \"");
    append(start_text_mark);
    // Copied before it is written to: the sort text lies before the end.
    if (sort_end_ - sort_start_ > capacity - length_) return overflow();
    // The sort text already holds its escapes, so it is copied as it stands.
    std::memcpy(bytes_ + length_, bytes_ + sort_start_, sort_end_ - sort_start_);
    length_ += sort_end_ - sort_start_;
    append(end_text_mark);
  }
  append("\")");
  ++items_kept_;
}

void index_form::end_key() {
  end_level();
  if (left_out_) return;
  if (items_kept_ == 0) return leave_out("empty key level: entry left out");
  if (empty_items_ > 0) tell("empty last key level left out");
  append(')');
}

void index_form::next_level() {
  if (left_out_) return;
  end_level();
  open_level();
}

void index_form::start_printed_form() {
  if (left_out_) return;
  end_sort();
  append("\" \"");
  begin_string(part::print);
}

void index_form::start_attribute() {
  if (left_out_) return;
  end_key();
  append(" :attr \"");
  begin_string(part::attribute);
}

void index_form::start_targets() {
  if (left_out_) return;
  end_string();
  append("\" :xref (");
  // The counters served the key levels; at zero they keep open_target from putting a space before
  // the first target.
  items_kept_ = empty_items_ = 0;
  open_target();
}

void index_form::open_target() {
  item_start_ = length_;
  if (items_kept_ > 0) append(' ');
  append('"');
  begin_string(part::target);
}

void index_form::end_target() {
  if (end_string()) {
    length_ = item_start_;
    ++empty_items_;
    return;
  }
  if (empty_items_ > 0) return leave_out("empty cross-reference target: entry left out");
  append('"');
  ++items_kept_;
}

void index_form::next_target() {
  if (left_out_) return;
  end_target();
  open_target();
}

void index_form::end_targets() {
  if (left_out_) return;
  end_target();
  if (left_out_) return;
  if (items_kept_ == 0) return leave_out("empty cross-reference target: entry left out");
  if (empty_items_ > 0) tell("empty last cross-reference level left out");
  append(')');
  part_ = part::after_targets;
}

void index_form::break_targets() {
  tell("unclosed cross-reference");
  end_targets();
}

void index_form::start_location(int range) {
  if (left_out_) return;
  // start_attribute has already closed the key, so here only the attribute's quote is missing.
  if (part_ == part::attribute) {
    end_string();
    append('"');
    if (range == 1) append(" :open-range");
    if (range == 2) append(" :close-range");
  } else {
    end_key();
  }
  append(" :locref \"");
  begin_string(part::location);
}

void index_form::end_location() {
  if (left_out_) return;
  if (end_string()) return leave_out("empty location: entry left out");
  append('"');
  part_ = part::after_location;
}

void index_form::misplaced_tag() { tell("misplaced location tag left out"); }

void index_form::stray_text() {
  if (stray_told_) return;
  stray_told_ = true;
  tell("text after the cross-reference left out");
}

void index_form::finish() {
  if (left_out_) return;
  append(")\n");
  // The append may overflow, so left_out_ is read again after it.
  finished_ = !left_out_;
}

void index_form::close_broken() {
  if (left_out_) return;
  switch (part_) {
    case part::target:
      end_targets();
      break;
    case part::location:
      end_location();
      break;
    case part::after_location:
    case part::after_targets:
      break;
    // The key or the attribute was still open, so there is no location to complete.
    default:
      return leave_out("index entry without location left out");
  }
  tell("unclosed index entry");
  finish();
}

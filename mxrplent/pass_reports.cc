/*
 * Turns events of the text pass into one-line messages handed to report. Each per-line kind keeps
 * its own last place, so a dropped control on a line does not silence an invalid byte there. A
 * missing macro passes two filters: a new line empties the set of codes, then the set lets each
 * code through once. All messages are built in the one buffer message_, which every reporter
 * starts afresh.
 */
#include "pass_reports.h"

#include <charconv>

#include "messages.h"

namespace {

// 24 characters hold any 64-bit value in the bases used here: at most 20 digits in base 10, 16 in
// base 16.
void append_number(std::string& text, uint64_t value, int base) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
  text.append(digits, end);
}

void append_place(std::string& text, const input_place& place) {
  text += place.file;
  text += ':';
  append_number(text, place.line, 10);
}

}  // namespace

bool code_point_set::insert(int code) {
  // Beyond Unicode nothing is kept, and every occurrence is new.
  if (code < 0 || code >= pages * codes_per_page) return true;
  // For 0x2026 (8230): page 2, offset 38 in it, so word 0, bit 38.
  std::unique_ptr<page>& held = pages_[static_cast<size_t>(code / codes_per_page)];
  if (!held) held = std::make_unique<page>();
  uint64_t& word = (*held)[static_cast<size_t>(code % codes_per_page / 64)];
  const uint64_t bit = uint64_t{1} << (code % 64);
  if ((word & bit) != 0) return false;
  // A word is listed only on leaving zero, so once between clears; its address stays good because
  // pages live on the heap and are kept.
  if (word == 0) words_set_.push_back(&word);
  word |= bit;
  return true;
}

void code_point_set::clear() {
  for (uint64_t* word : words_set_) *word = 0;
  words_set_.clear();
}

pass_reports::pass_reports(character_names& names) : names_(names) {}

bool pass_reports::moved_on(line_of_file& last, const input_place& place) {
  const line_of_file here{place.file_number, place.line};
  if (here == last) return false;
  last = here;
  return true;
}

void pass_reports::invalid_byte(unsigned char byte, byte_reader& in) {
  input_was_utf8_ = false;
  const input_place place = in.place();
  if (!moved_on(invalid_line_, place)) return;
  message_.clear();
  append_place(message_, place);
  message_ += ": invalid UTF-8 byte 0x";
  append_number(message_, byte, 16);
  report(message_);
}

void pass_reports::control_dropped(unsigned char byte, byte_reader& in) {
  const input_place place = in.place();
  if (!moved_on(control_line_, place)) return;
  message_.clear();
  append_place(message_, place);
  message_ += ": warning: control character 0x";
  append_number(message_, byte, 16);
  message_ += " dropped from a text region";
  report(message_);
}

// "Not found: 0x..." as it always began, for whatever greps it.
void pass_reports::not_found(int code, byte_reader& in) {
  const input_place place = in.place();
  if (moved_on(not_found_line_, place)) not_found_on_line_.clear();
  if (!not_found_on_line_.insert(code)) return;
  message_ = "Not found: 0x";
  append_number(message_, static_cast<unsigned>(code), 16);
  message_ += " (";
  message_ += names_.name_of(code);
  // An empty name leaves the bracket last, and then no comma goes before the place.
  if (message_.back() != '(') message_ += ", ";
  append_place(message_, place);
  message_ += ')';
  report(message_);
}

void pass_reports::other_encoding(std::string_view encoding, std::string_view mark,
                                  byte_reader& in) {
  input_was_utf8_ = false;
  message_ = in.file_name() + ": ";
  message_ += encoding;
  message_ += " text (byte-order mark ";
  message_ += mark;
  message_ += "), not UTF-8: skipped; iconv -f ";
  message_ += encoding;
  message_ += " -t UTF-8 converts it";
  report(message_);
}

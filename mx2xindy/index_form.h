// One (indexentry ...) form of xindy's raw index, built while the scanner
// reads its entry and handed out only once the entry is whole and sound.
// xindy stops its whole run at an empty key level, printed form or
// cross-reference target, so an entry that would give one is reported
// and left out (an empty level at the end only loses that level); the
// others still reach the index.
//
// Blanks at the start and the end of each string are left out, runs
// inside it stay. A level without a printed form is given one: its sort
// text between mxrplent's text region marks, so that mxrplent, run on
// the typeset index, writes every character of it as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class index_form {
 public:
  // Where the problems of an entry are told, one message each.
  using reporter = void (*)(std::string_view message);

  // The longest form kept; a real one takes a few hundred bytes.
  static constexpr size_t capacity = 1 << 16;

  explicit index_form(reporter report) : report_(report) {}
  index_form(const index_form&) = delete;
  index_form& operator=(const index_form&) = delete;

  // A new entry; what the last one left is forgotten.
  void start();

  // A character of the string being read. `put` takes one of the input,
  // in which a space or a tab is a blank; `put_literal` one given behind
  // the quote character or by a reference, which is never a blank.
  void put(char c) {
    if ((c == ' ' || c == '\t') && !after_backslash_) {
      put_blank(c);
      return;
    }
    put_literal(c);
  }
  void put_literal(char c);

  // The entry's structure, in the order its text gives it.
  void next_level();          // "!" in the key
  void start_printed_form();  // "@"
  void start_attribute();     // "|"
  void start_targets();       // "{" in the attribute
  void next_target();         // "!" in the targets
  void end_targets();         // their closing brace
  void break_targets();       // the location tag, the brace never came
  // `range` is 1 when a range opens here, 2 when it closes, else 0.
  void start_location(int range);
  void end_location();
  void misplaced_tag();
  void stray_text();  // between the targets and the location
  // The entry's end tag, or where an entry that was never closed breaks
  // off: the form is completed when its location or targets are there.
  void finish();
  void close_broken();

  // The form, with its newline, once finished and sound.
  bool kept() const { return finished_ && !left_out_; }
  std::string_view text() const { return {bytes_, length_}; }

 private:
  enum class part : uint8_t { none, sort, print, attribute, target, location, after_location,
                              after_targets };

  void put_blank(char c) {
    if (length_ == string_start_) return;  // leading
    append(c);
  }
  void append(char c) {
    if (length_ == capacity) return overflow();
    bytes_[length_++] = c;
  }
  void append(std::string_view text);
  void overflow();
  void leave_out(const char* why);
  void tell(const char* what);

  void begin_string(part p);
  bool end_string();  // whether it was empty
  void end_sort();
  void open_level();
  void end_level();
  void end_key();
  void open_target();
  void end_target();

  reporter report_;
  part part_ = part::none;
  bool left_out_ = true;
  bool finished_ = false;
  bool after_backslash_ = false;
  bool sort_empty_ = false;
  bool stray_told_ = false;
  size_t length_ = 0;
  size_t string_start_ = 0;  // where the text of the open string begins
  size_t content_end_ = 0;   // after its last character but trailing blanks
  size_t item_start_ = 0;    // where the open level or target begins
  size_t sort_start_ = 0;    // the open level's sort text
  size_t sort_end_ = 0;
  size_t items_kept_ = 0;    // levels, then targets
  size_t empty_items_ = 0;   // empty ones since the last kept
  char bytes_[capacity];
};

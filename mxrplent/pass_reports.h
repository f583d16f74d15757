// What the text pass says of its input, each with its place and once
// where it would repeat: a byte that is not UTF-8 and a control
// character dropped once per line, a character without a macro once per
// line that has it, a file in another encoding once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "byte_io.h"
#include "character_names.h"

// A set of code points up to U+10FFFF, emptied at every line that
// reports: a bit each, in pages taken when first used, and the words set
// kept so that emptying costs what was set. At most 272 pages of 512
// bytes, whatever the input.
class code_point_set {
 public:
  // Adds `code`; false when it was there already.
  bool insert(int code);
  void clear();

 private:
  static constexpr int codes_per_page = 4096;
  static constexpr int pages = 0x110000 / codes_per_page;
  using page = std::array<uint64_t, codes_per_page / 64>;

  std::array<std::unique_ptr<page>, pages> pages_;
  std::vector<uint64_t*> words_set_;
};

class pass_reports {
 public:
  explicit pass_reports(character_names& names);

  // Each about the bytes read last from `in`, which give the place.
  void invalid_byte(unsigned char byte, byte_reader& in);
  void control_dropped(unsigned char byte, byte_reader& in);
  void not_found(int code, byte_reader& in);
  // The file that `in` has just begun starts with the byte-order mark of
  // `encoding` (UTF-16LE and the like).
  void other_encoding(std::string_view encoding, std::string_view mark, byte_reader& in);

  // Whether all of the input was UTF-8: no byte reported as not UTF-8,
  // no file in another encoding.
  bool input_was_utf8() const { return input_was_utf8_; }

 private:
  struct line_of_file {
    size_t file = static_cast<size_t>(-1);
    uint64_t line = 0;
    bool operator==(const line_of_file&) const = default;
  };

  // Whether `place` is on another line than `last`, which it then sets.
  static bool moved_on(line_of_file& last, const input_place& place);

  character_names& names_;
  line_of_file invalid_line_;
  line_of_file control_line_;
  line_of_file not_found_line_;
  code_point_set not_found_on_line_;
  bool input_was_utf8_ = true;
  // Built in place, without a string made per part: a text that reports
  // at every line writes millions.
  std::string message_;
};

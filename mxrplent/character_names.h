// The names of characters, for messages, from the Unicode Character
// Database's UnicodeData.txt (Debian's unicode-data package), whose lines
// are in order of code point. Nothing is read until a name is asked for:
// the first few are looked up by a binary search over the file, read a
// line at a time (some tens of microseconds each); a run that asks for
// more reads the file whole, once. Without it, or for a character that it
// does not name, the name is empty.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr const char* system_unicode_data = "/usr/share/unicode/UnicodeData.txt";

class character_names {
 public:
  // Names from the file at `path`; none for an empty path.
  explicit character_names(std::string path);
  ~character_names();
  character_names(const character_names&) = delete;
  character_names& operator=(const character_names&) = delete;

  // The name of `code`: the file's, or the one Unicode derives for the
  // ideographs and Hangul syllables that it gives as ranges. The view
  // holds until the next call.
  std::string_view name_of(int code);

 private:
  struct line {
    uint64_t start = 0;
    int code = -1;  // -1: no line, or none that parses
    std::string_view text;
  };

  // What name_of looks up in the file.
  std::string look_up(int code);
  bool open_file();
  std::string_view bytes_at(uint64_t offset, size_t count);
  line line_at(uint64_t start);
  uint64_t line_start_at_or_after(uint64_t offset);
  line last_line_at_most(int code);

  std::string path_;
  int fd_ = -1;
  bool opened_ = false;
  uint64_t size_ = 0;
  int lookups_ = 0;
  std::string whole_;   // the file, once read whole
  std::array<char, 1024> part_{};  // a part of it read at an offset
  // The names found last: a text that reports at every line repeats a
  // few characters.
  struct found_name {
    int code = -1;
    std::string name;
  };
  std::array<found_name, 64> recent_;
};

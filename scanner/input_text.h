// The text of one input file as UTF-8 that XML may hold: decoded from
// another encoding through iconv if one is given, with every byte that is
// not UTF-8 replaced by U+FFFD and every control character that XML 1.0
// forbids (C0 but tab, line feed and carriage return; DEL; C1; U+FFFE and
// U+FFFF) dropped. Each problem is told to `report` with the line of the
// file it is on: a control character once a line, the rest once a file.
// Lines end at CR LF, CR or LF, as the scanners read them.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class input_text {
 public:
  using reporter = std::function<void(int64_t line, std::string_view text)>;

  // `encoding` empty: the input is UTF-8 already.
  input_text(std::string encoding, reporter report);
  ~input_text();
  input_text(const input_text&) = delete;
  input_text& operator=(const input_text&) = delete;

  // Whether iconv converts from the encoding.
  bool usable() const { return encoding_.empty() || converter_ != reinterpret_cast<iconv_t>(-1); }

  // The text of the next `block` of the current file; the file's first
  // block starts it afresh. Returns false if that is the block as it
  // stands, with nothing appended to `out`; else appends the text to it.
  bool decode(std::string_view block, bool first_block, std::string& out);
  // The current file has ended: what it left unfinished is invalid.
  void end_file(std::string& out);

  // Whether any problem was reported.
  bool reported() const { return reported_; }

 private:
  void convert(std::string_view block, std::string& out);
  bool check(const char* bytes, size_t length, std::string& out);
  bool keeps_character(const unsigned char* p, size_t length);
  void invalid_byte(unsigned char byte, std::string& out);
  void control_character(char32_t c);

  std::string encoding_;
  reporter report_;
  iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
  std::string converted_;      // iconv's output of a block
  std::string unconverted_;    // bytes of a character that the next block ends
  std::string incomplete_;     // the same for a UTF-8 sequence
  int64_t line_ = 1;
  int64_t control_line_ = 0;   // the last line whose control character was told
  bool invalid_told_ = false;  // in this file
  bool in_escape_ = false;     // in an ISO 2022 escape sequence, dropped whole
  bool at_file_start_ = true;  // where a byte order mark is dropped
  bool last_was_cr_ = false;   // the last block ended in a CR
  bool reported_ = false;
};

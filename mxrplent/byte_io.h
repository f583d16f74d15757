// Buffered byte input and output over file descriptors, so that the text
// pass can look at the bytes ahead of it and copy runs of them at once.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Leaves new bytes uninitialised: a buffer is filled before it is read,
// and zeroing both buffers would cost an empty run more than all else.
template <class T>
struct uninitialised_allocator : std::allocator<T> {
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
};
using byte_buffer = std::vector<char, uninitialised_allocator<char>>;

class input_files;

// Where a message puts what it is about: the file, "-" for standard
// input, its number among those read (from 0) and the line, from 1.
struct input_place {
  std::string_view file;
  size_t file_number = 0;
  uint64_t line = 0;
};

// Reads a file descriptor, the file operands of the command line, or a
// string for tests, in blocks; the files in turn as one input, as cat
// reads them, but a block never holds bytes of two files. peek() is the
// one byte of lookahead that the replacer gives back to the input. Knows
// the place of the bytes read, for messages: lines are counted only when
// a message asks, and in bytes already let go only where they cannot be
// read again or a message has asked before.
class byte_reader {
 public:
  static constexpr int end_of_input = -1;

  // One file, named "-".
  explicit byte_reader(int fd);
  // Reads the files in turn as one input; they report their own errors.
  explicit byte_reader(input_files& files);
  // Hands `text` out in blocks of at most `block_size` bytes, as a pipe
  // would, so that tests reach every block boundary; one file, `name`.
  explicit byte_reader(std::string_view text, size_t block_size = 65536,
                       std::string name = "-");

  // The next byte (0 to 255) and moves past it, or end_of_input.
  int get() {
    if (pos_ == end_ && !refill()) return end_of_input;
    return static_cast<unsigned char>(data_[pos_++]);
  }
  // The next byte without moving past it, or end_of_input.
  int peek() {
    if (pos_ == end_ && !refill()) return end_of_input;
    return static_cast<unsigned char>(data_[pos_]);
  }
  // The bytes buffered ahead of the read position, all of one file; empty
  // only at the end.
  std::string_view ahead() {
    if (pos_ == end_) refill();
    return std::string_view(data_ + pos_, end_ - pos_);
  }
  // At least `count` bytes ahead (at most a block), or all that is left
  // of the file.
  std::string_view ahead_at_least(size_t count);
  void skip(size_t count) { pos_ += count; }

  // True once for each file whose first byte is the next to be read: a
  // file that the read position entered inside a character says nothing.
  bool begins_file() {
    if (!at_file_start_) return false;
    at_file_start_ = false;
    return buffer_offset_ + pos_ == 0;
  }
  // The file of the read position, and its number (from 0).
  const std::string& file_name() const;
  size_t file_number() const { return file_number_; }
  // The place of the bytes read last: the line of the read position, or
  // at the very start of a file the end of the one before, whose last
  // byte began a character that went on into this one.
  input_place place();

  // The errno of a read that failed, which ended the input; 0 if none.
  int error() const { return error_; }

 private:
  bool refill();
  size_t read_block(char* into, size_t size);
  bool move_to_next_file();
  uint64_t line();
  // Before the bytes up to the read position leave the buffer: where
  // they cannot be read again, or a line of the file has been asked for,
  // their newlines are counted now.
  void let_go_of_bytes_before_position();
  // Counts the newlines of the buffered bytes up to the read position.
  void count_lines_here();

  int fd_ = -1;
  input_files* files_ = nullptr;
  // A string is handed out in place, in blocks of text_block_ bytes: the
  // replacer reads one for each form of a macro that it learns.
  std::string_view text_;
  size_t text_pos_ = 0;
  size_t text_block_ = 0;
  std::string name_;
  byte_buffer buffer_;
  const char* data_ = nullptr;  // of buffer_ or text_
  size_t pos_ = 0;
  size_t end_ = 0;
  int error_ = 0;

  bool started_ = false;
  bool at_file_start_ = false;
  size_t file_number_ = 0;
  uint64_t buffer_offset_ = 0;  // of data_[0] in the file
  uint64_t counted_to_ = 0;     // the offset in the file up to which
  uint64_t newlines_ = 0;       // these newlines are counted
  bool lines_asked_ = false;    // a message has asked for a line of the file
  unsigned char last_byte_ = 0; // of the last block of the file before
  std::string previous_name_;   // and where it ended, when its last byte
  input_place previous_end_;    // may begin a character: file empty if not
};

// Collects output in a buffer and writes it to a file descriptor, or
// appends it to a string for tests. After a failed write everything else
// is dropped and error() tells why.
class byte_writer {
 public:
  explicit byte_writer(int fd);
  // `block_size` bytes are buffered before they go to `sink`.
  explicit byte_writer(std::string& sink, size_t block_size = 65536);
  byte_writer(const byte_writer&) = delete;
  byte_writer& operator=(const byte_writer&) = delete;

  void put(char c) {
    if (separating_) [[unlikely]]
      separate(c);
    if (used_ == buffer_.size()) flush();
    buffer_[used_++] = c;
  }
  void write(std::string_view text) {
    if (separating_ && !text.empty()) [[unlikely]]
      separate(text.front());
    if (text.size() > buffer_.size() - used_) {
      write_slow(text);
      return;
    }
    text.copy(buffer_.data() + used_, text.size());
    used_ += text.size();
  }
  // What was written last ends in a control word of a macro: if the next
  // byte written is an ASCII letter, a space goes before it, so that the
  // two never read as one longer control word. Writing nothing keeps this.
  void separate_next_letter() { separating_ = true; }
  bool separating() const { return separating_; }
  // For a writer used again: the next letter needs no space after all.
  void forget_separation() { separating_ = false; }

  // The free part of the buffer, for a caller that fills it directly and
  // then commits what it wrote; never empty. Not while separating().
  std::span<char> room() {
    if (used_ == buffer_.size()) flush();
    return std::span<char>(buffer_.data() + used_, buffer_.size() - used_);
  }
  void commit(size_t count) { used_ += count; }

  // Writes out what is buffered; false once any write has failed.
  bool flush();

  bool failed() const { return error_ != 0; }
  int error() const { return error_; }

 private:
  void separate(char next);
  void write_slow(std::string_view text);
  void write_out(std::string_view text);

  int fd_ = -1;
  std::string* sink_ = nullptr;
  byte_buffer buffer_;
  size_t used_ = 0;
  int error_ = 0;
  bool separating_ = false;
};

// An ASCII letter, which would continue a control word written before it.
inline bool is_ascii_letter(int byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

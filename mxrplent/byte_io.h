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

// Reads a file descriptor, the file operands of the command line, or a
// string for tests, in blocks. peek() is the
// one byte of lookahead that the replacer gives back to the input.
class byte_reader {
 public:
  static constexpr int end_of_input = -1;

  explicit byte_reader(int fd);
  // Reads the files in turn as one stream; they report their own errors.
  explicit byte_reader(input_files& files);
  // Hands `text` out in blocks of at most `block_size` bytes, as a pipe
  // would, so that tests reach every block boundary.
  explicit byte_reader(std::string_view text, size_t block_size = 65536);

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
  // The bytes buffered ahead of the read position; empty only at the end.
  std::string_view ahead() {
    if (pos_ == end_) refill();
    return std::string_view(data_ + pos_, end_ - pos_);
  }
  void skip(size_t count) { pos_ += count; }

  // The errno of a read that failed, which ended the input; 0 if none.
  int error() const { return error_; }

 private:
  bool refill();

  int fd_ = -1;
  input_files* files_ = nullptr;
  // A string is handed out in place, in blocks of text_block_ bytes: the
  // replacer reads one for each form of a macro that it learns.
  std::string_view text_;
  size_t text_pos_ = 0;
  size_t text_block_ = 0;
  byte_buffer buffer_;
  const char* data_ = nullptr;  // of buffer_ or text_
  size_t pos_ = 0;
  size_t end_ = 0;
  int error_ = 0;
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

/*
 * Fills and drains the buffers behind the inline readers and writers. A reader calls refill() once
 * its block is used up, and refill() picks the source: file list, string or descriptor. A writer
 * gathers bytes until its buffer is full or flush() is called, then passes them to write_out(),
 * where a failure is kept.
 */
#include "byte_io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "input_files.h"
#include "write_all.h"

namespace {

constexpr size_t block_size = 65536;

}  // namespace

byte_reader::byte_reader(int fd) : fd_(fd), buffer_(block_size), data_(buffer_.data()) {}

byte_reader::byte_reader(input_files& files)
    : files_(&files), buffer_(block_size), data_(buffer_.data()) {}

// fd_ stays -1, which is how refill() knows to hand out text. A block size of 0 becomes 1, for an
// empty block would read as the end.
byte_reader::byte_reader(std::string_view text, size_t block_size)
    : text_(text), text_block_(std::max<size_t>(block_size, 1)), data_(text.data()) {}

bool byte_reader::refill() {
  // Both are reset first, so that a failed refill leaves pos_ == end_ and the callers see the end
  // of input.
  pos_ = end_ = 0;
  if (files_ != nullptr) {
    end_ = files_->read(buffer_.data(), buffer_.size());
    return end_ > 0;
  }
  if (fd_ < 0) {
    // Five bytes in blocks of two come out as 2, 2 and 1, then 0 for the end.
    size_t count = std::min(text_block_, text_.size() - text_pos_);
    data_ = text_.data() + text_pos_;
    text_pos_ += count;
    end_ = count;
    return count > 0;
  }
  if (error_ != 0) return false;
  for (;;) {
    ssize_t count = read(fd_, buffer_.data(), buffer_.size());
    if (count >= 0) {
      end_ = static_cast<size_t>(count);
      return count > 0;
    }
    // A read interrupted by a signal is tried again; other errors end the input for good.
    if (errno != EINTR) {
      error_ = errno;
      return false;
    }
  }
}

byte_writer::byte_writer(int fd) : fd_(fd), buffer_(block_size) {}

byte_writer::byte_writer(std::string& sink, size_t block_size)
    : sink_(&sink), buffer_(std::max<size_t>(block_size, 1)) {}

bool byte_writer::flush() {
  write_out(std::string_view(buffer_.data(), used_));
  used_ = 0;
  return !failed();
}

void byte_writer::separate(char next) {
  // Cleared before put(), which would otherwise call back here without end.
  separating_ = false;
  if (is_ascii_letter(static_cast<unsigned char>(next))) put(' ');
}

void byte_writer::write_slow(std::string_view text) {
  // What is buffered goes out first to keep the order. The buffer is then empty, so a shorter text
  // fits in it and a longer one skips it.
  flush();
  if (text.size() < buffer_.size()) {
    write(text);
  } else {
    write_out(text);
  }
}

void byte_writer::write_out(std::string_view text) {
  if (failed()) return;
  if (sink_ != nullptr) {
    sink_->append(text);
    return;
  }
  if (!write_all(fd_, text)) error_ = errno;
}

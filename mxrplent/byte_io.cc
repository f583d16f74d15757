/*
 * Serves bytes from a descriptor, a run of files or a string, a block at a time, and gathers
 * output for a descriptor or a string. The reader's position in its file is buffer_offset_ + pos_:
 * refilling adds the finished block to the offset, and another file starts it at 0 again. Newlines
 * are totalled up to counted_to_, which may trail that position until a line is needed. The writer
 * flushes a full buffer, and a text too long for it goes out directly.
 */
#include "byte_io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "input_files.h"
#include "write_all.h"

namespace {

constexpr size_t block_size = 65536;

}  // namespace

byte_reader::byte_reader(int fd)
    : fd_(fd), name_("-"), buffer_(block_size), data_(buffer_.data()) {}

byte_reader::byte_reader(input_files& files)
    : files_(&files), buffer_(block_size), data_(buffer_.data()) {}

// At least 1 byte a block: with 0 the first refill would hand out nothing, which reads as the end
// of input. buffer_ stays empty, since data_ points into the text.
byte_reader::byte_reader(std::string_view text, size_t block_size, std::string name)
    : text_(text),
      text_block_(std::max<size_t>(block_size, 1)),
      name_(std::move(name)),
      data_(text.data()) {}

const std::string& byte_reader::file_name() const {
  return files_ != nullptr ? files_->name() : name_;
}

bool byte_reader::refill() {
  if (!started_) {
    started_ = at_file_start_ = true;
    if (files_ != nullptr && !files_->next_file()) return false;
  }
  pos_ = end_;
  let_go_of_bytes_before_position();
  // Kept before the block is replaced: move_to_next_file() tells from it whether a character may
  // go on in the next file.
  if (end_ > 0) last_byte_ = static_cast<unsigned char>(data_[end_ - 1]);
  buffer_offset_ += end_;
  pos_ = end_ = 0;
  if (fd_ < 0 && files_ == nullptr) {
    size_t count = std::min(text_block_, text_.size() - text_pos_);
    data_ = text_.data() + text_pos_;
    text_pos_ += count;
    end_ = count;
    return count > 0;
  }
  // Zero bytes end the current file, so empty files are passed over here until one has bytes or
  // none is left.
  while ((end_ = read_block(buffer_.data(), buffer_.size())) == 0)
    if (!move_to_next_file()) return false;
  return true;
}

bool byte_reader::move_to_next_file() {
  if (files_ == nullptr) return false;
  // A character may run on into the next file: the place of its first
  // bytes is the end of this one, counted while it is still open. An
  // empty file passes on that of the one before.
  if (buffer_offset_ > 0) {
    previous_end_ = {};
    if (last_byte_ >= 0x80) {
      // A copy, because previous_end_ holds only a view of the name and is still asked for once
      // the next file is open.
      previous_name_ = files_->name();
      previous_end_ = {previous_name_, file_number_, line()};
    }
  }
  if (!files_->next_file()) return false;
  ++file_number_;
  at_file_start_ = true;
  buffer_offset_ = counted_to_ = newlines_ = 0;
  lines_asked_ = false;
  last_byte_ = 0;
  return true;
}

size_t byte_reader::read_block(char* into, size_t size) {
  if (files_ != nullptr) return files_->read_in_file(into, size);
  if (error_ != 0) return 0;
  for (;;) {
    ssize_t count = read(fd_, into, size);
    if (count >= 0) return static_cast<size_t>(count);
    if (errno != EINTR) {
      error_ = errno;
      return 0;
    }
  }
}

std::string_view byte_reader::ahead_at_least(size_t count) {
  if (pos_ == end_) refill();
  bool more_in_file = true;
  while (end_ - pos_ < count && more_in_file) {
    if (fd_ < 0 && files_ == nullptr) {
      // The block just grows within the text: with blocks of 1 byte and 4 asked for, refill()
      // gives 1 and 3 are added.
      const size_t more = std::min(count - (end_ - pos_), text_.size() - text_pos_);
      end_ += more;
      text_pos_ += more;
      more_in_file = more > 0;
      continue;
    }
    // The bytes ahead move to the start of the buffer, and more follow.
    let_go_of_bytes_before_position();
    std::memmove(buffer_.data(), data_ + pos_, end_ - pos_);
    buffer_offset_ += pos_;
    end_ -= pos_;
    pos_ = 0;
    const size_t more = read_block(buffer_.data() + end_, buffer_.size() - end_);
    end_ += more;
    more_in_file = more > 0;
  }
  return std::string_view(data_ + pos_, end_ - pos_);
}

input_place byte_reader::place() {
  if (buffer_offset_ + pos_ == 0 && !previous_end_.file.empty()) return previous_end_;
  return {file_name(), file_number_, line()};
}

uint64_t byte_reader::line() {
  lines_asked_ = true;
  // Bytes between counted_to_ and the buffer have left it uncounted: with counted_to_ at 0 and the
  // buffer at 65536, the first 65536 bytes are gone through again.
  if (counted_to_ < buffer_offset_) {
    uint64_t left_behind = 0;
    if (files_ != nullptr) {
      files_->count_newlines_again(counted_to_, buffer_offset_, left_behind);
    } else {
      left_behind = count_newlines(text_.substr(counted_to_, buffer_offset_ - counted_to_));
    }
    newlines_ += left_behind;
    counted_to_ = buffer_offset_;
  }
  count_lines_here();
  return newlines_ + 1;
}

// Counted now also once a message has asked for a line of the file: more
// are likely, and counting in memory costs less than reading again.
void byte_reader::let_go_of_bytes_before_position() {
  const bool again = files_ != nullptr ? files_->can_read_again() : fd_ < 0;
  if (!again || lines_asked_) count_lines_here();
}

void byte_reader::count_lines_here() {
  const uint64_t here = buffer_offset_ + pos_;
  // With a gap before the buffer nothing is counted, as the total would miss the newlines in it;
  // line() closes the gap first.
  if (counted_to_ >= here || counted_to_ < buffer_offset_) return;
  const size_t from = static_cast<size_t>(counted_to_ - buffer_offset_);
  newlines_ += count_newlines(std::string_view(data_ + from, pos_ - from));
  counted_to_ = here;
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
  // Cleared first, since put() would otherwise call back here without end.
  separating_ = false;
  if (is_ascii_letter(static_cast<unsigned char>(next))) put(' ');
}

void byte_writer::write_slow(std::string_view text) {
  // flush() empties the buffer, so a shorter text now fits and write() does not come back here.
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

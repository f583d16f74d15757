#include "character_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <string_view>

namespace {

// Far more than the 2 MB of Unicode 15's file, and more than its longest
// line (208 bytes) twice.
constexpr uint64_t most_bytes = 16 << 20;
constexpr size_t longest_line = 512;
// Lookups by binary search before the file is read whole.
constexpr int searches_before_reading_whole = 16;

// The `index`th field of a line of fields separated by ';'.
std::string_view field(std::string_view line, int index) {
  for (int i = 0; i < index; ++i) {
    size_t semicolon = line.find(';');
    if (semicolon == std::string_view::npos) return {};
    line.remove_prefix(semicolon + 1);
  }
  return line.substr(0, line.find(';'));
}

std::string hex(int code) {
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, code, 16).ptr;
  std::string text(digits, end);
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
  return std::string(text.size() < 4 ? 4 - text.size() : 0, '0') + text;
}

// Unicode's rule for the names of the precomposed Hangul syllables
// (section 3.12), from the short names of their jamo.
std::string hangul_syllable_name(int code) {
  static constexpr std::array<const char*, 19> leading = {
      "G", "GG", "N", "D", "DD", "R", "M", "B", "BB", "S", "SS", "", "J", "JJ", "C", "K", "T",
      "P", "H"};
  static constexpr std::array<const char*, 21> vowel = {
      "A",  "AE", "YA", "YAE", "EO", "E",  "YEO", "YE", "O",  "WA", "WAE",
      "OE", "YO", "U",  "WEO", "WE", "WI", "YU",  "EU", "YI", "I"};
  static constexpr std::array<const char*, 28> trailing = {
      "",   "G",  "GG", "GS", "N",  "NJ", "NH", "D", "L",  "LG", "LM", "LB", "LS", "LT",
      "LP", "LH", "M",  "B",  "BS", "S",  "SS", "NG", "J", "C",  "K",  "T",  "P",  "H"};
  const int index = code - 0xAC00;
  if (index < 0 || index >= 19 * 21 * 28) return {};
  return std::string("HANGUL SYLLABLE ") + leading[index / (21 * 28)] +
         vowel[index % (21 * 28) / 28] + trailing[index % 28];
}

// The name of `code` within a range that the file gives by its first
// and last lines, such as "<CJK Ideograph, First>".
std::string name_in_range(std::string_view range, int code) {
  if (range.find("CJK Ideograph") != std::string_view::npos)
    return "CJK UNIFIED IDEOGRAPH-" + hex(code);
  if (range.find("Tangut Ideograph") != std::string_view::npos)
    return "TANGUT IDEOGRAPH-" + hex(code);
  if (range.find("Hangul Syllable") != std::string_view::npos) return hangul_syllable_name(code);
  return {};
}

}  // namespace

character_names::character_names(std::string path) : path_(std::move(path)) {}

character_names::~character_names() {
  if (fd_ >= 0) close(fd_);
}

bool character_names::open_file() {
  if (opened_) return fd_ >= 0;
  opened_ = true;
  if (path_.empty()) return false;
  fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat status;
  if (fd_ >= 0 && (fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode) ||
                   static_cast<uint64_t>(status.st_size) > most_bytes)) {
    close(fd_);
    fd_ = -1;
  }
  if (fd_ >= 0) size_ = static_cast<uint64_t>(status.st_size);
  return fd_ >= 0;
}

// Up to `count` bytes from `offset`, fewer at the end of the file.
std::string_view character_names::bytes_at(uint64_t offset, size_t count) {
  if (offset >= size_) return {};
  count = static_cast<size_t>(std::min<uint64_t>(count, size_ - offset));
  if (!whole_.empty()) return std::string_view(whole_).substr(static_cast<size_t>(offset), count);
  count = std::min(count, part_.size());
  ssize_t n;
  do n = pread(fd_, part_.data(), count, static_cast<off_t>(offset));
  while (n < 0 && errno == EINTR);
  return n <= 0 ? std::string_view() : std::string_view(part_.data(), static_cast<size_t>(n));
}

character_names::line character_names::line_at(uint64_t start) {
  line found{start, -1, {}};
  std::string_view text = bytes_at(start, longest_line);
  text = text.substr(0, text.find('\n'));
  int code = 0;
  auto [after, error] = std::from_chars(text.data(), text.data() + text.size(), code, 16);
  if (error == std::errc() && after != text.data() && after != text.data() + text.size() &&
      *after == ';' && code >= 0) {
    found.code = code;
    found.text = text;
  }
  return found;
}

// The first line that begins at `offset` or after it; size_ if none.
uint64_t character_names::line_start_at_or_after(uint64_t offset) {
  if (offset == 0) return 0;
  // A line begins after the newline that ends the one before it.
  std::string_view text = bytes_at(offset - 1, longest_line);
  size_t newline = text.find('\n');
  return newline == std::string_view::npos ? size_ : offset + newline;
}

// The last line whose code is at most `code`, by a binary search over the
// byte offsets: the line at `low` has a code at most `code`, every line
// that begins at `high` or after it a greater one (or none that parses).
character_names::line character_names::last_line_at_most(int code) {
  line low = line_at(0);
  if (low.code < 0 || low.code > code) return {};
  uint64_t high = size_;
  while (high - low.start > 1) {
    const uint64_t middle = low.start + (high - low.start) / 2;
    const uint64_t start = line_start_at_or_after(middle);
    const line probe = start < high ? line_at(start) : line{};
    if (probe.code >= 0 && probe.code <= code) {
      low = probe;
    } else {
      high = middle;
    }
  }
  // Read again: a later probe may have read over its text.
  return line_at(low.start);
}

std::string_view character_names::name_of(int code) {
  found_name& recent = recent_[static_cast<unsigned>(code) % recent_.size()];
  if (recent.code != code) recent = {code, look_up(code)};
  return recent.name;
}

std::string character_names::look_up(int code) {
  if (!open_file()) return {};
  if (whole_.empty() && ++lookups_ > searches_before_reading_whole) {
    whole_.resize(static_cast<size_t>(size_));
    size_t got = 0;
    while (got < whole_.size()) {
      ssize_t n = pread(fd_, whole_.data() + got, whole_.size() - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    whole_.resize(got);
    size_ = got;
  }
  const line found = last_line_at_most(code);
  if (found.code < 0) return {};
  const std::string name(field(found.text, 1));
  if (found.code == code) {
    if (name.ends_with(", First>") || name.ends_with(", Last>")) return name_in_range(name, code);
    // A control character has no name but the one of Unicode 1.0.
    if (name == "<control>") return std::string(field(found.text, 10));
    return name.starts_with('<') ? std::string() : name;
  }
  // Between the first and last lines of a range.
  if (!name.ends_with(", First>")) return {};
  const line next = line_at(line_start_at_or_after(found.start + 1));
  return next.code >= code ? name_in_range(name, code) : std::string();
}

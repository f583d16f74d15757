#include "input_text.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::string_view replacement = "\xef\xbf\xbd";  // U+FFFD

constexpr uint64_t repeated(uint8_t byte) { return 0x0101010101010101ull * byte; }

// The bytes of a word of 8 that are not plain printable ASCII (a high
// bit, a byte below 0x20, or DEL), as their top bits. Bytes after the
// first such byte may be marked wrongly, the first never.
uint64_t look_mask(uint64_t w) {
  uint64_t below_space = (w - repeated(0x20)) & ~w;
  uint64_t del = w ^ repeated(0x7f);
  del = (del - repeated(0x01)) & ~del;
  return (w | below_space | del) & repeated(0x80);
}

// How many line feeds 16 bytes hold, or -1 if one of them is not
// printable ASCII, a tab or a line feed. The compiler makes vector
// instructions of it on every target.
using bytes16 = unsigned char __attribute__((vector_size(16)));
int plain_line_feeds(const unsigned char* p) {
  bytes16 v;
  std::memcpy(&v, p, sizeof v);
  bytes16 feeds = v == '\n';
  bytes16 marked = ((v < 0x20) & ~feeds & ~(v == '\t')) | (v >= 0x7f);
  uint64_t m[2], f[2];
  std::memcpy(m, &marked, sizeof m);
  std::memcpy(f, &feeds, sizeof f);
  if (m[0] | m[1]) return -1;
  if ((f[0] | f[1]) == 0) return 0;
  constexpr uint64_t ones = repeated(1);
  return static_cast<int>((((f[0] & ones) + (f[1] & ones)) * ones) >> 56);  // the bytes summed
}

// Where the first marked byte of a mask is, in a word read from memory.
unsigned first_marked(uint64_t mask) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_ctzll(mask) / 8;
  else return __builtin_clzll(mask) / 8;
}

// A UTF-8 sequence at p of at most `available` bytes: its length and
// code point, 0 if it is not one, or -1 if the bytes end inside it.
struct sequence {
  int length;
  char32_t code;
};

sequence read_sequence(const unsigned char* p, size_t available) {
  unsigned char lead = p[0];
  int length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
  if (length == 0 || lead > 0xf4) return {0, 0};
  char32_t code = lead & (0x7f >> length);
  for (int i = 1; i < length; ++i) {
    if (static_cast<size_t>(i) == available) return {-1, 0};
    if ((p[i] & 0xc0) != 0x80) return {0, 0};
    code = code << 6 | (p[i] & 0x3f);
    // Overlong forms, surrogates and code points past U+10FFFF show in
    // the second byte already.
    if (i == 1) {
      bool bad = (length == 3 && code < 0x20) || (length == 3 && code >= 0x360 && code < 0x380) ||
                 (length == 4 && (code < 0x10 || code > 0x10f));
      if (bad) return {0, 0};
    }
  }
  return {length, code};
}

bool is_forbidden(char32_t c) { return (c >= 0x80 && c < 0xa0) || c == 0xfffe || c == 0xffff; }

}  // namespace

input_text::input_text(std::string encoding, reporter report)
    : encoding_(std::move(encoding)), report_(std::move(report)) {
  if (!encoding_.empty()) converter_ = iconv_open("UTF-8", encoding_.c_str());
}

input_text::~input_text() {
  if (converter_ != reinterpret_cast<iconv_t>(-1)) iconv_close(converter_);
}

bool input_text::decode(std::string_view block, bool first_block, std::string& out) {
  if (first_block) {
    line_ = 1;
    control_line_ = 0;
    invalid_told_ = false;
    in_escape_ = false;
    at_file_start_ = true;
    last_was_cr_ = false;
  }
  if (encoding_.empty()) return check(block.data(), block.size(), out);
  convert(block, out);
  return true;
}

void input_text::end_file(std::string& out) {
  if (!unconverted_.empty()) invalid_byte(static_cast<unsigned char>(unconverted_[0]), out);
  unconverted_.clear();
  if (converter_ != reinterpret_cast<iconv_t>(-1)) iconv(converter_, nullptr, nullptr, nullptr, nullptr);
  for (char byte : incomplete_) invalid_byte(static_cast<unsigned char>(byte), out);
  incomplete_.clear();
}

// Through iconv a block at a time; a character that the block cuts is
// kept for the next one.
void input_text::convert(std::string_view block, std::string& out) {
  std::string joined;
  if (!unconverted_.empty()) {
    joined = unconverted_;
    joined += block;
    block = joined;
    unconverted_.clear();
  }
  char* in = const_cast<char*>(block.data());
  size_t in_left = block.size();
  while (in_left > 0) {
    converted_.resize(in_left * 4 + 16);
    char* to = converted_.data();
    size_t to_left = converted_.size();
    size_t result = iconv(converter_, &in, &in_left, &to, &to_left);
    int error = errno;
    size_t length = static_cast<size_t>(to - converted_.data());
    if (!check(converted_.data(), length, out)) out.append(converted_.data(), length);
    if (result != static_cast<size_t>(-1) || error == E2BIG) continue;
    if (error == EINVAL) {
      unconverted_.assign(in, in_left);
      return;
    }
    invalid_byte(static_cast<unsigned char>(*in), out);  // EILSEQ: one byte goes
    ++in;
    --in_left;
  }
}

// UTF-8 as it stands, 8 bytes at a time where they are plain ASCII. Only
// a byte that changes makes a copy.
bool input_text::check(const char* bytes, size_t length, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  const unsigned char* end = p + length;
  bool changed = false;
  if (!incomplete_.empty()) {
    // The sequence that the last block cut, with what this one adds.
    changed = true;
    unsigned char joined[4];
    size_t have = incomplete_.size();
    std::memcpy(joined, incomplete_.data(), have);
    size_t added = 0;
    while (have + added < 4 && p + added < end) joined[have + added] = p[added], ++added;
    sequence s = read_sequence(joined, have + added);
    if (s.length == -1 && p + added == end) {
      incomplete_.assign(reinterpret_cast<char*>(joined), have + added);
      last_was_cr_ = false;
      return true;
    }
    incomplete_.clear();
    if (s.length > 0) {
      if (keeps_character(joined, static_cast<size_t>(s.length)))
        out.append(reinterpret_cast<char*>(joined), static_cast<size_t>(s.length));
      p += s.length - static_cast<int>(have);
    } else {
      invalid_byte(joined[0], out);
      // The bytes after the lead are looked at again.
      for (size_t i = 1; i < have; ++i)
        if (!check(reinterpret_cast<char*>(joined + i), 1, out)) out += static_cast<char>(joined[i]);
    }
  }
  if (at_file_start_ && p < end && *p != 0xef) at_file_start_ = false;
  // Lines end at a CR, and at an LF but for the one of a CR LF, which the
  // CR takes along; the block may begin with it.
  const unsigned char* lf_of_cr = last_was_cr_ ? p : nullptr;
  const unsigned char* run = p;  // kept bytes not yet copied
  auto drop = [&](const unsigned char* from) {
    out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(from - run));
    changed = true;
  };
  while (p < end) {
    if (!in_escape_ && end - p >= 16) {
      int feeds = plain_line_feeds(p);
      if (feeds >= 0) {
        line_ += feeds;
        p += 16;
        continue;
      }
    }
    if (!in_escape_ && end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      uint64_t mask = look_mask(word);
      if (mask == 0) {
        p += 8;
        continue;
      }
      p += first_marked(mask);
    }
    unsigned char c = *p;
    bool plain = !in_escape_ && c >= 0x20 && c < 0x7f;
    if (plain || c == '\t') {
      ++p;
      continue;
    }
    if (c == '\r' || c == '\n') {
      in_escape_ = false;  // an escape sequence cut by a line end
      line_ += c == '\r' || p != lf_of_cr;
      ++p;
      if (c == '\r' && p < end && *p == '\n') ++p;
      continue;
    }
    if (c >= 0x80) {
      sequence s = read_sequence(p, static_cast<size_t>(end - p));
      if (s.length == -1) {
        drop(p);
        incomplete_.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p));
        last_was_cr_ = false;
        return true;
      }
      if (s.length == 0) {
        drop(p);
        invalid_byte(c, out);
        run = ++p;
      } else if (keeps_character(p, static_cast<size_t>(s.length))) {
        p += s.length;
      } else {
        drop(p);
        run = p += s.length;
      }
    } else if (in_escape_ && c >= 0x20 && c < 0x7f) {
      drop(p);
      in_escape_ = c < 0x30;  // intermediate bytes, then one final byte
      run = ++p;
    } else {
      drop(p);
      in_escape_ = c == 0x1b;
      control_character(c);
      run = ++p;
    }
  }
  if (changed) out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
  if (length > 0) last_was_cr_ = bytes[length - 1] == '\r';
  return changed;
}

// Whether a whole sequence stays: not a character XML forbids, nor the
// byte order mark at the start of a file.
bool input_text::keeps_character(const unsigned char* p, size_t length) {
  sequence s = read_sequence(p, length);
  in_escape_ = false;
  if (at_file_start_) {
    at_file_start_ = false;
    if (s.code == 0xfeff) return false;
  }
  if (is_forbidden(s.code)) {
    control_character(s.code);
    return false;
  }
  return true;
}

void input_text::invalid_byte(unsigned char byte, std::string& out) {
  out += replacement;
  at_file_start_ = false;
  in_escape_ = false;
  if (invalid_told_) return;
  invalid_told_ = true;
  reported_ = true;
  char text[160];
  if (encoding_.empty())
    std::snprintf(text, sizeof text, "not UTF-8 (byte 0x%02x); name the encoding with --input-encoding", byte);
  else
    std::snprintf(text, sizeof text, "not valid %s (byte 0x%02x)", encoding_.c_str(), byte);
  report_(line_, text);
}

void input_text::control_character(char32_t c) {
  if (control_line_ == line_) return;
  control_line_ = line_;
  reported_ = true;
  char text[64];
  std::snprintf(text, sizeof text, "control character U+%04X dropped", static_cast<unsigned>(c));
  report_(line_, text);
}

#include "entity_table.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>

namespace {

constexpr size_t name_column_width = 25;

// Empty lines between entries whose code points lie `distance` apart.
int gap_lines(long long distance) {
  return (distance > 1) + (distance > 100) + (distance > 1000);
}

void write_entry(std::ostream& out, int code, const entity& e) {
  // A negative number from an entity file is written with its sign: as
  // two's complement it would read back as code point 0.
  long long magnitude = code < 0 ? -static_cast<long long>(code) : code;
  out << (code < 0 ? "0x-" : "0x") << std::hex << magnitude << std::dec << '\t' << e.name;
  // Longer names still need one blank before the quote to read back.
  size_t blanks = e.name.size() < name_column_width ? name_column_width - e.name.size() : 1;
  out << std::string(blanks, ' ') << '"' << e.latex_macro << "\"\n";
}

}  // namespace

void write_entity_file(std::ostream& out, const code_point_map& table) {
  int last_written = 0;
  for (const auto& [code, e] : table) {
    if (e.latex_macro.empty()) continue;
    if (last_written != 0) {
      long long distance = static_cast<long long>(code) - last_written;
      out << std::string(gap_lines(distance), '\n');
    }
    write_entry(out, code, e);
    last_written = code;
  }
}

namespace {

// isspace in the C locale, which the stream reader's tokens end at.
constexpr std::array<bool, 256> make_white_space() {
  std::array<bool, 256> white{};
  for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) white[static_cast<unsigned char>(c)] = true;
  return white;
}
constexpr std::array<bool, 256> white_space = make_white_space();

bool is_white_space(char c) { return white_space[static_cast<unsigned char>(c)]; }

// The first white space character in [from, end), or end. Eight bytes at
// a time while there are eight: white space lies below 0x21, and the
// lowest byte that the test below marks is the first one below 0x21.
const char* find_white_space(const char* from, const char* end) {
  constexpr uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
  while (std::endian::native == std::endian::little && end - from >= 8) {
    uint64_t word;
    std::memcpy(&word, from, 8);
    uint64_t low_bytes = (word - ones * 0x21) & ~word & highs;
    if (low_bytes == 0) {
      from += 8;
      continue;
    }
    from += std::countr_zero(low_bytes) / 8;
    if (is_white_space(*from)) return from;
    ++from;
  }
  while (from != end && !is_white_space(*from)) ++from;
  return from;
}

constexpr std::array<signed char, 256> make_hex_digits() {
  std::array<signed char, 256> digits{};
  for (signed char& d : digits) d = -1;
  for (int i = 0; i < 10; ++i) digits['0' + i] = static_cast<signed char>(i);
  for (int i = 0; i < 6; ++i) {
    digits['a' + i] = static_cast<signed char>(10 + i);
    digits['A' + i] = static_cast<signed char>(10 + i);
  }
  return digits;
}
constexpr std::array<signed char, 256> hex_digits = make_hex_digits();

int hex_digit_value(char c) { return hex_digits[static_cast<unsigned char>(c)]; }

// The code point of a code token. The writer's own form, "0x" and at
// most seven hexadecimal digits, is read here; anything else goes the
// way of every other number text.
int code_of(std::string_view token) {
  if (token.size() > 2 && token.size() <= 9 && token.starts_with("0x")) {
    int value = 0;
    for (char c : token.substr(2)) {
      int digit = hex_digit_value(c);
      if (digit < 0) return string_to_dec(std::string(token), hash_sign::ends_number);
      value = value * 16 + digit;
    }
    return value;
  }
  return string_to_dec(std::string(token), hash_sign::ends_number);
}

// The end of the line that `from` is on: its newline, or `end`.
const char* end_of_line(const char* from, const char* end) {
  auto found = static_cast<const char*>(std::memchr(from, '\n', end - from));
  return found == nullptr ? end : found;
}

// What lies between the first and the last double quote of the line
// [begin, end); a lone quote stands for itself.
std::string_view quoted(const char* begin, const char* end) {
  auto first = static_cast<const char*>(std::memchr(begin, '"', end - begin));
  if (first == nullptr) return {};
  const char* last = end - 1;
  while (*last != '"') --last;
  if (last == first) return {first, 1};
  return {first + 1, static_cast<size_t>(last - first - 1)};
}

}  // namespace

const char* table_text_reader::end_of_line(const char* from) const {
  return ::end_of_line(from, end_);
}

std::string_view table_text_reader::token() {
  while (pos_ != end_ && is_white_space(*pos_)) ++pos_;
  const char* start = pos_;
  pos_ = find_white_space(pos_, end_);
  return {start, static_cast<size_t>(pos_ - start)};
}

bool table_text_reader::next(table_entry& entry) {
  for (;;) {
    std::string_view code = token();
    if (code.empty()) return false;
    if (code[0] == '#') {
      pos_ = end_of_line(pos_);
      if (pos_ != end_) ++pos_;
      continue;
    }
    std::string_view name = token();
    // The rest of the line must hold at least the character that ended
    // the name; a name at the very end of the text ends the reading.
    if (name.empty() || pos_ == end_) return false;
    const char* line_end = end_of_line(pos_);
    std::string_view macro = quoted(pos_, line_end);
    pos_ = line_end == end_ ? end_ : line_end + 1;
    if (macro.empty()) continue;
    entry = {code_of(code), name, macro};
    return true;
  }
}

bool find_written_lines(std::string_view text, std::vector<written_line>& lines) {
  // Far beyond a table's size, and the offsets stay in 32 bits.
  if (text.size() >= (uint32_t{1} << 31)) return false;
  const char* p = text.data();
  const char* end = p + text.size();
  long long last_code = -1;
  while (p != end) {
    if (*p == '\n') {
      ++p;
      continue;
    }
    if (end - p < 5 || p[0] != '0' || p[1] != 'x') return false;
    const char* digits = p + 2;
    int code = 0;
    const char* digit = digits;
    // Seven digits at most, as code_of reads them; an eighth is no tab.
    for (int value; digit != end && digit - digits < 7 && (value = hex_digit_value(*digit)) >= 0;
         ++digit)
      code = code * 16 + value;
    // A name must follow the tab on this line: the reader takes the next
    // token wherever it is.
    if (digit == digits || end - digit < 2 || *digit != '\t' ||
        is_white_space(digit[1]) || code <= last_code)
      return false;
    const char* line_end = end_of_line(digit + 1, end);
    if (line_end[-1] != '"') return false;
    lines.push_back({code, static_cast<uint32_t>(p - text.data())});
    last_code = code;
    p = line_end == end ? end : line_end + 1;
  }
  return true;
}

std::string_view macro_of_written_line(std::string_view text, uint32_t offset) {
  const char* end = text.data() + text.size();
  const char* line = text.data() + offset;
  const char* name = static_cast<const char*>(std::memchr(line, '\t', end - line)) + 1;
  const char* name_end = find_white_space(name, end);
  // A name at the very end of the text ends the reading.
  if (name_end == end) return {};
  return quoted(name_end, end_of_line(name_end, end));
}

void read_entities(std::string_view text, code_point_map& table) {
  table_text_reader reader(text);
  for (table_entry entry; reader.next(entry);) {
    entity& stored = table[entry.code];
    stored.name = entry.name;
    stored.latex_macro = entry.macro;
  }
  entity& replacement = table[replacement_character];
  if (replacement.latex_macro.empty()) replacement.latex_macro = default_replacement_macro;
}

void read_entities(std::istream& in, code_point_map& table) {
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  read_entities(text, table);
}

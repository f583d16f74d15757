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

// The code point of a code token: hexadecimal after the first "x",
// decimal otherwise, as for every other number text.
int code_of(std::string_view token) {
  return string_to_dec(std::string(token), hash_sign::ends_number);
}

// The code point of a code token in the writer's own form, "0x" and one
// to seven hexadecimal digits, at `from`: where the token ends, at white
// space; nullptr for a token in any other form.
const char* read_written_code(const char* from, const char* end, int& code) {
  if (end - from < 3 || from[0] != '0' || from[1] != 'x') return nullptr;
  const char* digits = from + 2;
  // Seven digits at most: an eighth is no white space.
  const char* last = end - digits > 7 ? digits + 7 : end;
  const char* digit = digits;
  int value = 0;
  for (int v; digit != last && (v = hex_digit_value(*digit)) >= 0; ++digit) value = value * 16 + v;
  if (digit == digits || digit == end || !is_white_space(*digit)) return nullptr;
  code = value;
  return digit;
}

const char* skip_white_space(const char* from, const char* end) {
  while (from != end && is_white_space(*from)) ++from;
  return from;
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

// Finds the lines of a table text one by one.
class table_text_reader {
 public:
  explicit table_text_reader(std::string_view text)
      : begin_(text.data()), pos_(text.data()), end_(text.data() + text.size()) {}

  // The next line with an entry; false at the end.
  bool next(table_line& line);

 private:
  const char* begin_;
  const char* pos_;
  const char* end_;
};

bool table_text_reader::next(table_line& line) {
  const char* p = pos_;
  pos_ = end_;
  for (;;) {
    p = skip_white_space(p, end_);
    int code;
    const char* code_end = read_written_code(p, end_, code);
    if (code_end == nullptr) {
      code_end = find_white_space(p, end_);
      if (code_end == p) return false;
      if (*p == '#') {
        p = end_of_line(code_end, end_);
        continue;
      }
      code = code_of({p, static_cast<size_t>(code_end - p)});
    }
    const char* name = skip_white_space(code_end, end_);
    // A name holds no newline, so its line ends where the line of the
    // macro ends. That line must hold at least the character that ends
    // the name: a name at the very end of the text ends the reading.
    const char* line_end = end_of_line(name, end_);
    if (name == end_ || (line_end == end_ && find_white_space(name, end_) == end_)) return false;
    pos_ = line_end == end_ ? end_ : line_end + 1;
    line = {code, static_cast<uint32_t>(name - begin_), 0};
    return true;
  }
}

}  // namespace

bool read_table_lines(std::string_view text, std::vector<table_line>& lines) {
  if (text.size() > longest_table_text) return true;
  table_text_reader reader(text);
  bool ascending = true;
  for (table_line line; reader.next(line);) {
    ascending = ascending && (lines.empty() || lines.back().code < line.code);
    lines.push_back(line);
  }
  return ascending;
}

table_entry entry_at(std::string_view text, const table_line& line) {
  const char* end = text.data() + text.size();
  const char* name = text.data() + line.name_offset;
  const char* name_end = find_white_space(name, end);
  return {{name, static_cast<size_t>(name_end - name)},
          quoted(name_end, end_of_line(name_end, end))};
}

void read_entities(std::string_view text, code_point_map& table) {
  std::vector<table_line> lines;
  read_table_lines(text, lines);
  for (const table_line& line : lines) {
    table_entry entry = entry_at(text, line);
    if (entry.macro.empty()) continue;
    entity& stored = table[line.code];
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

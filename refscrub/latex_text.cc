#include "latex_text.h"

#include "text_commands.h"

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

char32_t hex_value(std::string_view digits) {
  char32_t value = 0;
  for (char c : digits) value = value * 16 + static_cast<char32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  return value;
}

// A part of text known to lie within it (substr would bring in the C++
// library for its exception alone).
std::string_view part(std::string_view text, size_t start, size_t length) {
  return std::string_view(text.data() + start, length);
}

// Reads the text of an accent command as a rule matched it. The rules
// make sure of its shape; the reader still looks at every byte's place.
class accent_reader {
 public:
  explicit accent_reader(std::string_view text) : text_(text) {}

  accent_text read();

 private:
  // A letter or digit, or a letter command, with the marks of the
  // accents on it, innermost first.
  struct base {
    text_unit unit;
    char32_t marks[2] = {};
    int mark_count = 0;
  };

  bool at(char c) const { return i_ < text_.size() && text_[i_] == c; }
  void skip_blanks() {
    while (i_ < text_.size() && is_blank(text_[i_])) ++i_;
  }
  const accent_mark* read_command();
  bool read_base(base& b);
  bool read_simple_unit(text_unit& unit);
  void append(std::string& out, const base& b) const;

  std::string_view text_;
  size_t i_ = 0;
};

// At a backslash: the accent command after it, or nullptr with nothing
// read.
const accent_mark* accent_reader::read_command() {
  size_t start = i_ + 1, end = start;
  if (end < text_.size() && is_letter(text_[end])) {
    while (end < text_.size() && is_letter(text_[end])) ++end;
  } else if (end < text_.size()) {
    ++end;
  }
  const accent_mark* accent = find_accent(part(text_, start, end - start));
  if (accent) i_ = end;
  return accent;
}

// A letter, a digit or a control word (with the blanks after it).
bool accent_reader::read_simple_unit(text_unit& unit) {
  if (i_ >= text_.size()) return false;
  char c = text_[i_];
  if (is_letter(c) || is_digit(c)) {
    unit = {part(text_, i_, 1), static_cast<unsigned char>(c), true};
    ++i_;
    return true;
  }
  if (c != '\\' || i_ + 1 >= text_.size() || !is_letter(text_[i_ + 1])) return false;
  size_t start = ++i_;
  while (i_ < text_.size() && is_letter(text_[i_])) ++i_;
  std::string_view name = part(text_, start, i_ - start);
  skip_blanks();
  // Under an accent the dotless letters are the letters themselves.
  if (name == "i" || name == "j") unit = {name, static_cast<unsigned char>(name[0]), true};
  else unit = control_word_text(name);
  return unit.known && (!unit.text.empty() || unit.code_point);
}

// A simple unit, or an accent on one ("\"u" in "\'{\"u}").
bool accent_reader::read_base(base& b) {
  size_t start = i_;
  if (at('\\')) {
    if (const accent_mark* inner = read_command()) {
      skip_blanks();
      bool braced = at('{');
      if (braced) ++i_, skip_blanks();
      if (read_simple_unit(b.unit) && (!braced || (skip_blanks(), at('}')))) {
        if (braced) ++i_;
        b.marks[b.mark_count++] = inner->mark;
        return true;
      }
      i_ = start;
      return false;
    }
  }
  if (read_simple_unit(b.unit)) return true;
  i_ = start;
  return false;
}

// The precomposed character where Unicode has one, else the letter and
// the combining marks that it does not take.
void accent_reader::append(std::string& out, const base& b) const {
  char32_t c = b.unit.code_point;
  int composed = 0;
  if (c) {
    for (; composed < b.mark_count; ++composed) {
      char32_t with_mark = compose(c, b.marks[composed]);
      if (!with_mark) break;
      c = with_mark;
    }
  }
  if (composed == 0 && !b.unit.text.empty()) out += b.unit.text;
  else if (c < 0x80) out += static_cast<char>(c);
  else append_code_point(out, c);
  for (int k = composed; k < b.mark_count; ++k) append_code_point(out, b.marks[k]);
}

accent_text accent_reader::read() {
  const accent_mark* accent = read_command();
  if (!accent) return {"", 1, false};
  // Without a letter after it an accent symbol loses only its backslash,
  // an accent word the whole word.
  size_t command_end = is_letter(text_[1]) ? i_ : 1;
  skip_blanks();
  bool braced = at('{');
  if (braced) ++i_, skip_blanks();
  base bases[2];
  int count = 0;
  size_t after_bases = i_;
  while (count < 2 && i_ < text_.size() && !at('}')) {
    if (!read_base(bases[count])) break;
    ++count;
    after_bases = i_;
    skip_blanks();
  }
  bool closed = braced && at('}');
  if (closed) ++i_;
  if (count == 0) {
    if (!closed) return {"", command_end, false};
    return {std::string(accent->alone), i_, false};
  }
  // The accent goes on the first; a second (\t{oo}) follows as it is.
  bases[0].marks[bases[0].mark_count++] = accent->mark;
  accent_text result;
  append(result.text, bases[0]);
  if (count == 2) append(result.text, bases[1]);
  if (braced && !closed) {
    result.taken = after_bases;
    result.brace_left_open = true;
  } else {
    result.taken = i_;
  }
  return result;
}

}  // namespace

void append_code_point(std::string& out, char32_t code_point) {
  static const char digits[] = "0123456789abcdef";
  char text[12] = {'&', '#', 'x'};
  int nibbles = code_point ? (35 - __builtin_clz(code_point)) / 4 : 1;
  for (int k = 0; k < nibbles; ++k) text[3 + k] = digits[(code_point >> (4 * (nibbles - 1 - k))) & 0xf];
  text[3 + nibbles] = ';';
  out.append(text, 4 + static_cast<size_t>(nibbles));
}

font_shape plain_font_shape(std::string_view name) {
  static constexpr std::string_view sizes[] = {"five", "six",  "seven",  "eight",
                                               "nine", "ten", "eleven", "twelve"};
  static constexpr struct {
    std::string_view name;
    font_shape shape;
  } shapes[] = {{"rm", font_shape::upright}, {"bf", font_shape::upright}, {"tt", font_shape::upright},
                {"sf", font_shape::upright}, {"ss", font_shape::upright}, {"sc", font_shape::upright},
                {"smc", font_shape::upright}, {"SMC", font_shape::upright}, {"it", font_shape::italic},
                {"sl", font_shape::italic}, {"sltt", font_shape::italic}, {"slc", font_shape::italic}};
  if (name.size() < 2 || name.size() > 10) return font_shape::none;  // "rm" to "elevensltt"
  std::string_view shape_part = name;
  for (std::string_view size : sizes) {
    if (name.starts_with(size)) shape_part.remove_prefix(size.size());
    else if (name.ends_with(size)) shape_part.remove_suffix(size.size());
    else continue;
    break;
  }
  for (const auto& shape : shapes)
    if (shape.name == shape_part) return shape.shape;
  return font_shape::none;
}

text_unit control_word_text(std::string_view name) {
  word_entry entry = find_word(name);
  if (const text_word* w = entry.text) {
    text_unit unit{w->text, 0, true};
    if (w->text.size() == 1) unit.code_point = static_cast<unsigned char>(w->text[0]);
    // "&#xe5;": one character, written as a reference
    if (w->text.starts_with("&#x") && w->text.find(';') == w->text.size() - 1)
      unit.code_point = hex_value(part(w->text, 3, w->text.size() - 4));
    return unit;
  }
  if (const letter_word* d = entry.letter) return {{}, d->code_point, true};
  if (plain_font_shape(name) != font_shape::none) return {{}, 0, true};
  return {name, 0, false};
}

accent_text read_accent(std::string_view matched) { return accent_reader(matched).read(); }

#include "replace.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "messages.h"
#include "utf8.h"

namespace {

// The code point of the sequence that `first_byte` begins, into `code`;
// false when it is not UTF-8: a byte that begins none, or a sequence cut
// short by a byte that cannot go on it, which stays in the input.
bool decode_sequence(unsigned char first_byte, byte_reader& in, int& code) {
  const int length = sequence_length(first_byte);
  if (length < 2) return false;
  code = lead_bits(first_byte, length);
  for (int i = 1; i < length; ++i) {
    const int next = in.peek();
    if (next == byte_reader::end_of_input) return false;
    const auto byte = static_cast<unsigned char>(next);
    if (!(i == 1 ? fits_after_lead(first_byte, byte) : is_continuation(byte))) return false;
    in.skip(1);
    code = add_continuation(code, byte);
  }
  return true;
}

// Text of a macro that may end in a control word, which a letter written
// next would lengthen.
void write_macro_text(std::string_view text, byte_writer& out) {
  out.write(text);
  if (ends_in_control_word(text)) out.separate_next_letter();
}

// A macro for math mode alone, as the table gives it: $\in${}.
bool is_math_only(std::string_view macro) { return macro.size() >= 3 && macro.ends_with("${}"); }

// The length of the first token or group of `text` as TeX reads a
// macro's argument: a control word with the blanks after it, a control
// symbol, a braced group or one character; 0 for a group left open.
size_t first_argument_length(std::string_view text) {
  if (text.empty()) return 0;
  if (text[0] == '\\') {
    size_t end = 1;
    while (end < text.size() && is_ascii_letter(static_cast<unsigned char>(text[end]))) ++end;
    if (end == 1) return std::min<size_t>(2, text.size());
    while (end < text.size() && text[end] == ' ') ++end;
    return end;
  }
  if (text[0] != '{') return 1;
  int depth = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\\') {
      ++at;
    } else if (text[at] == '{') {
      ++depth;
    } else if (text[at] == '}' && --depth == 0) {
      return at + 1;
    }
  }
  return 0;
}

bool is_one_argument(std::string_view text) {
  return !text.empty() && first_argument_length(text) == text.size();
}

// A math form as a macro before it takes it, whole (\hat, ^):
// \mathord{X} is the group alone, the same ordinary symbol; a relation,
// an operator and the like stay as they are, for their class.
std::string_view as_one_argument(std::string_view math) {
  constexpr std::string_view ord = "\\mathord";
  if (!math.starts_with(ord)) return math;
  const std::string_view group = math.substr(ord.size());
  return group.starts_with('{') && is_one_argument(group) ? group : math;
}

// The math branch A of "\ifmmode A\else B\fi", or empty when the macro
// is not of that form.
std::string_view math_branch(std::string_view macro) {
  constexpr std::string_view ifmmode = "\\ifmmode";
  if (!macro.starts_with(ifmmode) ||
      (macro.size() > ifmmode.size() && is_ascii_letter(static_cast<unsigned char>(macro[ifmmode.size()]))))
    return {};
  // \ifmmode and the blanks after it, which TeX skips.
  const size_t begin = first_argument_length(macro);
  int nested = 0;
  for (size_t at = begin; at < macro.size();) {
    std::string_view rest = macro.substr(at);
    const size_t length = first_argument_length(rest);
    if (length == 0) return {};
    std::string_view word = rest.substr(0, length);
    while (word.ends_with(' ')) word.remove_suffix(1);
    if (word == "\\else" && nested == 0) return macro.substr(begin, at - begin);
    if (word.starts_with("\\if")) ++nested;
    if (word == "\\fi" && --nested < 0) return {};
    at += length;
  }
  return {};
}

// $\in${} is bare \in in math mode. Where the mode is not sure (outside
// any region, where the author's own math may stand, and in a text math
// region, which may sit in a text-mode wrapper such as \text{...}), only
// \ensuremath gives it math.
void write_math_only(std::string_view macro, const region_traits& region, byte_writer& out) {
  if (macro.size() <= 4) return;
  const std::string_view bare = macro.substr(1, macro.size() - 4);
  if (!region.mode_known) {
    out.write("\\ensuremath{");
    out.write(bare);
    out.put('}');
  } else if (region.in_math) {
    write_macro_text(as_one_argument(bare), out);
  } else {
    out.write(macro);
  }
}

// A text macro in math: \text{...}, unless it tests the mode itself.
// Where the mode is sure to be math, that test goes: a macro before the
// character (\hat) would take \ifmmode for its argument. Its math branch
// is written as one argument, braced when it is more than one token (the
// letters with \mathrm, ordinary symbols as the braces make them).
void write_text_macro_in_math(std::string_view macro, const region_traits& region,
                              byte_writer& out) {
  if (macro.starts_with("\\ifmmode")) {
    const std::string_view math = region.mode_known ? math_branch(macro) : std::string_view();
    if (math.empty()) {
      write_macro_text(macro, out);
    } else if (is_one_argument(math)) {
      write_macro_text(math, out);
    } else {
      out.put('{');
      out.write(math);
      out.put('}');
    }
    return;
  }
  out.write("\\text{");
  out.write(macro);
  out.put('}');
}

// The byte that the output goes on with after a macro: region marks
// write nothing, so the one after them. Past what the file holds, or a
// block of marks, there is none.
int next_written_byte(byte_reader& in) {
  const int next = in.peek();
  if (next != region_mark_lead) return next;
  for (size_t at = 0;; at += 2) {
    std::string_view ahead = in.ahead_at_least(at + 2);
    if (ahead.size() <= at) return byte_reader::end_of_input;
    const auto byte = static_cast<unsigned char>(ahead[at]);
    if (ahead.size() == at + 1 || !is_region_mark(byte, static_cast<unsigned char>(ahead[at + 1])))
      return byte;
  }
}

// A macro's closing "{}" only keeps the following letter from running into
// it; before anything but white space a blank does that job.
void write_text_macro(std::string_view macro, byte_reader& in, byte_writer& out) {
  if (macro.size() >= 3 && macro.ends_with("{}")) {
    int next = next_written_byte(in);
    if (next != byte_reader::end_of_input && !is_white_space(next)) {
      out.write(macro.substr(0, macro.size() - 2));
      out.put(' ');
      return;
    }
  }
  write_macro_text(macro, out);
}

// A combining mark's macro, \mxmark{HEX}{ACCENT}: the UTF-16 hex of the
// mark and the accent command that puts it over a letter; false for
// another form.
bool read_mark_macro(std::string_view macro, std::string_view& hex, std::string_view& accent) {
  constexpr std::string_view start = "\\mxmark{";
  if (!macro.starts_with(start) || !macro.ends_with('}')) return false;
  const size_t between = macro.find("}{", start.size());
  if (between == std::string_view::npos) return false;
  hex = macro.substr(start.size(), between - start.size());
  accent = macro.substr(between + 2, macro.size() - between - 3);
  return !hex.empty() && accent.size() >= 2 && accent[0] == '\\' &&
         first_argument_length(accent) == accent.size();
}

void write_utf16_hex(int code, byte_writer& out) {
  constexpr char digits[] = "0123456789ABCDEF";
  auto unit = [&](unsigned value) {
    for (int shift = 12; shift >= 0; shift -= 4) out.put(digits[value >> shift & 15]);
  };
  if (code < 0x10000) {
    unit(static_cast<unsigned>(code));
  } else {
    const auto above = static_cast<unsigned>(code - 0x10000);
    unit(0xD800 | above >> 10);
    unit(0xDC00 | (above & 0x3FF));
  }
}

// A letter and the combining marks after it are one character to a
// reader: when marks with an accent follow, writes the letter, `base` as
// it is written alone, under their accents, \mxcomb{HEX}{ACCENTS}{BASE},
// and takes the marks. False, with nothing done, when none follows.
bool write_with_marks(int code, std::string_view base, pass_state& pass) {
  const int next = pass.in.peek();
  if (next == byte_reader::end_of_input || !may_begin_combining_mark(static_cast<unsigned char>(next)))
    return false;
  std::string hex, accents;
  size_t read = 0;
  for (;;) {
    std::string_view ahead = pass.in.ahead_at_least(read + 2);
    if (ahead.size() < read + 2) break;
    const auto lead = static_cast<unsigned char>(ahead[read]);
    const auto second = static_cast<unsigned char>(ahead[read + 1]);
    if (!may_begin_combining_mark(lead) || !is_continuation(second)) break;
    const int mark = add_continuation(lead_bits(lead, 2), second);
    std::string_view mark_hex, accent;
    if (!is_combining_mark(mark) || !read_mark_macro(pass.macros.find(mark), mark_hex, accent))
      break;
    hex += mark_hex;
    accents += accent;
    read += 2;
  }
  if (read == 0) return false;
  pass.in.skip(read);
  // After a control word a blank, as before the letter alone: the
  // copier writes the letter's blank before it knows of the marks.
  if (pass.out.separating()) pass.out.put(' ');
  pass.out.write("\\mxcomb{");
  write_utf16_hex(code, pass.out);
  pass.out.write(hex);
  pass.out.write("}{");
  pass.out.write(accents);
  pass.out.write("}{");
  pass.out.write(base);
  pass.out.put('}');
  return true;
}

// Whether a letter written in `region` takes the marks after it: in text,
// where accents are text accents.
bool takes_marks(status region) { return !in_math(region); }

// What stands for a character whose macro is `macro`, in the current region.
void write_macro(std::string_view macro, pass_state& pass) {
  const region_traits& region = traits_of(pass.stack.top());
  if (is_math_only(macro)) {
    write_math_only(macro, region, pass.out);
  } else if (region.in_math) {
    write_text_macro_in_math(macro, region, pass.out);
  } else {
    write_text_macro(macro, pass.in, pass.out);
  }
}

void write_ascii(unsigned char byte, pass_state& pass) {
  if (is_ascii_letter(byte) && takes_marks(pass.stack.top())) {
    const char letter = static_cast<char>(byte);
    if (write_with_marks(byte, std::string_view(&letter, 1), pass)) return;
  }
  if (escapes_ascii(pass.stack.top())) {
    if (is_dropped_control(byte)) {
      pass.reports.control_dropped(byte, pass.in);
      return;
    }
    std::string_view escape = text_escape(byte);
    if (!escape.empty()) {
      pass.out.write(escape);
      return;
    }
  }
  pass.out.put(static_cast<char>(byte));
}

}  // namespace


macro_lookup::macro_lookup(const macro_table& table)
    : table_(table), replacement_(table.replacement()) {}

macro_lookup::macro_lookup(const code_point_map& table)
    : own_table_(std::make_unique<macro_table>(table)),
      table_(*own_table_),
      replacement_(table_.replacement()) {}

std::string_view macro_lookup::find_in_table(int code) const {
  size_t at = table_.index_of(code);
  return at == macro_table::npos ? std::string_view() : table_.macro_at(at);
}

bool ends_in_control_word(std::string_view text) {
  size_t letters = text.size();
  while (letters > 0 && is_ascii_letter(static_cast<unsigned char>(text[letters - 1]))) --letters;
  if (letters == text.size()) return false;
  // \\ is a control symbol, so only an odd run of backslashes begins a word.
  std::string_view before = text.substr(0, letters);
  size_t last_other = before.find_last_not_of('\\');
  size_t backslashes = letters - (last_other == std::string_view::npos ? 0 : last_other + 1);
  return backslashes % 2 == 1;
}

void handle_unicode(unsigned char first_byte, pass_state& pass) {
  if (first_byte < 0x80) {
    write_ascii(first_byte, pass);
    return;
  }
  int code = 0;
  if (decode_sequence(first_byte, pass.in, code)) {
    write_code_point(code, pass);
    return;
  }
  pass.reports.invalid_byte(first_byte, pass.in);
  write_macro(pass.macros.replacement(), pass);
}

void write_code_point(int code, pass_state& pass) {
  // Every delimiter lies below U+00A0.
  if (code < 0xA0 && handle_delimiter(code, pass.stack)) return;
  const bool marks_taken = takes_marks(pass.stack.top());
  if (is_latin1_letter(code)) {
    const char byte = static_cast<char>(code);
    if (!marks_taken || !write_with_marks(code, std::string_view(&byte, 1), pass))
      pass.out.put(byte);
    return;
  }
  std::string_view macro = pass.macros.find(code);
  if (macro.empty()) {
    pass.reports.not_found(code, pass.in);
    macro = pass.macros.replacement();
  } else if (marks_taken && !is_math_only(macro) && !is_combining_mark(code)) {
    // In braces no letter can run into it: a closing {} is not needed.
    std::string_view base = macro;
    if (base.size() > 2 && base.ends_with("{}")) base.remove_suffix(2);
    if (write_with_marks(code, base, pass)) return;
  }
  write_macro(macro, pass);
}

bool take_byte_order_mark(pass_state& pass) {
  struct mark {
    std::string_view bytes;
    const char* encoding;
    const char* shown;
  };
  // The longer first: UTF-32LE's begins with UTF-16LE's.
  static constexpr mark other_encodings[] = {
      {std::string_view("\0\0\xFE\xFF", 4), "UTF-32BE", "00 00 FE FF"},
      {std::string_view("\xFF\xFE\0\0", 4), "UTF-32LE", "FF FE 00 00"},
      {"\xFE\xFF", "UTF-16BE", "FE FF"},
      {"\xFF\xFE", "UTF-16LE", "FF FE"},
  };
  std::string_view start = pass.in.ahead_at_least(4);
  if (start.starts_with("\xEF\xBB\xBF")) {
    pass.in.skip(3);
    return true;
  }
  for (const mark& other : other_encodings) {
    if (start.starts_with(other.bytes)) {
      pass.reports.other_encoding(other.encoding, other.shown, pass.in);
      return false;
    }
  }
  return true;
}

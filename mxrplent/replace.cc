#include "replace.h"

#include <array>
#include <charconv>
#include <string>

#include "messages.h"

namespace {

// TeX's special characters, and the ones that form ligatures or
// punctuation spacing, written so that they print as themselves.
constexpr std::array<std::string_view, 128> make_text_escapes() {
  std::array<std::string_view, 128> escapes{};
  escapes['!'] = "!{}";
  escapes['"'] = "{\\mbox{\\char34{}}}";
  escapes['#'] = "\\#";
  escapes['$'] = "\\$";
  escapes['%'] = "\\%";
  escapes['&'] = "\\&";
  escapes['\''] = "'{}";
  escapes['-'] = "-{}";
  escapes['<'] = "<{}";
  escapes['>'] = ">{}";
  escapes['?'] = "?{}";
  escapes['\\'] = "{\\mbox{\\char92{}}}";
  escapes['^'] = "{\\mbox{\\char94{}}}";
  escapes['_'] = "{\\mbox{\\char95{}}}";
  escapes['`'] = "`{}";
  escapes['{'] = "\\{";
  escapes['}'] = "\\}";
  escapes['~'] = "{\\mbox{\\char126{}}}";
  return escapes;
}

constexpr std::array<std::string_view, 128> text_escapes = make_text_escapes();

// The number of bytes after `first_byte` in its sequence; 0 for ASCII and
// for a byte that begins no character.
int continuation_count(unsigned char first_byte) {
  if (first_byte < 0xC0) return 0;
  if (first_byte < 0xE0) return 1;
  if (first_byte < 0xF0) return 2;
  if (first_byte < 0xF8) return 3;
  return 0;
}

// The code point of the sequence that begins with `first_byte`, or 0 for
// a byte that begins none. A sequence cut short by a byte that continues
// nothing counts as such a byte, and that byte stays in the input.
int decode_sequence(unsigned char first_byte, byte_reader& in) {
  int count = continuation_count(first_byte);
  if (count == 0) return 0;
  int code = first_byte & (0x7F >> (count + 1));
  // The whole sequence is usually in the buffer; take it in one go.
  std::string_view ahead = in.ahead();
  if (ahead.size() >= static_cast<size_t>(count)) {
    int complete = code;
    bool continued = true;
    for (int i = 0; i < count; ++i) {
      auto next = static_cast<unsigned char>(ahead[i]);
      continued = continued && (next & 0xC0) == 0x80;
      complete = (complete << 6) | (next & 0x3F);
    }
    if (continued) {
      in.skip(count);
      return complete;
    }
  }
  for (int i = 0; i < count; ++i) {
    int next = in.peek();
    if (next == byte_reader::end_of_input || (next & 0xC0) != 0x80) return 0;
    in.skip(1);
    code = (code << 6) | (next & 0x3F);
  }
  return code;
}

// Built in place: a text with one unknown character throughout reports
// at every character.
void report_not_found(int code) {
  constexpr std::string_view lead = "Not found: 0x";
  char text[lead.size() + 16];
  lead.copy(text, lead.size());
  auto result = std::to_chars(text + lead.size(), text + sizeof text, code, 16);
  report(std::string_view(text, result.ptr));
}

const std::string& macro_for(int code, macro_lookup& macros) {
  if (const std::string* macro = macros.find(code)) return *macro;
  report_not_found(code);
  return macros.replacement();
}

void write_math_macro(std::string_view macro, byte_writer& out) {
  if (macro.size() >= 3 && macro.ends_with("${}")) {
    // $\alpha${} is bare \alpha in math mode.
    if (macro.size() > 4) out.write(macro.substr(1, macro.size() - 4));
  } else if (macro.starts_with("\\ifmmode")) {
    out.write(macro);
  } else {
    out.write("\\text{");
    out.write(macro);
    out.put('}');
  }
}

// A macro's closing "{}" only keeps the following letter from running into
// it; before anything but white space a blank does that job.
void write_text_macro(std::string_view macro, byte_reader& in, byte_writer& out) {
  if (macro.size() >= 3 && macro.ends_with("{}") && !macro.ends_with("${}")) {
    int next = in.peek();
    if (next != byte_reader::end_of_input && !is_white_space(next)) {
      out.write(macro.substr(0, macro.size() - 2));
      out.put(' ');
      return;
    }
  }
  out.write(macro);
}

}  // namespace

macro_lookup::macro_lookup(const macro_table& table)
    : table_(table), replacement_(table.replacement()) {}

macro_lookup::macro_lookup(const code_point_map& table)
    : own_table_(std::make_unique<macro_table>(table)),
      table_(*own_table_),
      replacement_(table_.replacement()) {}

const std::string* macro_lookup::find_in_table(int code) {
  size_t at = table_.index_of(code);
  if (at == macro_table::npos) return nullptr;
  if (made_.empty()) made_.resize(table_.size());
  if (made_[at] == nullptr) made_[at] = &strings_.emplace_front(table_.macro_at(at));
  return made_[at];
}

std::string_view text_escape(unsigned char byte) {
  return byte < text_escapes.size() ? text_escapes[byte] : std::string_view();
}

void handle_unicode(unsigned char first_byte, byte_reader& in, byte_writer& out,
                    status_stack& stack, macro_lookup& macros) {
  if (first_byte < 0x80) {
    std::string_view escape = text_escape(first_byte);
    if (escapes_ascii(stack.top()) && !escape.empty()) {
      out.write(escape);
    } else {
      out.put(static_cast<char>(first_byte));
    }
    return;
  }
  write_code_point(decode_sequence(first_byte, in), in, out, stack, macros);
}

void write_code_point(int code, byte_reader& in, byte_writer& out, status_stack& stack,
                      macro_lookup& macros) {
  // Every delimiter lies below U+00A0.
  if (code < 0xA0 && handle_delimiter(code, stack)) return;
  if (code >= 0xA1 && code <= 0xFF) {
    out.put(static_cast<char>(code));
    return;
  }
  const std::string& macro = macro_for(code, macros);
  if (in_math(stack.top())) {
    write_math_macro(macro, out);
  } else {
    write_text_macro(macro, in, out);
  }
}

#include "replace.h"

#include <array>
#include <charconv>
#include <string>

#include "messages.h"
#include "utf8.h"

namespace {

// The code point of the sequence that begins with `first_byte`, or 0 for
// a byte that begins none. A sequence cut short by a byte that continues
// nothing counts as such a byte, and that byte stays in the input.
int decode_sequence(unsigned char first_byte, byte_reader& in) {
  int length = sequence_length(first_byte);
  if (length < 2) return 0;
  int code = lead_bits(first_byte, length);
  for (int i = 1; i < length; ++i) {
    int next = in.peek();
    if (next == byte_reader::end_of_input || !is_continuation(static_cast<unsigned char>(next)))
      return 0;
    in.skip(1);
    code = add_continuation(code, static_cast<unsigned char>(next));
  }
  return code;
}

// Text of a macro that may end in a control word, which a letter written
// next would lengthen.
void write_macro_text(std::string_view text, byte_writer& out) {
  out.write(text);
  if (ends_in_control_word(text)) out.separate_next_letter();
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

std::string_view macro_for(int code, macro_lookup& macros) {
  std::string_view macro = macros.find(code);
  if (!macro.empty()) return macro;
  report_not_found(code);
  return macros.replacement();
}

// The text that stands for `macro` in a math or text math region.
// $\alpha${} is bare \alpha in math mode; a text math region may sit in a
// text-mode wrapper such as \text{...}, where only \ensuremath gives it math.
void write_math_macro(std::string_view macro, status region, byte_writer& out) {
  if (macro.size() >= 3 && macro.ends_with("${}")) {
    if (macro.size() <= 4) return;
    std::string_view bare = macro.substr(1, macro.size() - 4);
    if (region == status::text_math) {
      out.write("\\ensuremath{");
      out.write(bare);
      out.put('}');
    } else {
      write_macro_text(bare, out);
    }
  } else if (macro.starts_with("\\ifmmode")) {
    write_macro_text(macro, out);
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
  write_macro_text(macro, out);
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
  if (is_latin1_letter(code)) {
    out.put(static_cast<char>(code));
    return;
  }
  std::string_view macro = macro_for(code, macros);
  if (in_math(stack.top())) {
    write_math_macro(macro, stack.top(), out);
  } else {
    write_text_macro(macro, in, out);
  }
}

void handle_first_character(byte_reader& in, byte_writer& out, status_stack& stack,
                            macro_lookup& macros) {
  int first = in.get();
  if (first == byte_reader::end_of_input) return;
  // Only EF leads the three bytes EF BB BF that decode to U+FEFF.
  if (first != 0xEF) {
    handle_unicode(static_cast<unsigned char>(first), in, out, stack, macros);
    return;
  }
  int code = decode_sequence(static_cast<unsigned char>(first), in);
  if (code != byte_order_mark) write_code_point(code, in, out, stack, macros);
}

#include "text_pass.h"

#include <span>
#include <string_view>

#include "copier/copier.h"
#include "messages.h"
#include "pass_reports.h"
#include "replace.h"
#include "utf8.h"
#include "written_macros.h"

namespace {

// The character at the read position, which the copier left for
// handle_unicode; decoded here when it is wholly in the buffer.
void handle_next_character(pass_state& pass) {
  std::string_view ahead = pass.in.ahead();
  if (ahead.size() >= 4) {
    size_t length = 0;
    int code = decode_in_hand(reinterpret_cast<const unsigned char*>(ahead.data()), length);
    if (length != 0) {
      pass.in.skip(length);
      write_code_point(code, pass);
      return;
    }
  }
  handle_unicode(static_cast<unsigned char>(pass.in.get()), pass);
}

// At the start of a file, its byte-order mark; a file in another
// encoding is left out whole.
void take_file_start(pass_state& pass) {
  if (take_byte_order_mark(pass)) return;
  const size_t file = pass.in.file_number();
  for (std::string_view ahead = pass.in.ahead(); !ahead.empty() && pass.in.file_number() == file;
       ahead = pass.in.ahead())
    pass.in.skip(ahead.size());
}

status_stack start_pass() {
  status_stack stack;
  stack.push(status::outside);
  return stack;
}

// Once the output has failed, the write error is all there is to say.
void end_pass(status_stack& stack, byte_writer& out) {
  stack.pop();
  if (out.flush() && !stack.empty()) report("Not all delimiters were closed");
}

}  // namespace

bool process_tex_file_with(const copier_target& target, byte_reader& in, byte_writer& out,
                           const macro_table& table, character_names& names) {
  status_stack stack = start_pass();
  macro_lookup macros(table);
  pass_reports reports(names);
  pass_state pass{in, out, stack, macros, reports};
  written_macros known;
  copy_state copying{stack, known, macros, out};
  while (!out.failed()) {
    if (in.ahead().empty()) break;
    if (in.begins_file()) {
      take_file_start(pass);
      continue;
    }
    // Bytes after a control word go one at a time until one is written.
    if (!out.separating()) {
      copied done = target.copy(in.ahead(), out.room(), copying);
      // The counts are relative to where the streams stand now.
      std::string_view ahead = in.ahead();
      std::span<char> room = out.room();
      in.skip(done.read);
      out.commit(done.written);
      if (done.read == ahead.size() || done.written == room.size()) continue;
    }
    handle_next_character(pass);
  }
  end_pass(stack, out);
  return reports.input_was_utf8();
}

bool process_tex_file(byte_reader& in, byte_writer& out, const macro_table& table,
                      character_names& names) {
  return process_tex_file_with(chosen_copier_targets().front(), in, out, table, names);
}

bool process_tex_file_by_byte(byte_reader& in, byte_writer& out, const macro_table& table,
                              character_names& names) {
  status_stack stack = start_pass();
  macro_lookup macros(table);
  pass_reports reports(names);
  pass_state pass{in, out, stack, macros, reports};
  while (!out.failed() && in.peek() != byte_reader::end_of_input) {
    if (in.begins_file()) {
      take_file_start(pass);
      continue;
    }
    handle_unicode(static_cast<unsigned char>(in.get()), pass);
  }
  end_pass(stack, out);
  return reports.input_was_utf8();
}

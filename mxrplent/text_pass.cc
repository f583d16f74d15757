#include "text_pass.h"

#include <span>
#include <string_view>

#include "copier/copier.h"
#include "written_macros.h"
#include "delimiters.h"
#include "messages.h"
#include "replace.h"
#include "utf8.h"

namespace {

// The character at the read position, which the copier left for
// handle_unicode; decoded here when it is wholly in the buffer.
void handle_next_character(std::string_view ahead, byte_reader& in, byte_writer& out,
                           status_stack& stack, macro_lookup& macros) {
  if (ahead.size() >= 4) {
    size_t length = 0;
    int code = decode_in_hand(reinterpret_cast<const unsigned char*>(ahead.data()), length);
    if (length != 0) {
      in.skip(length);
      write_code_point(code, in, out, stack, macros);
      return;
    }
  }
  handle_unicode(static_cast<unsigned char>(in.get()), in, out, stack, macros);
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

void process_tex_file_with(const copier_target& target, byte_reader& in, byte_writer& out,
                           const macro_table& table) {
  copy_function copy = target.copy;
  status_stack stack = start_pass();
  macro_lookup macros(table);
  written_macros known;
  copy_state state{stack, known, macros, out};
  handle_first_character(in, out, stack, macros);
  while (!out.failed()) {
    if (in.ahead().empty()) break;
    // Bytes after a control word go one at a time until one is written.
    if (!out.separating()) {
      copied done = copy(in.ahead(), out.room(), state);
      // The counts are relative to where the streams stand now.
      std::string_view ahead = in.ahead();
      std::span<char> room = out.room();
      in.skip(done.read);
      out.commit(done.written);
      if (done.read == ahead.size() || done.written == room.size()) continue;
    }
    handle_next_character(in.ahead(), in, out, stack, macros);
  }
  end_pass(stack, out);
}

void process_tex_file(byte_reader& in, byte_writer& out, const macro_table& table) {
  process_tex_file_with(chosen_copier_targets().front(), in, out, table);
}

void process_tex_file_by_byte(byte_reader& in, byte_writer& out,
                              const macro_table& table) {
  status_stack stack = start_pass();
  macro_lookup macros(table);
  handle_first_character(in, out, stack, macros);
  for (int byte = in.get(); byte != byte_reader::end_of_input && !out.failed();
       byte = in.get())
    handle_unicode(static_cast<unsigned char>(byte), in, out, stack, macros);
  end_pass(stack, out);
}

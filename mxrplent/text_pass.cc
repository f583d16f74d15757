#include "text_pass.h"

#include <array>

#include "delimiters.h"
#include "messages.h"
#include "replace.h"

namespace {

// Bytes that handle_unicode would copy unchanged, outside text regions
// and inside them.
struct plain_bytes {
  std::array<bool, 256> elsewhere{};
  std::array<bool, 256> in_text{};

  plain_bytes() {
    for (int byte = 0; byte < 0x80; ++byte) {
      elsewhere[byte] = true;
      in_text[byte] = text_escape(static_cast<unsigned char>(byte)).empty();
    }
  }
};

const plain_bytes plain;

size_t plain_run_length(std::string_view ahead, status region) {
  const std::array<bool, 256>& is_plain =
      region == status::text || region == status::text_math ? plain.in_text : plain.elsewhere;
  size_t length = 0;
  while (length < ahead.size() && is_plain[static_cast<unsigned char>(ahead[length])])
    ++length;
  return length;
}

status_stack start_pass() {
  status_stack stack;
  stack.push(status::outside);
  return stack;
}

void end_pass(status_stack& stack) {
  stack.pop();
  if (!stack.empty()) report("Not all delimiters were closed");
}

}  // namespace

void process_tex_file(byte_reader& in, byte_writer& out, const code_point_map& table) {
  status_stack stack = start_pass();
  while (!out.failed()) {
    std::string_view ahead = in.ahead();
    if (ahead.empty()) break;
    size_t run = plain_run_length(ahead, stack.top());
    out.write(ahead.substr(0, run));
    in.skip(run);
    if (run == ahead.size()) continue;
    handle_unicode(static_cast<unsigned char>(in.get()), in, out, stack, table);
  }
  end_pass(stack);
}

void process_tex_file_by_byte(byte_reader& in, byte_writer& out,
                              const code_point_map& table) {
  status_stack stack = start_pass();
  for (int byte = in.get(); byte != byte_reader::end_of_input && !out.failed();
       byte = in.get())
    handle_unicode(static_cast<unsigned char>(byte), in, out, stack, table);
  end_pass(stack);
}

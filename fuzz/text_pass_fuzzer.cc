// The replacer's text pass over arbitrary input, with a small table read
// from the fuzzer's bytes. Layout: one byte for the size of the input's
// blocks, one for the length of the table text, the table text, then the
// input. The pass that copies runs of bytes must write and report exactly
// what the byte-by-byte pass does; and while every macro is ASCII, no byte
// from 0x80 to 0xA0 is ever written.
#include <cstdint>
#include <string>
#include <string_view>

#include "byte_io.h"
#include "dingbats.h"
#include "entity_table.h"
#include "messages.h"
#include "property.h"
#include "table_check.h"
#include "text_pass.h"

namespace {
const bool named = (set_program_name("mxrplent"), true);
}  // namespace

namespace {

using text_pass = void (*)(byte_reader&, byte_writer&, const macro_table&);

struct pass_result {
  std::string out;
  std::string messages;
};

pass_result run_pass(text_pass pass, std::string_view input, size_t block_size,
                     const code_point_map& table) {
  pass_result result;
  captured_messages capture;
  byte_reader in(input, block_size);
  {
    byte_writer out(result.out);
    pass(in, out, table);
    if (!out.flush()) property_failed("writing to a string failed");
  }
  result.messages = capture.text();
  return result;
}

bool macros_are_ascii(const code_point_map& table) {
  for (const auto& [code, e] : table)
    for (char c : e.latex_macro)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t block_size = data[0] < 128 ? 1 + data[0] % 32 : 65536;
  size_t table_length = std::min<size_t>(data[1], size - 2);
  std::istringstream table_text(std::string(bytes.substr(2, table_length)));
  std::string_view input = bytes.substr(2 + table_length);

  code_point_map table;
  read_entities(table_text, table);
  add_dingbat_macros(table);

  pass_result fast = run_pass(process_tex_file, input, block_size, table);
  pass_result plain = run_pass(process_tex_file_by_byte, input, 65536, table);
  EXPECT_PROPERTY(fast.out == plain.out, fast.out + "\n<=>\n" + plain.out);
  EXPECT_PROPERTY(fast.messages == plain.messages, fast.messages + "\n<=>\n" + plain.messages);
  if (macros_are_ascii(table)) {
    for (char c : fast.out) {
      auto u = static_cast<unsigned char>(c);
      EXPECT_PROPERTY(u < 0x80 || u > 0xA0, fast.out);
    }
  }
  return 0;
}

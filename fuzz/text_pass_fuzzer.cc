// The replacer's text pass over arbitrary input, with a small table read
// from the fuzzer's bytes. Layout: one byte for the size of the input's
// blocks, one for the length of the table text, the table text, then the
// input. The pass that copies runs of bytes must write and report exactly
// what the byte-by-byte pass does, with every block copier that this
// processor runs (MXRPLENT_TARGET picks one), not only the fastest, and say
// alike whether the input was UTF-8; and while every macro is ASCII, no byte
// from 0x80 to 0xA0 is ever written. The input's bytes also drive the
// status stack, as pushes and pops, against a plain stack.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "copier/copier.h"
#include "byte_io.h"
#include "dingbats.h"
#include "entity_table.h"
#include "messages.h"
#include "property.h"
#include "status_stack.h"
#include "table_check.h"
#include "text_pass.h"

namespace {
const bool named = (set_program_name("mxrplent"), true);
}  // namespace

namespace {

struct pass_result {
  std::string out;
  std::string messages;
  bool utf8 = true;
};

template <class Pass>
pass_result run_pass(const Pass& pass, std::string_view input, size_t block_size,
                     const code_point_map& table) {
  pass_result result;
  captured_messages capture;
  byte_reader in(input, block_size);
  character_names no_names("");
  {
    byte_writer out(result.out);
    result.utf8 = pass(in, out, table, no_names);
    if (!out.flush()) property_failed("writing to a string failed");
  }
  result.messages = capture.text();
  return result;
}

// Bits 0-1 of a byte: a status; bit 2 set: push it, else pop. Pushes
// repeat the last few, so that runs of every length come about.
void check_status_stack(std::string_view ops) {
  status_stack stack;
  std::vector<status> plain;
  for (char op : ops) {
    auto byte = static_cast<unsigned char>(op);
    if ((byte & 4) != 0 || plain.empty()) {
      size_t back = byte >> 3;
      status next = back != 0 && back <= plain.size() ? plain[plain.size() - back]
                                                      : static_cast<status>(byte & 3);
      for (int i = 0; i < 1 + (byte >> 6); ++i) {
        stack.push(next);
        plain.push_back(next);
      }
    } else {
      stack.pop();
      plain.pop_back();
    }
    EXPECT_PROPERTY(stack.empty() == plain.empty(), ops);
    if (!plain.empty()) EXPECT_PROPERTY(stack.top() == plain.back(), ops);
  }
}

bool macros_are_ascii(const code_point_map& table) {
  for (const auto& [code, e] : table)
    for (char c : e.latex_macro)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

// Says once which copiers run and which are skipped on this machine.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string run, skipped;
  for (const copier_target& target : compiled_copier_targets()) {
    bool chosen = false;
    for (const copier_target& used : chosen_copier_targets()) chosen = chosen || used.target == target.target;
    (chosen ? run : skipped) += std::string(" ") + target.name;
  }
  std::fprintf(stderr, "fuzz_text_pass: copiers run:%s; skipped:%s\n", run.c_str(),
               skipped.empty() ? " none" : skipped.c_str());
  return 0;
}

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

  pass_result plain = run_pass(process_tex_file_by_byte, input, 65536, table);
  for (const copier_target& target : chosen_copier_targets()) {
    auto with_target = [&target](byte_reader& in, byte_writer& out, const code_point_map& t,
                                 character_names& names) {
      return process_tex_file_with(target, in, out, t, names);
    };
    pass_result fast = run_pass(with_target, input, block_size, table);
    EXPECT_PROPERTY(fast.out == plain.out, std::string(target.name) + ": " + fast.out + "\n<=>\n" + plain.out);
    EXPECT_PROPERTY(fast.messages == plain.messages,
                    std::string(target.name) + ": " + fast.messages + "\n<=>\n" + plain.messages);
    EXPECT_PROPERTY(fast.utf8 == plain.utf8, std::string(target.name) + ": UTF-8 or not");
  }
  if (macros_are_ascii(table)) {
    for (char c : plain.out) {
      auto u = static_cast<unsigned char>(c);
      EXPECT_PROPERTY(u < 0x80 || u > 0xA0, plain.out);
    }
  }
  check_status_stack(input);
  return 0;
}

// What the text pass's tests and the copiers' share: a pass run over a
// string, a small table, every copier that runs here, and the comparison
// of each with the byte-by-byte pass.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "copier/copier.h"
#include "dingbats.h"
#include "text_pass.h"

namespace pass_test {

struct pass_result {
  std::string out;
  std::string err;
  bool utf8 = true;  // what the pass returned
};

// No file of names: messages give the place alone.
inline character_names& no_names() {
  static character_names names("");
  return names;
}

template <class Pass>
pass_result run_pass(const Pass& pass, const std::string& input, const code_point_map& table,
                     size_t block_size = 65536, character_names& names = no_names()) {
  pass_result result;
  byte_reader in(input, block_size);
  testing::internal::CaptureStderr();
  {
    byte_writer out(result.out);
    result.utf8 = pass(in, out, table, names);
    out.flush();
  }
  result.err = testing::internal::GetCapturedStderr();
  return result;
}

inline code_point_map make_table() {
  code_point_map table;
  table[0x2026].latex_macro = "\\ldots{}";
  table[0x3B1].latex_macro = "$\\alpha${}";
  table[0x2014].latex_macro = "\\textemdash{}";
  table[0xFFFD].latex_macro = "\\replacechar ";
  // Longer than the copier keeps, and two that share a slot with \ldots{}
  // (their last ten bits and those of their block of 1024 give the same).
  table[0x2427].latex_macro = "\\somewhatlongmacroname{with}{two}{arguments}\\andmore{}";
  table[0x2824].latex_macro = "$\\beta${}";
  table[0x2C25].latex_macro = "\\ifmmode\\gamma\\else\\textgamma\\fi{}";
  // Ending in a control word in math, everywhere, and beginning with a
  // letter; and one that writes nothing in math.
  table[0x2202].latex_macro = "$\\partial${}";
  table[0x153].latex_macro = "\\oe";
  table[0x2C27].latex_macro = "ab";
  table[0x2C28].latex_macro = "${}";
  // Combining marks: an acute, a dot below, and one with another form.
  table[0x301].latex_macro = "\\mxmark{0301}{\\'}";
  table[0x323].latex_macro = "\\mxmark{0323}{\\d}";
  table[0x308].latex_macro = "\\mxchar{0308}{\\textasciidieresis}";
  add_dingbat_macros(table);
  return table;
}

inline const code_point_map table = make_table();

// Every block copier that this machine can run, as a pass to compare.
struct copier_pass {
  const char* name;
  const copier_target* target;

  bool operator()(byte_reader& in, byte_writer& out, const code_point_map& t,
                  character_names& names) const {
    return process_tex_file_with(*target, in, out, t, names);
  }
};

inline std::vector<copier_pass> supported_copier_passes() {
  std::vector<copier_pass> passes;
  for (const copier_target& target : chosen_copier_targets())
    passes.push_back({target.name, &target});
  return passes;
}

inline const std::vector<copier_pass> copier_passes = supported_copier_passes();

// Compares every copier, at several block sizes of the input, with the
// byte-by-byte pass.
inline void expect_same_as_byte_by_byte(const std::string& input) {
  pass_result reference = run_pass(process_tex_file_by_byte, input, table);
  for (const copier_pass& copier : copier_passes) {
    for (size_t block : {1, 3, 16, 17, 31, 64, 65, 97, 65536}) {
      pass_result fast = run_pass(copier, input, table, block);
      ASSERT_EQ(fast.out, reference.out)
          << copier.name << " block " << block << " " << testing::PrintToString(input);
      ASSERT_EQ(fast.err, reference.err)
          << copier.name << " block " << block << " " << testing::PrintToString(input);
      ASSERT_EQ(fast.utf8, reference.utf8)
          << copier.name << " block " << block << " " << testing::PrintToString(input);
    }
  }
}


}  // namespace pass_test

// refscrub over arbitrary standard input. Besides ending cleanly, every
// run must keep these: status 0 with nothing on standard error, or 1 with
// reports of the input's lines ("unclosed", control characters, bytes that
// are not UTF-8), and the final newline; or status 2 with one fatal line,
// which only an input of 8192 bytes or more can bring.
// A run that ends is well-formed XML character data once wrapped in one
// element; and no byte outside the texts that the rules write of their
// own is ever written more often than the input holds it, but for one
// for each \char.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "program_harness.h"
#include "property.h"
#include "xml_markup.h"

#define main refscrub_main
#include "refscrub.cc"
#undef main

namespace {

// The markup and fixed texts of the rules; the tables' texts are added.
constexpr std::string_view fixed_texts =
    "&#x0123456789abcdef;&amp;<span width=\"0.2em\"/><sup></sup><u></u>&#160;&#8211;&#8212;"
    "<m>{}</m><url></url><em></em><sub></sub>&lt;&gt;$%#-\n ()[]"  // [] and () of biblatex's wrappers
    "\xef\xbf\xbd";  // U+FFFD for a byte that is not UTF-8

std::array<bool, 256> vocabulary() {
  std::array<bool, 256> in{};
  auto add = [&](std::string_view text) {
    for (char c : text) in[static_cast<unsigned char>(c)] = true;
  };
  add(fixed_texts);
  for (const text_word& w : text_words) add(w.text);
  for (const text_word& s : control_symbols) add(s.text);
  for (const accent_mark& a : accent_marks) add(a.alone);
  return in;
}

std::array<size_t, 256> byte_counts(std::string_view text) {
  std::array<size_t, 256> counts{};
  for (char c : text) ++counts[static_cast<unsigned char>(c)];
  return counts;
}

bool only_unclosed_reports(std::string_view err) {
  if (err.empty()) return false;
  for (size_t start = 0; start < err.size();) {
    size_t end = err.find('\n', start);
    if (end == std::string_view::npos) return false;
    std::string_view line = err.substr(start, end - start);
    bool input_report = line.ends_with(" at end of input") || line.ends_with(" at end of paragraph") ||
                        line.ends_with(" dropped") || line.ends_with(" with --input-encoding");
    if (!line.starts_with("refscrub: line ") || !input_report) return false;
    start = end + 1;
  }
  return true;
}

void check(std::string_view input, const program_run& run) {
  if (run.status == 0 || run.status == 1) {
    EXPECT_PROPERTY(run.status == 0 ? run.err.empty() : only_unclosed_reports(run.err), input);
    EXPECT_PROPERTY(!run.out.empty() && run.out.back() == '\n', input);
    EXPECT_PROPERTY(xml_markup::well_formed(run.out), input);
  } else {
    EXPECT_PROPERTY(run.status == 2 && input.size() >= 8192, input);
    EXPECT_PROPERTY(run.err == "token too large, exceeds YYLMAX\n" ||
                        run.err == "input buffer overflow, can't enlarge buffer because scanner uses REJECT\n",
                    input);
  }
  static const std::array<bool, 256> own = vocabulary();
  auto in = byte_counts(input);
  auto out = byte_counts(run.out);
  // \char gives the character of its number, one each.
  size_t character_codes = 0;
  for (size_t at = input.find("\\char"); at != std::string_view::npos; at = input.find("\\char", at + 1))
    ++character_codes;
  for (int byte = 0; byte < 256; ++byte)
    EXPECT_PROPERTY(own[byte] || out[byte] <= in[byte] + character_codes, input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  check(input, run_as_process(input, refscrub_main, "refscrub", reset_scanner));
  return 0;
}

// refscrub over arbitrary standard input. Besides ending cleanly, every
// run must keep these: status 0 with nothing on standard error and the
// final newline, or status 2 with one fatal line, which only an input of
// 8192 bytes or more can bring; and no byte outside the fixed output
// texts is ever written more often than the input holds it.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "program_harness.h"
#include "property.h"

#define main refscrub_main
#include "refscrub.cc"
#undef main

namespace {

// Every text the rules write of their own.
constexpr std::string_view vocabulary =
    "&#x0123456789abcdef;OEoe&amp;<span width=\"0.2em\"/><sup></sup><u></u>&#160;"
    "&#8211;&#8212;<m>{}</m><url></url><em></em>&lt;&gt;$%#-\n";

void reset_scanner() { yylex_destroy(); }

bool in_vocabulary(unsigned char byte) {
  return vocabulary.find(static_cast<char>(byte)) != std::string_view::npos;
}

std::array<size_t, 256> byte_counts(std::string_view text) {
  std::array<size_t, 256> counts{};
  for (char c : text) ++counts[static_cast<unsigned char>(c)];
  return counts;
}

void check(std::string_view input, const program_run& run) {
  EXPECT_PROPERTY(run.status == 0 || run.status == 2, run.err);
  if (run.status == 0) {
    EXPECT_PROPERTY(run.err.empty(), run.err);
    EXPECT_PROPERTY(!run.out.empty() && run.out.back() == '\n', run.out);
  } else {
    EXPECT_PROPERTY(input.size() >= 8192, input);
    EXPECT_PROPERTY(run.err == "token too large, exceeds YYLMAX\n" ||
                        run.err ==
                            "input buffer overflow, can't enlarge buffer because scanner uses REJECT\n",
                    run.err);
  }
  auto in = byte_counts(input);
  auto out = byte_counts(run.out);
  for (int byte = 0; byte < 256; ++byte)
    EXPECT_PROPERTY(in_vocabulary(static_cast<unsigned char>(byte)) || out[byte] <= in[byte],
                    run.out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  check(input, run_as_process(input, refscrub_main, reset_scanner));
  return 0;
}

// A broken property ends the run like a crash, saying which one and on
// what text, so that the saved input is easy to read back.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

[[noreturn]] inline void property_failed(const char* property, std::string_view text = {}) {
  std::fprintf(stderr, "property broken: %s\n", property);
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f && u != '\\') std::fputc(u, stderr);
    else std::fprintf(stderr, "\\x%02x", u);
  }
  std::fputc('\n', stderr);
  std::abort();
}

#define EXPECT_PROPERTY(condition, text) \
  do {                                   \
    if (!(condition)) property_failed(#condition, text); \
  } while (0)

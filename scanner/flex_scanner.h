// The scanner runtime as a flex rule file uses it: include this once, in
// the definitions section of the rule file, and define
// reset_rule_state() for the rules' own variables.
#pragma once

#include "scanner_runtime.h"

// Reads of up to 8192 bytes into a buffer of 16384 that is never
// enlarged, whatever the platform's flex defaults.
#define YY_READ_BUF_SIZE 8192
static_assert(YY_BUF_SIZE == 16384, "the read buffer holds 16384 bytes");

// C linkage, so that libfl finds the scanner it was built to call.
#define YY_DECL extern "C" int yylex()
#define YY_INPUT(buf, result, max_size) (result) = scanner_read(buf, max_size)
#define YY_FATAL_ERROR(msg) scanner_fatal(msg)
#define ECHO scanner_echo(yytext, yyleng, scanner_buffer_end())

// Where the valid bytes of the read buffer end: the last byte read.
static inline const char* scanner_buffer_end() {
  return YY_CURRENT_BUFFER_LVALUE->yy_ch_buf + yy_n_chars;
}

// In an action flex keeps the byte after yytext aside, a NUL in its place.
// An action that reads or changes the buffer beyond yytext lets it back
// first, and has flex keep it again before it gives back or reads on.
static inline void release_held_byte() { *yy_c_buf_p = yy_hold_char; }
static inline void hold_byte_again() {
  yy_hold_char = *yy_c_buf_p;
  *yy_c_buf_p = '\0';
}

// The line ends of the input before the current match.
static inline int64_t line_ends_before_match() {
  release_held_byte();
  int64_t ends = scanner_line_ends_before(yytext, YY_CURRENT_BUFFER_LVALUE->yy_ch_buf, scanner_buffer_end());
  hold_byte_again();
  return ends;
}

// Takes the byte at `where` in the read buffer (yytext and after) out of
// the rules' sight.
static inline void stand_in(char* where) { scanner_stand_in(where, scanner_buffer_end()); }

// The input byte at `where` in the read buffer (yytext and after).
static inline char text_byte(const char* where) {
  if (*where != nul_stand_in) return *where;
  return scanner_original_byte(*where, where, scanner_buffer_end());
}

#ifndef YY_NO_INPUT
// The next raw input byte, bypassing the rules, or EOF at the end of the
// input: only there does input() give 0, since no NUL reaches it.
static int yyinput();
static inline int raw_input() {
  int c = yyinput();
  if (c == 0) return EOF;
  // input() leaves a NUL in the byte's place: it goes back, so that the
  // buffer keeps the input's bytes, whose line ends are counted there.
  yy_c_buf_p[-1] = static_cast<char>(c);
  return static_cast<unsigned char>(scanner_original_byte(static_cast<char>(c), yy_c_buf_p - 1,
                                                         scanner_buffer_end()));
}
#endif

// The read buffer is never enlarged; other blocks (a state stack) grow.
void* yyrealloc(void* block, yy_size_t size) {
  return scanner_realloc(block, size,
                         YY_CURRENT_BUFFER ? YY_CURRENT_BUFFER_LVALUE->yy_ch_buf : nullptr);
}

int yylex_destroy();
static void reset_rule_state();

// The one way to start a fresh run inside another program: flex's
// buffers and start state, the runtime's input and output, and the
// rules' own variables.
void reset_scanner() {
  yylex_destroy();
  scanner_runtime_reset();
  reset_rule_state();
}

// One-line messages on standard error, prefixed with the program's name.
#pragma once

#include <string_view>

// The name that begins every message; each program sets it first thing
// in main. Until then it is "mxfilters".
void set_program_name(const char* name);
const char* program_name();

// Writes "NAME: " text and a newline on standard error and flushes it.
void report(std::string_view text);

// Writes `line` and a newline on standard error as it stands.
void write_message_line(std::string_view line);

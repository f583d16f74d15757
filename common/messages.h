// One-line messages on standard error, prefixed with the program's name.
#pragma once

#include <string_view>

// Defined once by each program ("mxcrent", "mxrplent").
extern const char* const program_name;

// Writes "NAME: " text and a newline on standard error and flushes it.
void report(std::string_view text);

// The dingbat characters of the pifont dingbat font, which the replacer
// always writes as \ding{n}, whatever the entity table says for them.
#pragma once

#include <span>

#include "entity_table.h"
#include "macro_table.h"

inline constexpr int first_dingbat = 33;
inline constexpr int last_dingbat = 254;

// The code point of dingbat number n, for n from 33 to 254; 0 for the
// numbers that are no character (127 to 160, 240).
int dingbat_code_point(int n);

// Every dingbat's code point with its macro "\ding{n}", in ascending
// order of code point.
std::span<const code_macro> dingbat_macros();

// Gives each dingbat's code point the macro "\ding{n}", keeping its name.
void add_dingbat_macros(code_point_map& table);
void add_dingbat_macros(macro_table& table);

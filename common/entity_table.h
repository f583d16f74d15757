// The entity table file "mxents.txt": one line per code point, in order,
//   0xHEX<tab>NAME<blanks to 25 columns>"MACRO"
// with empty lines marking larger gaps between code points.
#pragma once

#include <iosfwd>
#include <map>

#include "entity.h"

using code_point_map = std::map<int, entity>;

// Writes every record with a macro; records without one are left out.
void write_entity_file(std::ostream& out, const code_point_map& table);

// Reads entries until the input gives out, a later entry for a code point
// replacing an earlier one; then makes sure U+FFFD has a macro.
void read_entities(std::istream& in, code_point_map& table);

// Reads the name and the quoted macro of one entry whose code token has
// been read already.
std::istream& operator>>(std::istream& in, entity& e);

// What U+FFFD stands for when the table gives it nothing.
inline constexpr int replacement_character = 0xFFFD;
inline constexpr const char* default_replacement_macro = "\\replacechar ";

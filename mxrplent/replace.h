// One character of the text pass: decoding it from UTF-8 and writing what
// stands for it in the current region.
#pragma once

#include <string_view>

#include "byte_io.h"
#include "delimiters.h"
#include "entity_table.h"

// What an ASCII byte is written as in text and text math regions; empty
// for a byte that stays as it is.
std::string_view text_escape(unsigned char byte);

// Handles the character that begins with `first_byte`, which the caller
// has just read from `in`: reads the rest of its UTF-8 sequence, and may
// peek at the byte after it, which stays in `in`.
void handle_unicode(unsigned char first_byte, byte_reader& in, byte_writer& out,
                    status_stack& stack, const code_point_map& table);

// The text pass: every byte of the input through handle_unicode, each
// file's byte-order mark, and the check that every region opened was
// closed.
#pragma once

#include "byte_io.h"
#include "character_names.h"
#include "macro_table.h"

struct copier_target;

// Copies each run of bytes that needs no attention in one piece, with the
// best block copier that this processor runs (or the one that the
// environment forces; see copier/copier.h). Returns whether all of the
// input was UTF-8: no byte reported as not UTF-8, and no file skipped for
// the byte-order mark of another encoding. `names` names the characters
// that messages are about.
bool process_tex_file(byte_reader& in, byte_writer& out, const macro_table& table,
                      character_names& names);

// The same with the copier of `target`, which must run here.
bool process_tex_file_with(const copier_target& target, byte_reader& in, byte_writer& out,
                           const macro_table& table, character_names& names);

// The same pass a byte at a time; the plain reference for the one above.
bool process_tex_file_by_byte(byte_reader& in, byte_writer& out, const macro_table& table,
                              character_names& names);

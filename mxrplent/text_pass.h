// The text pass: every byte of the input through handle_unicode, and the
// check that every region opened was closed.
#pragma once

#include "byte_io.h"
#include "macro_table.h"

struct copier_target;

// Copies each run of bytes that needs no attention in one piece, with the
// best block copier that this processor runs (or the one that the
// environment forces; see copier/copier.h).
void process_tex_file(byte_reader& in, byte_writer& out, const macro_table& table);

// The same with the copier of `target`, which must run here.
void process_tex_file_with(const copier_target& target, byte_reader& in, byte_writer& out,
                           const macro_table& table);

// The same pass a byte at a time; the plain reference for the one above.
void process_tex_file_by_byte(byte_reader& in, byte_writer& out,
                              const macro_table& table);

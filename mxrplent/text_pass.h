// The text pass: every byte of the input through handle_unicode, and the
// check that every region opened was closed.
#pragma once

#include "byte_io.h"
#include "macro_table.h"

// Copies each run of bytes that needs no attention in one piece.
void process_tex_file(byte_reader& in, byte_writer& out, const macro_table& table);

// The ways of copying a block of plain text that process_tex_file picks
// from at run time, the fastest that the processor supports.
enum class block_copier { portable, ssse3, avx512 };
bool block_copier_supported(block_copier copier);
void process_tex_file_with(block_copier copier, byte_reader& in, byte_writer& out,
                           const macro_table& table);

// The same pass a byte at a time; the plain reference for the one above.
void process_tex_file_by_byte(byte_reader& in, byte_writer& out,
                              const macro_table& table);

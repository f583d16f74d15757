// The table reader as first written, over a stream with formatted
// extraction: the reference that the reader of table texts must agree
// with, for tests and fuzz targets.
#pragma once

#include <istream>
#include <limits>
#include <string>

#include "entity_table.h"

// Reads the name and the quoted macro of one entry whose code token has
// been read already.
inline std::istream& read_stream_entry(std::istream& in, entity& e) {
  in >> e.name;
  std::string rest;
  std::getline(in, rest);
  size_t first = rest.find('"');
  size_t last = rest.rfind('"');
  if (first == std::string::npos) {
    rest.clear();
  } else {
    rest = rest.substr(first, last - first + 1);
    if (rest.size() > 1) rest = rest.substr(1, rest.size() - 2);
  }
  e.latex_macro = rest;
  return in;
}

inline void read_entities_from_stream(std::istream& in, code_point_map& table) {
  std::string token;
  while (in >> token) {
    if (token[0] == '#') {
      in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
      continue;
    }
    entity e;
    if (!read_stream_entry(in, e)) break;
    if (e.latex_macro.empty()) continue;
    entity& stored = table[string_to_dec(token, hash_sign::ends_number)];
    stored.name = e.name;
    stored.latex_macro = e.latex_macro;
  }
  entity& replacement = table[replacement_character];
  if (replacement.latex_macro.empty()) replacement.latex_macro = default_replacement_macro;
}

// Checks shared by the table fuzz targets.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>

#include "entity_table.h"
#include "messages.h"
#include "property.h"

// Writes `table` and reads it back: every record with a macro comes back
// under its code point with the same name and macro, and nothing
// else comes back but the default U+FFFD. The format needs a name, which
// every record the table builder makes has.
inline void check_round_trip(const code_point_map& table) {
  for (const auto& [code, e] : table)
    EXPECT_PROPERTY(e.latex_macro.empty() || !e.name.empty(), e.latex_macro);
  std::ostringstream written;
  write_entity_file(written, table);
  std::istringstream in(written.str());
  code_point_map back;
  read_entities(in, back);
  size_t expected = 0;
  for (const auto& [code, e] : table) {
    if (e.latex_macro.empty()) continue;
    ++expected;
    auto it = back.find(code);
    EXPECT_PROPERTY(it != back.end() && it->second.name == e.name &&
                        it->second.latex_macro == e.latex_macro,
                    written.str());
  }
  bool default_added = !table.contains(replacement_character) ||
                       table.at(replacement_character).latex_macro.empty();
  EXPECT_PROPERTY(back.size() == expected + (default_added ? 1 : 0), written.str());
}

// Routes the programs' messages into a string for the length of a run.
using captured_messages = message_capture;

// Reads the entity declarations of one entity file into the name map.
#pragma once

#include <istream>
#include <map>
#include <string>

#include "entity.h"

using name_map = std::map<std::string, entity>;

// One declaration per line: <!ENTITY name ... "value" ...>. A value that
// is a character reference gives the name its code point; any other value
// is a LaTeX macro; a "uc--" name carries its own code point.
void read_entity_file(std::istream& in, name_map& names);

// The same for one line; exposed for tests.
void read_declaration_line(const std::string& line, name_map& names);

// library_figures: the figures of a library directory as mxcrent's own
// declaration reader sees them, for scripts/library-figures.sh. Reads the
// entity files of MXLIBDIR (or the default directory) and prints
//   declarations read:      what the reader takes for a declaration
//   names:                  the distinct names declared
//   code points named:      what the public sets' declarations give
//   code points with macro: the lines the table gets
//   coverage:               how many of the named characters that need a
//                           macro (outside ASCII and U+00A1-U+00FF) have one
// Exits 1, with mxcrent's messages, when an entity file fails.
#include <cstdio>
#include <set>
#include <string>

#include "library_dir.h"
#include "messages.h"
#include "table_builder.h"

namespace {

struct figures {
  size_t declarations = 0;
  std::set<std::string> names;
  std::set<int> named_by_public_sets;
  name_map joined_names;
};

// Each declaration on its own, so that a code point counts as named even
// where an earlier file gave its name another one.
void count_declarations(std::istream& in, bool public_set, figures& f) {
  std::string line;
  while (std::getline(in, line)) {
    name_map one;
    read_declaration_line(line, one);
    if (one.empty()) continue;
    ++f.declarations;
    const auto& [name, record] = *one.begin();
    f.names.insert(name);
    if (public_set && record.unicode != 0) f.named_by_public_sets.insert(record.unicode);
    read_declaration_line(line, f.joined_names);
  }
}

bool needs_macro(int code_point) { return code_point > 127 && !(code_point >= 161 && code_point <= 255); }

void print(const figures& f) {
  size_t table_lines = 0, wanted = 0, covered = 0;
  const code_point_map table = join_by_code_point(f.joined_names);
  for (const auto& [code_point, record] : table)
    if (!record.latex_macro.empty()) ++table_lines;
  for (int code_point : f.named_by_public_sets) {
    if (!needs_macro(code_point)) continue;
    ++wanted;
    auto it = table.find(code_point);
    if (it != table.end() && !it->second.latex_macro.empty()) ++covered;
  }
  std::printf("declarations read:      %zu\n", f.declarations);
  std::printf("names:                  %zu\n", f.names.size());
  std::printf("code points named:      %zu (public sets)\n", f.named_by_public_sets.size());
  std::printf("code points with macro: %zu (table lines)\n", table_lines);
  std::printf("coverage:               %zu of %zu code points outside ASCII and U+00A1-U+00FF "
              "(%.1f%%)\n",
              covered, wanted, wanted == 0 ? 0.0 : 100.0 * covered / wanted);
}

}  // namespace

int main() {
  set_program_name("library_figures");
  figures f;
  bool all_read = true;
  for (const char* file : entity_files) {
    prefixed_ifstream in(file);
    count_declarations(in, std::string(file) != "mxlatex.ent", f);
    if (in.bad()) report("File " + library_path(file) + " couldn't be read");
    all_read = all_read && in.is_open() && !in.bad();
  }
  print(f);
  return all_read ? 0 : 1;
}

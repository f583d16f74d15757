/*
 * Gathers the declarations of the listed files in one map by name, then regroups that map by code
 * point. A failed file only turns the result false, so the caller can still join what the others
 * gave. The directory check uses neither map and can run first.
 */
#include "table_builder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <set>

#include "library_dir.h"
#include "messages.h"

namespace {

// The warnings are the only messages that reading declarations and
// joining them give; while this lives, they go nowhere.
class dropped_when_quiet {
 public:
  explicit dropped_when_quiet(bool quiet) {
    if (quiet) capture_.emplace();
  }

 private:
  std::optional<message_capture> capture_;
};

}  // namespace

bool read_entity_files(name_map& names, bool quiet) {
  bool all_read = true;
  for (const char* file : entity_files) {
    prefixed_ifstream in(file);
    {
      // Ends with this block, before the check below, so that a read error is reported even when
      // quiet.
      dropped_when_quiet warnings(quiet);
      read_entity_file(in, names);
    }
    if (in.bad()) report("File " + library_path(file) + " couldn't be read");
    all_read = all_read && in.is_open() && !in.bad();
  }
  return all_read;
}

bool library_dirs_exist() {
  // A set, so a directory shared by several files is checked and reported once.
  std::set<std::string> dirs = {library_dir_of("mxents.txt")};
  for (const char* file : entity_files) dirs.insert(library_dir_of(file));
  bool all_there = true;
  for (const std::string& dir : dirs) {
    struct stat info{};
    const char* reason = nullptr;
    if (stat(dir.c_str(), &info) != 0)
      reason = std::strerror(errno);
    else if (!S_ISDIR(info.st_mode))
      reason = std::strerror(ENOTDIR);
    if (reason != nullptr) {
      report("library directory " + dir + ": " + reason);
      all_there = false;
    }
  }
  return all_there;
}

code_point_map join_by_code_point(const name_map& names, bool quiet) {
  dropped_when_quiet warnings(quiet);
  code_point_map table;
  for (const auto& [name, record] : names) {
    if (record.unicode == 0) continue;
    // Names come in ascending order: if "a" and "b" both have 233, "a" creates the record and "b"
    // finds it again.
    entity& joined = table[record.unicode];
    joined.set_unicode(record.unicode);
    joined.set_name(name);
    joined.set_latex_macro(record.latex_macro);
  }
  return table;
}

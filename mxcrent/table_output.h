// Writing the table so that an existing one is never lost: into a new
// file beside it, renamed over it only once everything is written.
#pragma once

#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "entity_table.h"

// Writes `table` as "mxents.txt" in the library directory. On failure,
// reports it on standard error, leaves any old table as it was and
// returns false.
bool replace_table_file(const code_point_map& table);

// The table of a run. After inputs failed, an existing table is better
// than one that lacks their characters: it stays as it was, and only a
// library directory without a table gets the partial one. Returns true
// when the table was written.
bool store_table(const code_point_map& table, bool inputs_complete);

// What the names of mxcrent's temporary files begin with, after the
// table's own name; six characters of mkstemp's follow. Nothing else is
// named so: a later run, and purging the package, remove such files.
inline constexpr std::string_view temp_file_marker = ".mxcrent-tmp-";

// Removes the temporary files beside `table_path` that runs killed
// outright left: regular files of ours, named with the marker, that no
// living run holds locked. A file of a run still writing stays.
void remove_stale_temp_files(const std::string& table_path);

// A new table file, created beside `table_path` by its owner only and
// never opened again by name, and locked while it lives. SIGINT, SIGTERM
// and SIGHUP remove it before they end the run; so does the destructor,
// unless it was committed. SIGXFSZ is ignored meanwhile, so that a file
// size limit fails the write (EFBIG) instead of killing the run.
class table_temp_file {
 public:
  explicit table_temp_file(std::string table_path);
  ~table_temp_file();
  table_temp_file(const table_temp_file&) = delete;
  table_temp_file& operator=(const table_temp_file&) = delete;

  bool created() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  // Writes `text`, gives the file the mode, owner and group of the table
  // it replaces (or the mode the umask allows when there is none), syncs
  // it and renames it over the table. False if any step fails, or if the
  // names no longer lead to this file.
  bool commit(std::string_view text);

 private:
  bool is_this_file(const std::string& name) const;

  bool create_locked();

  std::string table_path_;
  std::string path_;
  int fd_ = -1;
  // A second descriptor of the same open file: it keeps the lock from
  // the file's creation until the rename is done, after fd_ is closed.
  int lock_fd_ = -1;
  struct stat identity_{};
  struct sigaction saved_actions_[4]{};  // SIGINT, SIGTERM, SIGHUP, SIGXFSZ
};

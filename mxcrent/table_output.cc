#include "table_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "library_dir.h"
#include "messages.h"

namespace {

// mkstemp creates the file for its owner only; the table is for everyone
// the umask allows, like any file the user creates.
void make_readable_as_umask_allows(int fd) {
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
}

bool write_table(const std::string& path, const code_point_map& table) {
  std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!out) return false;
  write_entity_file(out, table);
  out.close();
  return !out.fail();
}

}  // namespace

bool replace_table_file(const code_point_map& table) {
  const std::string table_path = library_path("mxents.txt");
  std::string temp_path = table_path + ".XXXXXX";
  int fd = mkstemp(temp_path.data());
  if (fd < 0) {
    report("File " + table_path + " couldn't be opened");
    return false;
  }
  make_readable_as_umask_allows(fd);
  close(fd);
  if (!write_table(temp_path, table) || std::rename(temp_path.c_str(), table_path.c_str()) != 0) {
    std::remove(temp_path.c_str());
    report("File " + table_path + " couldn't be written");
    return false;
  }
  return true;
}

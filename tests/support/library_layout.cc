/*
 * Writes each listed entity file, using an empty string where `content` has no entry.
 */
#include "library_layout.h"

#include "entity_file_list.h"

void lay_out_library(const temp_dir& dir, const std::map<std::string, std::string>& content) {
  for (const char* file : entity_files) {
    auto it = content.find(file);
    dir.write(file, it == content.end() ? "" : it->second);
  }
}

// A library directory for the table programs, laid out in a scratch
// directory.
#pragma once

#include <map>
#include <string>

#include "temp_dir.h"

// Every entity file that mxcrent reads, empty but for those given in
// `content`, by their path in the directory.
void lay_out_library(const temp_dir& dir, const std::map<std::string, std::string>& content = {});

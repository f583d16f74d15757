// The library directory, where the table programs keep their data files,
// and the file stream that opens names relative to it.
#pragma once

#include <fstream>
#include <string>

// Where the table programs look when MXLIBDIR is unset or empty: the
// install prefix's DATADIR/xml/marlix, fixed when the build is configured.
// A system that keeps configuration under /etc and generated data under
// /var/lib has the LaTeX macros and the table apart from it; elsewhere the
// three are one directory.
extern const char* const default_library_dir;
extern const char* const default_macros_dir;
extern const char* const default_table_dir;

// Set once during static initialisation from MXLIBDIR.
extern const char* const mxlibdir_env_raw;
extern const std::string mxlibdir_env;
extern const std::string file_name_prefix;

// The lines of a --help text that tell of MXLIBDIR, its default and the
// directory in use.
std::string library_dir_usage();

// The full path of `name` in the library directory: the prefix, one "/"
// unless it already ends in one, and `name` as it stands. With MXLIBDIR
// unset, "mxlatex.ent" and "mxents.txt" have directories of their own.
std::string library_path(const std::string& name);

// The directory that library_path puts `name` in.
std::string library_dir_of(const std::string& name);

// Opens `name` in the library directory for reading; reports a failure on
// standard error and leaves the stream failed. Anything but a regular file
// (or a symbolic link to one) counts as a failure, and a FIFO is refused
// without waiting for a writer.
class prefixed_ifstream : public std::ifstream {
 public:
  explicit prefixed_ifstream(std::string name);
};

#include "messages.h"

#include <iostream>

void report(std::string_view text) {
  std::cerr << program_name << ": " << text << '\n' << std::flush;
}

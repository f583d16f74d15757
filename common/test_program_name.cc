#include "messages.h"

const char* const program_name = "mxcrent";

// The name that messages carry in the unit tests of the replacer.
#include "messages.h"

const char* const program_name = "mxrplent";

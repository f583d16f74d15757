// The name that messages carry in the unit tests of the replacer.
#include "messages.h"

namespace {
const bool named = (set_program_name("mxrplent"), true);
}  // namespace

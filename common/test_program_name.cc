// The name that messages carry in the unit tests of the shared code.
#include "messages.h"

namespace {
const bool named = (set_program_name("mxcrent"), true);
}  // namespace

// The name that messages carry in the unit tests of the replacer.
const char* const program_name = "mxrplent";

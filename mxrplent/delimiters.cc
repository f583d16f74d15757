/*
 * Words the reports for delimiters that do not fit; an unmatched end reads differently when no
 * region is open.
 */
#include "delimiters.h"

#include <string>

#include "messages.h"

void report_strange_nesting(const char* what) {
  report(std::string("warning: strange nesting of ") + what + " delimiters");
}

void report_unmatched_end(status top, const char* without_start, const char* after_other) {
  report(std::string("Internal error: ") + (top == status::outside ? without_start : after_other));
}

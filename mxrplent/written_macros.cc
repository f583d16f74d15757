#include "written_macros.h"

#include <string>
#include <string_view>

#include "byte_io.h"

bool written_macros::write_alone(int code, status region, char next, macro_lookup& macros,
                                 form& written) {
  std::string sink;
  {
    std::string_view after(&next, 1);
    byte_reader in(after);
    byte_writer out(sink);
    status_stack stack;
    stack.push(region);
    write_code_point(code, in, out, stack, macros);
    written.ends_in_control_word = out.separating();
    out.flush();
  }
  if (sink.size() > written.text.size()) return false;
  sink.copy(written.text.data(), sink.size());
  written.size = sink.size();
  return true;
}

void written_macros::learn(macro& slot, int code, macro_lookup& macros) {
  slot.code = code;
  // A character without a macro is reported at every occurrence.
  if (macros.find(code) == nullptr) return;
  slot.usable = write_alone(code, status::math, 'x', macros, slot.in_math) &&
                write_alone(code, status::text_math, 'x', macros, slot.in_text_math) &&
                write_alone(code, status::outside, ' ', macros, slot.before_white_space) &&
                write_alone(code, status::outside, 'x', macros, slot.before_other);
}

#include "written_macros.h"

#include <string>
#include <string_view>

#include "byte_io.h"

bool written_macros::write_alone(int code, status region, char next, macro_lookup& macros,
                                 form& written) {
  std::string sink;
  {
    std::string_view after(&next, 1);
    byte_reader in(after, after.size());
    // Room for a form and more: a longer macro goes past the buffer.
    byte_writer out(sink, 2 * longest);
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

bool written_macros::learn_form(int code, status region, char next, macro_lookup& macros,
                                macro& slot) {
  return write_alone(code, region, next, macros,
                     slot.forms[form_index(region, static_cast<unsigned char>(next))]);
}

uint16_t written_macros::learn(int code, macro_lookup& macros) {
  // A document has some tens of characters with macros; growing from
  // there copies little.
  if (learnt_.empty()) learnt_.reserve(64);
  macro& slot = learnt_.emplace_back();
  slot.code = code;
  // A character without a macro is reported at every occurrence.
  if (macros.find(code) != nullptr) {
    slot.usable = learn_form(code, status::math, 'x', macros, slot) &&
                  learn_form(code, status::text_math, 'x', macros, slot) &&
                  learn_form(code, status::outside, ' ', macros, slot) &&
                  learn_form(code, status::outside, 'x', macros, slot);
  }
  return static_cast<uint16_t>(learnt_.size());
}

#include "written_macros.h"

#include <memory>
#include <string>
#include <string_view>

#include "byte_io.h"
#include "utf8.h"

// What writing a form alone needs, kept for the pass: made anew for each
// form, its buffers and stack cost more than the rest of a 10 KB document.
struct written_macros::scratch {
  std::string sink;
  // Room for a form and more: a longer macro goes past the buffer.
  byte_writer out{sink, 2 * longest};
  status_stack stack;
  // A character with a macro reports nothing.
  character_names names{""};
  pass_reports reports{names};
};

written_macros::written_macros() = default;
written_macros::~written_macros() = default;

bool written_macros::write_alone(int code, status region, char next, macro_lookup& macros,
                                 form& written) {
  if (!scratch_) scratch_ = std::make_unique<scratch>();
  std::string& sink = scratch_->sink;
  byte_writer& out = scratch_->out;
  status_stack& stack = scratch_->stack;
  sink.clear();
  {
    std::string_view after(&next, 1);
    byte_reader in(after, after.size());
    pass_state pass{in, out, stack, macros, scratch_->reports};
    stack.push(region);
    write_code_point(code, pass);
    stack.pop();
    written.ends_in_control_word = out.separating();
    out.forget_separation();
    out.flush();
  }
  if (sink.size() > written.text.size()) return false;
  sink.copy(written.text.data(), sink.size());
  written.size = static_cast<uint8_t>(sink.size());
  return true;
}

const written_macros::form* written_macros::find_first(int code, size_t kind,
                                                      macro_lookup& macros) {
  if (kind == form_kinds::none) return nullptr;
  uint16_t& learnt_at = slots_[slot_of(code)];
  if (learnt_at == 0) learnt_at = learn(code, macros);
  macro& slot = learnt_[learnt_at - 1];
  if (slot.code != code || !slot.has_macro) return nullptr;
  if ((slot.learnt >> kind & 1) == 0) learn_form(slot, kind, macros);
  return (slot.fits >> kind & 1) != 0 ? &slot.forms[kind] : nullptr;
}

uint16_t written_macros::learn(int code, macro_lookup& macros) {
  // A document has some tens of characters with macros: room for a few
  // hundred costs only the pages that they fill, where growing past the
  // room would fill as many again.
  if (learnt_.empty()) learnt_.reserve(256);
  macro& slot = learnt_.emplace_back();
  slot.code = code;
  // A character without a macro is reported at every occurrence; a
  // combining mark goes with the letter before it.
  slot.has_macro = !macros.find(code).empty() && !is_combining_mark(code);
  return static_cast<uint16_t>(learnt_.size());
}

void written_macros::learn_form(macro& slot, size_t kind, macro_lookup& macros) {
  static_assert([] {
    for (size_t k = 0; k < kinds; ++k) {
      const form_kinds::place& at = form_kinds::places[k];
      if (form_index(at.region, at.before_space ? ' ' : 'x') != k) return false;
    }
    return true;
  }(), "each place is of its own kind");
  const form_kinds::place& at = form_kinds::places[kind];
  slot.learnt |= static_cast<uint8_t>(1u << kind);
  if (write_alone(slot.code, at.region, at.before_space ? ' ' : 'x', macros, slot.forms[kind]))
    slot.fits |= static_cast<uint8_t>(1u << kind);
}

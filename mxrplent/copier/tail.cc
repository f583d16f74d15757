// The tail of every copier, a byte at a time: the input left after the
// last whole block, and what follows where the room runs short.
#include <cstring>

#include "copier/copier.h"
#include "copier/tables.h"
#include "utf8.h"

copied copy_rest(std::string_view ahead, std::span<char> room, bool escaping, copied done) {
  const auto* in = reinterpret_cast<const unsigned char*>(ahead.data());
  while (done.read < ahead.size() && done.written < room.size()) {
    unsigned char byte = in[done.read];
    std::string_view escape = escaping ? text_escape(byte) : std::string_view();
    if (escaping && is_dropped_control(byte)) break;
    // A letter takes a combining mark after it: one that may have one, or
    // whose next byte is not in hand, goes to handle_unicode.
    const size_t after = done.read + (byte < 0x80 ? 1 : 2);
    if (after >= ahead.size() || may_begin_combining_mark(in[after])) break;
    if (byte < 0x80 && escape.empty()) {
      room[done.written++] = static_cast<char>(byte);
      ++done.read;
    } else if (byte < 0x80) {
      if (escape.size() > room.size() - done.written) break;
      escape.copy(room.data() + done.written, escape.size());
      done.written += escape.size();
      ++done.read;
    } else if (done.read + 1 < ahead.size() && is_latin1_pair(byte, in[done.read + 1])) {
      room[done.written++] = static_cast<char>(add_continuation(lead_bits(byte, 2), in[done.read + 1]));
      done.read += 2;
    } else {
      break;
    }
  }
  return done;
}


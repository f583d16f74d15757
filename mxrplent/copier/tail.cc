// The tail of every copier, a byte at a time: the input left after the
// last whole block, and what follows where the room runs short.
#include <cstring>

#include "copier/copier.h"
#include "copier/tables.h"

copied copy_rest(std::string_view ahead, std::span<char> room, bool escaping, copied done) {
  const auto* in = reinterpret_cast<const unsigned char*>(ahead.data());
  while (done.read < ahead.size() && done.written < room.size()) {
    const unsigned char byte = in[done.read];
    const bool letter_pair =
        byte >= 0x80 && done.read + 1 < ahead.size() && is_latin1_pair(byte, in[done.read + 1]);
    if (byte >= 0x80 && !letter_pair) {
      const size_t letter = letter_before_mark(in + done.read, in);
      done.read -= letter;
      done.written -= letter == 0 ? 0 : 1;
      break;
    }
    if (escaping && is_dropped_control(byte)) break;
    // The last character goes to handle_unicode, which sees whether a
    // combining mark after it makes it a letter with marks.
    if (done.read + (letter_pair ? 2 : 1) >= ahead.size()) break;
    std::string_view escape = escaping ? text_escape(byte) : std::string_view();
    if (letter_pair) {
      room[done.written++] = static_cast<char>(add_continuation(lead_bits(byte, 2), in[done.read + 1]));
      done.read += 2;
    } else if (escape.empty()) {
      room[done.written++] = static_cast<char>(byte);
      ++done.read;
    } else {
      if (escape.size() > room.size() - done.written) break;
      escape.copy(room.data() + done.written, escape.size());
      done.written += escape.size();
      ++done.read;
    }
  }
  return done;
}

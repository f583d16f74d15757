// The portable block copier: sixteen bytes at a time with SSE2 where the
// compiler has it, else a byte at a time.
#include "block_copy.h"

#include <bit>

namespace {

// C2 A1 to C3 BF: U+00A1 to U+00FF, which handle_unicode writes as one byte
// in every region. C2 80 to C2 A0 hold the delimiters and are looked up.
bool is_latin1_pair(unsigned char lead, unsigned char next) {
  if (lead == 0xC3) return (next & 0xC0) == 0x80;
  return lead == 0xC2 && next >= 0xA1 && next <= 0xBF;
}

// The Latin-1 byte of the letter that starts at `in`, or -1 if the bytes
// in hand do not make one.
int latin1_letter(const unsigned char* in, size_t available) {
  if (available < 2 || !is_latin1_pair(in[0], in[1])) return -1;
  return ((in[0] & 0x1F) << 6) | (in[1] & 0x3F);
}

// The two cases that need no more than the bytes in hand: an escape, or a
// Latin-1 letter written as its byte. False, with nothing done, for
// anything else.
bool copy_simple_character(std::string_view ahead, std::span<char> room, copied& done) {
  const auto* in = reinterpret_cast<const unsigned char*>(ahead.data()) + done.read;
  if (*in < 0x80) return copy_escape(*in, room, done);
  int letter = latin1_letter(in, ahead.size() - done.read);
  if (letter < 0 || done.written == room.size()) return false;
  room[done.written++] = static_cast<char>(letter);
  done.read += 2;
  return true;
}

}  // namespace

copied copy_rest(std::string_view ahead, std::span<char> room, bool escaping, copied done) {
  const auto* in = reinterpret_cast<const unsigned char*>(ahead.data());
  const plain_bytes& plain = escaping ? plain_in_text : plain_elsewhere;
  while (done.read < ahead.size() && done.written < room.size()) {
    unsigned char byte = in[done.read];
    if (plain[byte]) {
      room[done.written++] = static_cast<char>(byte);
      ++done.read;
    } else if (!copy_simple_character(ahead, room, done)) {
      break;
    }
  }
  return done;
}

copied copy_plain_text(std::string_view ahead, std::span<char> room, status_stack& stack) {
  bool escaping = escapes_ascii(stack.top());
  copied done;
#ifdef __SSE2__
  const auto* in = reinterpret_cast<const unsigned char*>(ahead.data());
  // Sixteen bytes at a time: all of them are stored, and those before the
  // first one that needs attention count as copied.
  while (done.read + 16 <= ahead.size() && done.written + 16 <= room.size()) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done.read));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(room.data() + done.written), bytes);
    unsigned special = special_bytes(bytes, escaping);
    size_t plain = special == 0 ? 16 : static_cast<size_t>(std::countr_zero(special));
    done.read += plain;
    done.written += plain;
    if (special == 0) continue;
    // Latin-1 letters are the most common case by far; the block leaves room.
    int letter = latin1_letter(in + done.read, ahead.size() - done.read);
    if (letter >= 0) {
      room[done.written++] = static_cast<char>(letter);
      done.read += 2;
    } else if (in[done.read] >= 0x80 || !copy_escape(in[done.read], room, done)) {
      return done;
    }
  }
#endif
  return copy_rest(ahead, room, escaping, done);
}

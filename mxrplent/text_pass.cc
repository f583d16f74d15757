#include "text_pass.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "delimiters.h"
#include "messages.h"
#include "replace.h"

namespace {

// What the fast copy does with a byte: copy it, join it with the next one
// into a Latin-1 byte, or leave it to handle_unicode.
enum class byte_kind : unsigned char { plain, latin1_lead, special };

using byte_kinds = std::array<byte_kind, 256>;

byte_kinds make_byte_kinds(bool escaping) {
  byte_kinds kinds;
  kinds.fill(byte_kind::special);
  for (int byte = 0; byte < 0x80; ++byte) {
    bool escaped = escaping && !text_escape(static_cast<unsigned char>(byte)).empty();
    kinds[byte] = escaped ? byte_kind::special : byte_kind::plain;
  }
  kinds[0xC2] = kinds[0xC3] = byte_kind::latin1_lead;
  return kinds;
}

const byte_kinds kinds_elsewhere = make_byte_kinds(false);
const byte_kinds kinds_in_text = make_byte_kinds(true);

const byte_kinds& kinds_for(status region) {
  return region == status::text || region == status::text_math ? kinds_in_text
                                                               : kinds_elsewhere;
}

// C2 A1 to C3 BF: U+00A1 to U+00FF, which handle_unicode writes as one byte
// in every region. C2 80 to C2 A0 hold the delimiters and are looked up.
bool is_latin1_pair(unsigned char lead, unsigned char next) {
  if (lead == 0xC3) return (next & 0xC0) == 0x80;
  return next >= 0xA1 && next <= 0xBF;
}

struct copied {
  size_t read = 0;
  size_t written = 0;
};

// Takes the Latin-1 letter at `done.read` if there is one.
bool copy_latin1(const unsigned char* in, size_t size, std::span<char> room, copied& done) {
  if (done.read + 1 >= size || done.written == room.size()) return false;
  unsigned char lead = in[done.read];
  unsigned char next = in[done.read + 1];
  if ((lead != 0xC2 && lead != 0xC3) || !is_latin1_pair(lead, next)) return false;
  room[done.written++] = static_cast<char>(((lead & 0x1F) << 6) | (next & 0x3F));
  done.read += 2;
  return true;
}

// Outside text regions every ASCII byte is plain, so eight bytes at a time
// can be tested for their high bits and stored together; only the ASCII
// ones before the first high bit count as copied.
void copy_ascii_by_word(const unsigned char* in, size_t size, std::span<char> room,
                        copied& done) {
  constexpr uint64_t high_bits = 0x8080808080808080;
  while (done.read + 8 <= size && done.written + 8 <= room.size()) {
    uint64_t word;
    std::memcpy(&word, in + done.read, 8);
    std::memcpy(room.data() + done.written, &word, 8);
    uint64_t high = word & high_bits;
    if (high == 0) {
      done.read += 8;
      done.written += 8;
      continue;
    }
    size_t ascii = static_cast<size_t>(std::countr_zero(high)) / 8;
    done.read += ascii;
    done.written += ascii;
    if (!copy_latin1(in, size, room, done)) return;
  }
}

// Copies what handle_unicode would copy unchanged, and Latin-1 letters as
// their bytes, straight from the input buffer into the output buffer, up
// to the first byte that needs handle_unicode or the end of either buffer.
copied copy_plain_text(std::string_view ahead, std::span<char> room, status region) {
  const auto* in = reinterpret_cast<const unsigned char*>(ahead.data());
  const byte_kinds& kinds = kinds_for(region);
  copied done;
  if (std::endian::native == std::endian::little && &kinds == &kinds_elsewhere)
    copy_ascii_by_word(in, ahead.size(), room, done);
  while (done.read < ahead.size() && done.written < room.size()) {
    unsigned char byte = in[done.read];
    byte_kind kind = kinds[byte];
    if (kind == byte_kind::plain) {
      room[done.written++] = static_cast<char>(byte);
      ++done.read;
    } else if (kind == byte_kind::special || !copy_latin1(in, ahead.size(), room, done)) {
      break;
    }
  }
  return done;
}

status_stack start_pass() {
  status_stack stack;
  stack.push(status::outside);
  return stack;
}

void end_pass(status_stack& stack) {
  stack.pop();
  if (!stack.empty()) report("Not all delimiters were closed");
}

}  // namespace

void process_tex_file(byte_reader& in, byte_writer& out, const code_point_map& table) {
  status_stack stack = start_pass();
  while (!out.failed()) {
    std::string_view ahead = in.ahead();
    if (ahead.empty()) break;
    std::span<char> room = out.room();
    copied done = copy_plain_text(ahead, room, stack.top());
    in.skip(done.read);
    out.commit(done.written);
    if (done.read == ahead.size() || done.written == room.size()) continue;
    handle_unicode(static_cast<unsigned char>(in.get()), in, out, stack, table);
  }
  end_pass(stack);
}

void process_tex_file_by_byte(byte_reader& in, byte_writer& out,
                              const code_point_map& table) {
  status_stack stack = start_pass();
  for (int byte = in.get(); byte != byte_reader::end_of_input && !out.failed();
       byte = in.get())
    handle_unicode(static_cast<unsigned char>(byte), in, out, stack, table);
  end_pass(stack);
}

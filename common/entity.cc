#include "entity.h"

#include <charconv>
#include <optional>
#include <sstream>
#include <string_view>

#include "messages.h"

void entity::set_unicode(int u) {
  if (u == 0) return;
  if (!unicode_set) {
    unicode = u;
    unicode_set = true;
  } else if (unicode != u) {
    report("Entity \"" + name + "\" with unicode " + std::to_string(unicode) +
           " is assigned unicode " + std::to_string(u));
  }
}

void entity::set_name(std::string s) {
  if (s.empty() || name_set) return;
  name = std::move(s);
  name_set = true;
}

void entity::set_latex_macro(std::string s) {
  if (s.empty()) return;
  if (!latex_macro_set) {
    latex_macro = std::move(s);
    latex_macro_set = true;
  } else if (latex_macro != s) {
    report("Entity \"" + name + "\" with LaTeX macro \"" + latex_macro +
           "\" is assigned LaTeX macro \"" + s + "\"");
  }
}

namespace {

// `digits` as a number when they are nothing but few enough digits of
// `base` to fit an int, as nearly every table code is; read without
// building a stream, which dominates the replacer's start-up otherwise.
std::optional<int> plain_number(std::string_view digits, int base) {
  size_t most_digits = base == 16 ? 7 : 9;
  if (digits.empty() || digits.size() > most_digits) return std::nullopt;
  int value = 0;
  const char* end = digits.data() + digits.size();
  auto result = std::from_chars(digits.data(), end, value, base);
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

}  // namespace

int string_to_dec(const std::string& text, hash_sign hash) {
  if (hash == hash_sign::means_none && text.find('#') != std::string::npos) return 0;
  size_t x = text.find('x');
  bool hex = x != std::string::npos;
  std::string_view digits(text);
  if (hex) digits.remove_prefix(x + 1);
  if (auto value = plain_number(digits, hex ? 16 : 10)) return *value;
  // Anything else is read as formatted extraction reads it: leading blanks,
  // a sign, a "0x", a stop at the first character that ends the number.
  std::istringstream number{std::string(digits)};
  if (hex) number >> std::hex;
  int value = 0;
  if (!(number >> value)) return 0;
  return value;
}

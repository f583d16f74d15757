#include "entity.h"

#include <sstream>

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

int string_to_dec(const std::string& text, hash_sign hash) {
  if (hash == hash_sign::means_none && text.find('#') != std::string::npos) return 0;
  std::istringstream number;
  size_t x = text.find('x');
  if (x != std::string::npos) {
    number.str(text.substr(x + 1));
    number >> std::hex;
  } else {
    number.str(text);
  }
  int value = 0;
  if (!(number >> value)) return 0;
  return value;
}

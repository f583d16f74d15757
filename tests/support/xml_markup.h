// Whether text is well-formed XML character data once wrapped in one
// element, as far as its markup goes: every "&" begins a reference to a
// character XML allows, every "<" a start, end or empty tag, the tags
// balance, and no ">" stands alone. The bytes between are not judged
// (their encoding is the input's).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace xml_markup {

inline bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

inline bool allowed_code_point(unsigned long c) {
  return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) ||
         (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
}

// The reference at text[i] == '&'; i moves past it.
inline bool reference(std::string_view text, size_t& i) {
  size_t end = text.find(';', i);
  if (end == std::string_view::npos || end - i > 12) return false;
  std::string_view name = text.substr(i + 1, end - i - 1);
  i = end + 1;
  if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") return true;
  if (name.size() < 2 || name[0] != '#') return false;
  bool hex = name[1] == 'x';
  std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return false;
  unsigned long value = 0;
  for (char c : digits) {
    int d = c >= '0' && c <= '9' ? c - '0'
            : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
            : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
    if (d < 0) return false;
    value = value * (hex ? 16 : 10) + static_cast<unsigned long>(d);
    if (value > 0x10ffff) return false;
  }
  return allowed_code_point(value);
}

// The tag at text[i] == '<'; i moves past it. Attributes are name="value".
inline bool tag(std::string_view text, size_t& i, std::vector<std::string>& open) {
  size_t j = i + 1;
  bool closing = j < text.size() && text[j] == '/';
  if (closing) ++j;
  size_t name_start = j;
  while (j < text.size() && is_name_char(text[j])) ++j;
  std::string name(text.substr(name_start, j - name_start));
  if (name.empty()) return false;
  while (!closing && j < text.size() && text[j] == ' ') {
    ++j;
    while (j < text.size() && is_name_char(text[j])) ++j;
    if (text.substr(j, 2) != "=\"") return false;
    size_t quote = text.find('"', j + 2);
    if (quote == std::string_view::npos || text.substr(j + 2, quote - j - 2).find_first_of("<&") !=
                                               std::string_view::npos)
      return false;
    j = quote + 1;
  }
  bool empty = !closing && text.substr(j, 2) == "/>";
  if (!empty && (j >= text.size() || text[j] != '>')) return false;
  i = j + (empty ? 2 : 1);
  if (empty) return true;
  if (!closing) {
    open.push_back(name);
    return true;
  }
  if (open.empty() || open.back() != name) return false;
  open.pop_back();
  return true;
}

inline bool well_formed(std::string_view text) {
  std::vector<std::string> open;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '&') {
      if (!reference(text, i)) return false;
    } else if (c == '<') {
      if (!tag(text, i, open)) return false;
    } else if (c == '>') {
      return false;
    } else {
      ++i;
    }
  }
  return open.empty();
}

}  // namespace xml_markup

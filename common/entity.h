// The record of one character entity, and number text conversion.
#pragma once

#include <string>

// Both table programs use this record. The table builder writes it only
// through the setters, which keep the first real value and warn about a
// later, different one; the replacer fills name and latex_macro directly.
class entity {
 public:
  int unicode = 0;
  std::string name;
  std::string latex_macro;
  bool unicode_set = false;
  bool name_set = false;
  bool latex_macro_set = false;

  void set_unicode(int u);
  void set_name(std::string s);
  void set_latex_macro(std::string s);
};

// How string_to_dec treats a "#" in the text: in entity declarations it
// marks a value that is no single code point; in table codes it just ends
// the number.
enum class hash_sign { means_none, ends_number };

// The code point that `text` denotes: hexadecimal after the first "x",
// decimal otherwise; 0 where it denotes none or does not fit an int.
int string_to_dec(const std::string& text, hash_sign hash = hash_sign::means_none);

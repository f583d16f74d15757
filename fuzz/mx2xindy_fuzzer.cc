// mx2xindy over standard input. The first byte chooses the input: odd,
// the rest as it stands; even, a well-formed index document built from
// the rest. Arbitrary input must end with status 0 and no message, or
// status 1 and only "line N: ..." messages, or status 2 and a fatal line,
// which only an input of 8192 bytes or more can bring. Whatever the
// input, a Lisp reader must find nothing but indexentry forms in the
// output (all of them complete, but after a fatal error). A well-formed
// document must give one form per entry and no message at all.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "program_harness.h"
#include "property.h"

#define main mx2xindy_main
#include "mx2xindy.cc"
#undef main

namespace {

program_run run_mx2xindy(std::string_view input) {
  return run_as_process(input, mx2xindy_main, "mx2xindy", reset_scanner);
}

// Hands out the fuzzer's bytes one at a time, then zeros.
class byte_source {
 public:
  explicit byte_source(std::string_view bytes) : bytes_(bytes) {}
  unsigned next() { return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : 0; }
  bool more() const { return pos_ < bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// A character of key, attribute or location text: plain, or one of the
// structural characters given literally behind the quote character.
std::string text_char(byte_source& src) {
  static constexpr std::string_view plain = "abcXYZ019 \t.,;:$&()[]/=+-_*'`~#%^\x80\xe9";
  static constexpr std::string_view quotable = "!@|{}<>\"\\\n";
  unsigned b = src.next();
  if (b < 200) return std::string(1, plain[b % plain.size()]);
  return std::string("\"") + quotable[b % quotable.size()];
}

enum class text_kind { key, attribute };

// Attributes take no range marks; blanks alone would be an empty string.
std::string text(byte_source& src, text_kind kind = text_kind::key) {
  std::string t;
  unsigned length = 1 + src.next() % 6;
  while (t.size() < length) {
    std::string c = text_char(src);
    if (kind == text_kind::attribute && (c == "(" || c == ")")) continue;
    if (t.empty() && (c == " " || c == "\t")) continue;
    t += c;
  }
  return t;
}

std::string entry(byte_source& src) {
  std::string e = src.next() % 4 == 0 ? "<indexentry id=\"n\">" : "<indexentry>";
  unsigned levels = 1 + src.next() % 3;
  for (unsigned i = 0; i < levels; ++i) {
    if (i > 0) e += "!";
    e += text(src);
    if (src.next() % 3 == 0) e += "@" + text(src);
  }
  unsigned kind = src.next() % 4;
  if (kind == 1) {
    e += "|" + text(src, text_kind::attribute);
    if (src.next() % 2) e += src.next() % 2 ? "(" : ")";
  } else if (kind == 2) {
    e += "|" + text(src, text_kind::attribute) + "{" + text(src, text_kind::attribute);
    if (src.next() % 2) e += "!" + text(src, text_kind::attribute);
    e += "}";
  }
  if (kind != 2 && src.next() % 5 == 0) e += src.next() % 2 ? "\n" : " \n\t";
  e += src.next() % 4 == 0 ? "<indexlocation n=\"1\">" : "<indexlocation>";
  e += text(src) + "</indexlocation>";
  if (src.next() % 5 == 0) e += "\n";
  return e + "</indexentry>";
}

std::string document(byte_source& src, int& entries) {
  std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE index>\n<index>\n";
  entries = 0;
  while (src.more() && entries < 200) {
    doc += entry(src);
    doc += src.next() % 2 ? "\n" : "  \n ";
    ++entries;
  }
  return doc + "</index>\n";
}

bool is_keyword(std::string_view word) {
  for (std::string_view keyword : {":tkey", ":attr", ":locref", ":xref", ":open-range", ":close-range"})
    if (word == keyword) return true;
  return false;
}

// What a Lisp reader sees: blanks between forms, and each form an
// indexentry with keywords, strings and lists of them. Returns the
// number of forms; `complete` asks that the last one be finished too.
int check_forms(const std::string& out, bool complete) {
  static constexpr std::string_view word_chars = "abcdefghijklmnopqrstuvwxyz:-";
  int depth = 0;
  int forms = 0;
  size_t i = 0;
  while (i < out.size()) {
    char c = out[i];
    if (c == ' ' || c == '\n') {
      ++i;
    } else if (c == '"') {
      EXPECT_PROPERTY(depth > 0, out);
      for (++i; i < out.size() && out[i] != '"'; ++i)
        if (out[i] == '\\') ++i;
      EXPECT_PROPERTY(i < out.size() || !complete, out);
      ++i;
    } else if (c == '(') {
      if (depth++ == 0) {
        EXPECT_PROPERTY(out.compare(i, 12, "(indexentry ") == 0 ||
                            (!complete && std::string_view("(indexentry ").starts_with(
                                              std::string_view(out).substr(i))),
                        out);
        i += 11;
      }
      ++i;
    } else if (c == ')') {
      EXPECT_PROPERTY(--depth >= 0, out);
      if (depth == 0) ++forms;
      ++i;
    } else {
      size_t end = out.find_first_not_of(word_chars, i);
      if (end == std::string::npos) end = out.size();
      std::string_view word = std::string_view(out).substr(i, end - i);
      EXPECT_PROPERTY(depth > 0 && (is_keyword(word) || (!complete && end == out.size())), out);
      i = end;
    }
  }
  EXPECT_PROPERTY(depth == 0 || !complete, out);
  return forms;
}

bool is_report(std::string_view line, size_t max_line) {
  if (!line.starts_with("line ")) return false;
  line.remove_prefix(5);
  size_t number = 0;
  size_t digits = 0;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
    number = number * 10 + static_cast<size_t>(line[digits++] - '0');
  if (digits == 0 || number < 1 || number > max_line) return false;
  line.remove_prefix(digits);
  for (std::string_view message :
       {"multiple @'s", "multiple |'s", "unclosed index entry", "unclosed cross-reference",
        "empty key level: entry left out", "empty last key level left out",
        "empty sort key: entry left out", "empty printed form left out",
        "empty cross-reference target: entry left out",
        "empty last cross-reference level left out", "text after the cross-reference left out",
        "empty location: entry left out", "index entry without location left out",
        "misplaced location tag left out", "index entry too long: left out"})
    if (line.size() == message.size() + 2 && line.starts_with(": ") && line.ends_with(message))
      return true;
  return false;
}

bool is_fatal(std::string_view line) {
  return line == "token too large, exceeds YYLMAX" ||
         line == "input buffer overflow, can't enlarge buffer because scanner uses REJECT";
}

void check_any(std::string_view input, const program_run& run) {
  size_t max_line = 1;  // lines end at CR LF, CR and LF
  for (size_t i = 0; i < input.size(); ++i)
    max_line += input[i] == '\r' || (input[i] == '\n' && (i == 0 || input[i - 1] != '\r'));
  std::string_view err = run.err;
  bool fatal_seen = false;
  while (!err.empty()) {
    size_t end = err.find('\n');
    EXPECT_PROPERTY(end != std::string_view::npos && !fatal_seen, run.err);
    std::string_view line = err.substr(0, end);
    if (is_fatal(line)) fatal_seen = true;
    else EXPECT_PROPERTY(is_report(line, max_line), run.err);
    err.remove_prefix(end + 1);
  }
  EXPECT_PROPERTY(run.status != 0 || run.err.empty(), run.err);
  EXPECT_PROPERTY(run.status != 1 || (!run.err.empty() && !fatal_seen), run.err);
  EXPECT_PROPERTY(run.status != 2 || (fatal_seen && input.size() >= 8192), run.err);
  EXPECT_PROPERTY(run.status >= 0 && run.status <= 2, run.err);
  EXPECT_PROPERTY(run.status == 2 || (!run.out.empty() && run.out.back() == '\n'), run.out);
  check_forms(run.out, run.status != 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2) {
    check_any(rest, run_mx2xindy(rest));
    return 0;
  }
  byte_source src(rest);
  int entries = 0;
  std::string doc = document(src, entries);
  program_run run = run_mx2xindy(doc);
  EXPECT_PROPERTY(run.status == 0 && run.err.empty(), doc + "\n=> " + run.err);
  EXPECT_PROPERTY(check_forms(run.out, true) == entries, run.out);
  return 0;
}

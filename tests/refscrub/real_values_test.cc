// refscrub over the field values of real .bib files: those that Debian's
// TeX Live packages ship, and a small table of them with the text each
// must give. The measurement prints what it found; it needs the .bib files
// (texlive-bibtex-extra and others), and skips without them but under CI.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "program_runner.h"
#include "temp_dir.h"
#include "text_commands.h"
#include "xml_markup.h"

extern char** environ;

namespace {

// The program measured; another build can be measured through the
// environment (REFSCRUB_MEASURED=path), for a before-and-after table.
std::string measured_program() {
  const char* other = std::getenv("REFSCRUB_MEASURED");
  return other && *other ? other : REFSCRUB_PATH;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One line a case: the value, a tab, the text it gives. "#" starts a comment.
TEST(RefscrubRealValues, TableOfRealValues) {
  std::string table = read_file(REAL_VALUES_TABLE);
  ASSERT_FALSE(table.empty()) << REAL_VALUES_TABLE;
  size_t cases = 0;
  for (const std::string& line : split_lines(table)) {
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    std::string input = line.substr(0, tab), expected = line.substr(tab + 1);
    run_result r = run_program(REFSCRUB_PATH, input);
    EXPECT_EQ(r.out, expected + "\n") << "input: " << input;
    EXPECT_EQ(r.status, 0) << "input: " << input;
    ++cases;
  }
  EXPECT_GT(cases, 20u);
}

// The Debian packages whose .bib files are read: those of the test set-up
// (scripts/lib.sh) that ship any, so that every machine reads the same.
const char* const bib_packages[] = {"texlive-bibtex-extra", "texlive-latex-base",
                                    "texlive-latex-recommended", "texlive-latex-extra",
                                    "texlive-lang-cyrillic"};

// The values, or none when a package is missing.
std::vector<std::string> real_values() {
  std::string command = std::string("perl ") + BIB_VALUES_SCRIPT;
  for (const char* package : bib_packages) command += std::string(" ") + package;
  std::vector<std::string> values;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return values;
  std::string value;
  for (int c; (c = std::getc(pipe)) != EOF;) {
    if (c == 0) {
      values.push_back(value);
      value.clear();
    } else {
      value += static_cast<char>(c);
    }
  }
  if (pclose(pipe) != 0) values.clear();
  return values;
}

bool valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The contents of each <name>...</name> of the output.
std::vector<std::string_view> elements(std::string_view out, std::string_view name) {
  std::vector<std::string_view> found;
  std::string open = "<" + std::string(name) + ">", close = "</" + std::string(name) + ">";
  for (size_t at = out.find(open); at != std::string_view::npos; at = out.find(open, at)) {
    size_t end = out.find(close, at);
    if (end == std::string_view::npos) break;
    found.push_back(out.substr(at + open.size(), end - at - open.size()));
    at = end;
  }
  return found;
}

// The output without its math and URL elements, and without the tags of
// the others: the text a reader sees.
std::string reader_text(std::string_view out) {
  static const std::string_view tags[] = {"<em>", "</em>", "<sup>", "</sup>", "<sub>", "</sub>",
                                          "<u>", "</u>", "<span width=\"0.2em\"/>"};
  std::string text;
  for (size_t i = 0; i < out.size();) {
    std::string_view rest = out.substr(i);
    std::string_view close = rest.starts_with("<m>") ? "</m>" : rest.starts_with("<url>") ? "</url>" : "";
    size_t end = close.empty() ? std::string_view::npos : rest.find(close);
    if (end != std::string_view::npos) {
      text += ' ';
      i += end + close.size();
      continue;
    }
    size_t tag = 0;
    for (std::string_view t : tags)
      if (rest.starts_with(t)) tag = t.size();
    if (tag == 0) text += out[i++];
    else i += tag;
  }
  return text;
}

// The input without its math and URLs, and with the text of \verb and
// \path bare: what the reader sees of the source.
std::string input_text(std::string_view in) {
  std::string text;
  auto skip_to = [&](size_t from, std::string_view end) {
    size_t at = in.find(end, from);
    return at == std::string_view::npos ? in.size() : at + end.size();
  };
  for (size_t i = 0; i < in.size();) {
    std::string_view rest = in.substr(i);
    size_t next = i;
    if (rest[0] == '$') next = skip_to(i + 1, "$");
    else if (rest.starts_with("\\(")) next = skip_to(i + 2, "\\)");
    else if (rest.starts_with("\\url{")) next = skip_to(i + 5, "}");
    else if (rest.starts_with("\\ensuremath{")) next = skip_to(i + 12, "}");
    else if ((rest.starts_with("\\verb") || rest.starts_with("\\path")) && rest.size() > 5 &&
             !is_letter(rest[5])) {
      next = skip_to(i + 6, rest[5] == '{' ? "}" : rest.substr(5, 1));
      text += " " + std::string(in.substr(i + 6, next - i - 7)) + " ";
      i = next;
      continue;
    }
    if (next == i) {
      text += in[i++];
    } else {
      text += ' ';
      i = next;
    }
  }
  return text;
}

// The names of the control words in text.
std::vector<std::string> control_words(std::string_view text) {
  std::vector<std::string> names;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '\\') continue;
    if (text[i + 1] == '\\') {  // "\\" is a control symbol
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < text.size() && is_letter(text[j])) ++j;
    if (j > i + 1) names.emplace_back(text.substr(i + 1, j - i - 1));
    i = j - 1;
  }
  return names;
}

size_t occurrences(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Occurrences of `what` in the input that are not the control word of
// that name: plain text, or part of a longer name.
size_t plain_occurrences(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) {
    size_t after = at + what.size();
    n += at == 0 || text[at - 1] != '\\' || (after < text.size() && is_letter(text[after]));
  }
  return n;
}

const std::set<std::string> switches = {
    "em", "it", "bf", "tt", "rm", "sc", "sl", "sf", "itshape", "bfseries", "scshape", "ttfamily",
    "upshape", "normalfont", "tiny", "scriptsize", "footnotesize", "small", "normalsize", "large",
    "Large", "LARGE", "huge", "Huge", "mdseries", "rmfamily", "sffamily", "slshape", "ssf", "smc"};
const std::set<std::string> verbatim_commands = {"cite", "ref", "label", "index", "path", "verb",
                                                 "url", "pageref", "nocite", "citep", "citet"};
const std::set<std::string> accent_words = {"u", "v", "H", "c", "k", "r", "d", "b", "t"};
const std::set<std::string> letter_commands = {
    "aa", "AA", "ae", "AE", "o", "O", "oe", "OE", "ss", "SS", "l", "L", "i", "j",
    "dh", "DH", "dj", "DJ", "th", "TH", "ng", "NG"};

bool known_word(const std::string& name) {
  return find_by_name(text_words, name) || find_by_name(dfu_words, name) ||
         verbatim_commands.count(name) || name == "emph" || name == "textsuperscript" ||
         name == "ensuremath" || name == "kern" || name == "hskip";
}

// The classes of wrong results that the values fall into, by frequency.
enum wrong_class {
  spelled_out,     // a macro for a character or word spelled out
  glued_argument,  // a command with an argument leaves its name
  switch_name,     // a font or size switch leaves its name
  quote_ligature,  // `` and '' stay ASCII
  verbatim_glued,  // \cite, \path, \verb glue name and argument
  accent_left,     // an accent without a rule
  other_word,      // another known control word leaves its name
  letter_left,     // a letter command gives the bare letter
  math_backslash,  // control words in math lose their backslash
  cut_word,        // a longer control word cut as a letter command
  kern_left,       // \kern with another length
  class_count
};
const char* const class_names[class_count] = {
    "macros for a character or word spelled out", "commands with an argument leave their name",
    "font and size switches leave their name",    "TeX quote ligatures stay ASCII",
    "\\cite, \\path, \\verb glue name and argument", "accents without a rule",
    "other control words",                        "letter commands give the bare letter",
    "control words in math lose their backslash", "a longer control word cut as a letter command",
    "\\kern with other lengths"};

// `text` with each "&#x5c;" and the letters after it, and each numeric
// reference, as one "#".
std::string without_references(const std::string& text) {
  auto is_hex = [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
  };
  auto is_letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  std::string result;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 6, "&#x5c;") == 0) {
      i += 6;
      while (i < text.size() && is_letter(text[i])) ++i;
      result += '#';
      continue;
    }
    if (text.compare(i, 2, "&#") == 0) {
      size_t j = i + 2 + (i + 2 < text.size() && text[i + 2] == 'x');
      size_t digits = j;
      while (j < text.size() && is_hex(text[j])) ++j;
      if (j > digits && j < text.size() && text[j] == ';') {
        result += '#';
        i = j + 1;
        continue;
      }
    }
    result += text[i++];
  }
  return result;
}

std::string without_braces(std::string_view text) {
  std::string bare;
  for (char c : text)
    if (c != '{' && c != '}') bare += c;
  return bare;
}

std::set<wrong_class> wrong_classes(const std::string& in, const std::string& out) {
  std::set<wrong_class> found;
  std::string source = input_text(in);
  // References and backslashes of verbatim text hold letters of no word.
  std::string text = without_references(reader_text(out));
  for (const std::string& name : control_words(source)) {
    const text_word* t = find_by_name(text_words, name);
    // A logo that prints its own name
    if (t && t->text.find(name) != std::string_view::npos) continue;
    if (!known_word(name) || occurrences(text, name) <= plain_occurrences(source, name)) {
      // a letter command in front of the rest of the word: "\omega" as "\o" + "mega"
      for (const std::string& letter : letter_commands) {
        if (name.size() <= letter.size() || name.compare(0, letter.size(), letter) != 0) continue;
        const letter_word* w = find_by_name(dfu_words, letter);
        if (!w) continue;
        char ref[16];
        std::snprintf(ref, sizeof ref, "&#x%x;", static_cast<unsigned>(w->code_point));
        if (out.find(ref + name.substr(letter.size())) != std::string::npos) found.insert(cut_word);
      }
      // An unknown command with an argument gives the argument alone.
      bool with_argument = source.find("\\" + name + "{") != std::string::npos &&
                           source.find("\\" + name + "{}") == std::string::npos;
      if (!known_word(name) && with_argument && occurrences(text, name) > plain_occurrences(source, name))
        found.insert(glued_argument);
      continue;
    }
    bool has_argument = source.find("\\" + name + "{") != std::string::npos;
    if (name == "kern" || name == "hskip") found.insert(kern_left);
    else if (verbatim_commands.count(name)) found.insert(verbatim_glued);
    else if (accent_words.count(name)) found.insert(accent_left);
    else if (letter_commands.count(name)) found.insert(letter_left);
    else if (switches.count(name)) found.insert(switch_name);
    else if (t && !t->text.empty()) found.insert(spelled_out);
    else if (find_by_name(dfu_words, name)) found.insert(spelled_out);
    else if (has_argument) found.insert(glued_argument);
    else found.insert(other_word);
  }
  if (occurrences(text, "``") > plain_occurrences(source, "\\``") + occurrences(source, "\\`{}`") &&
      occurrences(source, "``") > 0)
    found.insert(quote_ligature);
  if (occurrences(text, "''") > 0 && occurrences(source, "''") > 0) found.insert(quote_ligature);
  // An accent symbol left in front of its letter: "\"y" as "\"y" or "y".
  for (size_t at = source.find('\\'); at != std::string::npos; at = source.find('\\', at + 1)) {
    if (at + 2 >= source.size() || std::string_view("`'^~\"=.").find(source[at + 1]) == std::string_view::npos)
      continue;
    size_t letter = at + 2 + (source[at + 2] == '{');
    if (letter >= source.size() || !is_letter(source[letter])) continue;
    // Compared without braces: "d'{E}ntreprise" holds an apostrophe, not
    // an accent.
    std::string left = without_braces(source.substr(at + 1, letter + 1 - at - 1));
    if (occurrences(text, left) > plain_occurrences(without_braces(source), left)) found.insert(accent_left);
  }
  // Backslashes of math: the source inside <m> keeps every one.
  size_t in_math = 0, out_math = 0;
  auto dollar = [&](size_t from) {
    size_t at = in.find('$', from);
    while (at != std::string::npos && at > 0 && in[at - 1] == '\\') at = in.find('$', at + 1);
    return at;
  };
  for (size_t at = dollar(0); at != std::string::npos; at = dollar(at + 1)) {
    size_t end = dollar(at + 1);
    if (end == std::string::npos) break;
    in_math += occurrences(std::string_view(in).substr(at, end - at), "\\");
    at = end;
  }
  for (std::string_view m : elements(out, "m")) out_math += occurrences(m, "\\");
  if (out_math < in_math) found.insert(math_backslash);
  return found;
}

// One run with files for the standard streams: spawning from this large
// process is much cheaper than forking it, tens of thousands of times.
run_result run_with_files(const std::string& program, const std::string& input,
                          const std::string& stem) {
  run_result result;
  std::string in = stem + ".in", out = stem + ".out", err = stem + ".err";
  write_file(in, input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid;
  int status = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0 &&
      waitpid(pid, &status, 0) == pid)
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  posix_spawn_file_actions_destroy(&actions);
  result.out = read_file(out);
  result.err = read_file(err);
  return result;
}

// Runs the program once on each value, a few at a time.
std::vector<run_result> run_all(const std::string& program, const std::vector<std::string>& values) {
  temp_dir dir;
  std::vector<run_result> results(values.size());
  std::atomic<size_t> next{0};
  auto work = [&](int worker) {
    std::string stem = dir.file("run" + std::to_string(worker));
    for (size_t i; (i = next++) < values.size();) results[i] = run_with_files(program, values[i], stem);
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(work, t);
  for (std::thread& t : threads) t.join();
  return results;
}

TEST(RefscrubRealValues, FieldValuesOfTheBibFilesThatDebianShips) {
  std::vector<std::string> values = real_values();
  if (values.empty()) {
    if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")
      FAIL() << "a package of the .bib files is missing; CI installs them";
    GTEST_SKIP() << "a package of the .bib files is missing (scripts/lib.sh's test packages)";
  }
  // Under an emulator or the sanitizers each start of the program costs
  // much more; a sample there, the whole set in the plain build.
  if (REAL_VALUES_STRIDE > 1) {
    std::vector<std::string> sample;
    for (size_t i = 0; i < values.size(); i += REAL_VALUES_STRIDE) sample.push_back(values[i]);
    std::cout << "every " << REAL_VALUES_STRIDE << "th value of " << values.size() << "\n";
    values = std::move(sample);
  }
  const std::string program = measured_program();
  std::map<int, size_t> statuses;
  size_t not_well_formed = 0, backslash_outside = 0, wrong = 0;
  size_t per_class[class_count] = {};
  std::map<std::string, size_t> unknown_words;  // values with each
  std::string utf8_document = "<values>\n", latin1_document = "<values>\n";
  std::vector<std::string> samples;
  std::vector<run_result> results = run_all(program, values);
  for (size_t v = 0; v < values.size(); ++v) {
    const std::string& value = values[v];
    const run_result& r = results[v];
    ++statuses[r.status];
    std::string out = r.out.substr(0, r.out.size() - (r.out.ends_with("\n") ? 1 : 0));
    bool fine = true;
    if (!xml_markup::well_formed(out)) ++not_well_formed, fine = false;
    if (reader_text(out).find('\\') != std::string::npos) ++backslash_outside, fine = false;
    std::set<wrong_class> classes = wrong_classes(value, out);
    for (wrong_class c : classes) ++per_class[c];
    if (!classes.empty()) fine = false;
    wrong += !classes.empty();
    if (!fine && samples.size() < 12) {
      std::string names;
      for (wrong_class c : classes) names += std::string(" [") + class_names[c] + "]";
      samples.push_back(value + "\n  -> " + out + names);
    }
    (valid_utf8(value) ? utf8_document : latin1_document) += "<v>" + out + "</v>\n";
    std::set<std::string> names;
    for (const std::string& name : control_words(input_text(value)))
      if (!known_word(name)) names.insert(name);
    for (const std::string& name : names) ++unknown_words[name];
  }

  std::cout << "values: " << values.size() << "; exit status";
  for (auto [status, count] : statuses) std::cout << " " << status << ": " << count;
  std::cout << "\nnot well-formed: " << not_well_formed << "\nbackslash outside <m> and <url>: "
            << backslash_outside << "\nin a wrong-form class: " << wrong << "\n";
  for (int c = 0; c < class_count; ++c)
    std::cout << "  " << per_class[c] << "\t" << class_names[c] << "\n";
  std::vector<std::pair<size_t, std::string>> by_count;
  for (const auto& [name, count] : unknown_words) by_count.emplace_back(count, name);
  std::sort(by_count.rbegin(), by_count.rend());
  std::cout << "unknown control words (values with each):";
  for (size_t i = 0; i < by_count.size() && i < 30; ++i)
    std::cout << " " << by_count[i].second << " " << by_count[i].first;
  std::cout << "\n";
  for (const std::string& s : samples) std::cout << "sample: " << s << "\n";

  // Every output, as one document in its encoding, for an XML parser.
  temp_dir dir;
  if (access("/usr/bin/xmllint", X_OK) == 0) {
    for (auto [document, encoding] : {std::pair{&utf8_document, "UTF-8"},
                                      std::pair{&latin1_document, "ISO-8859-1"}}) {
      std::string path = dir.file(std::string("values-") + encoding + ".xml");
      write_file(path, std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n" +
                           *document + "</values>\n");
      std::string command = "xmllint --noout '" + path + "' 2>&1 | head -n 20";
      FILE* pipe = popen(command.c_str(), "r");
      std::string errors;
      for (int c; pipe && (c = std::getc(pipe)) != EOF;) errors += static_cast<char>(c);
      if (pipe) pclose(pipe);
      EXPECT_EQ(errors, "") << encoding;
    }
  }
  EXPECT_EQ(not_well_formed, 0u);
  EXPECT_EQ(backslash_outside, 0u);
  EXPECT_EQ(wrong, 0u);
}

}  // namespace

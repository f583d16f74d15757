// mx2xindy's output read by its real client: xindy on raw input with a small
// style module, as a document's index would be built.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "temp_dir.h"
#include "utf8_text.h"

namespace {

bool xindy_installed() { return run_program("/bin/sh", "command -v xindy >/dev/null").status == 0; }

struct index_run {
  int status = -1;
  std::vector<std::string> complaints;      // ERROR and WARNING lines it printed
  std::vector<std::string> log_complaints;  // and those in its log
  std::string index;                        // the .ind file it wrote
};

std::vector<std::string> complaint_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find("ERROR") != std::string::npos || line.find("WARNING") != std::string::npos)
      lines.push_back(line);
  return lines;
}

// The text marks around the printed sort keys, which mxrplent takes out.
std::string without_text_marks(std::string text) {
  for (const std::string& mark : {start_text, end_text})
    for (size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, mark.size());
  return text;
}

// Converts `document` with mx2xindy and builds its index with xindy in
// `dir`, with the given xindy options; the index is given without the
// text marks.
index_run build_index(const std::string& document, int mx2xindy_status = 0,
                      const temp_dir& dir = temp_dir(),
                      const std::string& xindy_options = "-M " XINDY_STYLE_PATH) {
  run_result converted = run_program(MX2XINDY_PATH, document);
  EXPECT_EQ(converted.status, mx2xindy_status) << converted.err;
  dir.write("doc.idx", converted.out);
  run_options options;
  options.working_dir = dir.path();
  options.input = "exec xindy " + xindy_options + " -I xindy -o doc.ind -t doc.ilg doc.idx\n";
  run_result r = run_program("/bin/sh", options);
  index_run result;
  result.status = r.status;
  result.complaints = complaint_lines(r.out + r.err);
  if (dir.exists("doc.ind")) result.index = without_text_marks(dir.read("doc.ind"));
  if (dir.exists("doc.ilg")) result.log_complaints = complaint_lines(dir.read("doc.ilg"));
  return result;
}

TEST(Mx2xindyWithXindy, ReadsTheWorkedExample) {
  if (!xindy_installed()) GTEST_SKIP() << "xindy is not installed";
  index_run run = build_index(read_file(MX2XINDY_TEST_DATA "/worked_example.xml"));
  EXPECT_EQ(run.status, 0);
  // Only the semantic complaints the example asks for: a range never closed
  // and a cross-reference to an entry that does not exist.
  ASSERT_EQ(run.complaints.size(), 2u) << testing::PrintToString(run.complaints);
  EXPECT_NE(run.complaints[0].find("Found no :close-range"), std::string::npos);
  EXPECT_NE(run.complaints[1].find("Cross-reference-target (\"alpha\" \"x\") does not exist"),
            std::string::npos);
  // beta's only page went with its unclosed range.
  EXPECT_EQ(run.index,
            "\n@-sign and \\\"o 4"
            "\nalpha 3"
            "\nbeta "
            "\ndelta see alpha!x"
            "\n$\\gamma$"
            "\n  function 17"
            "\n");
}

// A generated index with consistent content: each term has a printed form,
// some have a subentry with quoted characters, an emphasised page, a
// closed range or a cross-reference to the term before them.
struct generated_index {
  std::string document;
  std::string expected;
};

std::string term(int i) {
  return {'t', static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26)};
}

std::string xml_entry(const std::string& key, int page) {
  return "<indexentry>" + key + "<indexlocation>" + std::to_string(page) +
         "</indexlocation></indexentry>\n";
}

generated_index generate_index(int terms) {
  struct quoted {
    const char* key;
    const char* printed;
  };
  const quoted subentries[] = {
      {"x\"!y", "x!y"}, {"x\"@y", "x@y"}, {"x\"|y", "x|y"}, {"\\\"o", "\\\"o"}};
  std::vector<std::string> entries;
  std::string expected;
  for (int i = 0; i < terms; ++i) {
    std::string key = term(i) + "@\\textbf{" + term(i) + "}";
    std::string line = "\n\\textbf{" + term(i) + "} ";
    int page = 3 * i + 1;
    bool emphasised = i % 4 == 0;
    entries.push_back(xml_entry(key + (emphasised ? "|emph" : ""), page));
    line += emphasised ? "\\emph{" + std::to_string(page) + "}" : std::to_string(page);
    if (i % 3 == 0) {
      int first = 1000 + 10 * i;
      entries.push_back(xml_entry(key + "|(", first));
      entries.push_back(xml_entry(key + "|)", first + 4));
      line += ", " + std::to_string(first) + "--" + std::to_string(first + 4);
    }
    if (i % 5 == 1) {
      entries.push_back(xml_entry(key + "|see{" + term(i - 1) + "}", 9999));
      line += "; see " + term(i - 1);
    }
    expected += line;
    if (i % 2 == 0) {
      const quoted& sub = subentries[(i / 2) % 4];
      entries.push_back(xml_entry(key + "!" + sub.key, page + 1));
      expected += "\n  " + std::string(sub.printed) + " " + std::to_string(page + 1);
    }
  }
  expected += "\n";
  // Last term first, so that the order of the index is xindy's doing.
  std::string document = "<?xml version=\"1.0\"?>\n<index>\n";
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) document += *it;
  document += "</index>\n";
  return {document, expected};
}

TEST(Mx2xindyWithXindy, IndexesAGeneratedDocumentCleanly) {
  if (!xindy_installed()) GTEST_SKIP() << "xindy is not installed";
  generated_index generated = generate_index(60);
  index_run run = build_index(generated.document);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.complaints, std::vector<std::string>{});
  EXPECT_EQ(run.log_complaints, std::vector<std::string>{});
  EXPECT_EQ(run.index, generated.expected);
}

// xindy evaluates every form it reads: whatever a document holds between
// its entries must not reach it as a form.
TEST(Mx2xindyWithXindy, NothingBetweenEntriesIsEvaluated) {
  if (!xindy_installed()) GTEST_SKIP() << "xindy is not installed";
  std::string spelled;
  for (char c : std::string("(ext:shell (string '|touch pwned|))")) spelled += std::string("\"") + c;
  const std::string alpha = "<indexentry>alpha<indexlocation>3</indexlocation></indexentry>";
  const std::string documents[] = {
      "<index>\n" + spelled + "\n" + alpha + "\n</index>\n",
      "<index>\n" + alpha + "\n<!-- built by hand -->\n<?pi x?>\n<b>x</b></index>\n",
      "<index>\n<indexentry>alpha<indexlocation>3</indexlocation>" + spelled +
          "<i>(x)</i></indexentry>\n</index>\n",
  };
  for (const std::string& document : documents) {
    temp_dir dir;
    index_run run = build_index(document, 0, dir);
    EXPECT_EQ(run.status, 0) << testing::PrintToString(run.complaints);
    EXPECT_EQ(run.index, "\nalpha 3\n");
    EXPECT_FALSE(dir.exists("pwned"));
  }
}

// A broken entry costs that entry only.
TEST(Mx2xindyWithXindy, BrokenEntryLeavesTheOthers) {
  if (!xindy_installed()) GTEST_SKIP() << "xindy is not installed";
  const std::string document =
      "<index>\n<indexentry>alpha<indexlocation>3</indexlocation></indexentry>\n"
      "<indexentry>centre mark|see{hole-punch mark}|indexother<indexlocation>4</indexlocation>"
      "</indexentry>\n"
      "<indexentry>beta<indexlocation>5</indexlocation></indexentry>\n"
      "<indexentry>gamma</indexentry>\n<indexentry>delta|emph</indexentry>\n"
      "<indexentry>epsilon<indexlocation>6</indexlocation>\n</index>\n";
  index_run run = build_index(document, 1);
  EXPECT_EQ(run.status, 0) << testing::PrintToString(run.complaints);
  EXPECT_NE(run.index.find("\nalpha 3\n"), std::string::npos) << run.index;
  EXPECT_NE(run.index.find("\nbeta 5\n"), std::string::npos) << run.index;
  EXPECT_NE(run.index.find("\nepsilon 6\n"), std::string::npos) << run.index;
}

// With the library's style and xindy's UTF-8 rules, as the README has
// them, a reader finds each key where the alphabet puts it: Latin letters
// with their accents among the others, then Greek, then Cyrillic.
TEST(Mx2xindyWithXindy, SortsUtf8KeysAsLetters) {
  if (!xindy_installed()) GTEST_SKIP() << "xindy is not installed";
  const std::vector<std::string> in_order = {
      "50% rule", "Ångström", "apple",  "Ärger",  "Česko",   "Cuba",    "eagle",
      "élan",     "Lager",    "Łódź",   "öffnen", "Ostrava", "Strasse", "Straße",
      "Zürich",   "Αθήνα",    "γάμμα",  "Ωμέγα",  "Арбат",   "ґанок",   "Европа",
      "Ёж",       "єдність",  "жук",    "Москва", "Яблоко"};
  std::string document;
  for (auto key = in_order.rbegin(); key != in_order.rend(); ++key)
    document += xml_entry(*key, 1);
  index_run run = build_index(document, 0, temp_dir(), "-C utf8 -M " LIBRARY_STYLE_PATH);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.complaints, std::vector<std::string>{});
  std::vector<std::string> keys;
  std::istringstream lines(run.index);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("  \\item ")) keys.push_back(line.substr(8, line.size() - 11));
  EXPECT_EQ(keys, in_order);
}

}  // namespace

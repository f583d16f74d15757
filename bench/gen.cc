// bench-gen: seeded generators for the benchmark corpora.
//
//   bench-gen CORPUS SIZE [SEED]
//
// CORPUS is one of
//   prose        UTF-8 LaTeX prose with region marks (mxrplent's input)
//   prose-latin1 the same prose with Latin-1 letters only, no marks
//   bib          LaTeX-coded bibliography text (refscrub's input)
//   index-xml    an XML index document (mx2xindy's input)
//   index-idx    the same entries as makeindex \indexentry lines
// SIZE is a byte count with an optional K, M or G suffix (powers of 1024),
// or, for the two index corpora, a number of entries followed by "e"
// ("200000e"). Output stops at the first line end after SIZE bytes, so it
// can be streamed into a program without ever being stored. The same seed
// gives the same bytes.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "region_marks.h"

namespace {

// The state moves on with each draw, so the order and number of draws decide the output. The
// generators pass one rng by reference to their helpers; a copy would repeat the numbers that its
// source goes on to give.
class rng {
 public:
  // The multiplier is odd, so different seeds start from different states modulo 2^64. Seed 0 is
  // usable and starts from 1.
  explicit rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t next() {  // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number from 0 to n - 1.
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(((next() >> 32) * n) >> 32); }
  // True with probability per_mille / 1000.
  bool chance(uint32_t per_mille) { return below(1000) < per_mille; }
  // N is deduced from the array, so a list can grow without a count to update, but adding an entry
  // changes the output for every seed that draws from it.
  template <typename T, size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }

 private:
  uint64_t state_;
};

// Collects the output in 64 KiB pieces so that short tokens do not cost a system call each. total_
// counts the bytes accepted, written or not, and is what the generators compare with the requested
// size.
class output {
 public:
  // The last partial buffer is written here, when the program ends normally.
  ~output() { flush(); }
  void put(char c) {
    if (used_ == sizeof buffer_) flush();
    buffer_[used_++] = c;
    ++total_;
  }
  // The piece is copied whole after at most one flush, so it must not be longer than the buffer.
  // used_ never exceeds the buffer size, so the subtraction cannot wrap.
  void put(std::string_view s) {
    if (s.size() > sizeof buffer_ - used_) flush();
    std::memcpy(buffer_ + used_, s.data(), s.size());
    used_ += s.size();
    total_ += s.size();
  }
  void put_number(unsigned n) {
    char digits[16];
    int length = std::snprintf(digits, sizeof digits, "%u", n);
    put(std::string_view(digits, length));
  }
  // Writes c as UTF-8 in one to four bytes: 0xE9 becomes C3 A9, 0x2013 becomes E2 80 93 and
  // 0x1D49C becomes F0 9D 92 9C. The value is not checked, so callers must pass a valid code
  // point.
  void put_code_point(uint32_t c) {
    if (c < 0x80) {
      put(static_cast<char>(c));
    } else if (c < 0x800) {
      put(static_cast<char>(0xC0 | (c >> 6)));
      put(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      put(static_cast<char>(0xE0 | (c >> 12)));
      put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      put(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      put(static_cast<char>(0xF0 | (c >> 18)));
      put(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      put(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  uint64_t total() const { return total_; }
  void flush() {
    size_t done = 0;
    while (done < used_) {
      // A pipe may take only part of the buffer, so the loop goes on from the first byte not yet
      // written. An interrupted call is simply repeated.
      ssize_t n = ::write(STDOUT_FILENO, buffer_ + done, used_ - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) std::exit(0);  // the reader has gone: nothing more to do
      done += static_cast<size_t>(n);
    }
    used_ = 0;
  }

 private:
  char buffer_[1 << 16];
  size_t used_ = 0;
  uint64_t total_ = 0;
};

// Shared by all the generators. As a namespace-scope object it is destroyed after main returns,
// which flushes what is left.
output out;

const char* const syllables[] = {
    "ka", "te", "ri", "mo", "sa", "lu", "ne", "di", "po", "ga", "ber", "con", "tion", "al",
    "ing", "ver", "the", "of", "and", "in", "pre", "sen", "ta", "re", "ment", "is", "or",
    "an", "ex", "per", "com", "un", "der", "la", "mi", "ro", "st", "tr", "pl", "qu"};

// Lower-case syllables only: capitals are added at sentence starts.
void put_word(rng& r, uint32_t latin1_per_mille, bool capital) {
  // One to three syllables.
  int count = 1 + static_cast<int>(r.below(3));
  bool first = true;
  for (int i = 0; i < count; ++i) {
    std::string_view syllable = r.pick(syllables);
    // One draw a syllable: a Latin-1 letter in place of one of its letters.
    size_t latin1_at = syllable.size();
    // The rate is per letter, so it is multiplied by the syllable's length: at 135, "ka" is
    // changed with probability 270/1000 and "tion" with 540/1000. With one letter replaced at
    // most, the average stays at 135 per 1000 letters, as long as the product does not pass 1000.
    if (r.chance(latin1_per_mille * static_cast<uint32_t>(syllable.size()))) {
      latin1_at = r.below(static_cast<uint32_t>(syllable.size()));
    } else if (!(first && capital)) {
      out.put(syllable);
      first = false;
      continue;
    }
    for (size_t at = 0; at < syllable.size(); ++at) {
      const char* p = syllable.data() + at;
      if (at == latin1_at) {
        // Latin-1 letters, without the multiplication and division signs.
        static const uint16_t letters[] = {0xE9, 0xE8, 0xEA, 0xE0, 0xE2, 0xE4, 0xF6, 0xFC, 0xE7,
                                           0xF1, 0xEE, 0xEF, 0xF4, 0xFB, 0xF9, 0xE5, 0xF8, 0xE6,
                                           0xDF, 0xE1, 0xED, 0xF3, 0xFA, 0xC9, 0xC4, 0xD6, 0xDC,
                                           0xC0, 0xC7, 0xFD, 0xFF, 0xE3, 0xF5, 0xD8, 0xC5, 0xD1};
        // A replacement in the first position is written as drawn, even when a capital was asked
        // for, and the next letter then stays lower-case.
        out.put_code_point(r.pick(letters));
      } else {
        // This arithmetic holds because the syllables are plain ASCII lower-case letters.
        out.put(first && capital ? static_cast<char>(*p - 'a' + 'A') : *p);
      }
      first = false;
    }
  }
}

// Characters that need a macro: dashes and quotes, Greek, mathematical
// symbols, dingbats and a few letters of plane 1.
const uint32_t other_characters[] = {
    0x2013, 0x2013, 0x2014, 0x2014, 0x2018, 0x2019, 0x2019, 0x201C, 0x201D, 0x2026,
    0x00A0, 0x0152, 0x0153, 0x0160, 0x017D, 0x0142, 0x0131, 0x2020, 0x2022, 0x20AC,
    0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B8, 0x03BB, 0x03BC, 0x03C0, 0x03C3,
    0x03C6, 0x03C9, 0x0393, 0x0394, 0x03A3, 0x03A9, 0x2200, 0x2202, 0x2203, 0x2205,
    0x2207, 0x2208, 0x2211, 0x2212, 0x221E, 0x2227, 0x2229, 0x222A, 0x222B, 0x2248,
    0x2260, 0x2264, 0x2265, 0x2282, 0x2286, 0x2192, 0x21D2, 0x2190, 0x2701, 0x2702,
    0x2704, 0x2713, 0x2717, 0x2720, 0x2756, 0x2776, 0x2460, 0x2605, 0x1D49C, 0x1D504,
    0x1D538, 0x1D539, 0x1D53B, 0x1D4AE, 0x1D51E};

// (a) and (b): paragraphs of prose with commands, inline math, comments
// and, in (a), other characters and region marks. Per character, about
// 88% ASCII, 8% Latin-1 letters, 2% others and 1.5% marks.
void generate_prose(uint64_t size, uint64_t seed, bool latin1_only) {
  // Each pass of the loop below writes one token, then updates the region and the column. The
  // Latin-1 variant makes the same draws as the marked one, so both follow the same course for a
  // seed until the size limit stops them.
  rng r(seed);
  const uint32_t latin1_per_mille = 135;
  const uint32_t mark_text_open = start_text_delimiter, mark_text_close = end_text_delimiter;
  const uint32_t mark_math_open = start_math_delimiter, mark_math_close = end_math_delimiter;
  const uint32_t mark_text_math_open = start_text_math_delimiter,
                 mark_text_math_close = end_text_math_delimiter;
  // An estimate, not a count of characters: each pass adds 7, so a line ends after ten tokens,
  // however long they are.
  int column = 0;
  int region = 0;        // 0 none, 1 text, 2 math
  // Counted down once a pass, whatever kind of token was written.
  int region_words = 0;  // words left in the open region
  // True while text is nested in a math region; it is never set in a text region.
  bool text_math = false;
  bool sentence_start = true;
  // Only the writing of the mark is suppressed. The region state still changes in the Latin-1
  // variant, so math tokens still come in runs there.
  auto put_mark = [&](uint32_t mark) {
    if (!latin1_only) out.put_code_point(mark);
  };
  auto end_line = [&]() {
    out.put('\n');
    column = 0;
  };
  out.put("\\section{");
  put_word(r, latin1_per_mille, true);
  out.put("}\n\n");
  while (true) {
    // The draw is made only outside a region, so regions of the outer kind never nest. Half of
    // them are text and half math, and each lasts 3 to 12 tokens.
    if (region == 0 && r.chance(50)) {
      uint32_t kind = r.below(10);
      region = kind < 5 ? 1 : 2;
      region_words = 3 + static_cast<int>(r.below(10));
      put_mark(region == 1 ? mark_text_open : mark_math_open);
    }
    bool in_math = region == 2;
    // At least four tokens must be left, so the region cannot end in the pass that opens the
    // nested text, and the nested marks always enclose a token.
    if (in_math && !text_math && region_words > 3 && r.chance(150)) {
      put_mark(mark_text_math_open);
      text_math = true;
    }
    // One draw selects the token by cumulative thresholds in thousandths: below 130 a special
    // character, up to 499 math, then the rarer commands, and from 590 on an ordinary word.
    uint32_t what = r.below(1000);
    // Math tokens only in math regions; elsewhere those draws are words.
    if ((!in_math || text_math) && what >= 130 && what < 500) what = 999;
    if (what < 130) {
      // A character that needs a macro: in (b) an ASCII letter instead.
      uint32_t c = r.pick(other_characters);
      if (latin1_only) {
        // The letter is derived from the character already drawn, so no extra draw is needed:
        // 0x2013 is 8211, which leaves 21 modulo 26 and gives "v".
        out.put(static_cast<char>('a' + c % 26));
      } else {
        out.put_code_point(c);
      }
      // Half of these characters get no blank and so touch the token that follows.
      if (r.chance(500)) out.put(' ');
    } else if (what < 500) {
      static const char* const math[] = {"x_1", "y^2", "+", "=", "\\frac{a}{b}", "f(x)",
                                         "\\sum_{i=1}^n", "<", "n!", "\\{k\\}", "-"};
      out.put(r.pick(math));
      out.put(' ');
    } else if (what < 520) {
      out.put("\\emph{");
      put_word(r, latin1_per_mille, false);
      out.put("} ");
    } else if (what < 540) {
      out.put("\\cite{key");
      out.put_number(r.below(500));
      out.put("} ");
    } else if (what < 555) {
      out.put("$x_");
      out.put_number(r.below(10));
      out.put("^2$ ");
    } else if (what < 565) {
      out.put("50\\% ");
    } else if (what < 575) {
      out.put("page~");
      out.put_number(1 + r.below(400));
      out.put(' ');
    } else if (what < 580) {
      out.put("a_b & c ");
    } else if (what < 590) {
      out.put("\"quoted\" ");
    } else {
      put_word(r, latin1_per_mille, sentence_start);
      sentence_start = false;
      // In percent: 8 full stops, 4 commas, one each of "?", "!" and a dash, and otherwise a
      // blank. The three marks that end a sentence make the next ordinary word start with a
      // capital.
      uint32_t end = r.below(100);
      if (end < 8) {
        out.put(". ");
        sentence_start = true;
      } else if (end < 12) {
        out.put(", ");
      } else if (end < 13) {
        out.put("? ");
        sentence_start = true;
      } else if (end < 14) {
        out.put("! ");
        sentence_start = true;
      } else if (end < 15) {
        out.put("-- ");
      } else {
        out.put(' ');
      }
    }
    column += 7;
    if (region != 0 && --region_words <= 0) {
      // The nested text is closed before the region around it, so that the marks stay properly
      // nested.
      if (text_math) {
        put_mark(mark_text_math_close);
        text_math = false;
      }
      put_mark(region == 1 ? mark_text_close : mark_math_close);
      region = 0;
    }
    // Nested text that outlives this pass ends with probability 300/1000 after each token, so it
    // usually closes well before its region does.
    if (text_math && r.chance(300)) {
      put_mark(mark_text_math_close);
      text_math = false;
    }
    if (column >= 70) {
      // The text may end only outside a region, so that every opening mark has its closing one. A
      // region still open at the line end therefore carries the output further past the requested
      // size.
      if (region == 0 && out.total() >= size) {
        end_line();
        return;
      }
      end_line();
      // An empty line starts a new paragraph, even inside an open region. A comment line is tried
      // only when no empty line was written, and it begins right after a newline, so its "%" hides
      // no other text.
      if (r.chance(40)) {
        end_line();
      } else if (r.chance(10)) {
        out.put("% a comment line\n");
      }
    }
  }
}

// (c): bibliography records, one a line or joined over lines by "%".
void put_bib_word(rng& r) {
  uint32_t what = r.below(1000);
  if (what < 120) {
    static const char* const accents[] = {
        "\\'e",    "\\'{e}",  "\\\"o",   "\\\"{o}",  "\\\"u",   "\\\"{u}",   "\\`a",
        "\\`{a}",  "\\^o",    "\\^{e}",  "\\~n",     "\\~{a}",  "\\r{a}",    "\\r A",
        "\\c{c}",  "\\c c",   "\\c{C}",  "{\\`e}",   "\\'{\\i}", "\\^^b{a}", "\\^^b{o}",
        "\\^^b{u}", "{\\ss}", "\\o{}",   "{\\O}",    "{\\AE}",  "\\ae{}",    "{\\oe}",
        "{\\OE}",  "{\\aa}",  "{\\v s}", "\\'A",     "\\'{E}",  "\\\"I",     "\\^U",
        "\\'y",    "\\'Y",    "\\~O",    "\\`{U}",   "\\^{\\i}"};
    // The accent stands between two syllables, so it is always inside a word. No form in the list
    // ends in a bare control word, which would swallow the letters after it.
    out.put(r.pick(syllables));
    out.put(r.pick(accents));
    out.put(r.pick(syllables));
  } else {
    int count = 1 + static_cast<int>(r.below(3));
    for (int i = 0; i < count; ++i) out.put(r.pick(syllables));
  }
}

// The size is tested only between records, so the last record is always complete, and a size of 0
// writes nothing.
void generate_bib(uint64_t size, uint64_t seed) {
  rng r(seed);
  static const char* const extras[] = {
      " $x^2<y_1$",
      " $a>b$",
      " 2$^{\\mbox{\\scriptsize nd}}$ ed.",
      " 3$^{\\mbox{\\scriptsize rd}}$ ed.",
      " n\\textsuperscript{o}~5",
      " ed\\raise1ex\\hbox{\\underbar{\\scriptsize \\'on}}",
      " 1\\raise1ex\\hbox{\\underbar{\\scriptsize a}}",
      " 2\\raise1ex\\hbox{\\underbar{\\scriptsize\to}}",
      " \\url{http://example.org/~user/a\\_b}",
      " Smith \\& Sons",
      " R\\&D",
      " p.\\,12",
      " \\kern.2em",
      " \\relax",
      " No.~\\#12",
      " the\\/",
      " co\"=operation",
      " hy\\-phen",
      " \\mbox{in press}",
      " \\textit{et al.}",
      " pages 12--34",
      " --- and",
  };
  uint64_t record = 0;
  while (out.total() < size) {
    ++record;
    int authors = 1 + static_cast<int>(r.below(3));
    for (int i = 0; i < authors; ++i) {
      // Three authors are joined as "A, B and C": the second gets ", " and the last " and ".
      if (i > 0) out.put(i + 1 == authors ? " and " : ", ");
      out.put(static_cast<char>('A' + r.below(26)));
      out.put(".~");
      out.put(static_cast<char>('A' + r.below(26)));
      put_bib_word(r);
    }
    out.put(", \\emph{");
    int title_words = 3 + static_cast<int>(r.below(6));
    for (int i = 0; i < title_words; ++i) {
      if (i > 0) out.put(' ');
      put_bib_word(r);
    }
    out.put("},");
    // A rough allowance for the authors and title already written, whose real length is not
    // measured. Ordinary words then count as 6, while the extras count their true length.
    int column = 40;
    int words = 8 + static_cast<int>(r.below(12));
    for (int i = 0; i < words; ++i) {
      if (r.chance(180)) {
        const char* extra = r.pick(extras);
        // The extras carry their own leading blank, so none is added here as it is for a word.
        out.put(extra);
        column += static_cast<int>(std::strlen(extra));
      } else {
        out.put(' ');
        put_bib_word(r);
        column += 6;
      }
      // No break follows the last word, which keeps the year on the same line as the end of the
      // text.
      if (column > 72 && i + 1 < words) {
        out.put(r.chance(500) ? "%\n" : "\n");
        column = 0;
      }
    }
    out.put(" (");
    out.put_number(1950 + r.below(75));
    out.put("), ");
    unsigned first = 1 + r.below(900);
    out.put_number(first);
    out.put("--");
    // The last page is the first plus 0 to 39, so the range never runs backwards.
    out.put_number(first + r.below(40));
    out.put(".\n");
  }
}

// (d): one entry, rendered as XML or as a makeindex line. Both renderings
// draw the same random numbers, so the two files hold the same entries.
void put_index_entry(rng& r, bool xml, uint64_t number) {
  std::string key;
  // The second draw is made only when the first is 60 or more: 60% of entries have one level, 28%
  // have two and 12% have three.
  int levels = 1 + static_cast<int>(r.below(100) < 60 ? 0 : r.below(100) < 70 ? 1 : 2);
  for (int level = 0; level < levels; ++level) {
    if (level > 0) key += '!';
    int count = 1 + static_cast<int>(r.below(3));
    for (int i = 0; i < count; ++i) key += r.pick(syllables);
    // One key part in ten gets an oddity. In the first three, the double quote is makeindex's
    // quoting character and makes the "!", "@" or "|" after it an ordinary character; in the
    // fourth, the backslash before it makes it an umlaut accent instead.
    uint32_t quirk = r.below(100);
    if (quirk < 3) {
      key += "\"!";
    } else if (quirk < 5) {
      key += "\"@";
    } else if (quirk < 6) {
      key += "\"|";
    } else if (quirk < 8) {
      key += "\\\"o";
    } else if (quirk < 10) {
      key += " x";
    }
    if (r.chance(200)) {
      static const char* const printed[] = {"@\\emph{", "@\\textbf{", "@$\\", "@\\texttt{"};
      const char* form = r.pick(printed);
      key += form;
      key += r.pick(syllables);
      key += form[2] == '$' ? "$" : "}";
    }
  }
  std::string attribute;
  bool cross_reference = false;
  // An entry is either a cross-reference, with one or two levels in its target, or may carry a
  // page format; the two never occur together.
  if (r.chance(50)) {
    attribute = r.chance(500) ? "|see{" : "|seealso{";
    attribute += r.pick(syllables);
    if (r.chance(500)) {
      attribute += '!';
      attribute += r.pick(syllables);
    }
    attribute += '}';
    cross_reference = true;
  } else if (r.chance(300)) {
    attribute = r.chance(500) ? "|emph" : "|textbf";
    uint32_t range = r.below(10);
    if (range < 2) attribute += '(';
    if (range == 2) attribute += ')';
  }
  // All remaining draws are made before the renderings part, including those that only the XML
  // uses. Moving one into a branch would shift the random sequence and make every later entry
  // differ between the two files.
  unsigned page = 1 + r.below(999);
  bool roman = r.chance(30);
  bool entry_attributes = r.chance(100);
  bool location_attributes = r.chance(50);
  bool line_break = !cross_reference && r.chance(100);
  if (xml) {
    out.put(entry_attributes ? "<indexentry id=\"e" : "<indexentry>");
    if (entry_attributes) {
      out.put_number(static_cast<unsigned>(number));
      out.put("\">");
    }
    out.put(key);
    out.put(attribute);
    if (line_break) out.put("\n  ");
    out.put(location_attributes ? "<indexlocation type=\"page\">" : "<indexlocation>");
    if (roman) {
      out.put("xii");
    } else {
      out.put_number(page);
    }
    out.put("</indexlocation></indexentry>\n");
  } else {
    out.put("\\indexentry{");
    out.put(key);
    out.put(attribute);
    out.put("}{");
    if (roman) {
      out.put("xii");
    } else {
      out.put_number(page);
    }
    out.put("}\n");
  }
}

// A nonzero entry count takes precedence over the size. Only a count gives both renderings the
// same number of entries: XML needs more bytes for each, so a byte limit stops it sooner.
void generate_index(uint64_t size, uint64_t entries, uint64_t seed, bool xml) {
  rng r(seed);
  if (xml) out.put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE index SYSTEM \"index.dtd\">\n<index>\n");
  for (uint64_t number = 1;; ++number) {
    if (entries != 0 ? number > entries : out.total() >= size) break;
    put_index_entry(r, xml, number);
  }
  // Written after the limit is reached, so the XML document is always closed and runs past a size
  // given in bytes.
  if (xml) out.put("</index>\n");
}

[[noreturn]] void usage() {
  std::fputs(
      "usage: bench-gen prose|prose-latin1|bib|index-xml|index-idx SIZE[K|M|G|e] [SEED]\n",
      stderr);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) usage();
  std::string_view corpus = argv[1];
  char* end = nullptr;
  uint64_t amount = std::strtoull(argv[2], &end, 10);
  uint64_t size = 0, entries = 0;
  // strtoull leaves end at the first character after the digits, which selects the unit: "4K"
  // gives 4 << 10, or 4096 bytes. With "e" the size stays 0 and only the count is set.
  switch (*end) {
    case '\0': size = amount; break;
    case 'K': size = amount << 10; break;
    case 'M': size = amount << 20; break;
    case 'G': size = amount << 30; break;
    case 'e': entries = amount; break;
    default: usage();
  }
  uint64_t seed = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 1;
  bool index = corpus == "index-xml" || corpus == "index-idx";
  // The other corpora have no entries to count, so a count is refused rather than taken as a size
  // of 0.
  if (entries != 0 && !index) usage();
  if (corpus == "prose") {
    generate_prose(size, seed, false);
  } else if (corpus == "prose-latin1") {
    generate_prose(size, seed, true);
  } else if (corpus == "bib") {
    generate_bib(size, seed);
  } else if (index) {
    generate_index(size, entries, seed, corpus == "index-xml");
  } else {
    usage();
  }
  return 0;
}

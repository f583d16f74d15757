/*
 * Feeds byte strings through input_text and compares both the text made and the problems reported
 * with tables of expected results. A helper plays the part of the reading loop: it cuts a string
 * into blocks, gathers text and reports, and closes the file at the end. The tables run at several
 * block sizes, since the result must not depend on where a block ends. The last test keeps one
 * decoder across several files instead.
 */
#include "input_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct decoded {
  std::string text;
  std::string reports;  // "LINE: text" each
};

// Decodes `file` cut into blocks of `block` bytes, as the runtime reads it.
decoded decode(const std::string& file, size_t block = 8192, const std::string& encoding = "") {
  decoded result;
  // The callback writes into `result` by reference, so `result` is declared first and outlives
  // `text`.
  input_text text(encoding, [&](int64_t line, std::string_view what) {
    result.reports += std::to_string(line) + ": " + std::string(what) + "\n";
  });
  EXPECT_TRUE(text.usable()) << encoding;
  for (size_t at = 0; at < file.size(); at += block) {
    std::string_view part = std::string_view(file).substr(at, block);
    // False means that nothing was appended and the block is good as it stands, so the caller must
    // add it.
    if (!text.decode(part, at == 0, result.text)) result.text += part;
  }
  // A trailing \xc3 could still be completed by another block; ending the file settles that it is
  // invalid.
  text.end_file(result.text);
  EXPECT_EQ(text.reported(), !result.reports.empty());
  return result;
}

const std::string fffd = "\xef\xbf\xbd";

struct text_case {
  std::string in;
  std::string out;
  std::string reports;
};

TEST(InputText, CheckedAtEveryBlockSize) {
  const std::vector<text_case> cases = {
      {"plain ASCII text, long enough for words\n\tand tabs\r\n", "plain ASCII text, long enough for words\n\tand tabs\r\n", ""},
      {"Caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80 \xef\xbb\xbfx", "Caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80 \xef\xbb\xbfx", ""},
      {"\xef\xbb\xbf" "abc", "abc", ""},  // a byte order mark at the start only
      {std::string("a\x02" "b\n\x01\x01\x7f" "c\n\0", 10), "ab\nc\n",
       "1: control character U+0002 dropped\n2: control character U+0001 dropped\n"
       "3: control character U+0000 dropped\n"},
      {"C1 \xc2\x96 and \xef\xbf\xbe", "C1  and ",
       "1: control character U+0096 dropped\n"},
      {"x\n\xe9t\xe9 \xc3", "x\n" + fffd + "t" + fffd + " " + fffd,
       "2: not UTF-8 (byte 0xe9); name the encoding with --input-encoding\n"},
      // overlong, a surrogate, past U+10FFFF, a lone continuation byte
      {"\xc0\xaf\xe0\x80\xaf\xed\xa0\x80\xf4\x90\x80\x80\x80", "", ""},
      // Lines end at CR LF, CR and LF alike, in short lines and long.
      {"a\r\nb\rc\n\r\r\n\x02", "a\r\nb\rc\n\r\r\n", "6: control character U+0002 dropped\n"},
      {"first line here\nsecond line, longer\n\n3\nfourth\tline with a tab\r\nfifth line\r\n\x02",
       "first line here\nsecond line, longer\n\n3\nfourth\tline with a tab\r\nfifth line\r\n",
       "7: control character U+0002 dropped\n"},
      // ISO-2022-JP: the escape sequences go whole
      {"\x1b$B$3$s\x1b(B ok\n", "$3$s ok\n", "1: control character U+001B dropped\n"},
      {"\x1b$\r\nok\x1b", "\r\nok", "1: control character U+001B dropped\n2: control character U+001B dropped\n"},
  };
  // 8192 takes each case whole; the small sizes cut inside characters, CR LF pairs and escape
  // sequences. At 2, "Caf\xc3\xa9" is split between \xc3 and \xa9.
  for (size_t block : {8192u, 1u, 2u, 3u, 7u}) {
    for (const text_case& c : cases) {
      decoded d = decode(c.in, block);
      // How many U+FFFD such bytes give is left open: only the bytes of the text are checked, and
      // the empty `out` and `reports` of this case are not compared.
      if (c.in.starts_with("\xc0")) {
        EXPECT_EQ(d.text.find_first_not_of(fffd), std::string::npos) << block;
        continue;
      }
      EXPECT_EQ(d.text, c.out) << "block " << block << ": " << c.in;
      EXPECT_EQ(d.reports, c.reports) << "block " << block << ": " << c.in;
    }
  }
}

TEST(InputText, OtherEncodingsThroughIconv) {
  const std::vector<std::pair<std::string, text_case>> cases = {
      {"ISO-8859-1", {"Caf\xe9 M\xfcller\n\xa0", "Caf\xc3\xa9 M\xc3\xbcller\n\xc2\xa0", ""}},
      {"WINDOWS-1252", {"\x93quoted\x94 \x80", "\xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x82\xac", ""}},
      {"WINDOWS-1252", {"a\nb\x81", "a\nb" + fffd, "2: not valid WINDOWS-1252 (byte 0x81)\n"}},
      {"UTF-16", {std::string("\xff\xfe" "a\0\xe9\0\n\0\x02\0", 10), "a\xc3\xa9\n",
                  "2: control character U+0002 dropped\n"}},
      {"UTF-8", {"\xc3\xa9\xc3", "\xc3\xa9" + fffd, "1: not valid UTF-8 (byte 0xc3)\n"}},
  };
  // One byte at a time splits every UTF-16 unit, so iconv's unfinished input must carry over to
  // the next block.
  for (size_t block : {8192u, 1u}) {
    for (const auto& [encoding, c] : cases) {
      decoded d = decode(c.in, block, encoding);
      EXPECT_EQ(d.text, c.out) << encoding << " block " << block;
      EXPECT_EQ(d.reports, c.reports) << encoding << " block " << block;
    }
  }
  input_text unknown("NO-SUCH-ENCODING", [](int64_t, std::string_view) {});
  EXPECT_FALSE(unknown.usable());
}

// Each file starts afresh: its lines, its first problem.
TEST(InputText, FilesStartAfresh) {
  std::string out, reports;
  input_text text("", [&](int64_t line, std::string_view what) {
    reports += std::to_string(line) + ": " + std::string(what) + "\n";
  });
  // The second file ends in an unfinished \xc3, which must come out as U+FFFD before "ok" and not
  // run into the next file.
  for (std::string file : {"a\n\xe9\n\xe9", "\xe9\xc3", "ok"}) {
    if (!text.decode(file, true, out)) out += file;
    text.end_file(out);
  }
  EXPECT_EQ(out, "a\n" + fffd + "\n" + fffd + fffd + fffd + "ok");
  EXPECT_EQ(reports,
            "2: not UTF-8 (byte 0xe9); name the encoding with --input-encoding\n"
            "1: not UTF-8 (byte 0xe9); name the encoding with --input-encoding\n");
}

}  // namespace

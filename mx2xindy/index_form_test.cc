#include "index_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> messages;
void collect(std::string_view message) { messages.emplace_back(message); }

const std::string open_text = "\xc2\x98", close_text = "\xc2\x9c";

class IndexForm : public testing::Test {
 protected:
  void SetUp() override { messages.clear(); }
  static void put_text(index_form& f, std::string_view text) {
    for (char c : text) f.put(c);
  }
  index_form form{collect};
};

// The sort key of a level without a printed form prints as text; the one
// with a printed form keeps it as written.
TEST_F(IndexForm, WritesEachPartInItsPlace) {
  form.start();
  put_text(form, " \tx \"y ");
  form.start_printed_form();
  put_text(form, "$x$");
  form.next_level();
  put_text(form, "a  b");
  form.start_attribute();
  put_text(form, " emph ");
  form.start_location(1);
  put_text(form, " 4 ");
  form.end_location();
  form.finish();
  ASSERT_TRUE(form.kept());
  EXPECT_EQ(form.text(), "(indexentry :tkey ((\"x \\\"y\" \"$x$\") (\"a  b\" \"" + open_text +
                             "a  b" + close_text +
                             "\")) :attr \"emph\" :open-range :locref \"4\")\n");
  EXPECT_EQ(messages, std::vector<std::string>{});
}

// A blank after a backslash is TeX's control space, and a quoted one is
// meant: neither is trimmed.
TEST_F(IndexForm, KeepsMeantTrailingBlanks) {
  form.start();
  put_text(form, "a\\ ");
  form.next_level();
  put_text(form, "b");
  form.put_literal(' ');
  form.start_location(0);
  put_text(form, "1");
  form.end_location();
  form.finish();
  EXPECT_EQ(form.text(), "(indexentry :tkey ((\"a\\\\ \" \"" + open_text + "a\\\\ " + close_text +
                             "\") (\"b \" \"" + open_text + "b " + close_text +
                             "\")) :locref \"1\")\n");
}

// A form that fills the capacity to the byte is written; one byte more
// costs the entry, with one message however much more follows.
TEST_F(IndexForm, KeepsWhatFitsItsCapacity) {
  // The key goes into the form twice, so the location evens the length.
  const std::string frame = "(indexentry :tkey ((\"\" \"" + open_text + close_text +
                            "\")) :locref \"\")\n";
  const std::string location = frame.size() % 2 ? "1" : "12";
  const size_t fitting_key = (index_form::capacity - frame.size() - location.size()) / 2;
  for (size_t extra : {0, 1, 5000}) {
    messages.clear();
    form.start();
    put_text(form, std::string(fitting_key + extra, 'k'));
    form.start_location(0);
    put_text(form, location);
    form.end_location();
    form.finish();
    EXPECT_EQ(form.kept(), extra == 0);
    if (extra == 0) {
      EXPECT_EQ(form.text().size(), index_form::capacity);
    }
    EXPECT_EQ(messages, extra == 0 ? std::vector<std::string>{}
                                   : std::vector<std::string>{"index entry too long: left out"});
  }
}

}  // namespace

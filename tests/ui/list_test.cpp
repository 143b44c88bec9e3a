#include "ui/list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/keys.h"
#include "ui/form_support.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {
namespace {

using test::text_at;

// A list of 50 numbered lines in a box with 10 rows, from column 12.
constexpr BoxEntry kBox{10, 5, 30, 12 | kFrame};
constexpr int kLineColumn = 12;
constexpr int kFirstRow = 6;
int g_items = 50;

bool load_numbers(ListDescriptor& d) {
  for (int i = 1; i <= g_items; ++i) d.add(i);
  return g_items > 0;
}

const char* format_number(ListDescriptor&, char* line, const void* item) {
  if (item == nullptr) {
    std::snprintf(line, kListLineSize, " No  Line ");
  } else {
    std::snprintf(line, kListLineSize, "%3d  line %d", list_item<int>(item), list_item<int>(item));
  }
  return line;
}

class ListTest : public test::FormTest {
 protected:
  ListTest() {
    g_items = 50;
    d.colour = 0x70;
    d.box = kBox;
    d.load = load_numbers;
    d.format = format_number;
  }

  // The number shown on a row of the list, or 0 for a blank row.
  static int shown(int row) { return std::atoi(text_at(kLineColumn, kFirstRow + row, 3).c_str()); }
  // The row the bar stands on, or -1.
  static int bar_row() {
    for (int r = 0; r < 10; ++r)
      if (attr_at(kLineColumn, kFirstRow + r) == palette().csrbar) return r;
    return -1;
  }
  // Expects the page to start at number first with the bar on row bar.
  void expect_page(int first, int bar) {
    keys.then([first, bar] {
      EXPECT_EQ(shown(0), first) << test::screen_dump();
      EXPECT_EQ(bar_row(), bar);
    });
  }
  int chosen() const { return d.chosen ? list_item<int>(d.chosen) : 0; }

  ListDescriptor d;
};

TEST_F(ListTest, DrawsHeadingLinesAndBarAndChoosesWithEnter) {
  keys.then([] {
    EXPECT_EQ(window_depth(), 1);
    EXPECT_EQ(char_at(10, 5), 201);  // frame
    EXPECT_EQ(text_at(12, 5, 10), " No  Line ");
    EXPECT_EQ(text_at(12, 6, 9), "  1  line");
    EXPECT_EQ(text_at(12, 15, 11), " 10  line 1");
    EXPECT_EQ(char_at(10, 16), 200);
    // The bar covers width - 4 cells; the rest of the row keeps the list colour.
    EXPECT_EQ(attr_at(12, 6), palette().csrbar);
    EXPECT_EQ(attr_at(37, 6), palette().csrbar);
    EXPECT_EQ(attr_at(38, 6), 0x70);
    EXPECT_EQ(attr_at(12, 7), 0x70);
  });
  keys.key(key::Down).key(key::Down);
  expect_page(1, 2);
  keys.key(key::Enter);
  EXPECT_EQ(run_list(d), 1);
  EXPECT_EQ(chosen(), 3);
  EXPECT_EQ(window_depth(), 0);
  EXPECT_EQ(char_at(10, 5), ' ');  // the screen below is back
}

TEST_F(ListTest, PagingKeys) {
  // PgUp on the first page does nothing.
  keys.key(key::PgUp);
  expect_page(1, 0);
  // Up on the first row of the first page does nothing either.
  keys.key(key::Up);
  expect_page(1, 0);
  // Down off the last row shows the next page with the bar on its first row.
  for (int i = 0; i < 10; ++i) keys.key(key::Down);
  expect_page(11, 0);
  // Up on the first row of page 2 goes to the last row of page 1.
  keys.key(key::Up);
  expect_page(1, 9);
  keys.key(key::PgDn).key(key::PgDn).key(key::PgDn).key(key::PgDn);
  expect_page(41, 0);
  // PgDn on the last page, and Down off its last line, do nothing.
  keys.key(key::PgDn);
  expect_page(41, 0);
  for (int i = 0; i < 12; ++i) keys.key(key::Down);
  expect_page(41, 9);
  keys.key(key::PgUp);
  expect_page(31, 9);
  keys.key(key::Esc);
  EXPECT_EQ(run_list(d), 0);
  EXPECT_EQ(d.chosen, nullptr);
}

TEST_F(ListTest, ShortLastPageStopsTheBarOnItsLastLine) {
  g_items = 13;
  keys.key(key::PgDn);
  keys.then([] {
    EXPECT_EQ(shown(0), 11);
    EXPECT_EQ(shown(2), 13);
    EXPECT_EQ(shown(3), 0);  // the old lines are blanked
  });
  keys.key(key::Down).key(key::Down).key(key::Down).key(key::Down);
  expect_page(11, 2);
  keys.key(key::PgDn);  // a page that is not full has nothing after it
  expect_page(11, 2);
  keys.key(key::Enter);
  EXPECT_EQ(run_list(d), 1);
  EXPECT_EQ(chosen(), 13);
}

TEST_F(ListTest, NothingToListIsNeverShown) {
  g_items = 0;
  const std::string before = test::screen_dump();
  EXPECT_EQ(run_list(d), 0);
  EXPECT_EQ(window_depth(), 0);
  EXPECT_EQ(test::screen_dump(), before);
  EXPECT_TRUE(keys.script_done());
}

TEST_F(ListTest, InitialItemPicksPageAndRow) {
  d.initial = [](ListDescriptor&) { return 23; };
  expect_page(21, 3);
  keys.key(key::Enter);
  EXPECT_EQ(run_list(d), 1);
  EXPECT_EQ(chosen(), 24);

  d.initial = [](ListDescriptor&) { return 50; };  // out of range: the first item
  expect_page(1, 0);
  keys.key(key::Esc);
  EXPECT_EQ(run_list(d), 0);
}

TEST_F(ListTest, CompareSortsTheItems) {
  d.compare = [](const void* a, const void* b) { return list_item<int>(b) - list_item<int>(a); };
  expect_page(50, 0);
  keys.key(key::Down).key(key::Enter);
  EXPECT_EQ(run_list(d), 1);
  EXPECT_EQ(chosen(), 49);
}

// What the key handlers saw.
std::vector<int> g_seen;

int answer_enter(ListDescriptor& d, int) {
  g_seen.push_back(list_item<int>(d.chosen));
  return key::Enter;
}
int answer_close(ListDescriptor& d, int) {
  g_seen.push_back(list_item<int>(d.chosen));
  return -1;
}
int answer_down(ListDescriptor& d, int k) {
  g_seen.push_back(k);
  (void)d;
  return key::Down;
}
int answer_nothing(ListDescriptor&, int k) {
  g_seen.push_back(-k);
  return 0;
}

TEST_F(ListTest, KeyTableHandlersAndTheirAnswers) {
  static constexpr ListKeyEntry kKeys[] = {
      {key::F1, answer_enter},
      {key::F3, answer_close},
      {'d', answer_down},
      {kAnyKey, answer_nothing},
      {0, nullptr},
  };
  d.keys = kKeys;
  g_seen.clear();

  // A handler answering 13 chooses the highlighted item as if Enter was pressed.
  keys.key(key::Down).key(key::F1);
  EXPECT_EQ(run_list(d), 1);
  EXPECT_EQ(chosen(), 2);
  EXPECT_EQ(g_seen, (std::vector<int>{2}));

  // Down handed back moves the bar; the any-key entry takes the rest; -1
  // closes with 2 and the highlighted item.
  g_seen.clear();
  keys.key('d').key('d').key('x');
  expect_page(1, 2);
  keys.key(key::F3);
  EXPECT_EQ(run_list(d), 2);
  EXPECT_EQ(chosen(), 3);
  EXPECT_EQ(g_seen, (std::vector<int>{'d', 'd', -'x', 3}));
}

TEST_F(ListTest, KeysOutsideTheTableAreIgnored) {
  keys.key('x').key(key::F5).key(key::Down);
  expect_page(1, 1);
  keys.key(key::Enter);
  EXPECT_EQ(run_list(d), 1);
  EXPECT_EQ(chosen(), 2);
  EXPECT_TRUE(keys.events.empty());  // no beeps, no messages
}

}  // namespace
}  // namespace kv

#include "print/entry_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "print/report_fixture.h"
#include "ui/screen.h"

namespace kv {
namespace {

using test::count_of;
using test::lines_of;

class EntryListTest : public test::ReportTest {
 protected:
  EntryListTest() {
    open_tournament();
    make_tournament();
  }
  std::string entries(int n) {
    return report([&] { EXPECT_EQ(print_event_entries(n, test::start_on_fake), 1); });
  }
};

// The lines holding a text, in order.
std::vector<std::string> with(const std::string& text, const std::string& part) {
  std::vector<std::string> out;
  for (const std::string& l : lines_of(text))
    if (l.find(part) != std::string::npos) out.push_back(l);
  return out;
}

TEST_F(EntryListTest, EveryEventListsItsEntriesOnPagesOfItsOwn) {
  const std::string text = entries(0);
  test::expect_golden_file("entries_all_generic.txt", text);
  // Three lists, each on one 66-line page numbered 1.
  EXPECT_EQ(count_of(text, "Entry List  Page   1"), 3);
  EXPECT_EQ(count_of(text, "Page   2"), 0);
  EXPECT_EQ(count_of(text, "\n"), 3 * 66);
  EXPECT_EQ(count_of(text, "KELVARIN  Tournament Management\r"), 3);
}

TEST_F(EntryListTest, SinglesInNameOrderWithSeedsAndVisitorsStates) {
  const std::string text = entries(1);
  std::vector<std::string> names;
  for (const std::string& l : lines_of(text))
    if (l.size() > 25 &&
        (l.find(" Ann ") != std::string::npos || l.find(" Bob ") != std::string::npos))
      names.push_back(l.substr(22, l.find(' ', 22) - 22));
  ASSERT_EQ(names.size(), 20u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << text;
  struct Case {
    const char* name;
    const char* line;
  };
  const Case cases[] = {
      // Seeded, no ID, home state: no state shown; entered in events 1 and 2.
      {"Walsh", "  1                   Walsh Ann                           1 2"},
      {"Baker", "  2    0001001        Baker Bob                           1"},
      {"Moore", "  3    0001002        Moore Ann                           1"},
      // A visitor shows his state; a player without one shows none.
      {"Evans", "       0001003  NSW   Evans Bob                           1"},
      {"Price", "       0001007  QLD   Price Bob                           1"},
      {"Todd", "       0001011        Todd Bob                            1"},
      {"Adams", "                      Adams Ann                           1 2"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> found = with(text, c.name);
    ASSERT_EQ(found.size(), 1u) << c.name;
    EXPECT_EQ(found[0], c.line) << c.name;
  }
  EXPECT_EQ(
      with(text, "Event:  1"),
      std::vector<std::string>{"Event:  1  Men's Singles              Entries: 20  Seeds: 3"});
}

TEST_F(EntryListTest, DoublesListEveryPairTwiceTheSecondTimeByPartner) {
  const std::string text = entries(2);
  test::expect_golden_file("entries_doubles_generic.txt", text);
  const std::vector<std::string> lines = lines_of(text);
  size_t rule = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == std::string(59, '-')) rule = i;
  ASSERT_NE(rule, 0u);
  EXPECT_EQ(count_of(text, std::string(59, '-')), 1);
  // Before the rule the pairs by their first player, after it by partner,
  // each pair's first line carrying its seed.
  auto surnames = [&](size_t from, size_t to) {
    std::vector<std::string> s;
    for (size_t i = from; i < to; ++i)
      if (lines[i].size() > 22 && lines[i].ends_with("1 2")) s.push_back(lines[i].substr(22, 5));
    return s;
  };
  const std::vector<std::string> first = surnames(0, rule), second = surnames(rule, lines.size());
  ASSERT_EQ(first.size(), 6u);
  ASSERT_EQ(second.size(), 6u);
  auto leading = [](const std::vector<std::string>& v) {
    return std::vector<std::string>{v[0], v[2], v[4]};
  };
  const std::vector<std::string> by_player = leading(first), by_partner = leading(second);
  EXPECT_TRUE(std::is_sorted(by_player.begin(), by_player.end()));
  EXPECT_TRUE(std::is_sorted(by_partner.begin(), by_partner.end()));
  EXPECT_NE(by_player, by_partner);
  EXPECT_EQ(count_of(text, "  1  "), 2);
}

TEST_F(EntryListTest, AListLongerThanAPageGoesOnOnPageTwo) {
  settings().entry_list.papl = 20;
  settings().entry_list.marg = 2;
  const std::string text = entries(1);
  // Page 1: 2 blank lines, 6 head lines, entries while 2 + 3 more fit in
  // 20 lines, then the fill and the footer; page 2 the rest.
  EXPECT_EQ(count_of(text, "Entry List  Page   1"), 1);
  EXPECT_EQ(count_of(text, "Entry List  Page   2"), 1);
  EXPECT_EQ(count_of(text, "Entry List  Page   3"), 1);
  EXPECT_EQ(count_of(text, "\n") % 20, 0);
  const std::vector<std::string> lines = lines_of(text);
  // The footer stands two lines above each page's end (Marg newlines
  // follow it, as there is no Feed code).
  for (size_t end = 20; end <= lines.size() - 1; end += 20)
    EXPECT_EQ(lines[end - 2], "KELVARIN  Tournament Management\r") << end;
}

TEST_F(EntryListTest, EscWhileSortingStopsTheJobAndItsFileGoes) {
  push_key(27);
  EXPECT_EQ(print_event_entries(0, test::start_on_fake), 1);
  EXPECT_TRUE(log.finished);
  EXPECT_TRUE(log.discarded);
  EXPECT_FALSE(printer_active());
}

TEST_F(EntryListTest, EventsWithoutEntriesPrintNothing) {
  add_event(4, "S", "Veterans", "", "V");
  const std::string text =
      report([] { EXPECT_EQ(print_event_entries(4, test::start_on_fake), 0); });
  EXPECT_EQ(text, "");
  EXPECT_FALSE(log.finished);  // no job was started
}

}  // namespace
}  // namespace kv

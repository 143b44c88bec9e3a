/*
 * Runs the postcode lookup and its state picker on scripted keys, over a temporary data folder
 * with a handful of localities and 25 numbered ones for paging. Keys and checks are queued first;
 * the call to postcode_lookup or pick_state then works through them, and its result is compared
 * afterwards. The state filter outlives a single lookup, so within a test the later calls depend
 * on what the earlier ones left. The picker is also tested alone, without the fixture and its
 * data.
 */
#include "admin/postcode_lookup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "data/data_files.h"
#include "data/postcode_file.h"
#include "data/tourn_fixture.h"
#include "platform/keys.h"
#include "ui/form_support.h"
#include "ui/screen.h"

namespace kv {
namespace {

using test::text_at;

std::string trimmed(std::string s) {
  // For a text of blanks only, the search returns npos, and adding 1 wraps it to 0, so the whole
  // text is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}
// Row i of the lookup list.
std::string row(int i) {
  return trimmed(text_at(15, 11 + i, 35));
}
int bar_row() {
  // The bar is recognised by its colour in the first column of the list; -1 means that none of the
  // ten rows has it.
  for (int r = 0; r < 10; ++r)
    if (attr_at(15, 11 + r) == palette().csrbar) return r;
  return -1;
}

class PostcodeLookupTest : public test::FormTest {
 protected:
  PostcodeLookupTest() {
    set_data_dir(dir.str());
    EXPECT_TRUE(data_files_create());
    EXPECT_TRUE(data_files_open());
    // Added out of order on purpose. The list sorts by locality and then by state, so Springfield
    // QLD 4300 comes before Springfield VIC 3099 although its code is higher.
    add("Springvale", "VIC", 3171);
    add("Spring Hill", "QLD", 4000);
    add("Springwood", "NSW", 2777);
    add("Springfield", "VIC", 3099);
    add("Springfield", "QLD", 4300);
    add("Sale", "VIC", 3850);
    add("Kent Town", "SA", 5067);
    // 25 entries make two full pages of ten and a last page of five.
    for (int i = 1; i <= 25; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "Kew %02d", i);
      kew[i] = add(name, "VIC", 3100 + i);
    }
  }
  ~PostcodeLookupTest() override { reset_program_state(); }

  int add(const char* locality, const char* state, int code) {
    PostcodeRecord r;
    std::strcpy(r.locality, locality);
    std::strcpy(r.state, state);
    r.postcode = static_cast<int16_t>(code);
    const int n = postcode_add(r);
    EXPECT_GT(n, 0) << locality;
    return n;
  }
  int number_of(const char* locality, const char* state, int code) {
    PostcodeRecord r;
    std::strcpy(r.locality, locality);
    std::strcpy(r.state, state);
    r.postcode = static_cast<int16_t>(code);
    // The name alone would not do, as Springfield exists in two states.
    return postcode_find(r);
  }
  void expect_rows(std::vector<std::string> want) {
    // want is copied into the check, which runs only after this function has returned.
    keys.then([want] {
      // Rows past the end of want must be blank, so a list that is too long fails as well.
      for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(row(static_cast<int>(i)), i < want.size() ? want[i] : "") << i;
    });
  }

  test::TempDir dir;
  int kew[26] = {};
};

TEST_F(PostcodeLookupTest, NoMatchWithoutFilterReturnsAtOnce) {
  // No keys are scripted: the lookup has to return by itself, without opening a window.
  EXPECT_EQ(postcode_lookup("Zed"), 0);
  EXPECT_EQ(window_depth(), 0);
  EXPECT_TRUE(keys.script_done());
}

TEST_F(PostcodeLookupTest, TypingNarrowsTheListAndBeepsOnNoMatch) {
  keys.then([] {
    EXPECT_EQ(char_at(13, 10), 201);
    // The frame character right after the text proves that the search text ends there.
    EXPECT_EQ(text_at(15, 10, 7), "spring\xCD");  // the search text on the frame
    EXPECT_EQ(bar_row(), 0);
  });
  expect_rows({"Spring Hill               QLD 4000", "Springfield               QLD 4300",
               "Springfield               VIC 3099", "Springvale                VIC 3171",
               "Springwood                NSW 2777"});
  keys.type("v");
  expect_rows({"Springvale                VIC 3171"});
  // No locality starts with springvx, so the x is refused with a bell and the search text stays at
  // springv.
  keys.type("x").then([this] {
    EXPECT_EQ(keys.bells(), 1);
    EXPECT_EQ(text_at(15, 10, 8), "springv\xCD");
  });
  expect_rows({"Springvale                VIC 3171"});
  keys.key(key::Backspace);
  expect_rows({"Spring Hill               QLD 4000", "Springfield               QLD 4300",
               "Springfield               VIC 3099", "Springvale                VIC 3171",
               "Springwood                NSW 2777"});
  // The two Downs take the bar from row 0 to row 2, Springfield VIC; the Tab and ShiftTab between
  // them must leave it where it was.
  keys.key(key::Down).key(key::Tab).key(key::ShiftTab).key(key::Down).key(key::Enter);
  EXPECT_EQ(postcode_lookup("spring"), number_of("Springfield", "VIC", 3099));
  EXPECT_EQ(window_depth(), 0);
}

TEST_F(PostcodeLookupTest, StateFilterIsChosenWithF2AndOutlivesTheLookup) {
  keys.key(key::F2).then([] {
    EXPECT_EQ(window_depth(), 2);
    EXPECT_EQ(text_at(14, 10, 5), "<   >");
    EXPECT_EQ(text_at(15, 18, 3), "VIC");
  });
  keys.type("v").then([] {
    EXPECT_EQ(text_at(14, 10, 5), "<V  >");
    EXPECT_EQ(attr_at(15, 18), palette().csrbar);  // the bar on VIC
  });
  keys.key(key::Enter).then([] {
    EXPECT_EQ(window_depth(), 1);
    EXPECT_EQ(text_at(40, 10, 5), "<VIC>");
  });
  expect_rows({"Springfield               VIC 3099", "Springvale                VIC 3171"});
  // Esc gives up the choice of a locality but not the filter.
  keys.key(key::Esc);
  EXPECT_EQ(postcode_lookup("spring"), 0);
  EXPECT_EQ(postcode_state_filter(), "VIC");

  // The next lookup starts with the filter; the empty entry removes it.
  expect_rows({"Springfield               VIC 3099", "Springvale                VIC 3171"});
  keys.key(key::F2).then([] { EXPECT_EQ(attr_at(15, 18), palette().csrbar); });
  keys.key(' ').then([] { EXPECT_EQ(attr_at(15, 11), palette().csrbar); });
  keys.key(key::Enter).then([] { EXPECT_EQ(text_at(40, 10, 5), "\xCD\xCD\xCD\xCD\xCD"); });
  // With the filter gone, row 1 is the Queensland Springfield again, which VIC had hidden.
  keys.key(key::Down).key(key::Enter);
  EXPECT_EQ(postcode_lookup("spring"), number_of("Springfield", "QLD", 4300));
  EXPECT_EQ(postcode_state_filter(), "");
}

TEST_F(PostcodeLookupTest, AFilterThatFindsNothingAsksForAnotherState) {
  set_postcode_state_filter("WA");
  keys.then([] { EXPECT_EQ(window_depth(), 2); });  // straight into the state picker
  keys.key(key::Esc);
  // Leaving the picker with Esc ends the lookup too, as there is no list to go back to.
  EXPECT_EQ(postcode_lookup("spring"), 0);
  EXPECT_EQ(window_depth(), 0);

  keys.key(key::Home);                      // ignored by the picker
  // The filter is still WA, so this call starts in the picker again. The blank clears the WA, and
  // N then stops at NSW, which stands before NT.
  keys.key(' ').type("N").key(key::Enter);  // NSW
  expect_rows({"Springwood                NSW 2777"});
  keys.key(key::Enter);
  EXPECT_EQ(postcode_lookup("spring"), number_of("Springwood", "NSW", 2777));
  EXPECT_EQ(postcode_state_filter(), "NSW");
}

TEST_F(PostcodeLookupTest, AnF2ChoiceThatFindsNothingKeepsTheOldFilterAndPage) {
  // Here a list is already open, so a state without matches is dropped and the list comes back
  // with the bar still on row 1.
  keys.key(key::Down).key(key::F2).type("WA").key(key::Enter);
  expect_rows({"Spring Hill               QLD 4000", "Springfield               QLD 4300",
               "Springfield               VIC 3099", "Springvale                VIC 3171",
               "Springwood                NSW 2777"});
  keys.then([] { EXPECT_EQ(bar_row(), 1); });
  keys.key(key::Enter);
  EXPECT_EQ(postcode_lookup("spring"), number_of("Springfield", "QLD", 4300));
  EXPECT_EQ(postcode_state_filter(), "");
}

TEST_F(PostcodeLookupTest, PagesStayAlignedAndWithinTheSearchText) {
  auto first_is = [this](const char* locality, int bar) {
    keys.then([locality, bar] {
      EXPECT_EQ(row(0).substr(0, 6), locality) << test::screen_dump();
      EXPECT_EQ(bar_row(), bar);
    });
  };
  first_is("Kew 01", 0);
  keys.key(key::PgUp).key(key::Up);  // nothing before the first page
  first_is("Kew 01", 0);
  keys.key(key::PgDn);
  first_is("Kew 11", 0);
  // Nine Downs reach the last row of the page, and the tenth turns to the next page with the bar
  // at its top.
  for (int i = 0; i < 10; ++i) keys.key(key::Down);
  first_is("Kew 21", 0);
  keys.then([] {
    EXPECT_EQ(row(4).substr(0, 6), "Kew 25");
    EXPECT_EQ(row(5), "");
  });
  keys.key(key::PgDn);
  first_is("Kew 21", 0);
  // Up from the top row turns back a page and puts the bar on its last row, while PgUp below
  // leaves the bar at its row.
  keys.key(key::Up);
  first_is("Kew 11", 9);
  keys.key(key::PgUp);
  first_is("Kew 01", 9);  // never Kent Town, which sorts just before
  keys.key(key::PgUp);
  first_is("Kew 01", 9);
  keys.key(key::Enter);
  EXPECT_EQ(postcode_lookup("kew"), kew[10]);
}

TEST(PickStateTest, TypedLettersMoveTheBarAndBeepWhenNothingFits) {
  VirtualClock clock;
  test::RecordingTerminal keys{clock};
  SeededRandom random;
  set_host(Host{&keys, &clock, &random});
  // The host must be set before the program state and the screen are started, as this test has no
  // fixture to do it.
  reset_program_state();
  screen_start();
  keys.start();
  auto bar_on = [](int entry) {
    return [entry] { EXPECT_EQ(attr_at(15, 11 + entry), palette().csrbar); };
  };
  keys.then(bar_on(4));            // starts on the current state, QLD
  keys.type("n").then(bar_on(4));  // "QLD" is already three letters
  keys.key(' ').then(bar_on(0));
  keys.type("n").then(bar_on(2));
  keys.type("t").then(bar_on(3));
  keys.type("x").then([&keys] {
    // One bell in all: the n typed while QLD filled the field made no sound.
    EXPECT_EQ(keys.bells(), 1);
    EXPECT_EQ(text_at(14, 10, 5), "<NT >");
  });
  // Backspace shortens NT to N, and the bar goes back to the first state that fits, NSW.
  keys.key(key::Backspace).then(bar_on(2));
  // From entry 2 the bar goes to 3, 4 and back to 3, which is NT.
  keys.key(key::Down).key(key::Down).key(key::Up).key(key::Enter);
  EXPECT_EQ(pick_state("QLD"), "NT");

  keys.key(key::Up).key(key::Up).then(bar_on(0));  // not beyond the list
  keys.key(key::Esc);
  // Esc returns no value at all, which differs from the empty string that stands for no state.
  EXPECT_EQ(pick_state(""), std::nullopt);

  // With nothing typed, Backspace and Space change nothing: the bar stays.
  keys.key(key::Down).key(key::Down).key(key::Backspace).key(' ').then(bar_on(2));
  keys.key(key::Enter);
  EXPECT_EQ(pick_state(""), "NSW");
  EXPECT_EQ(window_depth(), 0);
  screen_restore();
  // The host points at objects local to this test, so it is emptied before they go out of scope.
  set_host(Host{});
}

}  // namespace
}  // namespace kv

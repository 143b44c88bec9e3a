/*
 * Runs the program with scripted keys to check how players are entered for singles and doubles
 * events, replaced and withdrawn. Each test fills the data files in build, then queues keys with
 * checks between them; the script plays when run_kv is called, and inspect afterwards reads back
 * what was stored. A check given to then sees the screen as it stands at that point of the script.
 * The scripts need no keys for leaving the program, because the end of a script requests a
 * shutdown and get_key then answers Esc until the main menu quits.
 */
#include "admin/entries.h"

#include <gtest/gtest.h>

#include <string>

#include "config/settings.h"
#include "platform/keys.h"
#include "player_session.h"
#include "ui/screen.h"

namespace kv {
namespace {

using test::text_at;
using test::players::dmy;

class Entries : public test::players::PlayerSession {
 protected:
  // Keys: ADAMS Tom found on the player screen and the singles or the
  // doubles list opened from his details.
  void open_singles(const std::string& born = "") {
    open_player_details();
    type_key("adams", "Tom", born, "M");
    // End goes to the last line of the details, which opens the singles list; the doubles list is
    // opened from the line above it, hence the extra Up in open_doubles.
    term.key(key::End).key(key::Enter);
  }
  void open_doubles() {
    open_player_details();
    type_key("adams", "Tom", "", "M");
    term.key(key::End).key(key::Up).key(key::Enter);
  }
  // Recognises the cursor bar by its colour attribute alone, so it says where the bar is but not
  // what text it covers.
  bool highlighted(int col, int row) const { return attr_at(col, row) == settings().csrbar; }

  // Record number of ADAMS, set inside build and used again by the checks after the run.
  int adams = 0;
};

// Follows one mixed pair from the empty doubles list through the event list and partner screen to
// the stored entry, looking at the screen after each step.
TEST_F(Entries, APartnerForAMixedPairIsChosenAmongThePlayersOfTheOtherSex) {
  int baker = 0;
  build([&] {
    add_event(1, "S", "M", "Men's Singles");
    add_event(3, "D", "X", "Mixed Doubles");
    adams = add_player("ADAMS", "Tom", "M");
    baker = add_player("BAKER", "Sue", "F");
    // BROWN is a man like ADAMS and serves as the one who must be missing from the partner list.
    add_player("BROWN", "Pat", "M");
    add_player("CLARK", "Amy", "F");
  });
  open_doubles();
  term.then([] {
    EXPECT_EQ(text_at(7, 10, 38), " #  Doubles Event             Partner ");
    EXPECT_TRUE(attr_at(7, 11) == settings().csrbar);
  });
  // The event list offers the doubles event only.
  term.key(key::Enter).then([] {
    EXPECT_TRUE(test::screen_contains(" 3 X D    Mixed Doubles"));
    EXPECT_FALSE(test::screen_contains("Men's Singles"));
  });
  term.key(key::Enter).then([] {
    EXPECT_EQ(text_at(6, 1, 15), "Partner Details");
    EXPECT_EQ(text_at(13, 5, 17), " 3  Mixed Doubles");
    EXPECT_EQ(text_at(4, 6, 7), "Partner");
    EXPECT_EQ(text_at(13, 6, 9), "ADAMS Tom");
  });
  // F2 lists the possible partners. BAKER and CLARK fill two rows, and the blank third row shows
  // that BROWN was left out.
  term.key(key::F2).then([] {
    EXPECT_EQ(text_at(15, 11, 13), "   BAKER Sue ");
    EXPECT_EQ(text_at(15, 12, 13), "   CLARK Amy ");
    EXPECT_EQ(text_at(15, 13, 13), std::string(13, ' '));
  });
  term.key(key::Enter).key(key::Esc).then([] {
    EXPECT_EQ(text_at(6, 1, 15), "Player Details ");
    // The line itself is 38 characters; with 22 blanks the check covers 60 columns, so leftovers
    // of the partner screen would be caught.
    EXPECT_EQ(text_at(7, 11, 60), " 3 Mixed Doubles             BAKER Sue" + std::string(22, ' '));
  });
  term.key(key::Esc).then([] {
    EXPECT_EQ(window_depth(), 0);
    EXPECT_EQ(text_at(13, 17, 1), "3");  // the player screen, reloaded
  });
  EXPECT_EQ(run_kv(), 0);
  inspect([&] {
    const auto list = entries(3);
    ASSERT_EQ(list.size(), 1u);
    // The woman is stored as player and the man as partner, although the entry was made from
    // ADAMS's details.
    EXPECT_EQ(list[0].player, baker);  // women first
    EXPECT_EQ(list[0].partner, adams);
    // The pair is one entry in the event, yet the event number is marked in the records of both
    // players.
    EXPECT_TRUE(set_test(player(adams).tourn_events[0], 3));
    EXPECT_TRUE(set_test(player(baker).tourn_events[0], 3));
  });
}

// Types two unknown partners in turn. FORD is refused because a mixed pair needs a woman beside
// ADAMS, and the refusal must come before he is written to the player file.
TEST_F(Entries, ATypedNewPartnerIsCheckedBeforeBeingAdded) {
  build([&] {
    add_event(3, "D", "X", "Mixed Doubles");
    adams = add_player("ADAMS", "Tom", "M");
  });
  open_doubles();
  term.key(key::Enter).key(key::Enter);
  type_key("ford", "ed", "", "M");
  term.then([this] {
    EXPECT_TRUE(saw("Not eligible to enter Event"));
    EXPECT_EQ(attr_at(59, 8), settings().csrbar);
  });
  // This Esc drops FORD but stays on the partner screen, so the next name can be typed at once.
  term.key(key::Esc);
  // Typed in lower case; the list and the stored record show EVANS Kim.
  type_key("evans", "kim", "", "F");
  term.key(key::Tab).type("2 Low Rd\r").key(key::Esc).then([] {
    EXPECT_EQ(text_at(7, 11, 38), " 3 Mixed Doubles             EVANS Kim");
  });
  EXPECT_EQ(run_kv(), 0);
  inspect([&] {
    // ADAMS and EVANS are the two players.
    ASSERT_EQ(player_index().size(), 2u);  // no FORD
    // The lookup takes a record with surname, given name and sex filled in; a result above 0 is
    // the number of the player found.
    PlayerRecord key;
    std::strcpy(key.sname, "EVANS");
    std::strcpy(key.gname, "Kim");
    std::strcpy(key.sex, "F");
    const int evans = player_find(key);
    ASSERT_GT(evans, 0);
    EXPECT_STREQ(player(evans).addr2, "2 Low Rd");
    const auto list = entries(3);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].player, evans);
    EXPECT_EQ(list[0].partner, adams);
  });
}

// The list has ten rows per column, 11 to 20, so entries 11 and 12 must continue at column 45
// instead of running into the frame below.
TEST_F(Entries, ATwelveEntrySinglesListFillsTwoColumnsInsideTheFrame) {
  build([&] {
    adams = add_player("ADAMS", "Tom", "M");
    for (int n = 1; n <= 12; ++n) {
      add_event(n, "S", "X", ("Singles " + std::to_string(n)).c_str());
      enter(n, adams);
    }
  });
  open_singles();
  term.then([this] {
    EXPECT_EQ(text_at(7, 10, 56), " #  Singles Event                      #  Singles Event ");
    for (int i = 0; i < 10; ++i) {
      char want[40];
      std::snprintf(want, sizeof want, "%2d  Singles %d", i + 1, i + 1);
      // Entry i + 1 stands on row 11 + i, so the tenth is on row 20. Only as many columns are
      // compared as the expected text is long.
      EXPECT_EQ(text_at(7, 11 + i, static_cast<int>(std::strlen(want))), want);
    }
    EXPECT_EQ(text_at(45, 11, 14), "11  Singles 11");
    EXPECT_EQ(text_at(45, 12, 14), "12  Singles 12");
    EXPECT_EQ(text_at(45, 13, 14), std::string(14, ' '));
    for (int r = 11; r <= 20; ++r) {
      // 186 is the side character that draw_frame writes. Finding it on each of the ten rows, left
      // and right, shows that no entry text ran over the frame.
      EXPECT_EQ(char_at(5, r), 186) << r;
      EXPECT_EQ(char_at(74, r), 186) << r;
    }
    // The cursor waits on the empty line after the last entry.
    EXPECT_TRUE(highlighted(45, 13));
  });
  term.key(key::Up).then([this] { EXPECT_TRUE(highlighted(45, 12)); });
  EXPECT_EQ(run_kv(), 0);
}

// Twenty entries fill both columns of ten. The list then has no empty line, so there is nowhere to
// start another entry.
TEST_F(Entries, TheTwentyFirstSinglesEntryCannotBeMade) {
  build([&] {
    adams = add_player("ADAMS", "Tom", "M");
    // One event more than the entries, so that event 21 is still open and only the full list can
    // stop the entry.
    for (int n = 1; n <= 21; ++n) add_event(n, "S", "X", "Open");
    for (int n = 1; n <= 20; ++n) enter(n, adams);
  });
  open_singles();
  term.then([this] {
    // No empty line: the cursor stops on the last entry.
    EXPECT_TRUE(highlighted(45, 20));
    EXPECT_EQ(text_at(45, 20, 8), "20  Open");
  });
  term.key(key::Down).key(key::F2).then([this] {
    // An event list would be a pop-up and raise the window depth; 0 shows that F2 opened nothing.
    EXPECT_EQ(window_depth(), 0);  // no event list
    EXPECT_TRUE(highlighted(45, 20));
  });
  // Typing a number is refused with a message, unlike Down and F2, after which the bar simply
  // stays where it was.
  term.type("21").then([this] { EXPECT_TRUE(saw("Invalid key for this field")); });
  EXPECT_EQ(run_kv(), 0);
  inspect([] { EXPECT_EQ(event(21).entries, 0); });
}

// The doubles list needs its width for the partner's name and has a single column, so it is full
// at ten entries.
TEST_F(Entries, TheEleventhDoublesEntryCannotBeMade) {
  build([&] {
    adams = add_player("ADAMS", "Tom", "M");
    const int baker = add_player("BAKER", "Sue", "F");
    for (int n = 1; n <= 11; ++n) add_event(n, "D", "H", "Any Doubles");
    for (int n = 1; n <= 10; ++n) enter(n, adams, baker);
  });
  open_doubles();
  term.then([this] {
    EXPECT_TRUE(highlighted(7, 20));
    EXPECT_EQ(text_at(7, 20, 15), "10 Any Doubles ");
    // 205 is the horizontal character of draw_frame, expected on row 21 right under the tenth
    // entry.
    EXPECT_EQ(char_at(7, 21), 205);  // the frame below is untouched
  });
  term.key(key::Down).key(key::F2).then([this] {
    EXPECT_EQ(window_depth(), 0);
    EXPECT_TRUE(highlighted(7, 20));
  });
  EXPECT_EQ(run_kv(), 0);
  inspect([] { EXPECT_EQ(event(11).entries, 0); });
}

// Sets up one event for each reason a typed number can be refused, plus event 1, which ADAMS may
// enter. The same conditions must also filter the list that F2 offers.
TEST_F(Entries, TypedEventNumbersAreChecked) {
  build([&] {
    adams = add_player("ADAMS", "Tom", "M");
    add_event(1, "S", "M", "Men's Singles");
    add_event(2, "D", "X", "Mixed Doubles");
    add_event(3, "S", "M", "Men's Plate");
    add_event(4, "S", "F", "Women's Singles");
    add_event(5, "S", "M", "Boys 12", 12);
    // Event 3 gets two entries and is then drawn, which closes it to ADAMS.
    enter(3, add_player("BROWN", "Pat", "M"));
    enter(3, add_player("CLARK", "Joe", "M"));
    test::draw_event_ta(3);
  });
  open_singles();
  struct Case {
    const char* typed;
    const char* message;
  };
  // 65 lies outside the permitted numbers, while 9 is within them but was never added, so the two
  // give different messages.
  const Case cases[] = {
      {"2\r", "Not a Singles Event"},
      {"65\r", "Invalid event number (1 - 64)"},
      {"9\r", "No such Event"},
      {"3\r", "Event has been drawn"},
      {"4\r", "Not eligible to enter Event"},
      {"5\r", "Not eligible to enter Event"},  // no birth date with an age limit
  };
  for (const auto& c : cases) {
    term.type(c.typed).then([this, c] {
      // Compares the whole list, so exactly one message may appear for each number. Clearing it
      // afterwards keeps one case from satisfying the next.
      EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.typed;
      messages.clear();
    });
  }
  // F2 while typing a number lists the events that can be entered, also
  // again after the first list was left with Esc.
  term.type("1").key(key::F2).then(
      [] { EXPECT_TRUE(test::screen_contains(" 1 M S    Men's Singles")); });
  term.key(key::Esc).then([] { EXPECT_FALSE(test::screen_contains(" 1 M S    Men's Singles")); });
  term.key(key::F2).then([] {
    EXPECT_TRUE(test::screen_contains(" 1 M S    Men's Singles"));
    // The drawn event and the one with the age limit are missing here for the same reasons that
    // their typed numbers were refused.
    EXPECT_FALSE(test::screen_contains("Men's Plate"));
    EXPECT_FALSE(test::screen_contains("Boys 12"));
  });
  term.key(key::Enter).then([this] {
    EXPECT_EQ(text_at(7, 11, 17), " 1  Men's Singles");
    // The new entry takes row 11 and the bar moves on to the empty line below it.
    EXPECT_TRUE(highlighted(7, 12));
  });
  EXPECT_EQ(run_kv(), 0);
  inspect([&] {
    EXPECT_EQ(event(1).entries, 1);
    EXPECT_TRUE(set_test(player(adams).tourn_events[0], 1));
    // Adams's entry and the two of the drawn event.
    EXPECT_EQ(tourn_working().entries, 3);
    // ADAMS, BROWN and CLARK hold one entry each, so the tournament's player count equals its
    // entry count.
    EXPECT_EQ(tourn_working().players, 3);
  });
}

// Withdraws the seeded one of two entries and checks that the event, the player's record and the
// tournament totals all follow.
TEST_F(Entries, WithdrawingASeededEntryLowersTheSeedCount) {
  int brown = 0;
  build([&] {
    add_event(1, "S", "M", "Men's Singles");
    adams = add_player("ADAMS", "Tom", "M");
    brown = add_player("BROWN", "Pat", "M");
    enter(1, adams);
    enter(1, brown);
    // The seed belongs to ADAMS's entry: withdrawing it takes the count from 1 to 0.
    seed(1, 0, 1);
    EXPECT_EQ(event(1).seeds, 1);
  });
  open_singles();
  // The list opens with the bar on the empty line, so Up is needed to reach the entry.
  term.key(key::Up).key(key::CtrlF10).then([] {
    EXPECT_TRUE(test::screen_contains("Withdraw entry (Y/N) ?"));
  });
  term.type("y").then([this] {
    EXPECT_EQ(text_at(7, 11, 17), std::string(17, ' '));
    EXPECT_TRUE(highlighted(7, 11));
  });
  EXPECT_EQ(run_kv(), 0);
  inspect([&] {
    const EventRecord e = event(1);
    EXPECT_EQ(e.seeds, 0);
    // BROWN's entry must survive, leaving one in the event and one in the tournament.
    EXPECT_EQ(e.entries, 1);
    const auto list = entries(1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].player, brown);
    EXPECT_TRUE(set_empty(player(adams).tourn_events[0]));
    EXPECT_EQ(tourn_working().entries, 1);
  });
}

// Tries to change BAKER for a man, then gives up, then succeeds with CLARK. The pair must stay as
// it was until an eligible partner is chosen.
TEST_F(Entries, AMixedPairsNewPartnerMustBeOfTheOtherSex) {
  int baker = 0;
  int clark = 0;
  build([&] {
    add_event(2, "D", "X", "Mixed Doubles");
    adams = add_player("ADAMS", "Tom", "M");
    baker = add_player("BAKER", "Sue", "F");
    add_player("BROWN", "Pat", "M");
    clark = add_player("CLARK", "Amy", "F");
    enter(2, adams, baker);
  });
  open_doubles();
  term.key(key::Up).key(key::Enter).then([] {
    EXPECT_TRUE(test::screen_contains("Alter Partner (Y/N) ?"));
  });
  term.type("y");
  type_key("brown", "Pat", "", "M");
  term.then([this] {
    EXPECT_TRUE(saw("Not eligible to enter Event"));
    EXPECT_EQ(text_at(6, 1, 15), "Partner Details");
    // Forget the expected refusal, so that the later check for no messages applies to the second
    // attempt alone.
    messages.clear();
  });
  // Leaving the pick screen without a choice keeps the pair.
  term.key(key::Esc).key(key::Esc).then(
      [] { EXPECT_EQ(text_at(7, 11, 38), " 2 Mixed Doubles             BAKER Sue"); });
  // No Up this time, as the bar is still on the pair's line after the partner screen was left.
  term.key(key::Enter).type("y");
  type_key("clark", "Amy", "", "F");
  term.key(key::Esc).then([this] {
    EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
    EXPECT_EQ(text_at(7, 11, 38), " 2 Mixed Doubles             CLARK Amy");
  });
  EXPECT_EQ(run_kv(), 0);
  inspect([&] {
    const auto list = entries(2);
    // Still one entry: the pair was altered, not withdrawn and entered a second time beside the
    // old one.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].player, clark);
    EXPECT_EQ(list[0].partner, adams);
    // The replaced partner must lose the event from her own record, or she would still count as
    // entered.
    EXPECT_TRUE(set_empty(player(baker).tourn_events[0]));
    EXPECT_TRUE(set_test(player(clark).tourn_events[0], 2));
  });
}

// Offers one candidate who is too old, one of the wrong sex and one who fits, and checks both a
// typed name and the F2 list.
TEST_F(Entries, ASinglesPlayerIsReplacedOnlyByAnEligiblePlayer) {
  int davis = 0;
  build([&] {
    add_event(1, "S", "M", "Boys 18", 18);
    adams = add_player("ADAMS", "Tom", "M", dmy(1, 1, 85));
    add_player("BROWN", "Pat", "M", dmy(1, 1, 70));  // too old
    add_player("CLARK", "Amy", "F", dmy(1, 1, 86));  // a girl
    davis = add_player("DAVIS", "Ian", "M", dmy(1, 1, 86));
    enter(1, adams);
  });
  // The birth date is typed as day, month and year to match the stored ADAMS, born 1 January 1985.
  open_singles("010185");
  term.key(key::Up).key(key::Enter).then([] {
    EXPECT_TRUE(test::screen_contains("Replace Entry (Y/N) ?"));
  });
  term.type("y").then([] {
    EXPECT_EQ(text_at(6, 1, 14), "Replace Player");
    EXPECT_EQ(text_at(4, 6, 6), "Player");
    EXPECT_EQ(text_at(13, 6, 9), "ADAMS Tom");
  });
  type_key("brown", "Pat", "010170", "M");
  term.then([this] { EXPECT_TRUE(saw("Not eligible to enter Event")); });
  term.key(key::Esc).key(key::F2).then([] {
    // DAVIS alone is offered. Besides BROWN and CLARK, ADAMS is absent too, since his is the entry
    // being replaced.
    EXPECT_EQ(text_at(15, 11, 13), "   DAVIS Ian ");
    EXPECT_EQ(text_at(15, 12, 13), std::string(13, ' '));
  });
  term.key(key::Enter).key(key::Esc).then([] {
    // The list on show is still that of ADAMS, so the entry disappears from it once DAVIS holds
    // it.
    EXPECT_EQ(text_at(7, 11, 11), std::string(11, ' '));
    EXPECT_EQ(text_at(13, 18, 1), " ");  // no singles left under the list
  });
  EXPECT_EQ(run_kv(), 0);
  inspect([&] {
    const auto list = entries(1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].player, davis);
    EXPECT_TRUE(set_empty(player(adams).tourn_events[0]));
    EXPECT_TRUE(set_test(player(davis).tourn_events[0], 1));
  });
}

// The keys that open the singles list elsewhere must here produce only a message; the window depth
// of 0 shows that no pop-up was left open.
TEST_F(Entries, NoTournamentNoEntries) {
  build([&] { adams = add_player("ADAMS", "Tom", "M"); });
  open_menu_item(3);
  type_key("adams", "Tom", "", "M");
  term.key(key::End).key(key::Enter).then([this] {
    EXPECT_TRUE(saw("No Tournament selected"));
    EXPECT_EQ(window_depth(), 0);
  });
  EXPECT_EQ(run_kv(), 0);
}

}  // namespace
}  // namespace kv

/*
 * Drives the player details screen the way a user would, checking how players are added, found,
 * renamed, deleted and listed with their matches, after direct checks of the name tidying. A
 * session test builds data files, queues keys on term with checks between them, lets run_kv play
 * that script, and reads the stored records back through inspect. A check queued with then runs
 * when the script reaches it, so it sees the screen as the preceding keys left it, and whatever it
 * captures must still exist during run_kv.
 */
#include "admin/player_screen.h"

#include <gtest/gtest.h>

#include <cstring>

#include "config/settings.h"
#include "logic/draw_matches.h"
#include "platform/cp437.h"
#include "platform/fault_files.h"
#include "platform/journal.h"
#include "platform/keys.h"
#include "player_session.h"
#include "support/capture.h"
#include "ui/screen.h"

namespace kv {
namespace {

using test::text_at;
using test::players::dmy;
using test::players::PlayerSession;

// A capital is made at the start and after a dot, not after a blank, and a word of one letter gets
// a dot that swallows the blank behind it. So "j r" becomes "J." and then "R.", while in "john r"
// the r follows a blank: it gets its dot but stays small.
TEST(PlayerNames, GivenNamesAreTidiedWordByWord) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {"j r", "J.R."},
      {"john r", "John r."},
      {"j.r.", "J.R."},
      {"j. r", "J.R."},
      {"mary  ann", "Mary ann"},
      {"  .j", "J."},
      {"Ann-Marie", "Ann-Marie"},
      {"a b c d e f", "A.B.C.D.E.F."},
      {"..", ""},
      {"john", "John"},
      {"zo\x89", "Zo\x89"},   // Zoë
      {"\x82va", "\x90va"},   // éva: É
      {"\x8a r", "\x8a.R."},  // è has no capital
      {"\xa4o", "\xa5o"},     // ñ: Ñ
  };
  // The 12 is the length limit, the same as the width of the given name field on the screen. "a b
  // c d e f" fills it exactly: six letters and six dots.
  for (const auto& c : cases) EXPECT_EQ(tidy_given_name(c.typed, 12), c.stored) << c.typed;
  // No dot once the field is full.
  EXPECT_EQ(tidy_given_name("abcdefghijk l", 12), "Abcdefghijk ");
  // Ten letters, a blank and k make 12, so k is kept but its dot has no room. In the case above,
  // eleven letters and the blank already make 12, so the l is cut off and the blank stays at the
  // end.
  EXPECT_EQ(tidy_given_name("abcdefghij k", 12), "Abcdefghij k");
}

// Runs of blanks shrink to one, and other characters such as the apostrophe pass through.
TEST(PlayerNames, SurnamesKeepSingleBlanks) {
  EXPECT_EQ(tidy_surname("VAN  DER   BERG"), "VAN DER BERG");
  EXPECT_EQ(tidy_surname("O'BRIEN"), "O'BRIEN");
}

using PlayerScreen = PlayerSession;

// The screen text from col as UTF-8, through the glyphs a terminal shows.
std::string shown_utf8(int col, int row, int count) {
  // The count is in screen cells, one code page byte each, so eight cells can give nine bytes of
  // UTF-8 when one of them is Ü.
  return cp437_to_utf8(text_at(col, row, count));
}

TEST_F(PlayerScreen, AccentedNamesTypedInAUtf8TerminalAreStoredInTheCodePage) {
  // No players are added, so both names typed below become new records.
  build([] {});
  open_player_details();
  // As a UTF-8 terminal sends them; the surname field makes capitals.
  term.send(
          "müller\r"
          "Zoë\r")
      .key(key::Tab)
      .type("F\r");
  term.then([] {
    EXPECT_EQ(shown_utf8(13, 8, 8), "MÜLLER  ");
    EXPECT_EQ(shown_utf8(35, 8, 5), "Zoë  ");
  });
  // Esc leaves the details of the stored player and brings back the key fields for the next one.
  term.key(key::Esc);
  term.send(
          "nuñez\r"
          "josé\r")
      .key(key::Tab)
      .type("M\r");
  term.then([] {
    EXPECT_EQ(shown_utf8(13, 8, 6), "NUÑEZ ");
    EXPECT_EQ(shown_utf8(35, 8, 5), "José ");
  });
  // Found again through the pick list and shown as typed.
  term.key(key::Esc).type("N").key(key::F2).then([] {
    bool listed = false;
    // Looks through the rows of the list area, since the test cares that the player is listed and
    // not on which row.
    for (int r = 10; r < 22; ++r)
      listed = listed || shown_utf8(0, r, 80).find("NUÑEZ José") != std::string::npos;
    EXPECT_TRUE(listed) << test::screen_dump();
  });
  term.key(key::Enter).then([] { EXPECT_EQ(shown_utf8(35, 8, 4), "José"); });
  EXPECT_EQ(run_kv(), 0);
  inspect([] {
    ASSERT_EQ(player_index().size(), 2u);
    // Name order folds only A-Z: MÜLLER before NUÑEZ by their first letters.
    const PlayerRecord a = player(player_index()[0].number);
    const PlayerRecord b = player(player_index()[1].number);
    // The files hold one code page byte per letter: 9A is Ü, 89 is ë, A5 is Ñ and 82 is é.
    EXPECT_STREQ(a.sname, "M\x9aLLER");
    EXPECT_STREQ(a.gname, "Zo\x89");
    // The literal is split because E is a hex digit: written in one piece, the escape would run on
    // and take the E of NUÑEZ with it.
    EXPECT_STREQ(b.sname,
                 "NU\xa5"
                 "EZ");
    EXPECT_STREQ(b.gname, "Jos\x82");
  });
}

TEST_F(PlayerScreen, NamesAreRewrittenAndTheNewPlayerIsAddedWhenSexIsAccepted) {
  build([] {});
  open_player_details();
  // Born gets the letter A and sex the letter X. Neither may reach the record: born is read back
  // as 0, and the X must be replaced by M before the player is added.
  type_key("smith  jones", "j r", "A", "X");
  term.then([this] {
    EXPECT_TRUE(saw("Entry must be M or F"));
    EXPECT_EQ(text_at(13, 8, 20), "SMITH JONES         ");
    EXPECT_EQ(text_at(35, 8, 12), "J.R.        ");
    EXPECT_EQ(text_at(6, 1, 14), "Player Details");
    // The cursor stayed on sex, which is still empty.
    EXPECT_EQ(attr_at(59, 8), settings().csrbar);
    EXPECT_EQ(text_at(59, 8, 1), " ");
  });
  term.type("M\r");
  term.then([] {
    // The details are open from address line 1.
    EXPECT_EQ(attr_at(13, 10), settings().csrbar);
  });
  EXPECT_EQ(run_kv(), 0);
  inspect([] {
    // ASSERT ends the check here when the index is empty, so the element access below cannot run
    // past its end.
    ASSERT_EQ(player_index().size(), 1u);
    const PlayerRecord p = player(player_index()[0].number);
    EXPECT_STREQ(p.sname, "SMITH JONES");
    EXPECT_STREQ(p.gname, "J.R.");
    EXPECT_EQ(p.born, 0);
    EXPECT_STREQ(p.sex, "M");
  });
}

// A write fault while the new player is stored puts the critical-error
// question on the terminal, where the user sees and answers it; Retry
// stores the player.
TEST_F(PlayerScreen, AWriteFaultWhileAddingAPlayerIsAskedOnTheTerminal) {
  build([] {});
  FaultyFileSystem fs;
  // Declared after fs, so it is destroyed first and fs outlives its use as the file system in
  // place.
  test::FilesInPlace in_place(fs);
  set_change_retry(nullptr);  // the program's own question
  open_player_details();
  type_key("smith", "ann", "", "");
  // Armed from within the script, once the name is typed and sex is still empty. Armed earlier,
  // the fault could hit a write that has nothing to do with adding the player.
  term.then([&fs] { fs.fail_nth(FileOp::kWrite, 1, dos::kWriteFault); });
  term.type("F\r");
  term.then([this] {
    EXPECT_TRUE(test::presented_contains(term, "Abort to DOS or Retry/Fail (A/R/F) ?"))
        << test::presented_dump(term);
    EXPECT_TRUE(test::presented_contains(term, "Write fault")) << test::presented_dump(term);
  });
  term.type("r");
  term.then([this] {
    EXPECT_FALSE(test::presented_contains(term, "Abort to DOS")) << test::presented_dump(term);
  });
  EXPECT_EQ(run_kv(), 0);
  // Zero pending checks show that the script was played to its end, and zero pending faults that
  // the armed one really struck. Without these two the test could pass with no question ever
  // asked.
  EXPECT_EQ(term.pending_checks(), 0);
  EXPECT_EQ(fs.pending(), 0);
  inspect([] {
    ASSERT_EQ(player_index().size(), 1u);
    EXPECT_STREQ(player(player_index()[0].number).sname, "SMITH");
  });
}

// Fail at that question: the change puts the files back and says what
// failed, in one pop-up; the screen adds no "Undefined error" of its own.
TEST_F(PlayerScreen, AFailedAddShowsOnePopUp) {
  build([] {});
  FaultyFileSystem fs;
  test::FilesInPlace in_place(fs);
  set_change_retry(nullptr);
  open_player_details();
  // The texts of the message pop-ups the user is shown, each once as it
  // comes up (the question's box, which asks on the row below, is not one).
  std::vector<std::string> shown;
  std::string last;
  term.on_present = [&](const ScreenImage&) {
    const std::string row = test::row_text(kMessageTextRow);
    // BA is the double vertical border and C9 the upper left corner. Without a left border both
    // positions are npos, and the test of right below then keeps substr from being called with
    // npos, which would throw.
    const size_t left = row.find('\xBA');
    const size_t right = left == std::string::npos ? left : row.find('\xBA', left + 1);
    std::string text;
    // A pop-up's frame begins on the row above.
    const bool popup =
        right != std::string::npos && test::row_text(kMessageTextRow - 1).substr(left, 1) == "\xC9";
    if (popup && test::row_text(kMessageTextRow + 1).find("Abort to DOS") == std::string::npos) {
      text = row.substr(left + 1, right - left - 1);
      // A blank row is handled too: the search gives npos, so this erase empties the text, and in
      // the next line npos + 1 wraps to 0, which erases nothing more.
      text.erase(0, text.find_first_not_of(' '));
      text.erase(text.find_last_not_of(' ') + 1);
    }
    // Compared with the previous frame only, so a pop-up redrawn over several frames counts once.
    // A frame without a pop-up sets last to empty, so the same text coming up again would count a
    // second time.
    if (!text.empty() && text != last) shown.push_back(text);
    last = text;
  };
  type_key("smith", "ann", "", "");
  term.then([&fs] { fs.fail_nth(FileOp::kWrite, 1, dos::kWriteFault); });
  term.type("F\r");
  term.then([this] {
    EXPECT_TRUE(test::presented_contains(term, "Abort to DOS or Retry/Fail (A/R/F) ?"))
        << test::presented_dump(term);
  });
  term.type("f");
  EXPECT_EQ(run_kv(), 0);
  // The callback refers to locals of this test, while term belongs to the fixture and lives
  // longer.
  term.on_present = nullptr;
  EXPECT_EQ(term.pending_checks(), 0);
  ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
  EXPECT_NE(shown[0].find("Write fault"), std::string::npos) << shown[0];
  inspect([] { EXPECT_TRUE(player_index().empty()); });
}

// The detail fields, counted from address line 1 with Tab.
constexpr int kCodeTabs = 3;
constexpr int kRankTabs = 6;

// The state follows the code at each change: 3000 gives VIC, 9999 is kept as a code but blanks the
// state instead of leaving the old VIC, and 2612 gives ACT although most codes starting with 2
// belong to NSW.
TEST_F(PlayerScreen, ThePostcodeSetsTheState) {
  build([] {});
  open_player_details();
  type_key("brown", "ann", "", "F");
  for (int i = 0; i < kCodeTabs; ++i) term.key(key::Tab);
  term.type("3000\r").then([] {
    EXPECT_EQ(text_at(40, 12, 4), "3000");
    EXPECT_EQ(text_at(46, 12, 3), "VIC");
  });
  term.key(key::ShiftTab).type("9999\r").then([] {
    EXPECT_EQ(text_at(40, 12, 4), "9999");
    EXPECT_EQ(text_at(46, 12, 3), "   ");
  });
  // Esc ends the details with the last code accepted; the record read back below must hold that
  // code and its state, not the earlier ones.
  term.key(key::ShiftTab).type("2612\r").key(key::Esc);
  EXPECT_EQ(run_kv(), 0);
  inspect([] {
    const PlayerRecord p = player(player_index()[0].number);
    EXPECT_EQ(p.pcode, 2612);
    EXPECT_STREQ(p.state, "ACT");
  });
}

TEST_F(PlayerScreen, AnEmptyAddressLineIsFilledFromThePostcodeFile) {
  build([] {
    PostcodeRecord r;
    r.postcode = 3000;
    std::strcpy(r.locality, "MELBOURNE (CITY)");
    std::strcpy(r.state, "VIC");
    EXPECT_GT(postcode_add(r), 0);
  });
  open_player_details();
  type_key("brown", "ann", "", "F");
  // Enter on the empty address line opens the postcode list; the second Enter below takes the line
  // under the bar. The part in brackets belongs to the list and is dropped from the address, so
  // "MELBOURNE (CITY)" is stored as "MELBOURNE".
  term.key(key::Enter).then([] {
    EXPECT_TRUE(test::screen_contains("MELBOURNE (CITY)          VIC 3000"));
  });
  term.key(key::Enter).then([] {
    EXPECT_EQ(text_at(13, 10, 10), "MELBOURNE ");
    EXPECT_EQ(text_at(40, 12, 4), "3000");
    EXPECT_EQ(text_at(46, 12, 3), "VIC");
    EXPECT_EQ(attr_at(13, 11), settings().csrbar);  // on to line 2
  });
  term.key(key::Esc);
  EXPECT_EQ(run_kv(), 0);
  inspect([] {
    const PlayerRecord p = player(player_index()[0].number);
    EXPECT_STREQ(p.addr1, "MELBOURNE");
    EXPECT_EQ(p.pcode, 3000);
    EXPECT_STREQ(p.state, "VIC");
  });
}

// The refused entries cover a number too high for its letter (N21, I3), a zero, an unknown letter
// and a missing number. A leading zero is accepted and dropped, so N07 is shown as N7.
TEST_F(PlayerScreen, OnlyInternationalAndNationalRanksAreStored) {
  build([] {});
  open_player_details();
  type_key("brown", "ann", "", "F");
  for (int i = 0; i < kRankTabs; ++i) term.key(key::Tab);
  const char* refused[] = {"N21", "I3", "N0", "X1", "N"};
  for (const char* r : refused) {
    // r is captured by value because the check runs later, in run_kv, when this loop is over.
    term.type(std::string(r) + "\r").then([this, r] {
      // Exactly one message per refused entry; the list is cleared at the end of each check so
      // that the next entry starts counting from none.
      EXPECT_EQ(messages.size(), 1u) << r;
      EXPECT_TRUE(saw("Field invalid or not complete")) << r;
      EXPECT_EQ(text_at(60, 12, 3), "   ") << r;
      messages.clear();
    });
  }
  term.type("N07\r").then([] { EXPECT_EQ(text_at(60, 12, 3), "N7 "); });
  // An accepted rank moves the cursor on, so Shift-Tab goes back to it. The new rank replaces the
  // old one in the field.
  term.key(key::ShiftTab).type("I2\r").then([] { EXPECT_EQ(text_at(60, 12, 3), "I2 "); });
  term.key(key::Esc);
  EXPECT_EQ(run_kv(), 0);
  inspect([] { EXPECT_STREQ(player(player_index()[0].number).rank, "I2"); });
}

TEST_F(PlayerScreen, F2ListsPlayersFromTheTypedPrefixAndTheChoiceIsShown) {
  int john = 0;
  build([&] {
    add_event(1, "S", "M", "Men's Singles");
    add_player("JONES", "Al", "M");
    add_player("SMITH", "Ann", "F");
    john = add_player("SMITH", "John", "M", dmy(1, 2, 85));
    add_player("SMYTHE", "Bob", "M");
    // The player number is set through an update, which must return the same record number.
    PlayerRecord p = player(john);
    p.player_id = 1234;
    EXPECT_EQ(player_update(p), john);
    enter(1, john);
  });
  open_player_details();
  // The list starts at the first surname with the typed prefix, so JONES is left out and three
  // lines remain.
  term.type("sm").key(key::F2).then([] {
    EXPECT_EQ(text_at(18, 10, 2), "SM");
    EXPECT_EQ(text_at(15, 11, 9), "   SMITH ");
    // The 1 in front marks the player's one entry in the tournament; players without entries have
    // blanks there. The name takes 13 cells with that mark, 24 blanks follow, and date, sex and
    // the number padded to seven digits take 18, which makes 55.
    EXPECT_EQ(text_at(15, 12, 55), " 1 SMITH John" + std::string(24, ' ') + "01-02-85 M 0001234");
    EXPECT_EQ(text_at(15, 13, 10), "   SMYTHE ");
    EXPECT_EQ(text_at(15, 14, 10), "          ");
  });
  // A letter typed in the list lengthens the prefix to SMI, which drops SMYTHE. The bar is still
  // on SMITH Ann, so one Down reaches John.
  term.type("I").then([] { EXPECT_EQ(text_at(15, 13, 10), "          "); });
  term.key(key::Down).key(key::Enter).then([] {
    EXPECT_EQ(text_at(13, 8, 6), "SMITH ");
    EXPECT_EQ(text_at(35, 8, 5), "John ");
    EXPECT_EQ(text_at(49, 8, 8), "01-02-85");
    EXPECT_EQ(text_at(13, 18, 1), "1");  // the singles entry
  });
  EXPECT_EQ(run_kv(), 0);
}

TEST_F(PlayerScreen, CtrlHomeChangesTheKeyButNeverOntoAnotherPlayer) {
  int tom = 0;
  build([&] {
    tom = add_player("ADAMS", "Tom", "M");
    add_player("ADAMS", "Tim", "M");
  });
  open_player_details();
  type_key("adams", "Tom", "", "M");
  // Ctrl-Home returns to the key fields of the open record: Enter keeps the surname, Tim replaces
  // Tom, Tab passes over born, and Enter on sex submits the key. It now equals the other player's,
  // so it is refused and the cursor stays on sex.
  term.key(key::CtrlHome).key(key::Enter).type("Tim\r").key(key::Tab).key(key::Enter);
  term.then([this] {
    EXPECT_TRUE(saw("Duplicate Record"));
    EXPECT_EQ(attr_at(59, 8), settings().csrbar);
  });
  // Esc gives up the refused key and shows the stored name again, with the record still open for
  // the next attempt.
  term.key(key::Esc).then([] { EXPECT_EQ(text_at(35, 8, 4), "Tom "); });
  term.key(key::CtrlHome).key(key::Enter).type("thomas\r").key(key::Tab).key(key::Enter);
  term.key(key::Tab).type("1 High St\r").key(key::Esc);
  EXPECT_EQ(run_kv(), 0);
  inspect([&] {
    const PlayerRecord p = player(tom);
    EXPECT_STREQ(p.gname, "Thomas");
    EXPECT_STREQ(p.addr2, "1 High St");
    // Looks the player up by the new key. Finding the old record number shows that the index moved
    // with the name, and two index entries show that the record was changed and not added again.
    PlayerRecord key;
    std::strcpy(key.sname, "ADAMS");
    std::strcpy(key.gname, "Thomas");
    std::strcpy(key.sex, "M");
    EXPECT_EQ(player_find(key), tom);
    EXPECT_EQ(player_index().size(), 2u);
  });
}

TEST_F(PlayerScreen, DeletingWithdrawsTheEntriesOfTheCurrentTournament) {
  int adams = 0;
  int baker = 0;
  build([&] {
    add_event(1, "S", "M", "Men's Singles");
    add_event(2, "D", "X", "Mixed Doubles");
    adams = add_player("ADAMS", "Tom", "M");
    baker = add_player("BAKER", "Sue", "F");
    enter(1, adams);
    // A doubles entry shared with Baker, who is not deleted. Withdrawing Adams has to remove the
    // whole pair, and with it Baker's only entry.
    enter(2, adams, baker);
  });
  open_player_details();
  type_key("adams", "Tom", "", "M");
  term.then([] { EXPECT_EQ(text_at(13, 17, 1), "2"); });
  term.key(key::CtrlF10).then([] { EXPECT_TRUE(test::screen_contains("Delete record (Y/N) ?")); });
  term.type("y").then([] {
    EXPECT_EQ(text_at(13, 8, 20), std::string(20, ' '));
    EXPECT_EQ(attr_at(13, 8), settings().csrbar);
  });
  EXPECT_EQ(run_kv(), 0);
  inspect([&] {
    // Asks player_get directly, because the player helper reports a failure when the record is
    // gone.
    EXPECT_EQ(player_get(adams), nullptr);
    EXPECT_EQ(player_index().size(), 1u);
    EXPECT_EQ(event(1).entries, 0);
    EXPECT_EQ(event(2).entries, 0);
    // Baker's record stays, but the marks for events and tournaments must be cleared, and the
    // tournament's own counts go back to zero.
    const PlayerRecord b = player(baker);
    EXPECT_TRUE(set_empty(b.tourn_events[0]));
    EXPECT_TRUE(set_empty(b.tourns));
    EXPECT_EQ(tourn_working().entries, 0);
    EXPECT_EQ(tourn_working().players, 0);
  });
}

TEST_F(PlayerScreen, APlayerEnteredInAnotherTournamentIsNotDeleted) {
  int adams = 0;
  build([&] {
    add_event(1, "S", "M", "Men's Singles");
    adams = add_player("ADAMS", "Tom", "M");
    enter(1, adams);
    TournamentRecord t;
    t.number = 2;
    std::strcpy(t.title, "Winter Cup");
    ASSERT_EQ(tourn_add(t), 2);
    make_current(2);
    // Event numbers belong to the current tournament, so event 1 exists in both and Adams is
    // entered once in each.
    add_event(1, "S", "M", "Men's Singles");
    enter(1, adams);
    make_current(1);
  });
  // With no tournament current, then with tournament 1.
  open_menu_item(3);
  type_key("adams", "Tom", "", "M");
  term.key(key::CtrlF10).then([this] {
    EXPECT_TRUE(saw("Player entered in Tournaments"));
    messages.clear();
  });
  // Two Esc lead from the details through the key fields to the main menu, and three Up bring its
  // bar back to the first entry, from which open_player_details counts its steps.
  term.key(key::Esc).key(key::Esc).key(key::Up).key(key::Up).key(key::Up);
  open_player_details();
  type_key("adams", "Tom", "", "M");
  term.key(key::CtrlF10).then([this] {
    EXPECT_TRUE(saw("Player entered in other Tournaments"));
    // The refusal comes before the question, so there is nothing to answer with Y.
    EXPECT_FALSE(test::screen_contains("Delete record"));
  });
  EXPECT_EQ(run_kv(), 0);
  inspect([&] {
    EXPECT_NE(player_get(adams), nullptr);
    EXPECT_EQ(event(1).entries, 1);
  });
}

// Gives the final of a two-entry event a date and time, as an allocation
// would store it (no venue, so no venue counts move).
void schedule_final(int n, PackedDate date, PackedTime time) {
  EventRecord e;
  e.number = static_cast<int16_t>(n);
  ASSERT_TRUE(event_get(e));
  DrawData d;
  ASSERT_TRUE(event_load_draw(e, d));
  Draw draw;
  ASSERT_TRUE(draw_decode(e, d, draw));
  DrawMatches m(e, draw, false);
  ASSERT_TRUE(m.ok());
  // Two entries make a single match, so match 1 is the final.
  const auto place = m.find(1);
  ASSERT_TRUE(place.has_value());
  MatchSchedule s = m.schedule(*place);
  s.date = date;
  s.time = time;
  m.set_schedule(*place, s);
  // The schedule was set in the decoded draw; it has to be encoded back into the loaded data
  // before that is saved, or the stored draw would keep its old times.
  draw_encode_stored(draw, d);
  ASSERT_TRUE(event_save_draw(e, d));
}

// The list as the real program sets it up: undrawn events first, then the
// drawn ones by date and time (a played-out event and an unscheduled final
// have none, so they lead).
TEST_F(PlayerScreen, F3ListsThePlayersEventsUndrawnFirst) {
  build([&] {
    add_event(1, "S", "M", "Men's Singles", 0, "MS");
    add_event(2, "S", "X", "Open Singles", 0, "OS");
    add_event(3, "S", "X", "Plate", 0, "PL");
    add_event(4, "S", "X", "Cup", 0, "CU");
    add_event(5, "S", "X", "Shield", 0, "SH");
    const int adams = add_player("ADAMS", "Tom", "M");
    const int brown = add_player("BROWN", "Pat", "F");
    for (int n = 1; n <= 5; ++n) enter(n, adams);
    // Starts at 2, so event 1 keeps its single entry and stays undrawn.
    for (int n = 2; n <= 5; ++n) {
      enter(n, brown);
      test::draw_event_ta(n);
    }
    test::play_event(2, false);
    // The higher event number gets the earlier time, so event 4 must be listed before 3. An order
    // by number alone would fail here.
    schedule_final(3, dmy(10, 3, 99), make_time(10, 30));
    schedule_final(4, dmy(10, 3, 99), make_time(9, 30));
  });
  open_player_details();
  type_key("adams", "Tom", "", "M");
  term.key(key::F3).then([] {
    const struct {
      int row;
      const char* line;
    } want[] = {
        {10, "  Event     Match  Date          Time    Venue "},
        {11, "  1 MS            EVENT NOT DRAWN         "},
        {12, "  2 OS            No more Matches         "},
        {13, "  5 SH       1  1                         "},
        {14, "  4 CU       1  1  Wed 10-03-99  9:30 AM  "},
        {15, "  3 PL       1  1  Wed 10-03-99 10:30 AM  "},
    };
    for (const auto& w : want)
      EXPECT_EQ(text_at(15, w.row, int(std::strlen(w.line))), w.line) << "row " << w.row;
  });
  EXPECT_EQ(run_kv(), 0);
}

// Enter on the list: every match of the player, the played ones first
// with the result from the player's side, then the others by day and time
// with their opponents.
TEST_F(PlayerScreen, EnterOnTheMatchListListsEveryMatch) {
  build([&] {
    add_event(2, "S", "X", "Open Singles", 0, "OS");
    add_event(3, "S", "X", "Plate", 0, "PL");
    add_event(4, "S", "X", "Cup", 0, "CU");
    const int adams = add_player("ADAMS", "Tom", "M");
    const int brown = add_player("BROWN", "Pat", "F");
    for (int n = 2; n <= 4; ++n) {
      enter(n, adams);
      enter(n, brown);
      test::draw_event_ta(n);
    }
    test::play_event(2, false);
    schedule_final(3, dmy(10, 3, 99), make_time(10, 30));
    schedule_final(4, dmy(10, 3, 99), make_time(9, 30));
  });
  open_player_details();
  type_key("adams", "Tom", "", "M");
  // The first list opens with F3 and Enter replaces it by the full one. Positions in the substr
  // calls count from column 3, where the line starts.
  term.key(key::F3).key(key::Enter).then([] {
    EXPECT_EQ(text_at(3, 6, 59), " Ev       Rnd   #  Opponent                   When / Result")
        << test::screen_dump();
    const std::string played = text_at(3, 7, 75);
    EXPECT_EQ(played.substr(0, 31), "  2  OS   R1    1  BROWN Pat   ") << test::screen_dump();
    // Adams lost, yet the sets read 6/2 6/3, with the winner's games first; the word in front
    // tells whose result it is.
    EXPECT_EQ(played.substr(46, 12), "lost 6/2 6/3");
    EXPECT_EQ(text_at(3, 8, 75).substr(0, 28), "  4  CU   R1    1  BROWN Pat");
    // This list shows the time as 09:30, where the shorter one has 9:30 AM.
    EXPECT_NE(text_at(3, 8, 75).find("Wed 10-03-99 09:30"), std::string::npos);
    EXPECT_EQ(text_at(3, 9, 75).substr(0, 28), "  3  PL   R1    1  BROWN Pat");
    EXPECT_NE(text_at(3, 9, 75).find("Wed 10-03-99 10:30"), std::string::npos);
  });
  // One Esc closes the full list alone and uncovers the one it was opened from.
  term.key(key::Esc).then([] {
    // Back on the match list.
    EXPECT_EQ(text_at(15, 10, 20), "  Event     Match  D");
  });
  EXPECT_EQ(run_kv(), 0);
}

}  // namespace
}  // namespace kv

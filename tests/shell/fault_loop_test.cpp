// Every operation that writes the data files, run through its screen with
// each of its file calls failed in turn (and each read and write cut
// short): it must succeed or say it failed, and leave files the checker
// finds sound, apart from the damage listed with it below.
#include "support/fault_loop.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/app_error.h"
#include "data/draw_node.h"
#include "data/event_file.h"
#include "data/player_file.h"
#include "data/postcode_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "platform/keys.h"
#include "support/draws.h"
#include "support/session.h"

namespace kv {
namespace {

using test::FaultOperation;

// ---- the data each operation starts from (tournament 1 open and current)

int add_player(const char* surname, const char* given, const char* sex) {
  // Only one character of sex is copied, without a terminating null. The names are copied
  // unchecked and must fit their fields.
  PlayerRecord p;
  std::strcpy(p.sname, surname);
  std::strcpy(p.gname, given);
  std::memcpy(p.sex, sex, 1);
  // The new player's number is returned, so a set-up can pass it straight to event_add_entry.
  const int n = player_add(p);
  EXPECT_GT(n, 0) << surname;
  return n;
}

void add_event(int n, const char* type, const char* sex, const char* name) {
  EventRecord e;
  e.number = static_cast<int16_t>(n);
  std::memcpy(e.type, type, 1);
  std::memcpy(e.sex, sex, 1);
  std::strcpy(e.name1, name);
  EXPECT_TRUE(event_add(e)) << n;
}

EventRecord event(int n) {
  EventRecord e;
  e.number = static_cast<int16_t>(n);
  if (!event_get(e)) return EventRecord{};
  return e;
}

// Looks a player up by the same three fields that add_player sets, and the date of birth stays
// blank in both. The checks below take 0 for not found.
int find_player(const char* surname, const char* given, const char* sex) {
  PlayerRecord key;
  std::strcpy(key.sname, surname);
  std::strcpy(key.gname, given);
  std::memcpy(key.sex, sex, 1);
  return player_find(key);
}

// Men's singles (event 1) with ADAMS Tom entered, and DAVIS Ian free.
void singles_with_adams() {
  add_event(1, "S", "M", "Men's Singles");
  EXPECT_EQ(event_add_entry(1, add_player("ADAMS", "Tom", "M"), 0), AppError::kOk);
  add_player("DAVIS", "Ian", "M");
}

// Men's singles (event 1) with five entries.
void singles_of_five() {
  add_event(1, "S", "M", "Men's Singles");
  const char* names[] = {"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS"};
  for (const char* name : names)
    EXPECT_EQ(event_add_entry(1, add_player(name, "Sam", "M"), 0), AppError::kOk);
}

// Builds the record used both for adding and for looking up, so the two helpers below agree on all
// three fields.
PostcodeRecord postcode(const char* locality, const char* state, int code) {
  PostcodeRecord r;
  std::strcpy(r.locality, locality);
  std::strcpy(r.state, state);
  r.postcode = static_cast<int16_t>(code);
  return r;
}
void add_postcode(const char* locality, const char* state, int code) {
  PostcodeRecord r = postcode(locality, state, code);
  EXPECT_GT(postcode_add(r), 0) << locality;
}
bool has_postcode(const char* locality, const char* state, int code) {
  return postcode_find(postcode(locality, state, code)) > 0;
}

// Event 1 with 17 singles entries: the fewest a FIC may be added to.
void singles_of_seventeen() {
  add_event(1, "S", "M", "Men's Singles");
  for (char c = 'A'; c < 'A' + 17; ++c)
    EXPECT_EQ(event_add_entry(1, add_player((std::string("ADAM") + c).c_str(), "Sam", "M"), 0),
              AppError::kOk);
}

bool entered(int event_number, int player) {
  DrawData d;
  const EventRecord e = event(event_number);
  if (e.entries == 0 || !event_load_draw(e, d)) return false;
  for (int i = 0; i < d.main_count; ++i)
    if (decode_entry(ConstBytes(d.main).subspan(size_t(i) * 6).first<kEntryRecordSize>()).player ==
        player)
      return true;
  return false;
}

// ---- keys

// From the main menu: tournament 1 made current, the bar back on the first
// entry, then the entry `down` rows below it opened.
void open_with_tournament(HeadlessTerminal& t, int down) {
  // The first Enter opens the tournament screen, the number picks the tournament, and two Esc lead
  // back to the menu with it still current.
  t.key(key::Enter).type("1\r").key(key::Esc).key(key::Esc);
  for (int i = 0; i < down; ++i) t.key(key::Down);
  t.key(key::Enter);
}
void open_events(HeadlessTerminal& t) {
  open_with_tournament(t, 1);
}
void open_players(HeadlessTerminal& t) {
  open_with_tournament(t, 3);
}
void open_seeding(HeadlessTerminal& t) {
  open_with_tournament(t, 4);
}
void open_postcodes(HeadlessTerminal& t) {
  // Postcodes is the last entry but one. It needs no tournament, so none is picked first.
  t.key(key::End).key(key::Up).key(key::Enter);
}
void open_draws(HeadlessTerminal& t) {
  // The draw entry is in the next menu to the right, out of reach of the Down keys
  // open_with_tournament sends.
  t.key(key::Enter).type("1\r").key(key::Esc).key(key::Esc);
  t.key(key::Right).key(key::Down).key(key::Enter);
}
// A player's key on the player screen (no date of birth).
void type_key(HeadlessTerminal& t, const std::string& surname, const std::string& given,
              const std::string& sex) {
  // Tab passes over the date of birth. The cases type surnames in small letters but look them up
  // in capitals.
  t.type(surname + "\r" + given + "\r").key(key::Tab).type(sex + "\r");
}
void open_singles_of_adams(HeadlessTerminal& t) {
  // End and Enter go to the row where a new entry is typed. The cases that change or withdraw an
  // existing entry press Up from there.
  open_players(t);
  type_key(t, "adams", "Tom", "M");
  t.key(key::End).key(key::Enter);
}
// Draw menu items, from the top.
constexpr int kTa = 0, kAddFic = 5, kDeleteFic = 6, kUndraw = 7, kEditDraw = 8;
// Home comes first, so the row reached doesn't depend on where an earlier item left the bar.
void draw_item(HeadlessTerminal& t, int index) {
  t.key(key::Home);
  for (int i = 0; i < index; ++i) t.key(key::Down);
  t.key(key::Enter);
}
// Leaves the draw menu open on event 1, now drawn, so the next draw_item acts on it without
// picking the event again.
void ta_draw_event_1(HeadlessTerminal& t) {
  open_draws(t);
  t.type("1\r");
  draw_item(t, kTa);
}
// In the grid editor: the first two rows exchanged, then saved.
void exchange_and_save(HeadlessTerminal& t) {
  // Enter takes up the first row, and Enter on the row below exchanges the two. The Esc keys leave
  // the grid and "s" answers the question about saving.
  draw_item(t, kEditDraw);
  t.key(key::Enter).key(key::Down).key(key::Enter).key(key::Esc).key(key::Esc).type("s");
}

// The message a screen gives when a data operation fails that the file
// layer has not reported; an operation whose screen always leaves it to
// the file layer's report has none.
const std::vector<std::string> kScreenSays = {app_error_text(AppError::kUndefinedError)};
const std::vector<std::string> kFileLayerSays = {};

std::vector<FaultOperation> operations() {
  return {
      {"add tournament",
       nullptr,
       [](HeadlessTerminal& t) { t.key(key::Enter); },
       [](HeadlessTerminal& t) {
         t.type("2\r").type("y").type("Autumn Cup\r").key(key::Esc).key(key::Esc);
       },
       kFileLayerSays,
       [] {
         const auto r = tourn_get(2);
         return r.has_value() && std::strcmp(r->title, "Autumn Cup") == 0;
       },
       {}},
      {"edit tournament",
       nullptr,
       [](HeadlessTerminal& t) { t.key(key::Enter).type("1\r"); },
       [](HeadlessTerminal& t) { t.type("Summer Cup\r").key(key::Esc).key(key::Esc); },
       kScreenSays,
       [] {
         const auto r = tourn_get(1);
         return r.has_value() && std::strcmp(r->title, "Summer Cup") == 0;
       },
       {}},
      // Leaving the program stores the time the tournament has been worked on.
      {"quit",
       nullptr,
       [](HeadlessTerminal& t) {
         t.key(key::Enter).type("1\r").key(key::Esc).wait(10000).key(key::Esc);
       },
       [](HeadlessTerminal& t) { t.key(key::End).key(key::Enter); },
       kScreenSays,
       [] {
         const auto r = tourn_get(1);
         return r.has_value() && r->work_seconds >= 5;
       },
       {}},
      {"delete tournament",
       [] {
         TournamentRecord r;
         r.number = 2;
         std::strcpy(r.title, "Old Cup");
         EXPECT_EQ(tourn_add(r), 2);
       },
       [](HeadlessTerminal& t) { t.key(key::Enter); },
       [](HeadlessTerminal& t) { t.type("2\r").key(key::CtrlF10).type("y").key(key::Esc); },
       kFileLayerSays,
       [] { return !tourn_get(2).has_value(); },
       {}},
      {"add event",
       nullptr,
       open_events,
       [](HeadlessTerminal& t) { t.type("3\rS\rM\r\r\r").type("Boys Singles\r").key(key::Esc); },
       kFileLayerSays,
       [] { return std::strcmp(event(3).name1, "Boys Singles") == 0; },
       {}},
      {"edit event",
       [] { add_event(3, "S", "M", "Boys Singles"); },
       open_events,
       [](HeadlessTerminal& t) {
         t.key(key::F2).key(key::Enter).key(key::CtrlEnd).type("Boys Open\r").key(key::Esc);
       },
       kScreenSays,
       [] { return std::strcmp(event(3).name1, "Boys Open") == 0; },
       {}},
      {"delete event",
       [] { add_event(3, "S", "M", "Boys Singles"); },
       open_events,
       [](HeadlessTerminal& t) {
         t.key(key::F2).key(key::Enter).key(key::CtrlF10).type("y").key(key::Esc);
       },
       kScreenSays,
       [] { return event(3).number == 0; },
       {}},
      {"add player",
       nullptr,
       open_players,
       [](HeadlessTerminal& t) {
         type_key(t, "smith", "John", "M");
         t.key(key::Esc);
       },
       kFileLayerSays,
       [] { return find_player("SMITH", "John", "M") > 0; },
       {}},
      {"replace player",
       singles_with_adams,
       open_singles_of_adams,
       [](HeadlessTerminal& t) {
         t.key(key::Up).key(key::Enter).type("y");
         type_key(t, "davis", "Ian", "M");
         t.key(key::Esc);
       },
       kFileLayerSays,
       [] { return entered(1, find_player("DAVIS", "Ian", "M")); },
       {}},
      {"delete player",
       singles_with_adams,
       [](HeadlessTerminal& t) {
         open_players(t);
         type_key(t, "adams", "Tom", "M");
       },
       [](HeadlessTerminal& t) { t.key(key::CtrlF10).type("y"); },
       kFileLayerSays,
       [] { return find_player("ADAMS", "Tom", "M") == 0 && event(1).entries == 0; },
       {}},
      {"enter",
       [] {
         add_event(1, "S", "M", "Men's Singles");
         add_player("ADAMS", "Tom", "M");
       },
       open_singles_of_adams,
       [](HeadlessTerminal& t) { t.type("1\r").key(key::Esc); },
       kScreenSays,
       [] { return entered(1, find_player("ADAMS", "Tom", "M")); },
       {}},
      {"withdraw",
       singles_with_adams,
       open_singles_of_adams,
       [](HeadlessTerminal& t) { t.key(key::Up).key(key::CtrlF10).type("y"); },
       kScreenSays,
       [] { return event(1).entries == 0; },
       {}},
      {"seed",
       singles_of_five,
       open_seeding,
       [](HeadlessTerminal& t) {
         t.type("1\r1\r").key(key::F2).key(key::Enter).key(key::Esc).key(key::Esc);
       },
       kFileLayerSays,
       [] { return event(1).seeds == 1; },
       {}},
      {"draw",
       singles_of_five,
       open_draws,
       [](HeadlessTerminal& t) {
         t.type("1\r");
         draw_item(t, kTa);
       },
       kFileLayerSays,
       [] { return (event(1).status & kStatusDrawn) != 0; },
       {}},
      // The writes of a made draw alone: the draw menu says when they fail.
      {"store a draw",
       singles_of_five,
       open_draws,
       [](HeadlessTerminal& t) {
         t.type("1\r");
         draw_item(t, kTa);
       },
       kScreenSays,
       [] { return (event(1).status & kStatusDrawn) != 0; },
       {},
       {FileOp::kWrite, FileOp::kCommit}},
      {"undraw",
       singles_of_five,
       ta_draw_event_1,
       [](HeadlessTerminal& t) {
         draw_item(t, kUndraw);
         t.type("y");
       },
       kFileLayerSays,
       [] { return event(1).status == 0 && event(1).entries == 5; },
       {}},
      {"add FIC",
       singles_of_seventeen,
       ta_draw_event_1,
       [](HeadlessTerminal& t) { draw_item(t, kAddFic); },
       kScreenSays,
       [] { return (event(1).status & kStatusFic) != 0 && event(1).fic_count != 0; },
       {},
       {FileOp::kWrite, FileOp::kCommit}},
      {"delete FIC",
       singles_of_seventeen,
       [](HeadlessTerminal& t) {
         ta_draw_event_1(t);
         draw_item(t, kAddFic);
       },
       [](HeadlessTerminal& t) {
         draw_item(t, kDeleteFic);
         t.type("y");
       },
       kScreenSays,
       [] {
         const EventRecord e = event(1);
         return (e.status & kStatusDrawn) != 0 && (e.status & kStatusFic) == 0 && e.fic_count == 0;
       },
       {}},
      // Two entries of a TA draw exchanged by hand and saved.
      {"edit draw",
       singles_of_five,
       ta_draw_event_1,
       exchange_and_save,
       kFileLayerSays,
       [] { return (event(1).status & kStatusHandEdited) != 0; },
       {}},
      // The write of the edited draw alone: the draw menu says when it fails.
      {"store an edited draw",
       singles_of_five,
       ta_draw_event_1,
       exchange_and_save,
       kScreenSays,
       [] { return (event(1).status & kStatusHandEdited) != 0; },
       {},
       {FileOp::kWrite, FileOp::kCommit}},
      {"add postcode",
       nullptr,
       open_postcodes,
       [](HeadlessTerminal& t) { t.type("Kew\rVIC\r3101\r").key(key::Esc).key(key::Esc); },
       kFileLayerSays,
       [] { return has_postcode("Kew", "VIC", 3101); },
       {}},
      {"correct postcode",
       [] {
         add_postcode("Ascot", "QLD", 4007);
         add_postcode("Brighton", "VIC", 3186);
       },
       open_postcodes,
       [](HeadlessTerminal& t) {
         t.type("as").key(key::F2).key(key::Enter).type("Sandgate\r").key(key::Esc);
       },
       kFileLayerSays,
       [] { return has_postcode("Sandgate", "QLD", 4007); },
       {}},
      {"delete postcode",
       [] { add_postcode("Ascot", "QLD", 4007); },
       open_postcodes,
       [](HeadlessTerminal& t) {
         t.type("as").key(key::F2).key(key::Enter).key(key::CtrlF10).type("y");
       },
       kFileLayerSays,
       [] { return !has_postcode("Ascot", "QLD", 4007); },
       {}},
      // One result stored: the match, the winner's next place and the
      // counters of the event, the tournament and the match's venue.
      // One match given a venue, a time and a day: the draw and the venue's
      // counters.
      {"allocate a match",
       [] {
         singles_of_five();
         (void)test::draw_event_ta(1);
         VenueRecord v;
         v.number = 1;
         std::strcpy(v.name, "Central Courts");
         EXPECT_EQ(venue_add(v), 1);
       },
       [](HeadlessTerminal& t) {
         open_with_tournament(t, 5);
         t.type("1\r4\r");
       },
       [](HeadlessTerminal& t) { t.type("1\r0900\r1\r").key(key::Esc); },
       kScreenSays,
       [] {
         VenueRecord v;
         v.number = 1;
         return venue_get(v) == 1 && v.matches == 1 && v.remaining == 1;
       },
       {}},
      // A day's order of play accepted: every match of the draw given a
      // venue, a day, a time and a court, the venue's counters and the
      // tournament's kept choices, as one change.
      {"schedule a day",
       [] {
         tourn_working().start_date = make_date(26, 3, 14);
         EXPECT_TRUE(tourn_save_working());
         singles_of_five();
         (void)test::draw_event_ta(1);
         VenueRecord v;
         v.number = 1;
         std::strcpy(v.name, "Central Courts");
         EXPECT_EQ(venue_add(v), 1);
       },
       [](HeadlessTerminal& t) {
         open_with_tournament(t, 5);
         t.key(key::F3);
       },
       [](HeadlessTerminal& t) {
         t.type("1\r");
         for (int i = 0; i < 7; ++i) t.key(key::Tab);
         t.type("1\r1-2\r").key(key::Esc).type("y").key(key::Enter).type("y");
       },
       kScreenSays,
       [] {
         VenueRecord v;
         v.number = 1;
         return venue_get(v) == 1 && v.matches == 4 && v.remaining == 4 &&
                schedule_defaults(tourn_working()).singles_minutes == 60;
       },
       {}},
      {"enter a result",
       [] {
         singles_of_five();
         (void)test::draw_event_ta(1);
       },
       [](HeadlessTerminal& t) {
         open_with_tournament(t, 6);
         t.type("1\r4\r");
       },
       [](HeadlessTerminal& t) { t.type("6\t4\t6\t3").key(key::Esc); },
       kScreenSays,
       [] { return event(1).main_unplayed == 3 && (event(1).status & kStatusMainResults) != 0; },
       {}},
  };
}

// SessionTest is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class FaultLoop : public test::SessionTest, public ::testing::WithParamInterface<FaultOperation> {};

TEST_P(FaultLoop, EveryFailedCallIsReportedAndLeavesSoundFiles) {
  check_data_at_end = false;  // the runs keep their folders in memory
  const test::FaultLoopSummary s = test::run_fault_loop(GetParam());
  // If no fault was hit, the keys never reached a file call that could fail, and the loop would
  // pass without having tested anything.
  EXPECT_GT(s.faults_hit, 0);
  std::string seen;
  // Damage seen during the runs is only collected for the printed summary; nothing in this test
  // body fails because of it.
  for (const std::string& d : s.damage_seen) seen += "\n  " + d;
  RecordProperty("runs", s.runs);
  std::printf("%s: %d runs, %d faults hit%s\n", GetParam().name.c_str(), s.runs, s.faults_hit,
              seen.c_str());
}

// gtest allows only letters, digits and underscores in these names, so "add FIC" becomes
// "add_FIC". Operation names must stay distinct after this change. The cast is needed because
// isalnum is undefined for negative char values.
std::string case_name(const ::testing::TestParamInfo<FaultOperation>& info) {
  std::string s;
  for (const char c : info.param.name) s += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return s;
}

// Building the list touches no data files: the set-ups, keys and checks are stored as functions,
// to be called once a test runs.
INSTANTIATE_TEST_SUITE_P(Operations, FaultLoop, ::testing::ValuesIn(operations()), case_name);

}  // namespace
}  // namespace kv

// Sessions of View Draw: small draws of every kind shown cell for cell in
// 80 x 24 (results, a walk-over and a retirement among them), a draw of 512
// lines scrolled to its end and back, a player found by name, and Enter on
// a match opening it in Match Results or Match Allocation.
#include "draw/view_draw.h"

#include <gtest/gtest.h>

#include <cstring>

#include "config/settings.h"
#include "data/data_files.h"
#include "data/player_file.h"
#include "logic/draw_matches.h"
#include "logic/knockout.h"
#include "logic/progression.h"
#include "match/allocation.h"
#include "match/allocation_session.h"
#include "match/result_support.h"
#include "print/golden.h"
#include "ui/form_support.h"
#include "ui/message.h"
#include "ui/screen.h"

namespace kv {
namespace {

using test::text_at;

void expect_screen(const std::string& name) {
  test::expect_golden_file("view_draw_" + name + ".screen", test::screen_cells());
}

class ViewDrawSession : public test::AllocationSession {
 protected:
  static Draw stored_draw(int event) {
    EventRecord e;
    e.number = static_cast<int16_t>(event);
    EXPECT_TRUE(event_get(e));
    Draw d;
    EXPECT_TRUE(event_read_draw(e, d));
    return d;
  }
  static void play(int event, const MatchKey& k, int winner, const MatchResult& r) {
    EventRecord e;
    e.number = static_cast<int16_t>(event);
    ASSERT_TRUE(event_get(e));
    DrawData d;
    ASSERT_TRUE(event_load_draw(e, d));
    ASSERT_EQ(store_result(e, d, k, winner, r).answer, ResultAnswer::kStored) << k.number;
  }
  // Gives match k of event n venue 2, court 3, the tournament's second day
  // at 10:30.
  static void schedule(int event, const MatchKey& k) {
    EventRecord e;
    e.number = static_cast<int16_t>(event);
    ASSERT_TRUE(event_get(e));
    DrawData d;
    ASSERT_TRUE(event_load_draw(e, d));
    Draw draw;
    ASSERT_TRUE(draw_decode(e, d, draw));
    DrawMatches m(e, draw, k.fic);
    const auto p = m.find(k.number);
    ASSERT_TRUE(p.has_value());
    ASSERT_TRUE(store_allocation(e, d, m, *p, {2, test::packed(11, 1, 26), make_time(10, 30), 3}));
  }
  // From the main menu: tournament 1, Draw Events, event n, View Draw.
  void open_view(int n) {
    keys.key(key::Home).key(key::Enter).type("1\r").key(key::Esc).key(key::Esc);
    keys.key(key::Home).key(key::Right).key(key::Down).key(key::Enter);
    keys.type(std::to_string(n) + "\r");
    for (int i = 0; i < 9; ++i) keys.key(key::Down);
    keys.key(key::Enter);
  }
  // Esc out of the view, the draw menu and the event, then Quit.
  void leave() { keys.key(key::Esc).key(key::Esc).key(key::Esc).key(key::End).key(key::Enter); }
  void screen(const std::string& name) {
    keys.then([name] { expect_screen(name); });
  }
};

TEST_F(ViewDrawSession, KnockoutWithByesResultsWalkOverAndRetirement) {
  add_event(1, 6, "Open Singles");
  ASSERT_TRUE(test::draw_event(DrawKind::kTa, 1, 0));
  // Six in eight lines: the seeds' byes, first-round matches 5 and 4.
  play(1, {false, 5}, 1, test::walk_over());
  play(1, {false, 4}, 0, test::sets({{6, 4}, {3, kForfeitMark + 1}}));
  play(1, {false, 3}, 0, test::sets({{6, 2}, {4, 6}, {7, 5}}));
  schedule(1, {false, 2});
  close_files();
  open_view(1);
  screen("ta6");
  keys.key(key::Right).key(key::Right);  // to the final: the columns move on
  screen("ta6_final");
  leave();
  EXPECT_EQ(run_kv(), 0);
}

TEST_F(ViewDrawSession, CompassSectionsByTab) {
  add_event(1, 16, "Compass Singles");
  ASSERT_TRUE(test::draw_event(DrawKind::kCompass, 1, 0));
  const int first = ready_matches(stored_draw(1), false, true).front();
  play(1, {false, first}, 0, test::sets({{6, 1}, {6, 1}}));
  close_files();
  open_view(1);
  screen("compass16_east");
  keys.key(key::Tab);
  keys.then([] {
    EXPECT_NE(test::row_text(4).find("Compass Singles: North East"), std::string::npos)
        << test::screen_dump();
    EXPECT_NE(test::row_text(4).find(" 2 of 8 "), std::string::npos);
  });
  keys.key(key::ShiftTab).key(key::ShiftTab);
  keys.then([] {
    EXPECT_NE(test::row_text(4).find("Compass Singles: South East"), std::string::npos);
    EXPECT_NE(test::row_text(4).find(" 8 of 8 "), std::string::npos);
  });
  leave();
  EXPECT_EQ(run_kv(), 0);
}

TEST_F(ViewDrawSession, KelSectionsAndTheFic) {
  add_event(1, 16, "KEL Singles");
  ASSERT_TRUE(test::draw_event(DrawKind::kKel, 1, 3));
  add_event(2, 32, "Open Singles");
  ASSERT_TRUE(test::draw_event(DrawKind::kTa, 2, 0));
  ASSERT_TRUE(test::add_fic(2));
  close_files();
  open_view(1);
  keys.key(key::Tab);
  screen("kel16_section2");
  keys.key(key::Esc).key(key::Esc);
  keys.type("2\r");
  for (int i = 0; i < 9; ++i) keys.key(key::Down);
  keys.key(key::Enter).key(key::ShiftTab);
  screen("ta32_fic");
  leave();
  EXPECT_EQ(run_kv(), 0);
}

TEST_F(ViewDrawSession, MastersDraw) {
  add_event(1, 34, "Masters Singles");
  ASSERT_TRUE(test::draw_event(DrawKind::kMasters, 1, 0));
  close_files();
  open_view(1);
  screen("masters34");
  leave();
  EXPECT_EQ(run_kv(), 0);
}

TEST_F(ViewDrawSession, RoundRobinGroupWithStandings) {
  add_event(1, 4, "Round Robin");
  ASSERT_TRUE(test::draw_event(DrawKind::kRoundRobin, 1, 4));
  const Draw d = stored_draw(1);
  ASSERT_EQ(d.group.size(), 1u);
  const GroupRecord& g = d.group[0];
  play(1, {false, g.match[0].event_match}, 0, test::sets({{6, 3}, {6, 4}}));
  play(1, {false, g.match[1].event_match}, 1, test::walk_over());
  play(1, {false, g.match[2].event_match}, 0, test::sets({{6, 2}, {1, kForfeitMark + 0}}));
  schedule(1, {false, g.match[3].event_match});
  close_files();
  open_view(1);
  screen("rr4");
  leave();
  EXPECT_EQ(run_kv(), 0);
}

TEST_F(ViewDrawSession, FindsAPlayerByName) {
  add_event(1, 16, "Open Singles");
  ASSERT_TRUE(test::draw_event(DrawKind::kTa, 1, 0));
  const Draw d = stored_draw(1);
  // The player of the last line, beyond the first screen.
  const int player = d.main.back().player;
  const std::string name = player_get(player)->sname;
  play(1, {false, 8}, 1, test::sets({{6, 0}, {6, 0}}));  // lines 15 and 16: the last line wins
  close_files();
  open_view(1);
  keys.then([&] { EXPECT_FALSE(test::screen_contains(name)); });
  keys.type("F").type(name.substr(0, 10)).key(key::Enter);
  keys.then([&] {
    // The cursor is on the match the player plays next (match 4, round
    // 2), the player's line in sight.
    EXPECT_TRUE(test::screen_contains(name)) << test::screen_dump();
    EXPECT_TRUE(test::screen_contains("#4")) << test::screen_dump();
  });
  screen("ta16_found");
  keys.type("F").type("NOBODY").key(key::Enter);
  expect_message("Player not found");
  leave();
  EXPECT_EQ(run_kv(), 0);
}

// Enter opens a match ready to play in Match Results, one waiting for its
// sides in Match Allocation; Esc comes back to the view.
TEST_F(ViewDrawSession, EnterOpensTheMatch) {
  add_event(1, 8, "Open Singles");
  ASSERT_TRUE(test::draw_event(DrawKind::kTa, 1, 0));
  close_files();
  open_view(1);
  keys.key(key::Enter).then([] {
    EXPECT_EQ(text_at(6, 1, 13), "Match Results") << test::screen_dump();
    EXPECT_EQ(text_at(13, 7, 3), "  7");
  });
  keys.key(key::Esc).key(key::Esc).key(key::Esc);
  keys.then([] { EXPECT_EQ(text_at(6, 1, 9), "View Draw") << test::screen_dump(); });
  keys.key(key::Right).key(key::Enter).then([] {
    EXPECT_EQ(text_at(6, 1, 16), "Match Allocation") << test::screen_dump();
    EXPECT_EQ(text_at(13, 7, 3), "  3");
  });
  keys.key(key::Esc).key(key::Esc).key(key::Esc).key(key::Esc);
  leave();
  EXPECT_EQ(run_kv(), 0);
}

// F3 on the match field of Match Results shows the draw; Enter there
// chooses the match to enter.
TEST_F(ViewDrawSession, FromMatchResults) {
  add_event(1, 8, "Open Singles");
  ASSERT_TRUE(test::draw_event(DrawKind::kTa, 1, 0));
  close_files();
  keys.key(key::Home).key(key::Enter).type("1\r").key(key::Esc).key(key::Esc);
  keys.key(key::Home);
  for (int i = 0; i < 6; ++i) keys.key(key::Down);
  keys.key(key::Enter).type("1\r");
  keys.then([] { EXPECT_EQ(text_at(4, 21, 12), "F3 View Draw"); });
  keys.key(key::F3).then([] { EXPECT_EQ(text_at(6, 1, 9), "View Draw"); });
  keys.key(key::Down).key(key::Down).key(key::Down).key(key::Down).key(key::Enter);
  keys.then([] {
    EXPECT_EQ(text_at(6, 1, 13), "Match Results");
    EXPECT_EQ(text_at(13, 7, 3), "  6");
  });
  keys.type("6\t3\t6\t3").key(key::Esc);
  keys.key(key::Esc).key(key::Esc).key(key::Esc).key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv(), 0);
  EXPECT_TRUE(data_files_open());
  ASSERT_TRUE(tourn_make_current(*tourn_get(1)));
  ASSERT_TRUE(event_load_all());
  EventRecord e;
  e.number = 1;
  ASSERT_TRUE(event_get(e));
  EXPECT_EQ(e.main_unplayed, 6);
}

// The same from Match Allocation: the match chosen in the view is the one
// whose schedule is edited.
TEST_F(ViewDrawSession, FromMatchAllocation) {
  add_event(1, 8, "Open Singles");
  ASSERT_TRUE(test::draw_event(DrawKind::kTa, 1, 0));
  close_files();
  open_allocation();
  keys.type("1\r");
  keys.then([] { EXPECT_EQ(text_at(4, 21, 12), "F3 View Draw"); });
  keys.key(key::F3).then([] { EXPECT_EQ(text_at(6, 1, 9), "View Draw"); });
  // The second round's first match.
  keys.key(key::Right).key(key::Enter).then([] {
    EXPECT_EQ(text_at(6, 1, 16), "Match Allocation") << test::screen_dump();
    EXPECT_EQ(text_at(13, 7, 3), "  3");
  });
  keys.key(key::Esc).key(key::Esc).key(key::Esc).key(key::Esc).key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv(), 0);
}

// A terminal of 132 x 43 shows a draw of 16 lines whole: its lines and all
// four rounds across, its 31 rows down, with the results and the schedule.
TEST_F(ViewDrawSession, ALargerTerminalShowsMoreRoundsAndRows) {
  keys.set_size(132, 43);
  add_event(1, 16, "Open Singles");
  ASSERT_TRUE(test::draw_event(DrawKind::kTa, 1, 0));
  play(1, {false, 8}, 0, test::sets({{6, 3}, {6, 4}}));
  play(1, {false, 9}, 1, test::walk_over());
  play(1, {false, 4}, 0, test::sets({{6, 1}, {2, kForfeitMark + 1}}));
  schedule(1, {false, 1});
  close_files();
  open_view(1);
  keys.then([] {
    EXPECT_EQ(screen_cols(), 132);
    EXPECT_EQ(screen_rows_shown(), 43);
    // The final's number above its place, in the fifth region.
    EXPECT_TRUE(test::screen_contains("#1 ")) << test::screen_dump();
    EXPECT_EQ(test::text_at(0, 42, 5), " \x18\x19 P");  // the help line on the last row
  });
  screen("ta16_132x43");
  leave();
  EXPECT_EQ(run_kv(), 0);
}

// The terminal resized while the view is open: the view takes the new size
// at once (as if opened at that size), and again when it shrinks; a resize
// while a pop-up is open waits until the pop-up has gone.
TEST_F(ViewDrawSession, FollowsAResizeOfTheTerminal) {
  add_event(1, 16, "Open Singles");
  ASSERT_TRUE(test::draw_event(DrawKind::kTa, 1, 0));
  play(1, {false, 8}, 0, test::sets({{6, 3}, {6, 4}}));
  play(1, {false, 9}, 1, test::walk_over());
  play(1, {false, 4}, 0, test::sets({{6, 1}, {2, kForfeitMark + 1}}));
  schedule(1, {false, 1});
  close_files();
  open_view(1);
  std::string small;
  keys.then([&] {
    EXPECT_EQ(screen_cols(), 80);
    small = test::screen_cells();
  });
  keys.resize(132, 43);
  screen("ta16_132x43");
  keys.resize(80, 24);
  keys.then([&] {
    EXPECT_EQ(screen_cols(), 80);
    EXPECT_EQ(screen_rows(), 25);
    EXPECT_EQ(test::screen_cells(), small);
  });
  // The find prompt open: the screen keeps its size until it closes.
  keys.type("F").resize(132, 43).then([] {
    EXPECT_EQ(screen_cols(), 80);
    EXPECT_TRUE(test::screen_contains("Find player:")) << test::screen_dump();
  });
  keys.key(key::Esc).then([] { EXPECT_EQ(screen_cols(), 132); });
  screen("ta16_132x43");
  // Left 80 x 25 behind: the draw menu the view was opened from.
  keys.key(key::Esc).then([] {
    EXPECT_EQ(screen_cols(), 80);
    EXPECT_EQ(screen_rows(), 25);
  });
  keys.key(key::Esc).key(key::Esc).key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv(), 0);
}

// The find prompt over the view at 132 x 43 stands centred on the screen
// (26 columns and 9 rows from its 80 x 25 place), the text typed and the
// cursor with it; Esc gives back the view as it was.
TEST_F(ViewDrawSession, TheFindPromptIsCentredOnALargerTerminal) {
  keys.set_size(132, 43);
  add_event(1, 16, "Open Singles");
  ASSERT_TRUE(test::draw_event(DrawKind::kTa, 1, 0));
  play(1, {false, 8}, 0, test::sets({{6, 3}, {6, 4}}));
  play(1, {false, 9}, 1, test::walk_over());
  play(1, {false, 4}, 0, test::sets({{6, 1}, {2, kForfeitMark + 1}}));
  schedule(1, {false, 1});
  close_files();
  open_view(1);
  keys.type("F").type("Sa");
  keys.then([] {
    EXPECT_EQ(test::text_at(16 + 26, kMessageTextRow + 9, 15), "Find player: SA")
        << test::screen_dump();
    // On the terminal the cursor stands behind the text; the pop-up's own
    // code reads it back at its 80 x 25 place.
    EXPECT_EQ(screen_image().cursor_col, 16 + 26 + 15);
    EXPECT_EQ(screen_image().cursor_row, kMessageTextRow + 9);
    int col = 0, row = 0;
    get_cursor(col, row);
    EXPECT_EQ(col, 16 + 15);
    EXPECT_EQ(row, kMessageTextRow);
  });
  screen("ta16_find_132x43");
  keys.key(key::Esc);
  screen("ta16_132x43");
  leave();
  EXPECT_EQ(run_kv(), 0);
}

// A draw of 512 lines (1023 rows) with every result, laid out in memory:
// End shows the last line, Page Up back to the first screen as it was, and
// line by line down and back.
class LargeViewDraw : public test::FormTest {
 protected:
  LargeViewDraw() {
    set_data_dir(dir.str());
    EXPECT_TRUE(data_files_create());
    EXPECT_TRUE(data_files_open());
    std::vector<EntryRecord> list;
    for (int i = 0; i < 512; ++i) {
      PlayerRecord p;
      std::snprintf(p.sname, sizeof p.sname, "PLAYER%03d", i + 1);
      std::strcpy(p.gname, "Lee");
      std::memcpy(p.sex, "M", 1);
      const int n = player_add(p);
      EXPECT_GT(n, 0);
      list.push_back({static_cast<int16_t>(n), 0, static_cast<int16_t>(i < 16 ? i + 1 : 0)});
    }
    SeededRandom source(3);
    DrawRandom rng(source);
    const KnockoutDraw k = draw_ta(list, 0, rng);
    Draw d;
    d.draw_kind = to_int(DrawKind::kTa);
    d.main = k.nodes;
    d.tree_first.assign(d.main.size(), 0);
    d.tree_size.assign(d.main.size(), static_cast<int>(d.main.size()));
    for (int n = k.main_matches; n >= 1; --n)
      EXPECT_EQ(apply_result(d, {false, n}, n % 2, test::sets({{6, 3}, {6, 3}})).answer,
                ResultAnswer::kStored);
    std::strcpy(event.name1, "Big Singles");
    event.number = 1;
    layout = bracket_layout(event, d, 1234);
    first = player_get(d.main[511].player)->sname;
    last = player_get(d.main.back().player)->sname;
  }
  ~LargeViewDraw() override { data_files_close(); }
  test::TempDir dir;
  EventRecord event;
  BracketLayout layout;
  std::string first, last;
};

TEST_F(LargeViewDraw, ScrollsToItsEndAndBack) {
  ASSERT_EQ(layout.parts.size(), 1u);
  ASSERT_EQ(layout.parts[0].rows, 1023);
  std::string top;
  keys.then([&] {
    top = test::screen_cells();
    EXPECT_EQ(text_at(1, 5, int(first.size())), first) << test::screen_dump();
  });
  keys.key(key::End).then([&] {
    // The last line on the last row of the box, the bar on its match.
    EXPECT_EQ(text_at(1, 20, int(last.size())), last) << test::screen_dump();
    EXPECT_EQ(attr_at(27, 19), settings().csrbar) << test::screen_dump();
  });
  for (int i = 0; i < 64; ++i) keys.key(key::PgUp);
  keys.then([&] { EXPECT_EQ(test::screen_cells(), top); });
  for (int i = 0; i < 64; ++i) keys.key(key::PgDn);
  keys.then([&] { EXPECT_EQ(text_at(1, 20, int(last.size())), last); });
  keys.key(key::Home).then([&] { EXPECT_EQ(test::screen_cells(), top); });
  // A line at a time down two screens and back.
  for (int i = 0; i < 40; ++i) keys.key(key::Down);
  keys.then([&] {
    EXPECT_NE(test::screen_cells(), top);
    EXPECT_NE(test::row_text(20).find("PLAYER"), std::string::npos) << test::screen_dump();
  });
  for (int i = 0; i < 40; ++i) keys.key(key::Up);
  keys.then([&] { EXPECT_EQ(test::screen_cells(), top); });
  // By round to the final and back.
  for (int i = 0; i < 9; ++i) keys.key(key::Right);
  keys.then([] { EXPECT_TRUE(test::screen_contains("#1")) << test::screen_dump(); });
  for (int i = 0; i < 9; ++i) keys.key(key::Left);
  keys.key(key::Home).then([&] { EXPECT_EQ(test::screen_cells(), top); });
  keys.key(key::Esc);
  const ViewDrawChoice c = view_layout(event, layout, nullptr);
  EXPECT_FALSE(c.chosen);
}

}  // namespace
}  // namespace kv

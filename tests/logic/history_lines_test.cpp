// Every changing operation names itself in the history: after it, the last
// entry of KV.HST holds the line the operation gave, not the line of an
// operation it called, nor the files' names.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "data/app_error.h"
#include "data/change.h"
#include "data/describe.h"
#include "data/tourn_fixture.h"
#include "logic/draw_store.h"
#include "logic/progression.h"
#include "match/allocation.h"
#include "platform/history.h"

namespace kv {
namespace {

// Runs a table of operations, one test per row, against data that SetUp builds afresh for each:
// tournament 1, three players, an event with two entries, a venue and a postcode. The rows name
// these records by literal number, so the records and their order in SetUp are tied to the table.
// A row that needs a drawn event first calls draw_ta_for_table, then reads the event again to get
// the stored figures. Each row reports success as a bool, which keeps a failed operation apart
// from a wrong line; EachLine then compares the newest history line with the expected text.
class HistoryLines : public test::TournFixture {
 protected:
  void SetUp() override {
    open_data();
    TournamentRecord t;
    std::strcpy(t.title, "Spring Open");
    add_current(1, t);
    smith_ = add_player("SMITH", "M", 0, "John");
    jones_ = add_player("JONES", "M", 0, "Bob");
    // Player 3 stays out of the event, so the entry row can enter him and the plain delete row has
    // no entry to withdraw first.
    add_player("BROWN", "M", 0, "Ted");
    EventRecord e;
    e.number = 1;
    // A length of 1 writes the letter alone; strcpy would add a terminating zero after it.
    std::memcpy(e.type, "S", 1);
    std::memcpy(e.sex, "M", 1);
    std::strcpy(e.name1, "Men's Singles");
    ASSERT_TRUE(event_add(e));
    // Two entries make a draw of 2 lines with a single match, which is the match 1 of the result
    // and allocation rows.
    ASSERT_EQ(event_add_entry(1, smith_, 0), AppError::kOk);
    ASSERT_EQ(event_add_entry(1, jones_, 0), AppError::kOk);
    VenueRecord v;
    v.number = 2;
    std::strcpy(v.name, "Centre");
    ASSERT_EQ(venue_add(v), 2);
    PostcodeRecord p;
    std::strcpy(p.locality, "CANBERRA");
    std::strcpy(p.state, "ACT");
    p.postcode = 2600;
    ASSERT_GT(postcode_add(p), 0);
  }

  // With no entries it gives an empty string, since back() on an empty vector is undefined; the
  // comparison in the test then fails normally. The checks are EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  std::string last_line() {
    HistoryList h;
    EXPECT_TRUE(history_read(dir_.str(), h));
    EXPECT_FALSE(h.damaged);
    return h.entries.empty() ? std::string{} : h.entries.back().line;
  }

  // Draws event 1 as TA through the seeded engine, as the draw menu does.
 public:
  // Static and public because the table's lambdas have no fixture object to call it on. It returns
  // false at the first step that fails, and stores nothing unless the engine reports kDrawn.
  static bool draw_ta_for_table() {
    EventRecord e;
    e.number = 1;
    DrawData stored;
    if (!event_get(e) || !event_load_draw(e, stored)) return false;
    Draw m;
    if (!draw_decode_entries(e, stored, m)) return false;
    DrawNote note{"T01/E01.DTA", {DrawKind::kTa, 1, 0, 77, {}}, 0};
    // The digest is filled in after the note is built because it is computed from the note's own
    // recipe, the same one that draw_from_seed gets next.
    note.digest = draw_inputs_digest(e, m.entries, nullptr, note.recipe);
    const DrawOutcome out = draw_from_seed(e, m.entries, nullptr, note.recipe);
    return out.status == DrawStatus::kDrawn && store_made_draw(e, out, note);
  }

 protected:
  int smith_ = 0;
  int jones_ = 0;
};

struct LineCase {
  const char* name;
  // Returns true only if the operation, and any preparation it needs, succeeded.
  std::function<bool()> run;
  const char* line;
};

// The result of the read is dropped, so the event must exist; the rows ask for event 1, which
// SetUp adds. Call it again after a draw, as a record read earlier lacks the new figures.
EventRecord event_of(int n) {
  EventRecord e;
  e.number = static_cast<int16_t>(n);
  (void)event_get(e);
  return e;
}

// Needs event 1 to be drawn already. It stores the score of match 1, and the games 6, 4, 6, 3
// appear in the history as 6-4 6-3.
bool result_12() {
  EventRecord e = event_of(1);
  DrawData d;
  if (!event_load_draw(e, d)) return false;
  const MatchResult r{6, 4, 6, 3};
  return store_result(e, d, {false, 1}, 0, r).answer == ResultAnswer::kStored;
}

// clang-format off
const LineCase kCases[] = {
    {"player add", [] { PlayerRecord p; std::strcpy(p.sname, "EVANS"); std::strcpy(p.gname, "Ann");
                        p.sex[0] = 'F'; return player_add(p) > 0; },
     "Player added: EVANS Ann"},
    {"player change", [] { PlayerRecord p = *player_get(3); std::strcpy(p.addr1, "1 Main St");
                           return player_update(p) != 0; },
     "Player changed: BROWN Ted"},
    {"player key change", [] { PlayerRecord p = *player_get(3); std::strcpy(p.sname, "BRAUN");
                               // p already carries the new name here, yet the expected line shows
                               // the old one as well.
                               return player_rekey(p) != 0; },
     "Player changed: BROWN Ted to BRAUN Ted"},
    {"player delete", [] { PlayerRecord p = *player_get(3); return player_delete(p) != 0; },
     "Player deleted: BROWN Ted"},
    {"player delete with withdrawals", [] {
       // SMITH is entered in event 1, so he is withdrawn before the delete. The outer change opens
       // before both calls and is committed only if both succeed; the line expected is that of the
       // later one.
       PlayerRecord p = *player_get(1);
       DataChange change;
       return tourn_withdraw_player(p) == AppError::kOk && player_delete(p) != 0 && change.commit(); },
     "Player deleted: SMITH John"},
    {"entry", [] { return event_add_entry(1, 3, 0) == AppError::kOk; }, "Entry: BROWN Ted in Men's Singles"},
    {"withdrawal", [] { return event_withdraw_entry(1, 2) == AppError::kOk; },
     "Withdrawal: JONES Bob from Men's Singles"},
    {"withdrawal from the tournament", [] { PlayerRecord p = *player_get(1);
                                            return tourn_withdraw_player(p) == AppError::kOk; },
     "Withdrawal: SMITH John from tournament 1"},
    {"event add", [] { EventRecord e; e.number = 2; std::memcpy(e.type, "D", 1);
                       std::memcpy(e.sex, "F", 1); std::strcpy(e.name1, "Women's Doubles");
                       return event_add(e); },
     "Event added: Women's Doubles"},
    {"event change", [] { EventRecord e = event_of(1); std::strcpy(e.name2, "Open");
                          // The line names the event by name1, so changing name2 leaves the
                          // expected text as it was.
                          return event_save_header(e); },
     "Event changed: Men's Singles"},
    {"event delete", [] { return event_delete(event_of(1)) == AppError::kOk; },
     "Event deleted: Men's Singles"},
    {"draw", [] { return HistoryLines::draw_ta_for_table(); }, "Draw: Men's Singles (TA, 2 lines)"},
    {"undraw", [] {
       if (!HistoryLines::draw_ta_for_table()) return false;
       EventRecord e = event_of(1);
       Draw list;
       // The same two players as in the draw, now as a plain unseeded entry list; the counts and
       // sizes set below in both d and e must match it.
       list.entries = {{1, 0, 0}, {2, 0, 0}};
       DrawData d;
       draw_encode(list, d);
       d.main_count = 2;
       d.draw_kind = 0;
       e.main_count = 2; e.main_size = kEntryRecordSize; e.draw_size = 0; e.draw_kind = 0;
       e.status = 0;
       MatchCountChange c;
       // Counted from a fresh read of the stored event, still drawn at this point, because e has
       // already been given its undrawn figures.
       c.gone = event_match_counts(event_of(1));
       return store_undraw(e, d, c); },
     "Undraw: Men's Singles"},
    {"result", [] { return HistoryLines::draw_ta_for_table() && result_12(); },
     "Result: Men's Singles match 1, 6-4 6-3"},
    {"allocation", [] {
       if (!HistoryLines::draw_ta_for_table()) return false;
       EventRecord e = event_of(1);
       DrawData d;
       if (!event_load_draw(e, d)) return false;
       Draw draw;
       if (!draw_decode(e, d, draw)) return false;
       DrawMatches m(e, draw, false);
       const auto p = m.find(1);
       // p is tested before it is dereferenced, in case match 1 is not found. The date is day,
       // month, year: 6, 3, 27 is 6 March 2027, a Saturday, as the expected line says.
       return p && store_allocation(e, d, m, *p, {2, test::date(6, 3, 27), make_time(10, 30), 4}); },
     "Allocation: Men's Singles match 1 to 2 Centre court 4, Sat 06-03-27 10:30"},
    {"seeds", [] { if (!HistoryLines::draw_ta_for_table()) return false;
                   EventRecord e = event_of(1); DrawData d; e.seeds = 1;
                   return event_load_draw(e, d) && event_save_seeds(e, d); },
     "Seeds: Men's Singles"},
    {"edit draw", [] { if (!HistoryLines::draw_ta_for_table()) return false;
                       // The flag is the one thing changed; the draw is saved just as it was
                       // loaded.
                       EventRecord e = event_of(1); DrawData d; e.status |= kStatusHandEdited;
                       return event_load_draw(e, d) && event_save_edited_draw(e, d); },
     "Edit Draw: Men's Singles"},
    {"venue add", [] { VenueRecord v; v.number = 3; std::strcpy(v.name, "Park");
                       return venue_add(v) == 3; },
     "Venue added: 3 Park"},
    {"venue change", [] { VenueRecord v; v.number = 2; if (venue_get(v) == 0) return false;
                          // The venue is read first so that the update keeps its name, which the
                          // expected line shows.
                          std::strcpy(v.abbrev, "CC"); return venue_update(v) == 2; },
     "Venue changed: 2 Centre"},
    {"venue delete", [] { VenueRecord v; v.number = 2; if (venue_get(v) == 0) return false;
                          return venue_delete(v) == 2; },
     "Venue deleted: 2 Centre"},
    {"postcode add", [] { PostcodeRecord p; std::strcpy(p.locality, "DICKSON");
                          std::strcpy(p.state, "ACT"); p.postcode = 2602;
                          return postcode_add(p) > 0; },
     "Postcode added: DICKSON ACT 2602"},
    {"postcode delete", [] { PostcodeRecord p; std::strcpy(p.locality, "CANBERRA");
                             std::strcpy(p.state, "ACT"); p.postcode = 2600;
                             const int n = postcode_find(p); if (n <= 0) return false;
                             // The record is found by its contents, and the number found is put
                             // into it before the delete.
                             p.number = static_cast<int16_t>(n);
                             return postcode_delete(p) > 0; },
     "Postcode deleted: CANBERRA ACT 2600"},
    {"tournament add", [] { TournamentRecord r; r.number = 2; std::strcpy(r.title, "Autumn Cup");
                            return tourn_add(r) == 2; },
     "Tournament added: 2 Autumn Cup"},
    {"tournament change", [] { TournamentRecord r = tourn_working(); std::strcpy(r.title, "Summer");
                               DataChange change;
                               // The commit is reached only if the save succeeds. Unlike the
                               // player's key change, the line gives just the new title.
                               return tourn_save(-1, 0, &r) && change.commit(); },
     "Tournament changed: 1 Summer"},
    {"tournament delete", [] { TournamentRecord r = tourn_working(); return tourn_delete(r); },
     "Tournament deleted: 1 Spring Open"},
};
// clang-format on

class EachLine : public HistoryLines, public ::testing::WithParamInterface<size_t> {};

// The success of the run is an ASSERT, since after a failure the last line would belong to SetUp
// or to a preparing step. The operation must also have shown no message.
TEST_P(EachLine, IsTheOperationsOwn) {
  const LineCase& c = kCases[GetParam()];
  SCOPED_TRACE(c.name);
  ASSERT_TRUE(c.run());
  EXPECT_TRUE(messages_.texts.empty());
  EXPECT_EQ(last_line(), c.line);
}

// The parameters are indexes from 0 up to, but not including, the table's size, so a new row is
// tested without a change here. size_t{0} gives both bounds the same type, which Range requires.
INSTANTIATE_TEST_SUITE_P(HistoryLines, EachLine, ::testing::Range(size_t{0}, std::size(kCases)));

}  // namespace
}  // namespace kv

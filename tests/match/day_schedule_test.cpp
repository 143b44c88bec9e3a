// The day's order of play over tournaments in the data files: random
// tournaments of every draw kind, with matches allocated beforehand, are
// planned, stored as one change, and checked: every rule kept, the
// checker finds no clash and no problem, and what was stored is what was
// proposed. Then the screen from Match Allocation.
#include "match/day_schedule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/app_error.h"
#include "data/check.h"
#include "data/draw.h"
#include "logic/day_plan.h"
#include "logic/draw_matches.h"
#include "logic/progression.h"
#include "match/allocation.h"
#include "match/allocation_session.h"

namespace kv {
namespace {

using test::AllocationSession;

constexpr int kVenueA = 2, kVenueB = 5;

// Event n with `entries` entries (pairs for doubles) of new players.
void add_entries(int n, bool doubles, int entries) {
  EventRecord e;
  e.number = static_cast<int16_t>(n);
  std::memcpy(e.type, doubles ? "D" : "S", 1);
  std::memcpy(e.sex, "M", 1);
  std::snprintf(e.name1, sizeof e.name1, "Event %d", n);
  ASSERT_TRUE(event_add(e));
  auto player = [&](int i, int which) {
    PlayerRecord p;
    std::snprintf(p.sname, sizeof p.sname, "E%dP%c%c%c", n, 'A' + i / 26, 'A' + i % 26,
                  'A' + which);
    std::strcpy(p.gname, "Sam");
    std::memcpy(p.sex, "M", 1);
    return player_add(p);
  };
  for (int i = 0; i < entries; ++i) {
    const int a = player(i, 0);
    const int b = doubles ? player(i, 1) : 0;
    ASSERT_EQ(event_add_entry(n, a, b), AppError::kOk) << n << " " << i;
  }
}

// Gives match `number` (fic) of event n the schedule, as the screen does.
bool allocate(int n, bool fic, int number, const MatchSchedule& s) {
  EventRecord e;
  e.number = static_cast<int16_t>(n);
  DrawData d;
  Draw draw;
  if (!event_get(e) || !event_load_draw(e, d) || !draw_decode(e, d, draw)) return false;
  DrawMatches m(e, draw, fic);
  const std::optional<MatchPlace> p = m.find(number);
  return p && store_allocation(e, d, m, *p, s);
}

class DayScheduleFiles : public AllocationSession, public ::testing::WithParamInterface<int> {
 protected:
  // A random tournament: 1 to 16 events of every kind and size.
  void build(SeededRandom& rnd) {
    auto below = [&](int k) { return rnd.next() % k; };
    const int events = 1 + below(16);
    for (int n = 1; n <= events; ++n) {
      const int kind = below(7);
      bool doubles = below(3) == 0;
      int entries = 0;
      DrawKind dk = DrawKind::kTa;
      int extra = 0;
      bool fic = false;
      switch (kind) {
        case 0:
        case 1:
          entries = 3 + below(14);
          break;
        case 2:  // a TA draw with its FIC
          entries = 17 + below(10);
          fic = true;
          break;
        case 3:
          dk = DrawKind::kMasters;
          doubles = true;
          entries = 17 + below(8);
          fic = below(2) == 0;
          break;
        case 4:
          dk = DrawKind::kCompass;
          entries = below(2) == 0 ? 16 : 12;
          break;
        case 5:
          dk = DrawKind::kKel;
          entries = 4 + below(13);
          extra = below(4);
          break;
        default:
          dk = DrawKind::kRoundRobin;
          entries = 3 + below(10);
          extra = 3 + below(3);
          break;
      }
      add_entries(n, doubles, entries);
      ASSERT_TRUE(test::draw_event(dk, n, extra, static_cast<uint32_t>(n))) << n;
      if (fic) {
        ASSERT_TRUE(test::add_fic(n)) << n;
      }
    }
  }

  // Some ready matches played, and some allocated to day 1 at random where
  // the checker sees no clash: no two on one court at one time, no player
  // due twice at one time.
  void pre_allocate(SeededRandom& rnd) {
    auto below = [&](int k) { return rnd.next() % k; };
    const PackedDate day1 = tourn_working().start_date;
    std::vector<std::tuple<int, int, int>> courts_taken;
    std::vector<std::pair<int, int>> players_taken;
    for (int n = 1; n <= kEventCount; ++n) {
      EventRecord e;
      e.number = static_cast<int16_t>(n);
      if (!event_get(e)) continue;
      for (bool fic : {false, true}) {
        Draw m;
        ASSERT_TRUE(event_read_draw(e, m));
        if (fic && m.fic.empty()) continue;
        for (int number : ready_matches(m, fic, true)) {
          if (below(8) == 0) {
            EventRecord ev = e;
            ASSERT_TRUE(event_get(ev));
            DrawData d;
            ASSERT_TRUE(event_load_draw(ev, d));
            (void)store_result(ev, d, {fic, number}, 0, {6, 1, 6, 2});
            continue;
          }
          if (below(5) != 0) continue;
          MatchView v;
          if (!match_view(m, {fic, number}, v)) continue;
          const int venue = below(2) == 0 ? kVenueA : kVenueB;
          const int court = 1 + below(6);
          const int minutes = 9 * 60 + 30 * below(12);
          bool clash = false;
          for (const auto& t : courts_taken)
            clash = clash || t == std::tuple{venue, court, minutes};
          std::vector<int> players;
          for (const EntryRecord& s : v.side)
            for (int p : {int{s.player}, int{s.partner}})
              if (p > 0) players.push_back(p);
          for (int p : players)
            for (const auto& t : players_taken) clash = clash || t == std::pair{p, minutes};
          if (clash) continue;
          courts_taken.emplace_back(venue, court, minutes);
          for (int p : players) players_taken.emplace_back(p, minutes);
          ASSERT_TRUE(allocate(n, fic, number,
                               {static_cast<int16_t>(venue), day1, minutes_time(minutes),
                                static_cast<uint16_t>(court)}));
        }
      }
    }
  }
};

std::vector<std::string> clash_findings() {
  std::vector<std::string> out;
  const CheckResult r = check_data_folder(".");
  EXPECT_TRUE(r.ran) << r.failure;
  for (const CheckFinding& f : r.findings)
    if (f.severity == CheckSeverity::kProblem ||
        f.text.find("same day and time") != std::string::npos)
      out.push_back(check_finding_line(f));
  return out;
}

TEST_P(DayScheduleFiles, AnAcceptedProposalKeepsEveryRuleAndLeavesNoClash) {
  SeededRandom rnd(static_cast<uint32_t>(1000 + GetParam()));
  build(rnd);
  pre_allocate(rnd);
  ASSERT_EQ(clash_findings(), std::vector<std::string>{});
  auto below = [&](int k) { return rnd.next() % k; };
  DayChoice c;
  c.day = 1;
  const int courts = 1 + below(12);
  for (int k = 0; k < courts; ++k) c.courts.push_back({k % 2 == 0 ? kVenueA : kVenueB, 1 + k / 2});
  c.first_start = 9 * 60;
  c.latest_start = (12 + below(10)) * 60;
  c.singles_length = 30 + 15 * below(4);
  c.doubles_length = 30 + 15 * below(3);
  c.rest = 15 * below(3);
  c.events = day_plan_events();
  c.budget = 30;
  if (GetParam() % 3 == 2) c.from_time = 11 * 60;  // replanning from 11:00
  DayPlan plan;
  ASSERT_TRUE(day_plan_build(c, plan));
  const ScheduleResult s = schedule_day(plan.request);
  std::string faults;
  for (const std::string& f : schedule_faults(plan.request, s)) faults += f + "\n";
  ASSERT_EQ(faults, "");
  EXPECT_FALSE(s.placed.empty());
  ASSERT_TRUE(store_day_plan(plan, s, {}));
  EXPECT_EQ(clash_findings(), std::vector<std::string>{});
  // Planned again, every placed match stands where it was proposed.
  DayPlan again;
  c.from_time = -1;
  ASSERT_TRUE(day_plan_build(c, again));
  for (const Placement& p : s.placed) {
    const ScheduleMatch& want = plan.request.matches[size_t(p.match)];
    bool found = false;
    for (const ScheduleMatch& m : again.request.matches)
      if (m.event == want.event && m.fic == want.fic && m.number == want.number) {
        found = true;
        EXPECT_TRUE(m.fixed);
        EXPECT_EQ(m.start, p.start);
        EXPECT_EQ(m.court, p.court);
      }
    EXPECT_TRUE(found) << want.event << " " << want.number;
  }
}

INSTANTIATE_TEST_SUITE_P(Tournaments, DayScheduleFiles, ::testing::Range(0, 9));

TEST(NumberList, TypedListsOfCourts) {
  struct Case {
    const char* text;
    std::vector<int> want;  // empty: refused
  };
  const Case cases[] = {
      {"1-6", {1, 2, 3, 4, 5, 6}},
      {"1,2,5", {1, 2, 5}},
      {" 3 , 1-2 ", {1, 2, 3}},
      {"2,2", {2}},
      {"", {}},
      {"0", {}},
      {"6-1", {}},
      {"1,,2", {}},
      {"1-", {}},
      {"100", {}},
      {"a", {}},
  };
  for (const Case& c : cases) {
    std::vector<int> out;
    const bool ok = parse_number_list(c.text, 1, 99, out);
    EXPECT_EQ(ok, !c.want.empty()) << c.text;
    if (ok) {
      EXPECT_EQ(out, c.want) << c.text;
    }
  }
  EXPECT_EQ(number_list_text({1, 2, 3, 5, 7, 8}), "1-3,5,7,8");
}

// The screen: F3 from Match Allocation, the choices typed, the proposal
// accepted; the matches are stored with their venue's counters.
TEST_F(AllocationSession, ScheduleADayFromMatchAllocation) {
  add_entries(1, false, 8);
  ASSERT_TRUE(test::draw_event(DrawKind::kTa, 1, 0));
  close_files();
  open_allocation();
  keys.key(key::F3);
  // Day 1; the other choices stay; venue 2 with courts 1-2.
  keys.type("1\r");
  for (int i = 0; i < 7; ++i) keys.key(key::Tab);
  keys.type("2\r1-2\r").key(key::Esc).type("y");
  // The proposal accepted; the count of matches stored shown.
  keys.key(key::Enter).type("y").key(key::Esc);
  keys.key(key::Esc);
  quit();
  EXPECT_EQ(run_kv({}), 0);
  // Seven matches of an eight-line draw, all at venue 2.
  EXPECT_EQ(venue_counts(2), (std::pair{7, 7}));
  EXPECT_TRUE(data_files_open());
  ASSERT_TRUE(tourn_make_current(*tourn_get(1)));
  EXPECT_TRUE(event_load_all());
  EXPECT_EQ(schedule_defaults(tourn_working()).singles_minutes, 60);
}

}  // namespace
}  // namespace kv

// The day's scheduler on problems built in memory: small cases whose
// answer is known, and random tournaments whose every proposal must keep
// every rule.
#include "logic/scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "support/schedule_problems.h"

namespace kv {
namespace {

ScheduleMatch single(int number, std::vector<int> players, std::vector<int> feeds = {},
                     int part = 0, int round = 0) {
  ScheduleMatch m;
  m.event = 1;
  m.number = number;
  m.players = std::move(players);
  m.feeds = std::move(feeds);
  m.part = part;
  m.round = round;
  return m;
}

ScheduleRequest base(int courts) {
  ScheduleRequest r;
  r.courts = test::problem_courts(courts);
  r.first_start = 9 * 60;
  r.latest_start = 18 * 60;
  r.singles_length = 60;
  r.doubles_length = 45;
  r.rest = 30;
  r.budget = 50;
  return r;
}

const Placement* placed(const ScheduleResult& s, int match) {
  for (const Placement& p : s.placed)
    if (p.match == match) return &p;
  return nullptr;
}

std::string faults(const ScheduleRequest& r, const ScheduleResult& s) {
  std::string out;
  for (const std::string& f : schedule_faults(r, s)) out += f + "\n";
  return out;
}

TEST(Scheduler, AFinalWaitsForBothSemiFinalsAndTheRest) {
  ScheduleRequest r = base(2);
  r.matches = {single(2, {1, 2}, {}, 1, 1), single(3, {3, 4}, {}, 1, 1),
               single(1, {1, 2, 3, 4}, {0, 1}, 1, 2)};
  const ScheduleResult s = schedule_day(r);
  ASSERT_EQ(s.placed.size(), 3u);
  EXPECT_EQ(placed(s, 0)->start, 9 * 60);
  EXPECT_EQ(placed(s, 1)->start, 9 * 60);
  EXPECT_EQ(placed(s, 2)->start, 10 * 60 + 30);
  EXPECT_EQ(s.day_end, 11 * 60 + 30);
  EXPECT_EQ(faults(r, s), "");
}

TEST(Scheduler, APlayerInTwoEventsRestsBetweenThem) {
  ScheduleRequest r = base(4);
  ScheduleMatch d = single(1, {1, 5, 6, 7});
  d.event = 2;
  d.doubles = true;
  r.matches = {single(1, {1, 2}), d};
  const ScheduleResult s = schedule_day(r);
  ASSERT_EQ(s.placed.size(), 2u);
  const int a = placed(s, 0)->start, b = placed(s, 1)->start;
  EXPECT_TRUE(b >= a + 60 + 30 || a >= b + 45 + 30) << a << " " << b;
  EXPECT_EQ(faults(r, s), "");
}

TEST(Scheduler, ARoundIsNotAheadOfItsEarlierRound) {
  // Round 2 of the part has no feed from the round 1 match (a bye came
  // through), yet it does not start before it.
  ScheduleRequest r = base(3);
  r.matches = {single(3, {1, 2}, {}, 1, 1), single(1, {3, 4}, {}, 1, 2)};
  r.matches.push_back(single(9, {7, 8}, {}, 0, 0));
  // The round 1 match cannot start before 10:00: a player is on court.
  ScheduleMatch busy = single(5, {1, 9});
  busy.event = 2;
  busy.fixed = true;
  busy.court = 2;
  busy.start = 8 * 60 + 30;
  r.matches.push_back(busy);
  const ScheduleResult s = schedule_day(r);
  ASSERT_NE(placed(s, 0), nullptr);
  ASSERT_NE(placed(s, 1), nullptr);
  EXPECT_EQ(placed(s, 0)->start, 10 * 60);
  EXPECT_GE(placed(s, 1)->start, placed(s, 0)->start);
  EXPECT_EQ(faults(r, s), "");
}

// The lower bound, one case for each of its parts where that part is the
// largest: the day's first start to the bound, in minutes.
struct BoundCase {
  const char* name;
  ScheduleRequest request;
  int minutes;
};

std::vector<BoundCase> bound_cases() {
  std::vector<BoundCase> out;
  {
    // Four singles of 60 and a doubles of 45 on two courts: 285 / 2.
    ScheduleRequest r = base(2);
    for (int k = 0; k < 5; ++k) r.matches.push_back(single(k + 1, {2 * k + 1, 2 * k + 2}));
    r.matches[4].doubles = true;
    out.push_back({"the matches' time over the courts", r, 143});
  }
  {
    // Five matches of 60 on two courts, no player known: two start at
    // 09:00, two at 10:00 at the earliest, the last at 11:00.
    ScheduleRequest r = base(2);
    for (int k = 0; k < 5; ++k) r.matches.push_back(single(k + 1, {}));
    out.push_back({"the last match to start", r, 180});
  }
  {
    // Two semi-finals, the rest, the final.
    ScheduleRequest r = base(4);
    r.matches = {single(2, {1, 2}, {}, 1, 1), single(3, {3, 4}, {}, 1, 1),
                 single(1, {1, 2, 3, 4}, {0, 1}, 1, 2)};
    out.push_back({"the longest chain of matches", r, 60 + 30 + 60});
  }
  {
    // A group of three on three courts: each player has two matches and
    // the rest between them.
    ScheduleRequest r = base(3);
    r.matches = {single(1, {1, 2}), single(2, {1, 3}), single(3, {2, 3})};
    out.push_back({"a player's matches and rests", r, 60 + 30 + 60});
  }
  {
    // Four pairs that meet three times each, on three courts: every player
    // needs 240 minutes, and the courts too, but only three pairs can start
    // at 09:00; the fourth starts an hour later at the earliest.
    ScheduleRequest r = base(3);
    for (int pair = 0; pair < 4; ++pair)
      for (int k = 0; k < 3; ++k)
        r.matches.push_back(single(3 * pair + k + 1, {2 * pair + 1, 2 * pair + 2}));
    out.push_back({"the players who cannot all start at once", r, 60 + 240});
  }
  {
    // A final reached through its semi-finals is nobody's first match: the
    // players start in pairs (two at once), not four at once.
    ScheduleRequest r = base(1);
    r.matches = {single(2, {1, 2}, {}, 1, 1), single(3, {3, 4}, {}, 1, 1),
                 single(1, {1, 2, 3, 4}, {0, 1}, 1, 2)};
    out.push_back({"a final is nobody's first match", r, 60 + 60 + 30 + 60});
  }
  return out;
}

TEST(SchedulerBound, EachPartOfTheBoundCountsAndNoProposalBeatsIt) {
  for (const BoundCase& c : bound_cases()) {
    SCOPED_TRACE(c.name);
    const ScheduleRequest& r = c.request;
    EXPECT_EQ(schedule_lower_bound(r) - r.first_start, c.minutes);
    const ScheduleResult s = schedule_day(r);
    EXPECT_TRUE(s.unplaced.empty());
    EXPECT_GE(s.day_end, schedule_lower_bound(r));
    EXPECT_EQ(faults(r, s), "");
  }
}

// A proposal that places every match and ends at the lower bound cannot be
// bettered: the search stops there, and a longer search gives the same.
TEST(SchedulerBound, TheSearchStopsWhenTheDayEndsAtTheBound) {
  ScheduleRequest r = base(2);
  for (int k = 0; k < 5; ++k) r.matches.push_back(single(k + 1, {}));
  r.budget = 400;
  const ScheduleResult s = schedule_day(r);
  EXPECT_EQ(s.day_end, schedule_lower_bound(r));
  EXPECT_EQ(s.tries, 0);
  // A day the first orders do not end at the bound goes on searching.
  int searched = 0, stopped = 0;
  for (const test::FixedTournament& t : test::fixed_tournaments()) {
    SCOPED_TRACE(t.name);
    ScheduleRequest q = test::fixed_request(t);
    q.budget = 40;
    const ScheduleResult a = schedule_day(q);
    if (a.day_end > schedule_lower_bound(q) || !a.unplaced.empty()) {
      EXPECT_EQ(a.tries, q.budget);
      ++searched;
    } else {
      EXPECT_LT(a.tries, q.budget);
      ++stopped;
    }
  }
  EXPECT_GT(searched, 0);
  EXPECT_GT(stopped, 0);
}

// The benchmark's tournaments on a day open to midnight, so that every
// match fits: each proposal ends within 15 % of the bound.
TEST(SchedulerQuality, TheBenchmarksTournamentsEndWithinFifteenPerCentOfTheBound) {
  for (const test::FixedTournament& t : test::fixed_tournaments()) {
    SCOPED_TRACE(t.name);
    ScheduleRequest r = test::fixed_request(t);
    r.latest_start = 24 * 60 - 1;
    const ScheduleResult s = schedule_day(r);
    ASSERT_EQ(faults(r, s), "");
    EXPECT_TRUE(s.unplaced.empty());
    const int bound = schedule_lower_bound(r) - r.first_start;
    const int day = s.day_end - r.first_start;
    EXPECT_GE(day, bound);
    EXPECT_LE(100 * day, 115 * bound) << day << " against " << bound;
  }
}

// The reasons a match is left out, one case each.
struct LeftOut {
  const char* name;
  ScheduleRequest request;
  int match;  // -1: every match left out
  UnplacedReason reason;
};

std::vector<LeftOut> left_out_cases() {
  std::vector<LeftOut> out;
  {
    // One court, latest start 09:00: one of the three matches is placed.
    ScheduleRequest r = base(1);
    r.latest_start = 9 * 60;
    r.matches = {single(1, {1, 2}), single(2, {3, 4}), single(3, {5, 6})};
    out.push_back({"no court before the latest start", r, -1, UnplacedReason::kNoCourt});
  }
  {
    // A court is free, but the player's fixed match ends at 11:00 and the
    // latest start is 11:00.
    ScheduleRequest r = base(2);
    r.latest_start = 11 * 60;
    ScheduleMatch fixed = single(7, {1, 9});
    fixed.fixed = true;
    fixed.court = 0;
    fixed.start = 10 * 60;
    r.matches = {single(1, {1, 2}), fixed};
    r.first_start = 10 * 60;
    out.push_back({"a player's rest", r, 0, UnplacedReason::kPlayerRest});
  }
  {
    // The final waits on a semi-final that has no room.
    ScheduleRequest r = base(1);
    r.latest_start = 10 * 60;
    r.matches = {single(2, {1, 2}, {}, 1, 1), single(3, {3, 4}, {}, 1, 1),
                 single(1, {1, 2, 3, 4}, {0, 1}, 1, 2)};
    out.push_back({"a feeding match not placed", r, 2, UnplacedReason::kFeedNotPlaced});
  }
  {
    // A match that waits on another day.
    ScheduleRequest r = base(2);
    ScheduleMatch m = single(1, {1, 2});
    m.blocked = true;
    r.matches = {m, single(2, {3, 4}, {0})};
    out.push_back({"waits on another day", r, 1, UnplacedReason::kFeedNotPlaced});
  }
  return out;
}

TEST(Scheduler, MatchesThatDoNotFitAreGivenBackWithTheirReason) {
  for (const LeftOut& c : left_out_cases()) {
    SCOPED_TRACE(c.name);
    const ScheduleResult s = schedule_day(c.request);
    if (c.match >= 0) {
      EXPECT_EQ(placed(s, c.match), nullptr);
    }
    bool found = false;
    for (const Unplaced& u : s.unplaced)
      if (u.match == c.match || c.match < 0) {
        found = true;
        EXPECT_EQ(u.reason, c.reason) << u.match;
      }
    EXPECT_TRUE(found);
    EXPECT_EQ(faults(c.request, s), "");
  }
}

TEST(Scheduler, AFixedMatchIsFedInTimeOrItsFeedsStayOut) {
  // The final is fixed at 11:00; its semi-finals must end by 10:30, and
  // on one court only one does.
  ScheduleRequest r = base(1);
  ScheduleMatch final = single(1, {1, 2, 3, 4}, {1, 2}, 1, 2);
  final.fixed = true;
  final.court = 0;
  final.start = 11 * 60;
  r.matches = {final, single(2, {1, 2}, {}, 1, 1), single(3, {3, 4}, {}, 1, 1)};
  ScheduleResult s = schedule_day(r);
  EXPECT_EQ(s.placed.size(), 1u);
  EXPECT_EQ(faults(r, s), "");
  r.matches[0].start = 13 * 60;
  s = schedule_day(r);
  EXPECT_EQ(s.placed.size(), 2u);
  EXPECT_EQ(faults(r, s), "");
}

TEST(Scheduler, ReplanningFromATimeStartsNothingBeforeIt) {
  ScheduleRequest r = base(2);
  r.from_time = 13 * 60 + 10;
  r.matches = {single(1, {1, 2}), single(2, {3, 4}), single(3, {5, 6})};
  const ScheduleResult s = schedule_day(r);
  ASSERT_EQ(s.placed.size(), 3u);
  for (const Placement& p : s.placed) EXPECT_GE(p.start, 13 * 60 + 10);
  EXPECT_EQ(faults(r, s), "");
}

// A random tournament: 1 to 16 events of every kind, 1 to 12 courts, some
// matches fixed beforehand at random where the rules let them stand.
ScheduleRequest random_request(SeededRandom& rnd) {
  auto below = [&](int n) { return rnd.next() % n; };
  ScheduleRequest r;
  test::ProblemBuilder b(r);
  const int events = 1 + below(16);
  for (int k = 0; k < events; ++k) {
    test::ProblemEvent e;
    e.doubles = below(2) == 1;
    if (below(3) == 0) {
      e.kind = test::ProblemEvent::kGroups;
      e.size = 3 + below(3);
      e.groups = 1 + below(3);
    } else {
      e.size = 4 << below(4);
      e.consolation = below(2) == 1;
    }
    b.add(e);
  }
  r.courts = test::problem_courts(1 + below(12));
  r.first_start = (8 + below(3)) * 60;
  r.latest_start = r.first_start + (4 + below(10)) * 60;
  r.singles_length = 30 + 15 * below(4);
  r.doubles_length = 30 + 15 * below(3);
  r.rest = 15 * below(4);
  r.budget = 40;
  r.seed = static_cast<uint64_t>(rnd.next());
  // First-round matches fixed by hand: kept when they clash with nothing
  // fixed before them.
  const int n = static_cast<int>(r.matches.size());
  for (int i = 0; i < n; ++i) {
    ScheduleMatch& m = r.matches[size_t(i)];
    if (!m.feeds.empty() || below(6) != 0) continue;
    const int court = below(static_cast<int>(r.courts.size()) + 1) - 1;
    const int start = r.first_start + 15 * below(16);
    const int len = match_length(r, m);
    bool clash = false;
    for (int j = 0; j < i; ++j) {
      const ScheduleMatch& o = r.matches[size_t(j)];
      if (!o.fixed) continue;
      const int olen = match_length(r, o);
      if (court >= 0 && o.court == court && start < o.start + olen && o.start < start + len)
        clash = true;
      for (int p : m.players)
        if (std::find(o.players.begin(), o.players.end(), p) != o.players.end() &&
            start < o.start + olen + r.rest && o.start < start + len + r.rest)
          clash = true;
    }
    if (clash) continue;
    m.fixed = true;
    m.court = court;
    m.start = start;
  }
  return r;
}

TEST(SchedulerProperty, EveryProposalKeepsEveryRule) {
  SeededRandom rnd(20260314);
  int placed_total = 0, unplaced_total = 0;
  for (int run = 0; run < 30; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const ScheduleRequest r = random_request(rnd);
    const ScheduleResult s = schedule_day(r);
    ASSERT_EQ(faults(r, s), "");
    // The day's end given back is the end of the last placement.
    int end = 0;
    for (const Placement& p : s.placed)
      end = std::max(end, p.start + match_length(r, r.matches[size_t(p.match)]));
    EXPECT_EQ(s.day_end, end);
    placed_total += static_cast<int>(s.placed.size());
    unplaced_total += static_cast<int>(s.unplaced.size());
    // The same request gives the same proposal.
    const ScheduleResult again = schedule_day(r);
    ASSERT_EQ(again.placed.size(), s.placed.size());
    for (size_t k = 0; k < s.placed.size(); ++k) {
      EXPECT_EQ(again.placed[k].match, s.placed[k].match);
      EXPECT_EQ(again.placed[k].start, s.placed[k].start);
      EXPECT_EQ(again.placed[k].court, s.placed[k].court);
    }
    // Nothing ends before the bound allows.
    bool fixed = false;
    for (const ScheduleMatch& m : r.matches) fixed = fixed || m.fixed;
    if (s.unplaced.empty() && !s.placed.empty() && !fixed) {
      EXPECT_GE(s.day_end, schedule_lower_bound(r));
    }
  }
  // The runs are not all empty or all full.
  EXPECT_GT(placed_total, 300);
  EXPECT_GT(unplaced_total, 0);
}

TEST(SchedulerProperty, TheSearchNeverMakesTheGreedyProposalWorse) {
  SeededRandom rnd(7);
  for (int run = 0; run < 12; ++run) {
    ScheduleRequest r = random_request(rnd);
    r.budget = 0;
    const ScheduleResult greedy = schedule_day(r);
    r.budget = 60;
    const ScheduleResult searched = schedule_day(r);
    EXPECT_GE(searched.placed.size(), greedy.placed.size());
    if (searched.placed.size() == greedy.placed.size()) {
      EXPECT_LE(searched.day_end, greedy.day_end);
    }
    EXPECT_EQ(faults(r, searched), "");
  }
}

}  // namespace
}  // namespace kv

// Speed and quality of the day's scheduler on the table of fixed
// tournaments: the time a proposal takes, and the day it gives against the
// lower bound, in the counters:
//   matches    the matches to place
//   placed     the matches placed (the others do not fit before the
//              latest start)
//   day        the day's length in minutes, first start to last end
//   bound      the lower bound's length in minutes: the larger of the
//              matches' time shared over the courts, the longest chain of
//              matches that wait on one another, a player's matches with
//              the rests between them, and that chain for the players who
//              cannot all start at once
//   over_pct   how far the day runs over the bound, in per cent
// The day is the tournament's own (latest start 22:00), or open to
// midnight ("open:1"), where every match fits and the day compares with a
// bound that counts every match.
#include <benchmark/benchmark.h>

#include <vector>

#include "logic/scheduler.h"
#include "support/schedule_problems.h"

namespace kv {
namespace {

// The tests' table, and a day of exactly 200 matches on 8 courts: a draw of
// 64 with its consolation (94), a doubles draw of 64 (63), a draw of 32
// (31) and two doubles groups of four (12).
std::vector<test::FixedTournament> tournaments() {
  using E = test::ProblemEvent;
  std::vector<test::FixedTournament> out = test::fixed_tournaments();
  out.push_back({"a day of 200 matches",
                 {{E::kKnockout, 64, 0, false, true},
                  {E::kKnockout, 64, 0, true, false},
                  {E::kKnockout, 32, 0, false, false},
                  {E::kGroups, 4, 2, true, false}},
                 8});
  return out;
}

void BM_ScheduleDay(benchmark::State& state) {
  const test::FixedTournament t = tournaments()[size_t(state.range(0))];
  ScheduleRequest r = test::fixed_request(t);
  r.budget = static_cast<int>(state.range(1));
  if (state.range(2) != 0) r.latest_start = 24 * 60 - 1;
  ScheduleResult s;
  for (auto _ : state) {
    s = schedule_day(r);
    benchmark::DoNotOptimize(s.day_end);
  }
  const int bound = schedule_lower_bound(r) - r.first_start;
  const int day = s.day_end - r.first_start;
  state.SetLabel(t.name + ", " + std::to_string(t.courts) + " courts");
  state.counters["matches"] = static_cast<double>(r.matches.size());
  state.counters["placed"] = static_cast<double>(s.placed.size());
  state.counters["day"] = day;
  state.counters["bound"] = bound;
  state.counters["over_pct"] = bound > 0 ? 100.0 * (day - bound) / bound : 0;
}
BENCHMARK(BM_ScheduleDay)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 400}, {0, 1}})
    ->ArgNames({"tournament", "tries", "open"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv

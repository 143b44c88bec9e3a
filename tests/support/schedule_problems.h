// Test support: scheduling problems of whole tournaments built in memory,
// for the engine's tests and benchmarks: knockout draws (with a
// consolation fed by their first-round losers), round robin groups, in
// singles and doubles, with players shared between a singles and a
// doubles event as entries are.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "logic/scheduler.h"
#include "platform/headless.h"

namespace kv::test {

struct ProblemEvent {
  enum Kind { kKnockout, kGroups } kind = kKnockout;
  int size = 16;   // knockout lines, or players per group
  int groups = 0;  // groups: how many
  bool doubles = false;
  bool consolation = false;  // knockout: a draw of the first-round losers
};

// Players shared: event k's players start at 1000 * (k / 2) + 1, so each
// pair of events (a singles and a doubles, say) holds the same people.
class ProblemBuilder {
 public:
  explicit ProblemBuilder(ScheduleRequest& r) : r_(r) {}

  void add(const ProblemEvent& e) {
    ++event_;
    const int base = 1000 * ((event_ - 1) / 2) + 1;
    if (e.kind == ProblemEvent::kGroups) {
      int number = 0;
      for (int g = 0; g < e.groups; ++g)
        for (int a = 0; a < e.size; ++a)
          for (int b = a + 1; b < e.size; ++b) {
            ScheduleMatch m = match(e, ++number, 0, g + 1);
            m.players = {base + g * e.size + a, base + g * e.size + b};
            r_.matches.push_back(m);
          }
      return;
    }
    const std::vector<int> first = knockout(e, 2 * event_, false, base, e.size, {});
    if (e.consolation && e.size >= 8) {
      // Its lines are the first round's losers, two first-round matches to a
      // match of its own first round.
      knockout(e, 2 * event_ + 1, true, base, e.size / 2, first);
    }
  }

 private:
  ScheduleMatch match(const ProblemEvent& e, int number, int part, int round) {
    ScheduleMatch m;
    m.event = event_;
    m.number = number;
    m.doubles = e.doubles;
    m.part = part;
    m.round = round;
    return m;
  }

  // A knockout of `lines` lines; its first round is fed by the matches
  // `losers` (two to a match) when given, else by the players from base.
  // Answers the first round's matches.
  std::vector<int> knockout(const ProblemEvent& e, int part, bool fic, int base, int lines,
                            const std::vector<int>& losers) {
    std::vector<int> level;                 // the matches of the round just made
    std::vector<std::vector<int>> players;  // who can reach each of them
    int number = 0;
    const int first_count = lines / 2;
    for (int k = 0; k < first_count; ++k) {
      ScheduleMatch m = match(e, ++number, part, 1);
      m.fic = fic;
      if (losers.empty()) {
        m.players = {base + 2 * k, base + 2 * k + 1};
      } else {
        for (int s = 0; s < 2; ++s) {
          const int f = losers[size_t(2 * k + s)];
          m.feeds.push_back(f);
          const std::vector<int>& p = r_.matches[size_t(f)].players;
          m.players.insert(m.players.end(), p.begin(), p.end());
        }
      }
      level.push_back(static_cast<int>(r_.matches.size()));
      players.push_back(m.players);
      r_.matches.push_back(m);
    }
    const std::vector<int> first = level;
    for (int round = 2; level.size() > 1; ++round) {
      std::vector<int> next;
      std::vector<std::vector<int>> next_players;
      for (size_t k = 0; k + 1 < level.size(); k += 2) {
        ScheduleMatch m = match(e, ++number, part, round);
        m.fic = fic;
        m.feeds = {level[k], level[k + 1]};
        m.players = players[k];
        m.players.insert(m.players.end(), players[k + 1].begin(), players[k + 1].end());
        next.push_back(static_cast<int>(r_.matches.size()));
        next_players.push_back(m.players);
        r_.matches.push_back(m);
      }
      level = std::move(next);
      players = std::move(next_players);
    }
    return first;
  }

  ScheduleRequest& r_;
  int event_ = 0;
};

inline std::vector<ScheduleCourt> problem_courts(int count) {
  std::vector<ScheduleCourt> out;
  for (int c = 1; c <= count; ++c) out.push_back({1 + (c - 1) / 6, 1 + (c - 1) % 6});
  return out;
}

// A fixed tournament of the benchmark table.
struct FixedTournament {
  std::string name;
  std::vector<ProblemEvent> events;
  int courts = 8;
};

// Tournaments of about 200 matches for 8 courts, and a few of other sizes.
inline std::vector<FixedTournament> fixed_tournaments() {
  using E = ProblemEvent;
  return {
      {"eight draws of 16 and groups",
       {{E::kKnockout, 16, 0, false, true},
        {E::kKnockout, 16, 0, true, false},
        {E::kKnockout, 16, 0, false, true},
        {E::kKnockout, 16, 0, true, false},
        {E::kKnockout, 16, 0, false, false},
        {E::kKnockout, 16, 0, true, false},
        {E::kGroups, 4, 4, false, false},
        {E::kGroups, 4, 2, true, false}},
       8},
      {"two draws of 64 with consolations",
       {{E::kKnockout, 64, 0, false, true},
        {E::kKnockout, 64, 0, true, false},
        {E::kKnockout, 16, 0, false, false}},
       8},
      {"round robin day",
       {{E::kGroups, 4, 12, false, false},
        {E::kGroups, 4, 12, true, false},
        {E::kGroups, 5, 1, false, false}},
       8},
      {"juniors: sixteen small draws",
       {{E::kKnockout, 16, 0, false, false},
        {E::kKnockout, 8, 0, true, false},
        {E::kKnockout, 16, 0, false, false},
        {E::kKnockout, 8, 0, true, false},
        {E::kKnockout, 16, 0, false, false},
        {E::kKnockout, 8, 0, true, false},
        {E::kKnockout, 16, 0, false, false},
        {E::kKnockout, 8, 0, true, false},
        {E::kKnockout, 16, 0, false, true},
        {E::kKnockout, 8, 0, true, false},
        {E::kKnockout, 16, 0, false, true},
        {E::kKnockout, 8, 0, true, false},
        {E::kKnockout, 16, 0, false, false},
        {E::kKnockout, 8, 0, true, false},
        {E::kGroups, 4, 2, false, false},
        {E::kGroups, 4, 2, true, false}},
       8},
      {"one draw of 32 on 12 courts", {{E::kKnockout, 32, 0, false, true}}, 12},
      {"club day on 3 courts",
       {{E::kKnockout, 8, 0, false, false}, {E::kGroups, 4, 1, true, false}},
       3},
  };
}

// The request of a fixed tournament: 08:00 to 22:00, singles 30 minutes,
// doubles 25, a rest of 15.
inline ScheduleRequest fixed_request(const FixedTournament& t) {
  ScheduleRequest r;
  ProblemBuilder b(r);
  for (const ProblemEvent& e : t.events) b.add(e);
  r.courts = problem_courts(t.courts);
  r.first_start = 8 * 60;
  r.latest_start = 22 * 60;
  r.singles_length = 30;
  r.doubles_length = 25;
  r.rest = 15;
  return r;
}

}  // namespace kv::test

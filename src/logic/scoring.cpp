/*
 * Sums a group's results into one row per slot, puts the rows of those who have played in front,
 * and ranks only that front part by the criteria read from the method number. Ranking recurses: a
 * criterion sorts a run of rows, and each stretch it leaves equal goes on to the next one. A
 * stretch still equal when the criteria run out gets a tie mark. The ranking relies on the earlier
 * sort, because it takes the first rows as those who have played.
 */
#include "logic/scoring.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "logic/progression.h"

namespace kv {

namespace {

constexpr std::string_view kTieMarks = "*#@$&%";

// Adds match mr to the row of the slot that took part in it.
void add_match(StandingRow& row, const MatchRecord& mr) {
  const bool won = mr.winner == row.slot;
  row.matches_played++;
  if (won) row.matches_won++;
  for (int s = 0; s < kResultSets; ++s) {
    const int w = result_winner_games(mr.result, s);
    const int l = result_loser_games(mr.result, s);
    // A walk-over counts as a match but adds no set unless games were recorded. After a marked set
    // nothing further is read, so 6/3 2/1 F gives both rows 2 sets and 12 games played, the winner
    // 2 sets and 8 games won, the loser 0 sets and 4 games.
    const bool marked = result_forfeit(mr.result, s) || (s == 0 && result_walk_over(mr.result));
    if (w == 0 && l == 0 && !marked) break;
    if (w > 0 || l > 0) row.sets_played++;
    if (won) {
      if (w > l) row.sets_won++;
      row.games_won += w;
    } else {
      if (l > w) row.sets_won++;
      row.games_won += l;
    }
    row.games_played += w + l;
    if (marked) break;
  }
}

// Compares a and b by criterion c: negative when a ranks first.
long long compare(int c, const StandingRow& a, const StandingRow& b) {
  switch (c) {
    case 1:
      return (2LL * b.sets_won - b.sets_played) - (2LL * a.sets_won - a.sets_played);
    case 3:
      // Cross-multiplied shares, so nothing is divided or rounded: 4 sets of 6 against 3 of 4
      // gives 3 * 6 - 4 * 4 = 2, positive, so b ranks first.
      return 1LL * b.sets_won * a.sets_played - 1LL * a.sets_won * b.sets_played;
    case 4:
      return 1LL * b.games_won * a.games_played - 1LL * a.games_won * b.games_played;
    case 5:
      return 1LL * b.games_won - a.games_won;
    case 6:
      return (2LL * b.games_won - b.games_played) - (2LL * a.games_won - a.games_played);
    default:
      return 0;
  }
}

struct Ranker {
  const GroupRecord& group;
  const std::vector<int>& criteria;
  // Shared by the whole recursion, so separate ties get different marks until the list is used up;
  // after that its last mark repeats.
  size_t next_mark = 0;

  void mark(std::span<StandingRow> run) {
    const char m = next_mark < kTieMarks.size() ? kTieMarks[next_mark] : kTieMarks.back();
    ++next_mark;
    for (StandingRow& r : run) r.tie_mark = m;
  }

  // The winner's slot of the played match between slots a and b, or 0.
  int head_to_head(int a, int b) const {
    for (int i = 0; i < group_match_count(group); ++i) {
      const MatchRecord& mr = group.match[size_t(i)];
      if ((mr.flags & kMatchPlayed) == 0 || mr.winner == 0) continue;
      if ((mr.slot_a == a && mr.slot_b == b) || (mr.slot_a == b && mr.slot_b == a))
        return mr.winner;
    }
    return 0;
  }

  // Ranks rows that every criterion before `at` finds equal.
  void rank(std::span<StandingRow> run, size_t at) {
    if (run.size() < 2) return;
    if (at >= criteria.size()) {
      mark(run);
      return;
    }
    const int c = criteria[at];
    if (c == 2) {
      const int winner = run.size() == 2 ? head_to_head(run[0].slot, run[1].slot) : 0;
      // A decided pair is final: later criteria are not consulted and no mark is set. An unplayed
      // match leaves the pair to the next criterion.
      if (winner != 0) {
        if (run[1].slot == winner) std::swap(run[0], run[1]);
        return;
      }
      rank(run, at + 1);
      return;
    }
    std::stable_sort(run.begin(), run.end(), [c](const StandingRow& a, const StandingRow& b) {
      return compare(c, a, b) < 0;
    });
    for (size_t i = 0; i < run.size();) {
      size_t j = i + 1;
      while (j < run.size() && compare(c, run[i], run[j]) == 0) ++j;
      // Stretches are handled from the top down, so the highest tie takes the first mark.
      if (j - i > 1) rank(run.subspan(i, j - i), at + 1);
      i = j;
    }
  }
};

}  // namespace

std::vector<int> score_criteria(uint32_t method) {
  std::vector<int> digits;
  if (method == 0) return digits;
  // The digits come out last first, hence the reversal: 2134 yields 4, 3, 1, 2 and then 2, 1, 3,
  // 4.
  for (uint32_t v = method; v != 0; v /= 10) digits.push_back(static_cast<int>(v % 10));
  std::reverse(digits.begin(), digits.end());
  std::vector<int> out;
  for (int d : digits)
    if (d >= 1 && d <= 6) out.push_back(d);
  return out;
}

int standings(std::vector<StandingRow>& rows, const GroupRecord& group, uint32_t method,
              const PlayerBefore& before) {
  rows.clear();
  const int players = group_player_count(group);
  for (int j = 1; j <= players; ++j) {
    StandingRow row;
    row.slot = j;
    row.player = group.slots[size_t(j - 1)].player;
    row.partner = group.slots[size_t(j - 1)].partner;
    for (int i = 0; i < group_match_count(group); ++i) {
      const MatchRecord& mr = group.match[size_t(i)];
      if (mr.winner == 0 || (mr.slot_a != j && mr.slot_b != j)) continue;
      add_match(row, mr);
    }
    rows.push_back(row);
  }
  // Slot order for those who have played, name order for the others.
  std::stable_sort(rows.begin(), rows.end(), [&](const StandingRow& a, const StandingRow& b) {
    const bool pa = a.matches_played > 0;
    const bool pb = b.matches_played > 0;
    if (pa != pb) return pa;
    if (pa) return a.slot < b.slot;
    return before ? before(a.player, b.player) : a.player < b.player;
  });
  const int played = static_cast<int>(std::count_if(
      rows.begin(), rows.end(), [](const StandingRow& r) { return r.matches_played > 0; }));
  const std::vector<int> criteria = score_criteria(method);
  // Without a usable criterion the rows stay in slot order and carry no tie marks.
  if (played >= 2 && !criteria.empty()) {
    Ranker ranker{group, criteria};
    ranker.rank(std::span(rows).first(size_t(played)), 0);
  }
  return played;
}

}  // namespace kv

// Round robin standings: each player's match, set and game figures from
// the group's results, ranked by the configured scoring method.
//
// The method is a number read as its decimal digits, each a criterion,
// applied in the order written; later ones only break ties left by
// earlier ones:
//   1 set difference (2 x sets won - sets played), higher first
//   2 head-to-head: of exactly two tied players the winner of their match
//   3 share of sets won (sets won / sets played), higher first
//   4 share of games won, higher first
//   5 games won, higher first
//   6 game difference (2 x games won - games played), higher first
// Other digits are ignored. Players still tied share a tie mark, taken in
// turn from "*#@$&%".
//
// Head-to-head orders a pair, never a whole group. When it comes first it
// is tried on all who have played: two of them are put in the order of
// their match; more go on to the next criterion, as a tie would.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "data/group_record.h"

namespace kv {

struct StandingRow {
  int16_t player = 0;
  int16_t partner = 0;
  int32_t slot = 0;
  int32_t matches_played = 0;
  int32_t matches_won = 0;
  int32_t sets_played = 0;
  int32_t sets_won = 0;
  int32_t games_played = 0;
  int32_t games_won = 0;
  char tie_mark = 0;
  bool operator==(const StandingRow&) const = default;
};

// The criteria of a scoring method, in order, without the ignored digits.
std::vector<int> score_criteria(uint32_t method);

// Name order of two players (true when a comes before b).
using PlayerBefore = std::function<bool(int a, int b)>;

// Fills rows with one row per player of the group: those who have played,
// ranked (when at least two have), then those who have not, in name
// order. Answers how many have played (0: nothing to show).
int standings(std::vector<StandingRow>& rows, const GroupRecord& group, uint32_t method,
              const PlayerBefore& before);

}  // namespace kv

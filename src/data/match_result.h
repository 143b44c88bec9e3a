// A match result as stored in a knockout node (offset 10) and in a round
// robin match record (offset 14): 10 bytes, five sets of (winner's games,
// loser's games), always from the winner's side. A set of (0, 0) is empty
// and so is every set after it. The loser's byte may carry a mark:
//   0x80 + n  the loser retired with n games in that set, the last one
//   0xFF      in the first set only: a walk-over, the match was not played
#pragma once

#include <array>
#include <cstdint>

#include "data/draw_node.h"

namespace kv {

using MatchResult = std::array<uint8_t, kDrawResultSize>;
constexpr int kResultSets = kDrawResultSize / 2;
constexpr uint8_t kForfeitMark = 0x80;
constexpr uint8_t kWalkOverMark = 0xFF;

bool result_empty(const MatchResult& r);
bool result_walk_over(const MatchResult& r);
// Games of set s (0-based) without the marks; a walk-over has none.
int result_winner_games(const MatchResult& r, int s);
int result_loser_games(const MatchResult& r, int s);
// The loser retired in set s.
bool result_forfeit(const MatchResult& r, int s);

enum class ResultFault {
  kNone,
  kInvalidSet,    // a set outside 0-99, of equal games, a mark out of place
  kInconsistent,  // the winner is not ahead in sets
};
// Judges a non-empty result as stored (empty results are kNone).
ResultFault check_result(const MatchResult& r);

}  // namespace kv

#include "data/match_result.h"

namespace kv {

bool result_empty(const MatchResult& r) {
  return r[0] == 0 && r[1] == 0;
}

bool result_walk_over(const MatchResult& r) {
  return r[1] == kWalkOverMark;
}

bool result_forfeit(const MatchResult& r, int s) {
  const uint8_t l = r[size_t(2 * s + 1)];
  return l != kWalkOverMark && (l & kForfeitMark) != 0;
}

int result_winner_games(const MatchResult& r, int s) {
  return r[size_t(2 * s)];
}

int result_loser_games(const MatchResult& r, int s) {
  const uint8_t l = r[size_t(2 * s + 1)];
  if (l == kWalkOverMark) return 0;
  return l & 0x7F;
}

ResultFault check_result(const MatchResult& r) {
  if (result_empty(r)) return ResultFault::kNone;
  int balance = 0;
  bool ended = false;    // a mark or an empty set came: the rest must be empty
  bool decided = false;  // a walk-over or a retirement decides the match
  for (int s = 0; s < kResultSets; ++s) {
    const uint8_t w = r[size_t(2 * s)];
    const uint8_t l = r[size_t(2 * s + 1)];
    if (ended) {
      if (w != 0 || l != 0) return ResultFault::kInvalidSet;
      continue;
    }
    if (w == 0 && l == 0) {
      ended = true;
      continue;
    }
    if (l == kWalkOverMark) {
      // Only as the whole result: the first set, no games for the winner.
      if (s != 0 || w != 0) return ResultFault::kInvalidSet;
      ended = decided = true;
      continue;
    }
    const int lg = l & 0x7F;
    if (w > 99 || lg > 99) return ResultFault::kInvalidSet;
    if ((l & kForfeitMark) != 0) {
      ended = decided = true;
      continue;
    }
    if (w == lg) return ResultFault::kInvalidSet;
    balance += w > lg ? 1 : -1;
  }
  if (!decided && balance < 1) return ResultFault::kInconsistent;
  return ResultFault::kNone;
}

}  // namespace kv

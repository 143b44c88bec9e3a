// The rules of a stored result: sets, marks and the balance of sets.
#include "data/match_result.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <utility>

namespace kv {
namespace {

// Lays the pairs out flat, the winner's games at even indexes and the loser's at odd ones; sets
// not given stay 0-0. Nothing checks the length, so the list must fit a MatchResult.
MatchResult sets(std::initializer_list<std::pair<int, int>> s) {
  MatchResult r{};
  size_t i = 0;
  for (auto [w, l] : s) {
    r[i++] = static_cast<uint8_t>(w);
    r[i++] = static_cast<uint8_t>(l);
  }
  return r;
}

// The mark takes the loser's place in the first set, and every other byte stays 0.
MatchResult walk_over() {
  MatchResult r{};
  r[1] = kWalkOverMark;
  return r;
}

struct ResultCase {
  MatchResult result;
  ResultFault fault;
};

// A bad set and a bad balance are separate faults: 4-6 6-3 is one set each, hence kInconsistent,
// while a further 7-5 makes it 2-1 and acceptable. A forfeit mark decides the match even from a
// set behind, but no set may follow it.
TEST(CheckResult, JudgesSetsMarksAndTheBalance) {
  // The fault is the 0-0 set in the middle: a played set may not come after an empty one.
  MatchResult late_mark = sets({{6, 4}, {0, 0}, {6, 2}});
  MatchResult second_wo = sets({{6, 4}, {0, kWalkOverMark}});
  MatchResult wo_games = walk_over();
  // A walk-over has no games, so 3 beside the mark makes the set invalid.
  wo_games[0] = 3;
  // clang-format off
  const ResultCase cases[] = {
      {MatchResult{},                          ResultFault::kNone},
      {sets({{6, 4}, {6, 3}}),                 ResultFault::kNone},
      {sets({{4, 6}, {6, 3}, {7, 5}}),         ResultFault::kNone},
      {walk_over(),                            ResultFault::kNone},
      {sets({{6, 4}, {2, kForfeitMark + 2}}),  ResultFault::kNone},   // retired at 2-2
      {sets({{3, 6}, {0, kForfeitMark}}),      ResultFault::kNone},   // a retirement decides it
      {sets({{6, 6}}),                         ResultFault::kInvalidSet},
      {sets({{100, 4}}),                       ResultFault::kInvalidSet},
      {late_mark,                              ResultFault::kInvalidSet},
      {sets({{6, 4}, {2, kForfeitMark + 3}, {6, 1}}), ResultFault::kInvalidSet},
      {second_wo,                              ResultFault::kInvalidSet},
      {wo_games,                               ResultFault::kInvalidSet},
      {sets({{4, 6}, {6, 3}}),                 ResultFault::kInconsistent},
      {sets({{4, 6}}),                         ResultFault::kInconsistent},
  };
  // clang-format on
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(check_result(cases[i].result), cases[i].fault) << "case " << i;
}

}  // namespace
}  // namespace kv

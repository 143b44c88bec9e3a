/*
 * Runs find_clashes over small tables of bookings and compares the clashes it returns, in order,
 * with the ones listed. The cases fix what counts as a clash: the same court of one venue, or a
 * shared player at any venue, on one day and at one time. A court or time of 0 rules the clash
 * out.
 */
#include "data/clashes.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

Booking at(int match, int venue, uint16_t date, uint16_t time, uint16_t court,
           std::vector<int> players, bool played = false) {
  // The values are given by position, so they must follow the order in which Booking declares its
  // members.
  return {1, false, match, venue, date, time, court, played, std::move(players)};
}

TEST(FindClashes, CourtsAndPlayersAtTheSameDayAndTime) {
  struct Case {
    const char* name;
    std::vector<Booking> bookings;
    // The clash's booking and earlier are zero-based places in the list, not match numbers:
    // matches 1 and 2 clash as 1 and 0.
    std::vector<Clash> clashes;
  };
  const auto same = [](const Clash& a, const Clash& b) {
    return a.kind == b.kind && a.booking == b.booking && a.earlier == b.earlier &&
           a.player == b.player;
  };
  const Case cases[] = {
      {"one court twice",
       {at(1, 2, 10, 20, 3, {1, 2}), at(2, 2, 10, 20, 3, {3, 4})},
       {{ClashKind::kCourt, 1, 0, 0}}},
      {"other venue", {at(1, 2, 10, 20, 3, {1, 2}), at(2, 3, 10, 20, 3, {3, 4})}, {}},
      {"no court", {at(1, 2, 10, 20, 0, {1, 2}), at(2, 2, 10, 20, 0, {3, 4})}, {}},
      {"other time", {at(1, 2, 10, 20, 3, {1, 2}), at(2, 2, 10, 21, 3, {1, 4})}, {}},
      {"no time", {at(1, 2, 10, 0, 3, {1, 2}), at(2, 2, 10, 0, 3, {1, 2})}, {}},
      {"a player twice, any venue",
       {at(1, 2, 10, 20, 1, {1, 2}), at(2, 5, 10, 20, 1, {3, 2})},
       {{ClashKind::kPlayer, 1, 0, 2}}},
      {"a played match holds nobody, but its court",
       {at(1, 2, 10, 20, 1, {1, 2}, true), at(2, 2, 10, 20, 1, {1, 2})},
       {{ClashKind::kCourt, 1, 0, 0}}},
      {"three at once: each later one against the first",
       {at(1, 2, 10, 20, 0, {7}), at(2, 2, 10, 20, 0, {7}), at(3, 2, 10, 20, 0, {7})},
       {{ClashKind::kPlayer, 1, 0, 7}, {ClashKind::kPlayer, 2, 0, 7}}},
  };
  for (const Case& c : cases) {
    const std::vector<Clash> got = find_clashes(c.bookings);
    // The loop below indexes both lists by got's size, so a difference in length has to stop the
    // test here.
    ASSERT_EQ(got.size(), c.clashes.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(same(got[i], c.clashes[i])) << c.name;
  }
}

}  // namespace
}  // namespace kv

#include "data/group_schedule.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Sizes 2..8 are proved sound where the table is defined; outside them
// there is no schedule to walk.
TEST(GroupSchedule, HasNoMatchesBelowTwoPlayersOrAboveEight) {
  for (int p : {-1, 0, 1, 9, 40}) EXPECT_TRUE(group_schedule(p).empty()) << p;
  for (int p = 2; p <= 8; ++p) EXPECT_FALSE(group_schedule(p).empty()) << p;
}

}  // namespace
}  // namespace kv

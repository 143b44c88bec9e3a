/*
 * Keeps the playing order for round robin groups of 2 to 8 players as constant rows and hands out
 * the row for a group size. The rows are checked while compiling, so an edit that drops, repeats
 * or misnumbers a pair stops the build. The spans handed out refer to static data, so they stay
 * valid for the whole run.
 */
#include "data/group_schedule.h"

namespace kv {

namespace {

// clang-format off
constexpr SchedulePair kSchedule2[] = {{1, 2}};
constexpr SchedulePair kSchedule3[] = {{1, 2}, {2, 3}, {1, 3}};
constexpr SchedulePair kSchedule4[] = {{1, 2}, {3, 4}, {1, 3}, {2, 4}, {1, 4}, {2, 3}};
constexpr SchedulePair kSchedule5[] = {{1, 2}, {3, 4}, {1, 5}, {2, 3}, {4, 5},
                                       {1, 3}, {2, 5}, {1, 4}, {3, 5}, {2, 4}};
constexpr SchedulePair kSchedule6[] = {{1, 2}, {3, 4}, {5, 6}, {1, 3}, {2, 5},
                                       {4, 6}, {1, 5}, {3, 6}, {2, 4}, {1, 6},
                                       {4, 5}, {2, 3}, {1, 4}, {2, 6}, {3, 5}};
constexpr SchedulePair kSchedule7[] = {{1, 2}, {3, 4}, {5, 6}, {1, 3}, {2, 4}, {5, 7}, {1, 4},
                                       {2, 3}, {6, 7}, {1, 5}, {2, 6}, {3, 7}, {1, 6}, {2, 5},
                                       {4, 7}, {1, 7}, {3, 6}, {4, 5}, {2, 7}, {3, 5}, {4, 6}};
constexpr SchedulePair kSchedule8[] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {1, 3}, {2, 5}, {4, 7},
                                       {6, 8}, {1, 5}, {3, 7}, {2, 8}, {4, 6}, {1, 7}, {5, 8},
                                       {3, 6}, {2, 4}, {1, 8}, {6, 7}, {4, 5}, {2, 3}, {1, 6},
                                       {4, 8}, {2, 7}, {3, 5}, {1, 4}, {2, 6}, {3, 8}, {5, 7}};

// Row p - 2 is the schedule of a group of p players.
constexpr std::span<const SchedulePair> kScheduleTable[] = {
    kSchedule2, kSchedule3, kSchedule4, kSchedule5, kSchedule6, kSchedule7, kSchedule8,
};
// clang-format on

// Every row pairs each two of its slots exactly once, so everybody meets
// everybody and the ordering walk always finds a slot for every player.
constexpr bool schedule_row_sound(int players) {
  // There is no range check here: players must be 2 to 8, which the loop below keeps to.
  const std::span<const SchedulePair> row = kScheduleTable[players - 2];
  // With 5 players this asks for 5 * 4 / 2 = 10 pairs.
  if (static_cast<int>(row.size()) != players * (players - 1) / 2) return false;
  // Slots count from 1, so row and column 0 stay unused.
  bool met[kGroupSlots + 1][kGroupSlots + 1] = {};
  for (const SchedulePair& p : row) {
    if (p.a < 1 || p.b < 1 || p.a > players || p.b > players || p.a == p.b) return false;
    if (met[p.a][p.b]) return false;
    // Marked both ways round, so {2, 1} after {1, 2} counts as a repeat. With the right number of
    // pairs and no repeat, none can be lacking.
    met[p.a][p.b] = met[p.b][p.a] = true;
  }
  return true;
}
constexpr bool schedule_table_sound() {
  for (int p = kSmallestGroup; p <= kLargestGroup; ++p)
    if (!schedule_row_sound(p)) return false;
  return true;
}
static_assert(schedule_table_sound(), "each schedule must pair every two slots once");

}  // namespace

std::span<const SchedulePair> group_schedule(int players) {
  if (players < kSmallestGroup || players > kLargestGroup) return {};
  // A group of 4 takes row 4 - 2 = 2, the six pairs of kSchedule4.
  return kScheduleTable[players - kSmallestGroup];
}

}  // namespace kv

// The ScheduleTable: the order in which the players of a round robin group
// meet. Slots are numbered 1..p within a group of p players; the table gives
// for each group size 2..8 every pair of slots once, in playing order.
//
// The group builder walks a schedule backwards to give the first players
// dealt to a group (its seeds) the slots that meet in its last match; the
// checker holds stored groups against the same table.
#pragma once

#include <cstdint>
#include <span>

#include "data/group_record.h"

namespace kv {

constexpr int kSmallestGroup = 2;
constexpr int kLargestGroup = kGroupSlots;

// One match of a group schedule: the slots (1..8) of its two players.
struct SchedulePair {
  uint8_t a = 0;
  uint8_t b = 0;
};

// The matches of a group of `players` in playing order; empty below 2
// players and above 8.
std::span<const SchedulePair> group_schedule(int players);

}  // namespace kv

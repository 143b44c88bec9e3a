// The round robin engine: deals an event's entries into groups of 2 to 8
// in which everybody plays everybody, and lays out each group's matches
// from the built-in schedule.
//
// The seeds are spread one first-tier (seeds 1..G) and at most one
// second-tier (G+1..2G) seed a group; the other entries go one by one to
// the half of the groups that holds fewer players, so group sizes never
// differ by more than one. Each group's players then take their slots so
// that the two dealt first (the seed and the second-tier entry) meet in the
// group's last match.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "data/entry_record.h"
#include "data/group_record.h"
#include "data/group_schedule.h"
#include "logic/draw_engines.h"
#include "logic/draw_random.h"

namespace kv {

inline constexpr std::string_view kGroupsAllocMessage = "Error allocating groups";
inline constexpr std::string_view kOrderingPlayersMessage = "ERROR ordering players";

// Groups for `entries` entries of at most `group_size` each (rounded up).
int group_count_for(int entries, int group_size);

// The group (0-based) that the next unseeded entry joins, by halving the
// range of groups towards the part with the smaller average (integer
// division) player count; a tie tosses the coin, heads keeping the second
// part. `sizes` holds each group's players so far and is not empty.
int halving_group(std::span<const int> sizes, DrawRandom& rng);

// The slot numbers the players of a group take, in the order they were
// dealt: walking the schedule's slots backwards from its last, each player
// takes the next slot not yet taken. Empty when the schedule runs out
// before every player has one.
std::optional<std::array<uint8_t, kGroupSlots>> order_by_schedule(
    std::span<const SchedulePair> schedule, int players);

// Writes the matches of a group whose players stand in their slots, in
// schedule order, numbered within the event from `next_match`; returns the
// next free number.
int lay_out_group_matches(GroupRecord& g, int next_match);

// A finished round robin draw and the values the event record takes from it.
struct RoundRobinDraw : MainDraw {
  std::vector<GroupRecord> groups;
};

// Deals the list into groups of group_size (2..8) and lays out their
// matches, numbered 1 upwards across the groups. The list is sorted by
// seed, its seeds renumbered (at most two a group kept) and its unseeded
// part shuffled.
RoundRobinDraw draw_round_robin(std::span<EntryRecord> list, int group_size, DrawRandom& rng);

// The engine outcome of a made round robin draw for the event ev: the
// record takes the groups, the group size, the seeds kept, a new draw's
// status and no FIC; the event's old counts go and the groups' matches
// come.
DrawOutcome round_robin_outcome(const RoundRobinDraw& d, const EventRecord& ev);

// The round robin engine under the common contract; the kind's argument is
// the group size.
DrawOutcome round_robin_engine(const DrawInput& in);

}  // namespace kv

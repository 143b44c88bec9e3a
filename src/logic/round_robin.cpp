/*
 * Deals a list of entries into groups and numbers the matches of each group. draw_round_robin
 * settles the seeds and shuffles the rest, deals the seeded places across the groups in turn, then
 * lets halving_group choose a group for each remaining entry. Slots and matches come only after
 * the whole deal, because both the schedule and the slot order depend on a group's final player
 * count. One running match number passes from group to group, so the groups must be laid out in
 * order.
 */
#include "logic/round_robin.h"

#include <algorithm>
#include <new>

#include "logic/knockout.h"

namespace kv {

namespace {

// Sum of the sizes of groups [first, first + n).
int players_in(std::span<const int> sizes, int first, int n) {
  int total = 0;
  for (int i = first; i < first + n; ++i) total += sizes[i];
  return total;
}

// The player count is also the index of the next free slot, so the two must move together.
void append(GroupRecord& g, const EntryRecord& e) {
  g.slots[static_cast<size_t>(g.players)] = e;
  ++g.players;
}

// Puts the dealt players of a group into their schedule slots and writes its
// matches from event-wide number `next_match`; returns the next free number.
// A group whose players cannot be ordered stays as dealt, without matches.
int lay_out_group(GroupRecord& g, int next_match, std::vector<std::string_view>& messages) {
  const int players = group_player_count(g);
  const std::span<const SchedulePair> schedule = group_schedule(players);
  if (schedule.empty()) return next_match;
  const auto slot_of = order_by_schedule(schedule, players);
  if (!slot_of) {
    messages.push_back(kOrderingPlayersMessage);
    return next_match;
  }
  // The players are read from a copy, since writing into the same slots would overwrite some not
  // yet moved.
  const std::array<EntryRecord, kGroupSlots> dealt = g.slots;
  for (int i = 0; i < players; ++i) g.slots[(*slot_of)[i] - 1] = dealt[i];
  return lay_out_group_matches(g, next_match);
}

}  // namespace

// With an empty schedule the group gets zero matches and next_match comes back unchanged.
int lay_out_group_matches(GroupRecord& g, int next_match) {
  const std::span<const SchedulePair> schedule = group_schedule(group_player_count(g));
  for (size_t m = 0; m < schedule.size(); ++m) {
    MatchRecord& r = g.match[m];
    r.slot_a = schedule[m].a;
    r.slot_b = schedule[m].b;
    // This number restarts at 1 in each group, while event_match runs on through the event.
    r.number = static_cast<uint8_t>(m + 1);
    r.event_match = static_cast<int16_t>(next_match++);
  }
  g.matches = static_cast<int16_t>(schedule.size());
  return next_match;
}

int group_count_for(int entries, int group_size) {
  if (entries <= 0 || group_size <= 0) return 0;
  // Adding group_size - 1 rounds up: 13 entries in groups of 4 give 16 / 4 = 4 groups.
  return (entries + group_size - 1) / group_size;
}

int halving_group(std::span<const int> sizes, DrawRandom& rng) {
  int first = 0;
  int n = static_cast<int>(sizes.size());
  while (n > 1) {
    const int lower = n / 2;
    const int upper = n - lower;
    // With n above 1 both parts hold at least one group, so neither division is by zero. Sizes {3,
    // 2, 2} split into averages 3 and 2, which picks the last two groups; those then tie.
    const int lower_average = players_in(sizes, first, lower) / lower;
    const int upper_average = players_in(sizes, first + lower, upper) / upper;
    // The coin is tossed only on a tie, so the number of random values used depends on the sizes.
    const bool second =
        upper_average < lower_average || (upper_average == lower_average && rng.coin());
    if (second) {
      first += lower;
      n = upper;
    } else {
      n = lower;
    }
  }
  return first;
}

std::optional<std::array<uint8_t, kGroupSlots>> order_by_schedule(
    std::span<const SchedulePair> schedule, int players) {
  std::array<uint8_t, kGroupSlots> slot_of{};
  if (players < 0 || players > kGroupSlots) return std::nullopt;
  bool taken[kGroupSlots + 1] = {};
  int placed = 0;
  for (size_t m = schedule.size(); m-- > 0 && placed < players;) {
    // Slot b goes before a: if the last match is 1 against 2, the first player dealt takes slot 2
    // and the second slot 1.
    for (const uint8_t slot : {schedule[m].b, schedule[m].a}) {
      if (placed == players) break;
      if (slot < 1 || slot > players || taken[slot]) continue;
      taken[slot] = true;
      slot_of[static_cast<size_t>(placed++)] = slot;
    }
  }
  if (placed < players) return std::nullopt;
  return slot_of;
}

RoundRobinDraw draw_round_robin(std::span<EntryRecord> list, int group_size, DrawRandom& rng) {
  RoundRobinDraw d;
  const int count = static_cast<int>(list.size());
  if (entry_count_refused(count, 0, d.messages)) return d;
  if (group_size < kSmallestGroup || group_size > kLargestGroup) return d;
  const int groups = group_count_for(count, group_size);
  try {
    d.groups.assign(static_cast<size_t>(groups), GroupRecord{});
  } catch (const std::bad_alloc&) {
    d.status = DrawStatus::kNoMemory;
    d.messages.push_back(kGroupsAllocMessage);
    return d;
  }

  const int seeds = keep_seeds(list, 2 * groups, d.messages);
  shuffle_unseeded(list, seeds, rng);

  // The seeded places: the first tier alone, or both tiers with the second
  // (which may hold unseeded entries) in random order.
  int seeded_places = seeds;
  if (seeds > groups) {
    // With 10 entries, 4 groups and 6 seeds, places 4 to 7 are shuffled, two unseeded entries
    // among them. The minimum matters for short lists: 3 entries in 2 groups have no fourth place.
    seeded_places = std::min(2 * groups, count);
    shuffle_entries(list.subspan(groups, seeded_places - groups), rng);
  }
  for (int i = 0; i < seeded_places; ++i) append(d.groups[i % groups], list[i]);

  std::vector<int> sizes(static_cast<size_t>(groups));
  for (int j = 0; j < groups; ++j) sizes[j] = d.groups[j].players;
  for (int i = seeded_places; i < count; ++i) {
    const int j = halving_group(sizes, rng);
    append(d.groups[j], {list[i].player, list[i].partner, 0});
    // The next halving_group call reads these sizes, so each deal must be counted at once.
    ++sizes[j];
  }

  int next_match = 1;
  for (int j = 0; j < groups; ++j) {
    d.groups[j].number = static_cast<uint16_t>(j + 1);
    next_match = lay_out_group(d.groups[j], next_match, d.messages);
  }

  // Numbering began at 1, so next_match - 1 is the number of matches laid out.
  finish_main_draw(d, DrawKind::kRoundRobin, groups, seeds, count, next_match - 1, groups,
                   kGroupRecordSize);
  d.group_size = static_cast<uint8_t>(group_size);
  return d;
}

DrawOutcome round_robin_outcome(const RoundRobinDraw& d, const EventRecord& ev) {
  DrawOutcome out = main_draw_outcome(d, ev);
  if (out.status != DrawStatus::kDrawn) return out;
  out.draw.groups = true;
  out.draw.group = d.groups;
  return out;
}

DrawOutcome round_robin_engine(const DrawInput& in) {
  return round_robin_outcome(draw_round_robin(in.list, in.extra, in.rng), in.event);
}

}  // namespace kv

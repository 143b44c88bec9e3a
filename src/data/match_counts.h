// The match counters and the one place that moves them.
//
// Three records count matches: the event (main and FIC matches and how many
// of them are unplayed), the tournament (totals over its events) and each
// venue (matches allocated there and how many of them are unplayed). Every
// operation that makes, removes, allocates or plays matches describes what
// it changes as a MatchCountChange and stores it with
// event_save_draw_counted(), so the three cannot drift apart and none moves
// unless the event file was written.
#pragma once

#include <array>
#include <cstdint>

#include "data/event_file.h"
#include "data/venue_file.h"

namespace kv {

// An event's matches and, of those, the ones without a result.
struct MatchCounts {
  int main_matches = 0;
  int main_unplayed = 0;
  int fic_matches = 0;
  int fic_unplayed = 0;
  bool operator==(const MatchCounts&) const = default;
};
MatchCounts event_match_counts(const EventRecord& e);

// Matches allocated to each venue (index 1..40) and of those the unplayed.
struct VenueMatchCounts {
  std::array<uint16_t, kVenueCount + 1> matches{};
  std::array<uint16_t, kVenueCount + 1> unplayed{};
  bool operator==(const VenueMatchCounts&) const = default;
};
// The allocated matches of a stored draw: the main draw's (knockout nodes
// or round robin group matches, by the event's draw kind) and the FIC's.
VenueMatchCounts count_venue_matches(const EventRecord& event, const DrawData& draw);
// The same for the FIC nodes alone.
VenueMatchCounts count_fic_venue_matches(const DrawData& draw);

// What a change takes away and what it brings. Counts that go are taken
// off first, never below 0; counts that come are added after.
struct MatchCountChange {
  MatchCounts gone;
  MatchCounts come;
  VenueMatchCounts venues_gone;
  VenueMatchCounts venues_come;
};

// The parts of a change, applied to values in memory.
void move_event_counts(const MatchCountChange& c, EventRecord& e);
void move_tourn_totals(const MatchCountChange& c, uint16_t& matches, uint16_t& unplayed);
void move_venue_counts(const MatchCountChange& c, int venue, uint16_t& matches,
                       uint16_t& remaining);

// Writes the event with its draw area (event_save_draw) after moving its
// counts by the change; the tournament's totals are written with it, and
// the venues' counters after it. When the event write fails nothing moves
// and false is answered; ev then is as it was.
[[nodiscard]] bool event_save_draw_counted(EventRecord& ev, const DrawData& d,
                                           const MatchCountChange& c);

}  // namespace kv

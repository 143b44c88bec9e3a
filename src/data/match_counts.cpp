/*
 * Tallies a draw's matches by venue and keeps the stored totals of event, tournament and venues in
 * step when a draw is replaced. A change carries what the old draw held (gone) and what the new
 * one holds (come), and the move functions apply it as a difference. Saving writes the event with
 * the tournament's totals first, then the venues, inside one DataChange.
 */
#include "data/match_counts.h"

#include <algorithm>

#include "data/bytes.h"
#include "data/change.h"
#include "data/draw.h"
#include "data/group_record.h"
#include "data/tourn_file.h"

namespace kv {

namespace {

// Stops at 0 instead of wrapping when the stored total is smaller than what leaves it: 3 less 5
// gives 0.
template <class T>
void take(T& total, int by) {
  total = static_cast<T>(total > by ? total - by : 0);
}

template <class T>
void give(T& total, int by) {
  total = static_cast<T>(total + by);
}

// A node without a match number is no match, and one without a player has no winner yet. The venue
// test also keeps the array index in range, since venue 0 means not allocated.
void count_nodes(VenueMatchCounts& c, const std::vector<DrawNode>& nodes) {
  for (const DrawNode& n : nodes) {
    if (n.match == 0 || n.venue < 1 || n.venue > kVenueCount) continue;
    ++c.matches[static_cast<size_t>(n.venue)];
    if (n.player == 0) ++c.unplayed[static_cast<size_t>(n.venue)];
  }
}

void count_groups(VenueMatchCounts& c, const std::vector<GroupRecord>& groups) {
  for (const GroupRecord& g : groups) {
    const int matches = group_match_count(g);
    for (int m = 0; m < matches; ++m) {
      const MatchRecord& match = g.match[static_cast<size_t>(m)];
      if (match.venue < 1 || match.venue > kVenueCount) continue;
      ++c.matches[static_cast<size_t>(match.venue)];
      if (match.winner == 0) ++c.unplayed[static_cast<size_t>(match.venue)];
    }
  }
}

}  // namespace

MatchCounts event_match_counts(const EventRecord& e) {
  return {e.main_matches, e.main_unplayed, e.fic_matches, e.fic_unplayed};
}

VenueMatchCounts count_venue_matches(const EventRecord& event, const DrawData& draw) {
  VenueMatchCounts c;
  Draw m;
  (void)draw_decode_stored(draw, event.draw_kind, m);
  count_groups(c, m.group);
  count_nodes(c, m.main);
  count_nodes(c, m.fic);
  return c;
}

VenueMatchCounts count_fic_venue_matches(const DrawData& draw) {
  VenueMatchCounts c;
  Draw m;
  (void)draw_decode_stored(draw, m);
  count_nodes(c, m.fic);
  return c;
}

// Old counts leave before new ones arrive, so a total of 28 with 28 gone and 21 come ends at 21.
// The order matters because take stops at 0.
void move_event_counts(const MatchCountChange& c, EventRecord& e) {
  take(e.main_matches, c.gone.main_matches);
  take(e.main_unplayed, c.gone.main_unplayed);
  take(e.fic_matches, c.gone.fic_matches);
  take(e.fic_unplayed, c.gone.fic_unplayed);
  give(e.main_matches, c.come.main_matches);
  give(e.main_unplayed, c.come.main_unplayed);
  give(e.fic_matches, c.come.fic_matches);
  give(e.fic_unplayed, c.come.fic_unplayed);
}

// The tournament keeps one pair of totals, so the main and fic counts are summed before they are
// moved.
void move_tourn_totals(const MatchCountChange& c, uint16_t& matches, uint16_t& unplayed) {
  take(matches, c.gone.main_matches + c.gone.fic_matches);
  take(unplayed, c.gone.main_unplayed + c.gone.fic_unplayed);
  give(matches, c.come.main_matches + c.come.fic_matches);
  give(unplayed, c.come.main_unplayed + c.come.fic_unplayed);
}

// The venue indexes the tallies directly and must lie in 1..kVenueCount.
void move_venue_counts(const MatchCountChange& c, int venue, uint16_t& matches,
                       uint16_t& remaining) {
  const size_t v = static_cast<size_t>(venue);
  take(matches, c.venues_gone.matches[v]);
  take(remaining, c.venues_gone.unplayed[v]);
  give(matches, c.venues_come.matches[v]);
  give(remaining, c.venues_come.unplayed[v]);
}

// Works on a copy of the event; ev takes the new counts only after the commit, so a false answer
// leaves the caller's record untouched.
bool event_save_draw_counted(EventRecord& ev, const DrawData& d, const MatchCountChange& c) {
  // The event, the tournament's totals and the venues are one change.
  DataChange change;
  EventRecord next = ev;
  move_event_counts(c, next);
  // The tournament's totals are written by the event save, with the event's
  // new stamp; a failed save puts them back.
  TournamentRecord& t = tourn_working();
  const uint16_t matches = t.matches;
  const uint16_t unplayed = t.unplayed;
  move_tourn_totals(c, t.matches, t.unplayed);
  if (!event_save_draw(next, d)) {
    t.matches = matches;
    t.unplayed = unplayed;
    return false;
  }
  for (int v = 1; v <= kVenueCount; ++v) {
    const size_t i = static_cast<size_t>(v);
    // A venue the change does not touch is neither read nor written. One result entered gives gone
    // 1 match, 1 unplayed and come 1, 0: matches stays and remaining drops by 1.
    if (c.venues_gone.matches[i] == 0 && c.venues_gone.unplayed[i] == 0 &&
        c.venues_come.matches[i] == 0 && c.venues_come.unplayed[i] == 0)
      continue;
    VenueRecord r;
    r.number = static_cast<int16_t>(v);
    if (venue_get(r) == 0) continue;
    move_venue_counts(c, v, r.matches, r.remaining);
    // A venue that cannot be stored is reported by the venue file; the
    // event and the other venues stay as written.
    (void)venue_update(r);
  }
  if (!change.commit()) return false;
  ev = next;
  return true;
}

}  // namespace kv

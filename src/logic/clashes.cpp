/*
 * Checks a proposed match schedule against what the tournament has booked. tournament_bookings
 * reads the drawn events into plain bookings; schedule_clashes swaps the match's own booking for
 * one with the proposed schedule and keeps what find_clashes reports about it; clash_text words
 * one clash. Nothing is kept between calls, so a list of bookings goes stale once an event's
 * schedule changes.
 */
#include "logic/clashes.h"

#include <cstdio>

#include "data/event_file.h"

namespace kv {

namespace {

// Match p of m as a booking with schedule s.
Booking booking_of(int event, const DrawMatches& m, bool fic, const MatchPlace& p,
                   const MatchSchedule& s) {
  Booking b{event, fic, p.number, s.venue, s.date, s.time, s.court, m.played(p), {}};
  // Only positive numbers enter the list, so an absent partner or an undecided side cannot cause a
  // player clash.
  for (int which = 0; which < 2; ++which) {
    const MatchSide side = m.side(p, which);
    for (const int player : {int{side.player}, int{side.partner}})
      if (player > 0) b.players.push_back(player);
  }
  return b;
}

}  // namespace

std::vector<Booking> tournament_bookings() {
  std::vector<Booking> out;
  for (int n = 1; n <= kEventCount; ++n) {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    if (!event_get(e) || !event_is_drawn(e)) continue;
    Draw d;
    if (!event_read_draw(e, d)) continue;
    for (const bool fic : {false, true}) {
      if (fic && e.fic_count == 0) continue;
      const DrawMatches m(e, d, fic);
      if (!m.ok()) continue;
      for (const MatchPlace& p : m.matches()) {
        const MatchSchedule s = m.schedule(p);
        // A match without a date or a time holds no slot and is left out; a missing venue or court
        // does not exclude it.
        if (s.date != 0 && s.time != 0) out.push_back(booking_of(n, m, fic, p, s));
      }
    }
  }
  return out;
}

std::vector<ScheduleClash> schedule_clashes(const std::vector<Booking>& bookings, int event,
                                            const DrawMatches& m, bool fic, const MatchPlace& match,
                                            const MatchSchedule& s) {
  std::vector<ScheduleClash> out;
  if (s.date == 0 || s.time == 0) return out;
  std::vector<Booking> all;
  all.reserve(bookings.size() + 1);
  // Event, draw and number must all agree, as match 5 and match F5 of one event are different
  // matches.
  for (const Booking& b : bookings)
    if (!(b.event == event && b.fic == fic && b.match == match.number)) all.push_back(b);
  // The match goes last, so each clash names it as the later booking.
  all.push_back(booking_of(event, m, fic, match, s));
  const size_t last = all.size() - 1;
  for (const Clash& c : find_clashes(all)) {
    // find_clashes covers the whole list, so clashes among the other matches are dropped here.
    if (c.booking != last) continue;
    const Booking& other = all[c.earlier];
    out.push_back({c.kind, {other.event, other.fic, other.match}, int{s.court}, c.player});
  }
  return out;
}

std::string clash_text(const ScheduleClash& c, const std::string& player_name) {
  char match[32];
  std::snprintf(match, sizeof match, "%s%d of event %d", c.other.fic ? "F" : "", c.other.match,
                c.other.event);
  if (c.kind == ClashKind::kCourt)
    return "Court " + std::to_string(c.court) + " is taken by match " + match;
  const std::string who = player_name.empty() ? "Player " + std::to_string(c.player) : player_name;
  return who + " is also due in match " + match;
}

}  // namespace kv

/*
 * Finds double bookings in one pass by remembering which booking first took each court and each
 * player's time.
 */
#include "data/schedule_clash.h"

#include <map>
#include <tuple>

#include "data/venue_file.h"

namespace kv {

std::vector<Clash> schedule_clashes(std::span<const Booking> bookings) {
  std::vector<Clash> out;
  std::map<std::tuple<int, int, int, int>, int> courts;
  std::map<std::tuple<int, int, int>, int> due;
  for (int i = 0; i < static_cast<int>(bookings.size()); ++i) {
    const Booking& b = bookings[size_t(i)];
    if (b.date == 0 || b.time == 0) continue;
    if (b.venue >= 1 && b.venue <= kVenueCount && b.court != 0) {
      // emplace leaves the first holder in place, so bookings 0, 3 and 5 on one court give clashes
      // 3-0 and 5-0.
      const auto [it, added] = courts.emplace(std::tuple{b.venue, b.date, b.time, b.court}, i);
      if (!added) out.push_back({ClashKind::kCourt, i, it->second, 0});
    }
    if (b.played) continue;
    for (int p : b.players) {
      const auto [it, added] = due.emplace(std::tuple{p, int{b.date}, int{b.time}}, i);
      // An equal index is a player listed twice in one match.
      if (!added && it->second != i) out.push_back({ClashKind::kPlayer, i, it->second, p});
    }
  }
  return out;
}

}  // namespace kv

/*
 * Finds clashes in one pass: two maps remember which booking first held a court or a player at a
 * day and time, and later bookings are compared with that first holder.
 */
#include "data/clashes.h"

#include <map>
#include <tuple>

#include "data/venue_file.h"

namespace kv {

std::vector<Clash> find_clashes(std::span<const Booking> bookings) {
  std::vector<Clash> out;
  std::map<std::tuple<int, int, int, int>, size_t> courts;
  std::map<std::tuple<int, int, int>, size_t> due;
  for (size_t i = 0; i < bookings.size(); ++i) {
    const Booking& b = bookings[i];
    if (b.date == 0 || b.time == 0) continue;
    if (b.venue >= 1 && b.venue <= kVenueCount && b.court != 0) {
      const auto [it, added] = courts.emplace(std::tuple{b.venue, b.date, b.time, b.court}, i);
      if (!added) out.push_back({ClashKind::kCourt, i, it->second, 0});
    }
    if (b.played) continue;
    for (const int p : b.players) {
      const auto [it, added] = due.emplace(std::tuple{p, int{b.date}, int{b.time}}, i);
      // A player listed twice in one booking meets that booking's own index here, which is no
      // clash.
      if (!added && it->second != i) out.push_back({ClashKind::kPlayer, i, it->second, p});
    }
  }
  return out;
}

}  // namespace kv

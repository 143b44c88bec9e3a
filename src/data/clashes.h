// Clashes in a tournament's schedule: two matches on one court of a venue
// at the same day and time, and a player due in two unplayed matches at the
// same day and time. The program accepts such a schedule (the user may mean
// it); the checker warns of each clash, and match allocation asks when a
// match is given one. Both find them here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kv {

// A match given a day and time.
struct Booking {
  int event = 0;
  bool fic = false;  // a match of the event's FIC
  int match = 0;
  int venue = 0;
  uint16_t date = 0;
  uint16_t time = 0;
  uint16_t court = 0;  // 0: no court
  bool played = false;
  std::vector<int> players;  // of both sides
};

enum class ClashKind {
  kCourt,   // the same court of the same venue at the same day and time
  kPlayer,  // a player due in two unplayed matches at the same day and time
};

struct Clash {
  ClashKind kind = ClashKind::kCourt;
  size_t booking = 0;  // the later booking, which clashes with...
  size_t earlier = 0;  // ...the first booking that held the court or the player
  int player = 0;      // kPlayer: the player
};

// Every clash, in the order of the bookings (a booking's court clash before
// its player clashes, those in the order of its players). Bookings without
// a day or a time take part in none.
std::vector<Clash> find_clashes(std::span<const Booking> bookings);

}  // namespace kv

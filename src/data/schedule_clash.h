// Clashes of a tournament's schedule, which the program accepts all the
// same and warns of: two matches on one court of a venue at the same day
// and time, and a player due in two unplayed matches at the same day and
// time. The checker reports them, and the order of play marks them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kv {

// A match given a day and a time.
struct Booking {
  int event = 0;
  int match = 0;
  int venue = 0;
  uint16_t date = 0;
  uint16_t time = 0;
  uint16_t court = 0;
  bool played = false;
  std::vector<int> players;  // of both sides
};

enum class ClashKind {
  kCourt,   // on the court of an earlier booking at the same day and time
  kPlayer,  // a player of an earlier unplayed booking is due at the same day and time
};

struct Clash {
  ClashKind kind = ClashKind::kCourt;
  int booking = 0;  // the later booking, by index
  int earlier = 0;  // the booking it clashes with
  int player = 0;   // kPlayer: the player
};

// The clashes among the bookings, in booking order; a booking without a
// date or a time clashes with nothing. Each later booking is reported
// against the first one it meets.
std::vector<Clash> schedule_clashes(std::span<const Booking> bookings);

}  // namespace kv

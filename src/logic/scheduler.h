// The order of play of a day: which court each match is played on and when.
//
// The engine takes the matches still to schedule with what they wait on
// (the matches whose winners or losers come to them, and the earlier
// round of their draw), the matches that stay where they are, the courts
// of the day and the rules (first and latest start, the length of a match
// by type, a player's rest), and gives each match it can place a court and
// a start. Every placement keeps these rules:
//
//   - a court holds one match at a time;
//   - two matches that share a player, counting every player who can still
//     come to a side, lie at least the first one's length plus the rest
//     apart;
//   - a match starts no earlier than the end of each match it waits on
//     plus the rest, and no earlier than any match of the earlier round of
//     its draw (or its section, or its consolation);
//   - a match starts no earlier than the first start (and the "from" time)
//     and no later than the latest start, and no later than a fixed match
//     that waits on it allows.
//
// A match that cannot be placed is given back with the reason. Among the
// placements that keep the rules the engine prefers, in this order, the
// day ending early, courts without gaps between matches, each round of an
// event played together, a player's matches spread over the day, and the
// last rounds of an event on one court.
//
// Every proposal comes from an order of the matches, each placed in turn at
// the earliest start the rules allow (list scheduling). The orders tried:
// by the longest chain of matches that wait on a match; by the earliest
// start, ties by that chain, by the busiest player's load, or by the time
// its players still need; the day played backwards from its end; and
// orders with priorities drawn at random. Each is justified back and forth
// (every match moved as late as the day allows, then taken again in the
// order of those starts, which never starts a match later), and the best
// goes to a local search over its order, each move decoded again only from
// the place it changes. The search stops once every match is placed and
// the day ends at the lower bound. The tries are counted and the random
// source is seeded, so the same request always gives the same proposal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// One match of the day's problem. Times are minutes from midnight.
struct ScheduleMatch {
  int event = 0;  // for the caller: which match this is
  bool fic = false;
  int number = 0;
  bool doubles = false;
  // Matches with the same part above 0 keep their rounds in order (the
  // main draw, each section, the consolation); 0: no round order (groups).
  int part = 0;
  int round = 0;
  // Indices of the matches whose winner or loser comes to this one.
  std::vector<int> feeds;
  // Every player who can still come to either side (players and partners).
  std::vector<int> players;
  // Waits on a match that is neither played nor on this day.
  bool blocked = false;
  // Stays where it is: at `start` on court `court` (an index into the
  // request's courts, -1 when on none of them).
  bool fixed = false;
  int court = -1;
  int start = 0;
};

// A court of a venue, as the data files name it.
struct ScheduleCourt {
  int venue = 0;
  int court = 0;
};

struct ScheduleRequest {
  std::vector<ScheduleMatch> matches;
  std::vector<ScheduleCourt> courts;
  int first_start = 9 * 60;
  int latest_start = 20 * 60;
  int singles_length = 60;
  int doubles_length = 60;
  int rest = 30;
  // Reschedule from now: nothing placed starts before this (-1: none).
  int from_time = -1;
  // Tries after the fixed orders (an eighth of them orders drawn at
  // random, the rest moves of the local search), and the seed of the
  // random source.
  int budget = 400;
  uint64_t seed = 1;
};

enum class UnplacedReason : uint8_t {
  kNoCourt,        // no court is free between its earliest and its latest start
  kPlayerRest,     // a court is, but a player is not (a match or the rest)
  kFeedNotPlaced,  // a match it waits on is not placed, nor played
};

struct Placement {
  int match = 0;  // index into the request's matches
  int court = 0;  // index into the request's courts
  int start = 0;
};

struct Unplaced {
  int match = 0;
  UnplacedReason reason = UnplacedReason::kNoCourt;
};

struct ScheduleResult {
  std::vector<Placement> placed;  // by start, then court
  std::vector<Unplaced> unplaced;
  int day_end = 0;  // the end of the last placed match; 0 when none
  int tries = 0;    // tries made after the fixed orders
};

int match_length(const ScheduleRequest& r, const ScheduleMatch& m);

// The proposal for the request.
ScheduleResult schedule_day(const ScheduleRequest& r);

// A lower bound on the end of the day when every match not fixed is placed:
// the earliest start plus the largest of the matches' time shared over the
// courts, the longest chain of matches that wait on one another, a
// player's matches with the rests between them (for the players who
// cannot all start at once, after the wait the courts impose on the last
// of them to start), and the start of the last match to start plus a
// match's length.
int schedule_lower_bound(const ScheduleRequest& r);

// The rules a proposal keeps, judged over the placed matches against each
// other and against the fixed ones: one text per broken rule (empty when
// every rule holds). The tests and the screen's last check use it.
std::vector<std::string> schedule_faults(const ScheduleRequest& r, const ScheduleResult& s);

}  // namespace kv

// The order of play of one tournament day: the matches given that day, at
// one venue or all of them, as a table with the courts as columns and the
// times as rows, the matches of a court without a time following in court
// order below its column, and the schedule's clashes (two matches on one
// court at one time, a player due in two matches at once) marked on the
// matches they concern, by the checker's own rule (data/clashes.h).
// The screen, the printed sheet and the web pages all show this table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/clashes.h"
#include "data/event_file.h"
#include "data/values.h"
#include "logic/bracket_layout.h"

namespace kv {

// One match of the day.
struct PlayMatch {
  int event = 0;
  bool fic = false;
  bool groups = false;  // a round robin match: round is the group number
  int number = 0;
  int round = 0;
  std::string event_abbrev;  // the event's (or its FIC's) abbreviation as stored
  BracketSide side[2];
  int16_t venue = 0;
  uint16_t court = 0;
  PackedTime time = 0;
  PackedDate date = 0;
  bool played = false;
  int winner = -1;
  std::string score;  // from the winner's side
  bool ready = false;
  bool doubles = false;  // a doubles event: sides are pairs
  bool court_clash = false;
  bool player_clash = false;
};

// A column: a court of a venue; court 0 holds the matches given none.
struct PlayCourt {
  int venue = 0;
  int court = 0;
  bool operator==(const PlayCourt&) const = default;
};

// A clash between two matches of the day (indices into matches).
struct PlayClash {
  ClashKind kind = ClashKind::kCourt;
  int match = 0;
  int earlier = 0;
  int player = 0;
};

struct OrderOfPlay {
  PackedDate date = 0;
  int venue = 0;  // 0: every venue
  std::vector<PlayMatch> matches;
  std::vector<PlayCourt> courts;  // by venue, then court; court 0 last of its venue
  std::vector<PackedTime> times;  // ascending
  // cell[time][court]: the matches there, in event and match order (more
  // than one only where they clash).
  std::vector<std::vector<std::vector<int>>> cells;
  // followed[court]: the court's matches without a time, in match order.
  std::vector<std::vector<int>> followed;
  std::vector<PlayClash> clashes;

  const std::vector<int>& at(int time_row, int court) const {
    return cells[size_t(time_row)][size_t(court)];
  }
};

// The rows of the table as shown and printed: each time as many rows as
// its most crowded court holds, then the rows of matches following on their
// courts.
struct OrderRow {
  int time = -1;  // index into times; -1 for a row of following matches
  int k = 0;      // the k-th match of the cell (or of the court's following ones)
};
std::vector<OrderRow> order_rows(const OrderOfPlay& o);
// The match (index into matches) of a row on a court, or -1.
int order_cell(const OrderOfPlay& o, const OrderRow& row, int court);

// An event and its laid out draw.
struct PlayEvent {
  const EventRecord* event = nullptr;
  const BracketLayout* layout = nullptr;
};

// The order of play of `date` at `venue` (0: all) over the events given.
// Clashes are found among all the day's matches, whatever their venue, and
// kept where at least one of the two is shown.
OrderOfPlay order_of_play(std::span<const PlayEvent> events, PackedDate date, int venue);

// Every match of a player (or a partner) in the events given, played and
// to play: the played ones first, then by day and time (the matches with
// neither last), event and match number.
std::vector<PlayMatch> player_matches(std::span<const PlayEvent> events, int player);

// The drawn events of the current tournament and their layouts, for the
// order of play: false when an event's draw cannot be read (those read are
// kept).
struct PlayEvents {
  std::vector<EventRecord> records;
  std::vector<BracketLayout> layouts;
  std::vector<PlayEvent> list() const;
};
[[nodiscard]] bool load_play_events(PlayEvents& out);

}  // namespace kv

// A player's next match in one drawn event: where the player stands now,
// followed through the results already entered (into a FIC, or through
// Compass and KEL sections), and the match to be played from there. The
// player screen's match list and the advice labels ask it.
#pragma once

#include <cstdint>

#include "data/draw.h"
#include "data/entry_record.h"
#include "data/event_file.h"
#include "data/values.h"

namespace kv {

// The player's next match in one event, one line of the player screen's F3
// match list.
struct NextMatchItem {
  uint8_t event = 0;  // event number, plus 128 for the event's FIC
  uint8_t drawn = 0;  // non-zero once the event is drawn
  int16_t venue = 0;  // 0 when no venue is set
  int16_t round = 0;
  int16_t match = 0;  // 0: no further match
  PackedTime time = 0;
  PackedDate date = 0;
};
constexpr uint8_t kFicEventFlag = 128;

struct NextMatch {
  int event = 0;  // event number, plus kFicEventFlag for a FIC match
  int draw_kind = 0;
  EntryRecord player;          // the player's side
  EntryRecord opponent;        // 0 while that side is still open
  int16_t opponent_waits = 0;  // knockout: the opponent's place as stored (a loser's mark)
  int venue = 0;
  int round = 0;  // round robin: the group number
  int match = 0;  // 0: no further match
  PackedTime time = 0;
  PackedDate date = 0;
};

// The player's next match in event e with its loaded draw d. False when
// the player has no place in the draw; true with match 0 when the player
// has no further match. A round robin player's next match is the group
// match without a result that has a date, the earliest by date and time;
// with none dated the player has no next match in the event.
bool find_next_match(const EventRecord& e, const DrawData& d, int player, NextMatch& out);
// The same on a draw decoded already (a caller asking for many players).
bool find_next_match(const EventRecord& e, const Draw& m, int player, NextMatch& out);

// The same for the player screen's list: loads the event's draw.
bool next_match_item(const EventRecord& e, int player, NextMatchItem& item);

}  // namespace kv

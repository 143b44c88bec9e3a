// The shared pick lists built on run_list: events (with the nested list of
// an event's entries), venues, and the type-ahead player list with its
// details pop-up; and the names and letters of the draw kinds.
#pragma once

#include <cstdint>

#include "ui/list.h"

namespace kv {

struct EventRecord;
struct PlayerRecord;

// "Not Drawn", "TA", "FEED IN", ... and "Unknown Draw" for other values.
const char* draw_kind_name(int kind);
// ' ', 'A', 'F', 'M', 'C', 'R', 'K', and '?' for other values.
char draw_kind_letter(int kind);

// The box every event list (and its entries list) opens in.
constexpr BoxEntry kEventListBox{14, 9, 52, 12 | kFrame};
// An event list item: the event number, plus this for its FIC line.
constexpr int kFicItem = 256;

// Called with an event and 0 (the event itself) or 1 (its FIC); non-zero
// lists it.
using EventFilter = int (*)(const EventRecord& e, int fic);

// The event list. With a typed text (even an empty one) the user chooses:
// a leading F lists only FIC lines, the number after it is the first event
// listed (1 when none), and the chosen item is returned. Without one
// (nullptr) the list is for looking only and the answer is 0. kind picks
// the line format (2, 3, 4, 5, anything else). F1 in the list shows the
// highlighted event's entries.
int pick_event(const char* typed, EventFilter filter, int kind);
// The event list for looking only (the F1 help of the screens).
void event_list_help();

// The venue list: the chosen venue number, or 0.
int pick_venue();

// Writes a player's line into line (at most 55 characters are shown) and
// answers 0 to show it, > 0 to skip the player, < 0 when the player lies
// beyond the prefix (the page ends there).
using PlayerLine = int (*)(const char* prefix, char* line, const PlayerRecord& p, int number);
// The line used when pick_player gets none: surname, given name, birth date,
// sex and state, ending at the first surname that does not start with the
// prefix.
int player_line_by_name(const char* prefix, char* line, const PlayerRecord& p, int number);

// The type-ahead player list. With a prefix (even an empty one) Enter chooses
// the highlighted player, whose record number is returned; without one
// (nullptr) the list is for looking only and Enter shows the details.
int pick_player(const char* prefix, PlayerLine line);
// F4 there, and in the player screen: asks for any part of a name, an ID
// number or a telephone number and lists the players it finds as line
// shows them (those it skips left out): the chosen record number, or 0
// ("No player found" when none is).
int find_player(PlayerLine line);
// The players of p's surname and given name, as line shows them: the
// chosen record number, or 0.
int pick_same_name(const PlayerRecord& p, PlayerLine line);
// How many players have p's surname and given name.
int count_same_name(const PlayerRecord& p);

// The details pop-up of a player (and of the partner, when one can be read):
// waits for a key and answers it.
int show_player_details(int player, int partner, uint8_t colour);

// Hooks the event list into the form engine's F1 key and tells the engine
// whether a tournament is selected.
void pick_lists_install();

}  // namespace kv

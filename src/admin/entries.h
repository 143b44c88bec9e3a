// The lists of a player's singles and doubles entries in the current
// tournament, opened from the player screen: entering the player into more
// events, withdrawing entries, replacing a singles player and changing a
// doubles partner. Every change goes through the event file's entry
// operations, which write it at once.
#pragma once

namespace kv {

struct PlayerRecord;

// Puts a record into the player screen and redraws it (the lists draw over
// that screen, and choosing a player redraws it in pick mode).
using PlayerRedraw = void (*)(const PlayerRecord& p);

constexpr int kMaxSinglesItems = 20;
constexpr int kMaxDoublesItems = 10;

// Run until Esc; both answer 0. player is a copy of the player's record,
// kept up to date with the file as entries change.
int singles_entries(PlayerRecord player, PlayerRedraw redraw);
int doubles_entries(PlayerRecord player, PlayerRedraw redraw);

}  // namespace kv

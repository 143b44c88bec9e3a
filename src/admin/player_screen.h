// The "Player Details" screen: finds players by name, adds new ones, edits
// their details, changes their key (name, birth date, sex), deletes them,
// lists their next matches and leads to their entries in the current
// tournament. In pick mode the same screen chooses one player for an event:
// a partner for a doubles entry or the replacement of a singles player, and
// only players eligible for that event can be taken.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/player_file.h"
#include "data/values.h"

namespace kv {

struct EventRecord;

// Without an event: the main-menu screen, which runs until the user leaves
// an empty form with Esc and answers nothing. With an event (pick mode):
// one choice; other is the player who wants a partner (doubles) or the one
// to be replaced (singles). Answers the chosen player's record, or nothing.
std::optional<PlayerRecord> player_screen(const EventRecord* event, const PlayerRecord* other);

// Puts a record into the screen's edit copy, recomputes the player's
// doubles and singles sets and redraws the screen. The entries lists call
// it after a pick, which draws the screen in pick mode over them.
void player_screen_redraw(const PlayerRecord& p);

// The text rewriting of the name fields. A surname keeps single blanks
// between its words; a given name gets a capital first letter and initials
// written as "J.R." (at most width characters).
std::string tidy_surname(std::string_view text);
std::string tidy_given_name(std::string_view text, int width);

}  // namespace kv

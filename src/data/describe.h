// The words the history keeps for a change ("Entry: SMITH John in Men's
// Singles"): the names of what an operation changes, as the data files hold
// them (code page 437, control characters blanked, trailing blanks gone).
#pragma once

#include <cstddef>
#include <string>

#include "data/event_file.h"
#include "data/match_result.h"
#include "data/player_file.h"
#include "data/postcode_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"

namespace kv {

// A fixed text field up to its NUL, blanks at the end dropped.
std::string record_text(const char* field, size_t size);
template <size_t N>
std::string record_text(const char (&field)[N]) {
  return record_text(field, N);
}

// "Men's Singles" (the event's first name line), or "Event 3" without one;
// fic: its FIC's name, or "Men's Singles FIC".
std::string event_label(const EventRecord& e, bool fic = false);
// "SMITH John"; "player 17" for a player without a name.
std::string player_label(const PlayerRecord& p);
// The player of that number in the register, or "player 17".
std::string player_label(int number);
// An entry: "SMITH John", a pair "SMITH John / JONES Ann".
std::string entry_label(int player, int partner);
// "3 Spring Open"
std::string tournament_label(const TournamentRecord& t);
std::string venue_label(const VenueRecord& v);
// "CANBERRA ACT 2600"
std::string postcode_label(const PostcodeRecord& p);
// Where and when a match is played: "1 Centre court 2, Sat 10:30" (the
// parts it has; "no venue, day or time" for none).
std::string schedule_words(int venue, uint16_t date, uint16_t time, int court);
// The sets from the winner's side: "6-4 6-3", "6-4 2-1 retired", "walk-over".
std::string result_words(const MatchResult& r);

}  // namespace kv

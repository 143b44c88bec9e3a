// The bracket of a stored draw, laid out once for every place that shows it
// (the View Draw screen, the web pages): for each part of the draw (the main
// draw, each Compass or KEL section with its title, the feed-in consolation,
// each round robin group) its places in columns and rows, its matches with
// their sides, winners, scores and schedules, and for a group the cross
// table and the standings.
//
// A knockout part is laid out as its tree: column 0 holds the draw's lines,
// column k the places the matches of the part's k-th round are played for.
// Rows are the places in the tree's left-to-right order, so each line takes
// an even row and every match sits on the row midway between the two places
// that meet in it; a part of L lines has 2L - 1 rows. Nothing here knows a
// player's name: sides carry player numbers, and the renderer names them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/draw.h"
#include "data/event_file.h"
#include "data/match_result.h"
#include "logic/scoring.h"

namespace kv {

// Who stands in a place, or what it waits for.
struct BracketSide {
  int16_t player = 0;   // 0: nobody yet
  int16_t partner = 0;  // doubles
  int seed = 0;
  int loser_of = 0;   // waits for the loser of this match (of the main draw, for the FIC)
  int winner_of = 0;  // waits for the winner of this match of the part
  bool bye = false;   // no one comes here: the other place of its pair has a bye
  bool known() const { return player > 0; }
};

struct BracketMatch {
  int number = 0;          // the match number (event-wide for groups)
  int round = 0;           // knockout: the round as stored; groups: the group number
  int column = 0;          // knockout: the column of the place it is played for
  int row = 0;             // knockout: that place's row
  int place = -1;          // knockout: index of that place in the part's places
  int from[2] = {-1, -1};  // knockout: the places of its two sides
  BracketSide side[2];
  bool played = false;
  int winner = -1;  // 0 or 1 when played
  MatchResult result{};
  std::string score;  // from the winner's side; empty while unplayed
  bool walk_over = false;
  bool retired = false;  // the loser retired
  bool ready = false;    // both sides known: the result can be entered
  // The schedule, as allocated (0 for what is not set).
  int16_t venue = 0;
  uint16_t date = 0;
  uint16_t time = 0;
  uint16_t court = 0;
};

struct BracketPlace {
  int column = 0;
  int row = 0;
  int node = 0;  // index in the draw's main (or FIC) nodes
  BracketSide side;
  int match = -1;      // index in the part's matches of the match played for it; -1 for a line
  bool bye = false;    // an entry with a bye: it stands here without a match
  bool empty = false;  // a place of a pruned pair (under a bye): nothing to show
};

// A round robin group's cross table: cell[i][j] is slot i + 1 against slot
// j + 1, the games from slot i's side.
struct GroupCell {
  int match = -1;     // index in the part's matches; -1 on the diagonal or without a match
  std::string games;  // group_score_text from the row player's side
  bool won = false;   // the row player won
};

enum class BracketPartKind : uint8_t { kMain, kSection, kFic, kGroup };

struct BracketPart {
  BracketPartKind kind = BracketPartKind::kMain;
  bool fic = false;  // its matches are the FIC's (MatchKey::fic)
  int number = 0;    // section number (1 = main), group number, 1 for the main draw and the FIC
  std::string title;
  int columns = 0;                    // knockout: rounds + 1
  int rows = 0;                       // knockout: 2 x lines - 1
  std::vector<BracketPlace> places;   // knockout, in row order
  std::vector<BracketMatch> matches;  // knockout: by column, then row; groups: schedule order
  // Groups.
  std::vector<BracketSide> players;  // by slot
  std::vector<std::vector<GroupCell>> cells;
  std::vector<StandingRow> standings;
  int standings_played = 0;  // what standings() answered

  // The place at a column and row, or -1.
  int place_at(int column, int row) const;
};

struct BracketLayout {
  bool doubles = false;
  bool groups = false;
  int draw_kind = 0;
  std::vector<BracketPart> parts;
};

// Lays out the stored draw of event e. The standings of round robin groups
// are ranked by score_method with `before` as name order (null: by player
// number). An undrawn event has no parts.
BracketLayout bracket_layout(const EventRecord& e, const Draw& d, uint32_t score_method,
                             const PlayerBefore& before = {});

}  // namespace kv

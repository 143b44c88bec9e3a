/*
 * Builds the list of one player's matches from the play events and runs it as a pop-up. Both lists
 * here work alike: the caller's data stays in a local variable, the descriptor's record points to
 * it, and the load and format callbacks read it back from there. When two sides are given, their
 * players are gathered first, and a choice list runs only if there is more than one.
 */
#include "admin/player_matches.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "logic/match_texts.h"
#include "logic/order_of_play.h"
#include "ui/list.h"
#include "ui/message.h"
#include "ui/palette.h"

namespace kv {

namespace {

constexpr BoxEntry kListBox{1, 6, 78, 14 | kFrame};
// Over the columns of the lines: event, abbreviation, round, match.
constexpr const char* kHeading = " Ev       Rnd   #  Opponent                   When / Result";

// The two vectors run in parallel: doubles[i] belongs to matches[i], so they must grow together.
struct Shown {
  int player = 0;
  std::vector<PlayMatch> matches;
  std::vector<bool> doubles;
};

// A row carries only its position in Shown, so the match and its strings stay there.
struct Item {
  int index = 0;
};

// The list's state travels in its descriptor (record), so a list opened
// from inside another keeps its own.
const Shown& shown_of(const ListDescriptor& d) {
  return *static_cast<const Shown*>(d.record);
}

bool load(ListDescriptor& d) {
  for (int i = 0; i < static_cast<int>(shown_of(d).matches.size()); ++i) d.add(Item{i});
  return d.count > 0;
}

const char* format(ListDescriptor& d, char* line, const void* item) {
  // A null item asks for the heading instead of a row.
  if (item == nullptr) return std::strcpy(line, kHeading);
  const Shown& shown = shown_of(d);
  const int i = list_item<Item>(item).index;
  const PlayMatch& m = shown.matches[size_t(i)];
  // The side index, 0 or 1, that holds the player, as main player or partner. Anyone not found on
  // side 0 counts as side 1. With own 0 the opponents are side 1, and a winner of 0 reads as
  // "won".
  const int own = m.side[0].player == shown.player || m.side[0].partner == shown.player ? 0 : 1;
  const std::string opponent = side_text(m.side[1 - own], shown.doubles[size_t(i)]);
  std::string what;
  if (m.played)
    what = std::string(m.winner == own ? "won  " : "lost ") + m.score;
  else if (m.date != 0 || m.venue != 0)
    what = when_text(m.date, m.time) +
           (m.venue != 0 ? "  " + venue_text(m.venue) +
                               (m.court != 0 ? " Ct " + std::to_string(m.court) : "")
                         : "");
  else
    what = "not scheduled";
  // The precisions cut long texts so the columns stay aligned. Event 3 as FIC in group round 2
  // starts with "F3" and shows "G2".
  std::snprintf(line, kListLineSize, " %c%-2d %-4.4s %c%-2d %3d  %-25.25s  %.28s",
                m.fic ? 'F' : ' ', m.event, m.event_abbrev.c_str(), m.groups ? 'G' : 'R', m.round,
                m.number, opponent.empty() ? "-" : opponent.c_str(), what.c_str());
  return line;
}

}  // namespace

void show_player_matches(int player) {
  PlayEvents events;
  (void)load_play_events(events);  // the events that can be read
  Shown shown;
  shown.player = player;
  const std::vector<PlayEvent> list = events.list();
  shown.matches = player_matches(list, player);
  for (const PlayMatch& m : shown.matches) {
    // Stays false when no record has the match's event number.
    bool doubles = false;
    for (const EventRecord& e : events.records)
      if (e.number == m.event) doubles = e.type[0] == 'D';
    shown.doubles.push_back(doubles);
  }
  if (shown.matches.empty()) {
    show_message("No matches");
    return;
  }
  ListDescriptor d;
  d.colour = palette().browse;
  d.box = kListBox;
  // The list only borrows shown, which must outlive run_list.
  d.record = &shown;
  d.load = load;
  d.format = format;
  run_list(d);
}

namespace {

struct Choice {
  int player = 0;
};

bool load_choices(ListDescriptor& d) {
  for (int p : *static_cast<const std::vector<int>*>(d.record)) d.add(Choice{p});
  return d.count > 0;
}

const char* format_choice(ListDescriptor&, char* line, const void* item) {
  if (item == nullptr) return std::strcpy(line, " Matches of ");
  std::snprintf(line, kListLineSize, " %-30.30s",
                player_name_text(list_item<Choice>(item).player).c_str());
  return line;
}

}  // namespace

void show_side_players_matches(const BracketSide& a, const BracketSide& b) {
  std::vector<int> players;
  // Numbers of 0 or below mark an empty place and are skipped.
  for (const BracketSide* s : {&a, &b})
    for (int p : {int{s->player}, int{s->partner}})
      if (p > 0) players.push_back(p);
  if (players.empty()) return;
  int player = players[0];
  if (players.size() > 1) {
    ListDescriptor d;
    d.colour = palette().fields;
    // The height follows the number of players: two give 4, four give 6.
    d.box = BoxEntry{22, 8, 36, static_cast<uint8_t>((players.size() + 2) | kFrame)};
    d.record = &players;
    d.load = load_choices;
    d.format = format_choice;
    const int r = run_list(d);
    // Leaving without a choice shows nothing; chosen is read only after an answer of 1.
    if (r != 1) return;
    player = list_item<Choice>(d.chosen).player;
  }
  show_player_matches(player);
}

}  // namespace kv

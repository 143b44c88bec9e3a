// "Event Results": for the top finishers of a drawn knockout-style event, a
// block per player with the player's particulars (the partner's beside
// them in doubles), the seeding, and every match played from the entry
// position on: round, match number, the opponent's seed and name, who won
// and the score from the player's side. A Compass draw reports the winner
// and runner-up of every section and follows each through the sections.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "data/draw_kind.h"
#include "data/draw_node.h"
#include "data/event_file.h"
#include "logic/draw_texts.h"
#include "print/list_page.h"

namespace kv {

// Prints the results of event n (0: of every drawn event, each with its
// FIC) as one print job; with fic the FIC draw of event n alone. A single
// event not drawn is refused with "Event has not been drawn". Answers 1
// when a job ran.
int print_event_results(int n, bool fic, PrintJobStart start = nullptr);

// One loaded draw as the report reads it.
struct ResultDraw {
  const EventRecord* event = nullptr;
  bool fic = false;    // the event's FIC: its name lines head the pages
  DrawKind kind = {};  // of this draw: the main draw's kind, kFic for a FIC
  std::span<const DrawNode> nodes;
};

// Prints the report of one draw through the job in progress, on pages
// numbered from 1; nothing at all (no page) when it reports nobody.
void print_draw_results(const ResultDraw& draw);

// The nodes a player's block lists, one per match played, in order: from
// the node where the player entered the draw (the first held node holding
// the player) up the tree; in a Compass draw on through the section that
// takes the player after a lost match. Each stands for the match in its
// parent. Empty when the player has no entry node. A damaged draw (links
// out of range or in a circle) ends the path; it never loops.
std::vector<int> result_path(std::span<const DrawNode> nodes, DrawKind kind, int player);

}  // namespace kv

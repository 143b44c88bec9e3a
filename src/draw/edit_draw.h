// "Edit Draw": the grid editor over a drawn event. The rows stand for the
// entries of the draw in draw order: the placed entries of the first
// knockout tree of the main block, or the player slots of the round robin
// groups; saving writes the exchanged entries back into those places.
#pragma once

#include <span>
#include <vector>

#include "data/draw_node.h"
#include "data/event_file.h"
#include "ui/grid.h"

namespace kv {

// The rows of a knockout tree (heap order, root 0) in bracket order, first
// child before second: one per node on which the draw placed an entry, with
// the masks its bracket is drawn from. A row is locked once its entry has
// won or lost a match.
std::vector<GridRow> knockout_grid_rows(std::span<const DrawNode> tree);

// The rows of round robin groups, slot by slot; a row is locked once a match
// of its group that involves its slot has a winner.
std::vector<GridRow> group_grid_rows(std::span<const GroupRecord> groups);

// The rows of an event's stored draw by its kind: the whole tree of a TA or
// Masters draw, the main section of a Compass or KEL draw (its first
// 2 x draw size - 1 nodes), every group of a round robin draw. Empty for a
// kind the editor does not change, a draw area of another kind than the
// event's, or a block it cannot read.
std::vector<GridRow> draw_grid_rows(const EventRecord& event, const DrawData& draw);

// Puts every row's player, partner and seed back into the place it stands
// for (a draw node takes the seed as its byte).
void store_grid_rows(std::span<const GridRow> rows, DrawData& draw);

// Runs the editor on a drawn event's loaded draw area: 1 when the user saved
// changes (draw then holds them), -1 otherwise.
int edit_draw_grid(const EventRecord& event, DrawData& draw);

}  // namespace kv

/*
 * Draws a knockout tree whose best entries start above the lines. The entry count picks a fixed
 * shape, the seed count is checked against it, and the knockout building blocks then fill and
 * number the tree.
 */
#include "logic/masters.h"

#include <algorithm>

namespace kv {

namespace {

// Both bounds are inclusive. The lower one keeps the byes below the number of open line pairs: 17
// doubles entries leave 24 - 17 = 7 byes for 8 pairs.
struct MastersRow {
  char type;
  int fewest;
  int most;
  MastersShape shape;
};

// clang-format off
constexpr MastersRow kMastersRows[] = {
    {'D', 17, 24, {32,  24, 16, 8}},
    {'D', 25, 40, {64,  40, 16, 8}},
    {'S', 33, 48, {64,  48, 32, 16}},
    {'S', 49, 80, {128, 80, 32, 16}},
};
// clang-format on

}  // namespace

MastersShape masters_shape(char event_type, int entries) {
  for (const MastersRow& r : kMastersRows)
    if (r.type == event_type && entries >= r.fewest && entries <= r.most) return r.shape;
  return {};
}

KnockoutDraw draw_masters(std::span<EntryRecord> list, char event_type, int seed_mode,
                          DrawRandom& rng, const DrawQuestion& confirm) {
  KnockoutDraw d;
  const int count = static_cast<int>(list.size());
  const MastersShape shape = masters_shape(event_type, count);
  if (shape.lines == 0) {
    d.messages.push_back(event_type == 'D'   ? kMastersDoublesSizeMessage
                         : event_type == 'S' ? kMastersSinglesSizeMessage
                                             : kMastersTypeMessage);
    return d;
  }
  int seeds = sort_and_renumber_seeds(list);
  // Without a confirm callback a wrong seed count ends the draw just as a no does, with the list
  // already sorted.
  if (seeds != shape.seed_places && !(confirm && confirm(kMastersSeedsQuestion))) return d;
  seeds = std::min(seeds, shape.seed_places);
  if (!allocate_draw_nodes(d, 2 * shape.lines - 1)) return d;
  tree_init_positions(d.nodes);
  shuffle_unseeded(list, seeds, rng);
  // With 20 doubles entries and 6 seeds, two shuffled entries complete the 8 seed places and the
  // other 12 share 16 lines with 4 byes.
  const KnockoutLayout layout{shape.table_size, seeds, shape.seed_places, shape.capacity - count,
                              seed_mode};
  if (!fill_knockout_tree(d.nodes, list, layout, rng)) {
    // Cannot happen for a shape of the table; refuse rather than store a broken draw.
    d.nodes.clear();
    return d;
  }
  finish_draw(d, DrawKind::kMasters, shape.lines, seeds, count,
              number_tree(d.nodes, 0, shape.lines) - 1);
  return d;
}

DrawOutcome masters_engine(const DrawInput& in) {
  return knockout_outcome(draw_masters(in.list, in.event.type[0], in.seed_mode, in.rng, in.confirm),
                          in.event);
}

}  // namespace kv

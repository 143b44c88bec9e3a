// The sections of a Compass or KEL draw: each section is a complete knockout
// tree of its own, stored one after another in the event's node array, and
// every section after the first takes the losers of one or two rounds of
// an earlier one (its parent).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "data/draw_node.h"

namespace kv {

struct SectionInfo {
  uint8_t number = 0;       // 1 = main section, in creation order
  uint8_t parent = 0;       // section whose losers fill this one, 0 for the main one
  uint16_t nodes = 0;       // 2L - 1 for L lines
  uint16_t first = 0;       // index of the section's root in the node array
  uint8_t final_round = 0;  // round of the section's final, counted across the draw
  // While losers are linked: the first position of the next level of this
  // section whose losers are still to be handed out (0, 1, 3, 7 ...).
  uint8_t level_cursor = 0;
};

// The sections of a stored draw. A section begins at every node that is a
// match at position 0 of its own tree, and runs to the next one (the last
// to the end of the array); a section's parent is the nearest earlier
// section with more nodes. The main section is first.
std::vector<SectionInfo> section_list(std::span<const DrawNode> nodes);

}  // namespace kv

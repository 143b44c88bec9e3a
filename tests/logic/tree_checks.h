// Helpers shared by the draw engine tests: entry lists and the shape rules
// every stored knockout-style tree must keep.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "data/draw_node.h"
#include "data/entry_record.h"

namespace kv::test {

// Players 1..count (partners 1000 + player in doubles); the first `seeds`
// carry seeds 1, 2, 3 ...
inline std::vector<EntryRecord> numbered_entries(int count, int seeds, bool doubles = false) {
  std::vector<EntryRecord> list;
  for (int i = 0; i < count; ++i) {
    const auto player = static_cast<int16_t>(i + 1);
    list.push_back({player, static_cast<int16_t>(doubles ? 1000 + player : 0),
                    static_cast<int16_t>(i < seeds ? i + 1 : 0)});
  }
  return list;
}

inline bool occupied(const DrawNode& n) {
  return n.player != 0 || n.match != 0;
}

// One tree of `count` nodes starting at `first`: a match has two occupied
// children and a round one above theirs; an entry or a loser's place has
// nothing below it; every other node is all zeros; occupied nodes carry
// their local position.
inline void expect_tree_shape(std::span<const DrawNode> nodes, int first, int count) {
  for (int k = 0; k < count; ++k) {
    const DrawNode& n = nodes[first + k];
    const bool has_children = 2 * k + 2 < count;
    if (n.match != 0) {
      EXPECT_EQ(n.position, k) << "match at " << first + k;
      ASSERT_TRUE(has_children) << "a leaf numbered as a match at " << first + k;
      for (int c : {2 * k + 1, 2 * k + 2}) {
        const DrawNode& child = nodes[first + c];
        EXPECT_TRUE(occupied(child)) << "match " << n.match << " has an empty side";
        if (child.match != 0) {
          EXPECT_EQ(child.round + 1, n.round) << "match " << n.match;
        }
      }
    } else if (n.player != 0) {
      EXPECT_EQ(n.position, k) << "entry at " << first + k;
      if (has_children) {
        EXPECT_FALSE(occupied(nodes[first + 2 * k + 1])) << "below the entry at " << first + k;
        EXPECT_FALSE(occupied(nodes[first + 2 * k + 2])) << "below the entry at " << first + k;
      }
    } else {
      EXPECT_EQ(n, DrawNode{}) << "node " << first + k;
    }
  }
}

}  // namespace kv::test

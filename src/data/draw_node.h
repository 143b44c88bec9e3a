// DrawNode: one position of a knockout-style tree, 32 bytes on disk.
//
// Trees are stored in heap order: node 0 is the final, the halves that meet
// in node k are 2k + 1 (upper, earlier on the sheet) and 2k + 2 (lower), and
// for N lines the leaves N - 1 .. 2N - 2 are lines 1 .. N.
//
// Encoded layout (little-endian, no gaps):
//
//   offset  size  field
//        0     2  player    int16, 0 = empty; 0x8000 + m waits for the loser of match m
//        2     2  partner   int16, second player in doubles, else 0
//        4     1  seed      uint8, 0 = unseeded
//        5     1  round     uint8, on a match node: its round, 1 = first round
//        6     2  position  int16, the node's own index in its tree
//        8     2  match     int16, match number, 0 = not a match
//       10    10  result    the match result as entered
//       20     2  state     uint16, kNode* flags
//       22     2  venue     int16, 1-40, 0 = not allocated
//       24     2  time      uint16, PackedTime
//       26     2  court     uint16
//       28     2  date      uint16, PackedDate
//       30     2  link      int16, match node: node receiving its loser;
//                           receiving node: the match it comes from
//
// The same record holds the main tree of every knockout kind and the FIC
// tree of an event file. position is redundant with the node's index; it is
// kept so a node handed on alone (a match list line, a sheet) still names
// its place. link joins the two trees of an event: it is set on the main
// tree's matches whose losers feed the FIC and cleared when the FIC goes.
// round and date are kept on the node so match lists need not walk the tree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kv {

// State flags of a stored node.
constexpr uint16_t kNodeLost = 0x01;    // the entry here lost the match in the parent
constexpr uint16_t kNodeWon = 0x02;     // the entry here won the match in the parent
constexpr uint16_t kNodeHeld = 0x04;    // placeholder for a loser, or blocked
constexpr uint16_t kNodePlayed = 0x10;  // match node: a result is recorded
constexpr uint16_t kNodePlaced = 0x20;  // the draw put an entry here
// Values the state takes while a tree is being built.
constexpr uint16_t kNodeBlocked = 0x04;      // no entry may stand here
constexpr uint16_t kNodeByePair = 0x08;      // one of two leaves that form a bye
constexpr uint16_t kNodeEntryPlaced = 0x24;  // an entry was placed here

// Player value of a place that waits for the loser of a match.
constexpr uint16_t kLoserMark = 0x8000;
constexpr int16_t loser_placeholder(int match) {
  return static_cast<int16_t>(static_cast<uint16_t>(kLoserMark + (match & 0x3FF)));
}
constexpr bool is_loser_placeholder(int16_t player) {
  return player < 0;
}
constexpr int placeholder_match(int16_t player) {
  return static_cast<uint16_t>(player) & 0x3FF;
}

constexpr int kDrawResultSize = 10;

struct DrawNode {
  int16_t player = 0;
  int16_t partner = 0;
  uint8_t seed = 0;
  uint8_t round = 0;
  int16_t position = 0;
  int16_t match = 0;
  std::array<uint8_t, kDrawResultSize> result{};
  uint16_t state = 0;
  int16_t venue = 0;
  uint16_t time = 0;
  uint16_t court = 0;
  uint16_t date = 0;
  int16_t link = 0;
  bool operator==(const DrawNode&) const = default;
};

constexpr int kDrawNodeSize = 32;
static_assert(kDrawNodeSize == 2 + 2 + 1 + 1 + 2 + 2 + kDrawResultSize + 2 + 2 + 2 + 2 + 2 + 2,
              "DrawNode fields must add up to the record size");

void draw_node_encode(const DrawNode& node, std::span<uint8_t, kDrawNodeSize> out);
DrawNode draw_node_decode(std::span<const uint8_t, kDrawNodeSize> in);

// Whole arrays; the byte span must hold exactly nodes.size() records.
// Return false (and touch nothing) when the sizes do not agree.
bool draw_nodes_encode(std::span<const DrawNode> nodes, std::span<uint8_t> out);
bool draw_nodes_decode(std::span<const uint8_t> in, std::span<DrawNode> nodes);

}  // namespace kv

/*
 * Pins the 32-byte file form of a draw node: where its fields lie, how a loser placeholder is
 * stored and how arrays of nodes are handled. Encoded bytes are compared with literal ones as well
 * as decoded again, so a mistake made alike in both directions still shows.
 */
#include "data/draw_node.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace kv {
namespace {

// Gives every byte of the record a different value, so that swapped fields or swapped halves of a
// field change the encoded result.
DrawNode sample_node() {
  DrawNode n;
  n.player = 0x0102;
  n.partner = -2;  // 0xFFFE
  n.seed = 0x03;
  n.round = 0x04;
  n.position = 0x0506;
  n.match = 0x0708;
  for (int i = 0; i < kDrawResultSize; ++i) n.result[i] = static_cast<uint8_t>(0xA0 + i);
  n.state = 0x0B0C;
  n.venue = 0x0D0E;
  n.time = 0x1112;
  n.court = 0x1314;
  n.date = 0x1516;
  n.link = 0x1718;
  return n;
}

TEST(DrawNode, FieldsLieAtTheirOffsetsLittleEndian) {
  std::array<uint8_t, kDrawNodeSize> b{};
  draw_node_encode(sample_node(), b);
  const std::array<uint8_t, kDrawNodeSize> expected = {
      0x02, 0x01, 0xFE, 0xFF, 0x03, 0x04, 0x06, 0x05, 0x08, 0x07, 0xA0, 0xA1,
      0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9,  // result at 10..19
      0x0C, 0x0B, 0x0E, 0x0D, 0x12, 0x11, 0x14, 0x13, 0x16, 0x15, 0x18, 0x17};
  EXPECT_EQ(b, expected);
  EXPECT_EQ(draw_node_decode(b), sample_node());
}

TEST(DrawNode, LoserPlaceholderRoundTripsThroughTheFile) {
  DrawNode n;
  n.player = loser_placeholder(37);
  std::array<uint8_t, kDrawNodeSize> b{};
  draw_node_encode(n, b);
  // Match 37 is stored as 0x8025: the number in the low bits, the top bit as the mark.
  EXPECT_EQ(b[0], 37);
  EXPECT_EQ(b[1], 0x80);
  const DrawNode back = draw_node_decode(b);
  EXPECT_TRUE(is_loser_placeholder(back.player));
  EXPECT_EQ(placeholder_match(back.player), 37);
  EXPECT_FALSE(is_loser_placeholder(5));
}

TEST(DrawNode, ArraysEncodeRecordAfterRecordAndRefuseWrongSizes) {
  std::vector<DrawNode> nodes(3);
  nodes[2] = sample_node();
  std::vector<uint8_t> bytes(3 * kDrawNodeSize, 0xEE);
  ASSERT_TRUE(draw_nodes_encode(nodes, bytes));
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[2 * kDrawNodeSize], 0x02);
  EXPECT_EQ(bytes[2 * kDrawNodeSize + 31], 0x17);

  std::vector<DrawNode> back(3);
  ASSERT_TRUE(draw_nodes_decode(bytes, back));
  EXPECT_EQ(back, nodes);

  std::vector<uint8_t> short_bytes(3 * kDrawNodeSize - 1, 0xEE);
  EXPECT_FALSE(draw_nodes_encode(nodes, short_bytes));
  // The size is checked before anything is written, so the target keeps its 0xEE filler.
  EXPECT_EQ(short_bytes[0], 0xEE);
  EXPECT_FALSE(draw_nodes_decode(short_bytes, back));
  EXPECT_EQ(back, nodes);
}

}  // namespace
}  // namespace kv

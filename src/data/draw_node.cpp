/*
 * Converts tree nodes to and from their 32-byte records, field by field at fixed offsets, so
 * struct padding does not reach the file. The array functions check the sizes, then hand
 * consecutive slices to the single-record ones. An offset changed in the encoder must change in
 * the decoder too.
 */
#include "data/draw_node.h"

#include <algorithm>

#include "data/bytes.h"

namespace kv {

void draw_node_encode(const DrawNode& n, std::span<uint8_t, kDrawNodeSize> out) {
  const Bytes b(out);
  put_i16le(b, 0, n.player);
  put_i16le(b, 2, n.partner);
  b[4] = n.seed;
  b[5] = n.round;
  put_i16le(b, 6, n.position);
  put_i16le(b, 8, n.match);
  std::copy(n.result.begin(), n.result.end(), b.begin() + 10);
  put_u16le(b, 20, n.state);
  put_i16le(b, 22, n.venue);
  put_u16le(b, 24, n.time);
  put_u16le(b, 26, n.court);
  put_u16le(b, 28, n.date);
  put_i16le(b, 30, n.link);
}

DrawNode draw_node_decode(std::span<const uint8_t, kDrawNodeSize> in) {
  const ConstBytes b(in);
  DrawNode n;
  // The signed read matters: a place waiting for the loser of match 5 is stored as 0x8005 and must
  // come back negative for is_loser_placeholder to recognise it.
  n.player = get_i16le(b, 0);
  n.partner = get_i16le(b, 2);
  n.seed = b[4];
  n.round = b[5];
  n.position = get_i16le(b, 6);
  n.match = get_i16le(b, 8);
  std::copy(b.begin() + 10, b.begin() + 10 + kDrawResultSize, n.result.begin());
  n.state = get_u16le(b, 20);
  n.venue = get_i16le(b, 22);
  n.time = get_u16le(b, 24);
  n.court = get_u16le(b, 26);
  n.date = get_u16le(b, 28);
  n.link = get_i16le(b, 30);
  return n;
}

bool draw_nodes_encode(std::span<const DrawNode> nodes, std::span<uint8_t> out) {
  // Three nodes need exactly 96 bytes, node 2 starting at byte 64; the check also keeps each slice
  // below within the span.
  if (out.size() != nodes.size() * kDrawNodeSize) return false;
  for (size_t i = 0; i < nodes.size(); ++i)
    draw_node_encode(nodes[i], out.subspan(i * kDrawNodeSize).first<kDrawNodeSize>());
  return true;
}

bool draw_nodes_decode(std::span<const uint8_t> in, std::span<DrawNode> nodes) {
  if (in.size() != nodes.size() * kDrawNodeSize) return false;
  for (size_t i = 0; i < nodes.size(); ++i)
    nodes[i] = draw_node_decode(in.subspan(i * kDrawNodeSize).first<kDrawNodeSize>());
  return true;
}

}  // namespace kv

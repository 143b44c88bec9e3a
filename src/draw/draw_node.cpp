/*
 * Turns draw nodes into fixed-size byte records and back, field by field, so stored draws depend
 * neither on struct padding nor on the machine's byte order; the offsets of the two single-record
 * functions must agree.
 */
#include "draw/draw_node.h"

#include <algorithm>

namespace kv {

namespace {

// Low byte first. Signed fields arrive as their two's complement bits, so -2 comes in as 0xFFFE
// and is stored as FE FF.
void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}
uint16_t get16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Reads the same 16 bits as signed: FE FF gives 0xFFFE and then -2.
int16_t get16s(const uint8_t* p) {
  return static_cast<int16_t>(get16(p));
}

}  // namespace

void draw_node_encode(const DrawNode& n, std::span<uint8_t, kDrawNodeSize> out) {
  uint8_t* p = out.data();
  put16(p + 0, static_cast<uint16_t>(n.player));
  put16(p + 2, static_cast<uint16_t>(n.partner));
  p[4] = n.seed;
  p[5] = n.round;
  put16(p + 6, static_cast<uint16_t>(n.position));
  put16(p + 8, static_cast<uint16_t>(n.match));
  std::copy(n.result.begin(), n.result.end(), p + 10);
  put16(p + 20, n.state);
  put16(p + 22, static_cast<uint16_t>(n.venue));
  put16(p + 24, n.time);
  put16(p + 26, n.court);
  put16(p + 28, n.date);
  put16(p + 30, static_cast<uint16_t>(n.link));
}

DrawNode draw_node_decode(std::span<const uint8_t, kDrawNodeSize> in) {
  const uint8_t* p = in.data();
  DrawNode n;
  n.player = get16s(p + 0);
  n.partner = get16s(p + 2);
  n.seed = p[4];
  n.round = p[5];
  n.position = get16s(p + 6);
  n.match = get16s(p + 8);
  std::copy(p + 10, p + 10 + kDrawResultSize, n.result.begin());
  n.state = get16(p + 20);
  n.venue = get16s(p + 22);
  n.time = get16(p + 24);
  n.court = get16(p + 26);
  n.date = get16(p + 28);
  n.link = get16s(p + 30);
  return n;
}

bool draw_nodes_encode(std::span<const DrawNode> nodes, std::span<uint8_t> out) {
  // The sizes must match exactly, and the test precedes the first write, so a false answer leaves
  // the output untouched.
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

/*
 * Finds the sections of a stored draw in three passes over plain indexes: the roots first, then
 * each size as the distance to the next root, then the parents by comparing sizes.
 */
#include "data/section_list.h"

namespace kv {

namespace {
constexpr size_t kMostSections = 255;  // section numbers are one byte
}

std::vector<SectionInfo> section_list(std::span<const DrawNode> nodes) {
  std::vector<SectionInfo> out;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const DrawNode& n = nodes[i];
    if (n.position != 0 || n.match == 0) continue;
    // A 256th root gives an empty list, since its number would wrap to 0.
    if (out.size() == kMostSections) return {};
    SectionInfo s;
    s.number = static_cast<uint8_t>(out.size() + 1);
    s.first = static_cast<uint16_t>(i);
    s.final_round = n.round;
    out.push_back(s);
  }
  for (size_t k = 0; k < out.size(); ++k) {
    const size_t end = k + 1 < out.size() ? out[k + 1].first : nodes.size();
    out[k].nodes = static_cast<uint16_t>(end - out[k].first);
  }
  // Nearest earlier section with more nodes: a stack of ever smaller ones.
  std::vector<size_t> larger;
  // With sizes 15, 7, 3, 7 the fourth section pops the 3 and the equal 7, so its parent is section
  // 1.
  for (size_t k = 0; k < out.size(); ++k) {
    while (!larger.empty() && out[larger.back()].nodes <= out[k].nodes) larger.pop_back();
    if (!larger.empty()) out[k].parent = out[larger.back()].number;
    larger.push_back(k);
  }
  return out;
}

}  // namespace kv

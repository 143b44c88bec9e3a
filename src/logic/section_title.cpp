/*
 * Names a section either from its number alone or, for the numbered form, by following the links
 * of its nodes to the lowest and highest match that feed it, so the matches must be linked and
 * numbered first.
 */
#include "logic/section_title.h"

#include <algorithm>
#include <cstdio>

namespace kv {

namespace {

constexpr const char* kCompassPoints[] = {"East", "North East", "North", "North West",
                                          "West", "South West", "South", "South East"};

}  // namespace

std::string section_title(std::span<const DrawNode> nodes, const SectionInfo& s, DrawKind kind) {
  char b[96];
  if (kind == DrawKind::kCompass && s.number >= 1 && s.number <= std::size(kCompassPoints))
    return kCompassPoints[s.number - 1];
  if (kind == DrawKind::kKel && s.number == 1) return "Section 1, Main Draw";
  // The matches whose losers the section's slots take.
  int low = 9999, high = -1;
  // Both values are clamped so that the subspan stays inside the array even when the section's
  // range does not.
  const size_t first = std::min<size_t>(s.first, nodes.size());
  const size_t count = std::min<size_t>(s.nodes, nodes.size() - first);
  for (const DrawNode& n : nodes.subspan(first, count)) {
    // Index 0 is the main section's root, which feeds no other section, so 0 can stand for no
    // link.
    if (n.link <= 0 || static_cast<size_t>(n.link) >= nodes.size()) continue;
    const int m = nodes[static_cast<size_t>(n.link)].match;
    if (m == 0) continue;
    low = std::min(low, m);
    high = std::max(high, m);
  }
  std::snprintf(b, sizeof b, "Section %d, from section %d match %d thru %d", int(s.number),
                int(s.parent), low, high);
  return b;
}

}  // namespace kv

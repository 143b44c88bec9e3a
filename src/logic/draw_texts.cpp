/*
 * Turns stored results, group matches and section records into display strings. A result is a row
 * of byte pairs, one per set, winner's games first; the high bit of the second byte marks the set
 * where play ended early, and 0xFF there stands for no games. The score functions share this
 * reading but differ in side and layout, and group_score_text finds its match through
 * group_match_between.
 */
#include "logic/draw_texts.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "data/values.h"

namespace kv {

namespace {

constexpr const char* kCompassPoints[] = {"East", "North East", "North", "North West",
                                          "West", "South West", "South", "South East"};

}  // namespace

std::string score_text(std::span<const uint8_t, kDrawResultSize> r) {
  std::string s = " ";
  for (int k = 0; k < kDrawResultSize / 2; ++k) {
    const unsigned a = r[2 * k], b = r[2 * k + 1];
    // An empty pair is skipped here, whereas the other two score functions stop at the first one.
    if (a == 0 && b == 0) continue;
    if ((b & 0x80) == 0) {
      s += text_printf("%u/%u ", a, b);
      continue;
    }
    // 0xFF also has the flag bit set, so it is tested before the mask, which would turn it into
    // 127 games.
    const unsigned second = b == 0xFF ? 0 : (b & 0x7F);
    if (k == 0 && a == 0 && second == 0)
      s += "WALK OVER";
    else if (a != 0 || second != 0)
      s += text_printf("%u/%u F", a, second);
    else
      s += "/F";
    break;
  }
  return s;
}

std::string result_score_text(std::span<const uint8_t, kDrawResultSize> result, bool lost) {
  std::string out;
  for (int s = 0; s < kDrawResultSize / 2; ++s) {
    unsigned own = result[size_t(2 * s)], other = result[size_t(2 * s + 1)];
    // After the swap the flagged byte can be on either side, so both are tested below. The pairs
    // 6,3 and 2,0x81 read "  3/6  1/2F" for the loser.
    if (lost) std::swap(own, other);
    if (own == 0 && other == 0) break;
    if (((own | other) & 0x80) != 0) {
      out += own == 0xFF || other == 0xFF ? std::string("  WALK OVER")
                                          : text_printf(" %2u/%uF", own & 0x7F, other & 0x7F);
      break;
    }
    out += text_printf(" %2u/%u", own, other);
  }
  return out;
}

const MatchRecord* group_match_between(const GroupRecord& g, int i, int j) {
  for (int k = 0; k < group_match_count(g); ++k) {
    const MatchRecord& m = g.match[static_cast<size_t>(k)];
    if ((m.slot_a == i && m.slot_b == j) || (m.slot_a == j && m.slot_b == i)) return &m;
  }
  return nullptr;
}

std::string group_score_text(const GroupRecord& g, int i, int j) {
  const MatchRecord* m = group_match_between(g, i, j);
  if (m == nullptr || m->winner == 0) return {};
  // The mark for an early end goes on the loser's side alone: 6,3 then 2,0x81 gives "6/2" for the
  // winner and "3/1F" for the loser.
  const bool won = m->winner == i;
  std::string s;
  for (int k = 0; k < kMatchResultSize / 2; ++k) {
    const unsigned a = m->result[size_t(2 * k)], b = m->result[size_t(2 * k + 1)];
    if (a == 0 && b == 0) break;
    if (k > 0) s += '/';
    if ((b & 0x80) == 0) {
      s += text_printf("%u", won ? a : b);
      continue;
    }
    const unsigned games = b == 0xFF ? 0 : (b & 0x7F);
    if (won)
      s += text_printf("%u", a);
    else if (k == 0 && a == 0 && games == 0)
      s += text_printf("%uW", games);
    else
      s += text_printf("%uF", games);
    break;
  }
  return s;
}

std::string section_title(std::span<const DrawNode> nodes, const SectionInfo& s, DrawKind kind) {
  char b[96];
  if (kind == DrawKind::kCompass && s.number >= 1 && s.number <= std::size(kCompassPoints))
    return kCompassPoints[s.number - 1];
  if (kind == DrawKind::kKel && s.number == 1) return "Section 1, Main Draw";
  // The matches whose losers the section's slots take.
  int low = 9999, high = -1;
  for (const DrawNode& n : nodes.subspan(s.first, s.nodes)) {
    // The link indexes the whole node array, not the section's part of it, and 0 counts as no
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

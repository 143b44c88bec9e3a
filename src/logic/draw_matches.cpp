#include "logic/draw_matches.h"

#include <algorithm>

#include "data/bytes.h"
#include "data/draw_kind.h"
#include "data/section_list.h"

namespace kv {

DrawMatches::DrawMatches(const EventRecord& event, DrawData& draw, bool fic) {
  bool sections = false;
  if (fic) {
    bytes_ = &draw.fic;
    records_ = draw.fic_count;
    match_count_ = event.fic_matches;
  } else {
    const DrawKindFacts* facts = draw_kind_facts(draw.draw_kind);
    if (facts == nullptr || facts->record_size == 0 || facts->shape == DrawShape::kEntryList)
      return;
    groups_ = facts->shape == DrawShape::kGroups;
    sections = facts->shape == DrawShape::kSections;
    bytes_ = &draw.main;
    records_ = draw.main_count;
    match_count_ = event.main_matches;
  }
  const size_t size = groups_ ? kGroupRecordSize : kDrawNodeSize;
  if (records_ <= 0 || bytes_->size() != size * static_cast<size_t>(records_)) return;
  ok_ = true;
  if (!groups_) {
    tree_first_.assign(static_cast<size_t>(records_), 0);
    tree_size_.assign(static_cast<size_t>(records_), records_);
    if (sections) {
      std::vector<DrawNode> nodes(static_cast<size_t>(records_));
      for (int i = 0; i < records_; ++i) nodes[static_cast<size_t>(i)] = node(i);
      for (const SectionInfo& s : section_list(nodes)) {
        const int end = std::min<int>(s.first + s.nodes, records_);
        for (int i = s.first; i < end; ++i) {
          tree_first_[static_cast<size_t>(i)] = s.first;
          tree_size_[static_cast<size_t>(i)] = end - s.first;
        }
      }
    }
  }
  for (int r = 0; r < records_; ++r) {
    if (groups_) {
      const GroupRecord g = group(r);
      for (int m = 0; m < group_match_count(g); ++m) {
        const MatchRecord& mr = g.match[static_cast<size_t>(m)];
        if (mr.event_match > 0) places_.push_back({mr.event_match, g.number, r, m});
      }
    } else {
      const DrawNode n = node(r);
      if (n.match > 0) places_.push_back({n.match, n.round, r, -1});
    }
  }
}

DrawNode DrawMatches::node(int index) const {
  return draw_node_decode(ConstBytes(*bytes_)
                              .subspan(static_cast<size_t>(index) * kDrawNodeSize)
                              .first<kDrawNodeSize>());
}

GroupRecord DrawMatches::group(int index) const {
  return group_record_decode(ConstBytes(*bytes_)
                                 .subspan(static_cast<size_t>(index) * kGroupRecordSize)
                                 .first<kGroupRecordSize>());
}

std::optional<MatchPlace> DrawMatches::find(int number) const {
  for (const MatchPlace& p : places_)
    if (p.number == number) return p;
  return std::nullopt;
}

MatchSchedule DrawMatches::schedule(const MatchPlace& p) const {
  if (p.slot < 0) {
    const DrawNode n = node(p.record);
    return {n.venue, n.date, n.time, n.court};
  }
  const MatchRecord m = group(p.record).match[static_cast<size_t>(p.slot)];
  return {m.venue, m.day, m.time, m.court};
}

void DrawMatches::set_schedule(const MatchPlace& p, const MatchSchedule& s) {
  if (p.slot < 0) {
    DrawNode n = node(p.record);
    n.venue = s.venue;
    n.date = s.date;
    n.time = s.time;
    n.court = s.court;
    draw_node_encode(n, std::span(*bytes_)
                            .subspan(static_cast<size_t>(p.record) * kDrawNodeSize)
                            .first<kDrawNodeSize>());
    return;
  }
  GroupRecord g = group(p.record);
  MatchRecord& m = g.match[static_cast<size_t>(p.slot)];
  m.venue = s.venue;
  m.day = s.date;
  m.time = s.time;
  m.court = s.court;
  group_record_encode(g, std::span(*bytes_)
                             .subspan(static_cast<size_t>(p.record) * kGroupRecordSize)
                             .first<kGroupRecordSize>());
}

bool DrawMatches::played(const MatchPlace& p) const {
  if (p.slot < 0) return (node(p.record).state & kNodePlayed) != 0;
  return (group(p.record).match[static_cast<size_t>(p.slot)].flags & kMatchPlayed) != 0;
}

MatchSide DrawMatches::side(const MatchPlace& p, int which) const {
  if (p.slot < 0) {
    // The two places that meet in node k of a tree are 2k + 1 and 2k + 2.
    const size_t at = static_cast<size_t>(p.record);
    const int first = tree_first_[at];
    const int k = p.record - first;
    const int child = 2 * k + 1 + (which != 0 ? 1 : 0);
    if (child >= tree_size_[at]) return {};
    const DrawNode n = node(first + child);
    return {n.player, n.partner};
  }
  const GroupRecord g = group(p.record);
  const MatchRecord& m = g.match[static_cast<size_t>(p.slot)];
  const int s = which != 0 ? m.slot_b : m.slot_a;
  if (s < 1 || s > group_player_count(g)) return {};
  const EntryRecord& e = g.slots[static_cast<size_t>(s - 1)];
  return {e.player, e.partner};
}

}  // namespace kv

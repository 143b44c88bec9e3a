/*
 * Presents knockout nodes and round robin matches through one interface. The constructor walks the
 * draw once and lists a MatchPlace for each numbered match; the other methods take such a place
 * and use its indices to reach the record, a negative slot choosing the node path. Because places
 * hold indices into the draw's vectors, they stay right only while no record is added, removed or
 * moved. Schedules are read and written in the Draw itself, so a change shows at once in later
 * reads.
 */
#include "logic/draw_matches.h"

namespace kv {

DrawMatches::DrawMatches(const EventRecord& event, Draw& draw, bool fic) : draw_(&draw), fic_(fic) {
  groups_ = !fic && draw.groups;
  match_count_ = fic ? event.fic_matches : event.main_matches;
  ok_ = groups_ ? !draw.group.empty() : !nodes().empty();
  if (groups_) {
    for (size_t r = 0; r < draw.group.size(); ++r) {
      const GroupRecord& g = draw.group[r];
      for (int m = 0; m < group_match_count(g); ++m) {
        const MatchRecord& mr = g.match[static_cast<size_t>(m)];
        // Records without a positive match number get no place, so find never returns one.
        if (mr.event_match > 0) places_.push_back({mr.event_match, g.number, int(r), m});
      }
    }
    return;
  }
  const std::vector<DrawNode>& n = nodes();
  for (size_t r = 0; r < n.size(); ++r)
    if (n[r].match > 0) places_.push_back({n[r].match, n[r].round, int(r), -1});
}

std::optional<MatchPlace> DrawMatches::find(int number) const {
  for (const MatchPlace& p : places_)
    if (p.number == number) return p;
  return std::nullopt;
}

MatchSchedule DrawMatches::schedule(const MatchPlace& p) const {
  if (p.slot < 0) {
    const DrawNode& n = nodes()[static_cast<size_t>(p.record)];
    return {n.venue, n.date, n.time, n.court};
  }
  const MatchRecord& m =
      draw_->group[static_cast<size_t>(p.record)].match[static_cast<size_t>(p.slot)];
  return {m.venue, m.day, m.time, m.court};
}

void DrawMatches::set_schedule(const MatchPlace& p, const MatchSchedule& s) {
  if (p.slot < 0) {
    DrawNode& n = nodes()[static_cast<size_t>(p.record)];
    n.venue = s.venue;
    n.date = s.date;
    n.time = s.time;
    n.court = s.court;
    return;
  }
  MatchRecord& m = draw_->group[static_cast<size_t>(p.record)].match[static_cast<size_t>(p.slot)];
  m.venue = s.venue;
  m.day = s.date;
  m.time = s.time;
  m.court = s.court;
}

bool DrawMatches::played(const MatchPlace& p) const {
  if (p.slot < 0) return (nodes()[static_cast<size_t>(p.record)].state & kNodePlayed) != 0;
  return (draw_->group[static_cast<size_t>(p.record)].match[static_cast<size_t>(p.slot)].flags &
          kMatchPlayed) != 0;
}

MatchSide DrawMatches::side(const MatchPlace& p, int which) const {
  if (p.slot < 0) {
    // The two places that meet in node k of a tree are 2k + 1 and 2k + 2;
    // a FIC is one tree.
    const std::vector<DrawNode>& n = nodes();
    const size_t at = static_cast<size_t>(p.record);
    if (at >= n.size()) return {};
    const int first = fic_ ? 0 : draw_->tree_first[at];
    const int size = fic_ ? static_cast<int>(n.size()) : draw_->tree_size[at];
    // The child formula counts from the tree's own first node, so a block with several trees needs
    // the offset taken off and put back. With first 15 and size 15, record 17 gives children 5 and
    // 6, which are nodes 20 and 21; record 22 gives 15, past the tree, so a first-line node has no
    // sides.
    const int child = 2 * (p.record - first) + 1 + (which != 0 ? 1 : 0);
    if (child >= size) return {};
    const DrawNode& c = n[static_cast<size_t>(first + child)];
    return {c.player, c.partner};
  }
  if (static_cast<size_t>(p.record) >= draw_->group.size()) return {};
  const GroupRecord& g = draw_->group[static_cast<size_t>(p.record)];
  const MatchRecord& m = g.match[static_cast<size_t>(p.slot)];
  const int s = which != 0 ? m.slot_b : m.slot_a;
  // Slots in a match count from 1, hence the s - 1 below; 0 or a number above the group's players
  // yields an empty side.
  if (s < 1 || s > group_player_count(g)) return {};
  const EntryRecord& e = g.slots[static_cast<size_t>(s - 1)];
  return {e.player, e.partner};
}

}  // namespace kv

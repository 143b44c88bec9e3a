/*
 * Finds the place a player has reached in a draw and reports the match to be played from there. In
 * a knockout it starts at the first node holding the player, climbs to the parent after a win and
 * follows the parent's link after a loss. In a group draw it looks for the earliest dated open
 * match instead. The overload taking DrawData decodes it and hands over to the one working on a
 * Draw.
 */
#include "logic/next_match.h"

#include "logic/progression.h"

namespace kv {

namespace {

// Open places store 0, so without the test on player a search for 0 would find one of them.
bool holds(const DrawNode& n, int player) {
  return player > 0 && (n.player == player || n.partner == player);
}

// Parents are stored before their children, so within a tree the lowest index holding the player
// is the furthest place reached.
int first_holding(const std::vector<DrawNode>& nodes, int player) {
  for (size_t i = 0; i < nodes.size(); ++i)
    if (holds(nodes[i], player)) return static_cast<int>(i);
  return -1;
}

bool next_in_groups(const Draw& m, int player, NextMatch& out) {
  for (const GroupRecord& g : m.group) {
    const int players = group_player_count(g);
    // Slots count from 1, as slot_a and slot_b do; 0 means the player is not in this group.
    int slot = 0;
    for (int s = 0; s < players; ++s)
      if (g.slots[size_t(s)].player == player || g.slots[size_t(s)].partner == player) slot = s + 1;
    if (slot == 0) continue;
    out.player = g.slots[size_t(slot - 1)];
    out.round = g.number;
    // Only a match with a date is next: a group none of whose open matches
    // is scheduled yet gives the player no next match.
    const MatchRecord* best = nullptr;
    for (int i = 0; i < group_match_count(g); ++i) {
      const MatchRecord& mr = g.match[size_t(i)];
      if (mr.winner != 0 || (mr.slot_a != slot && mr.slot_b != slot) || mr.day == 0) continue;
      // Strict comparisons keep the match stored first when day and time are equal.
      if (best == nullptr || mr.day < best->day || (mr.day == best->day && mr.time < best->time))
        best = &mr;
    }
    if (best != nullptr) {
      const int other = best->slot_a == slot ? best->slot_b : best->slot_a;
      if (other >= 1 && other <= players) out.opponent = g.slots[size_t(other - 1)];
      out.match = best->event_match;
      out.venue = best->venue;
      out.date = best->day;
      out.time = best->time;
    }
    return true;
  }
  return false;
}

}  // namespace

bool find_next_match(const EventRecord& e, const DrawData& d, int player, NextMatch& out) {
  Draw m;
  if (!draw_decode(e, d, m)) {
    out = NextMatch{};
    out.event = e.number;
    out.draw_kind = e.draw_kind;
    return false;
  }
  return find_next_match(e, m, player, out);
}

bool find_next_match(const EventRecord& e, const Draw& m, int player, NextMatch& out) {
  out = NextMatch{};
  out.event = e.number;
  out.draw_kind = e.draw_kind;
  if (!m.drawn()) return false;
  if (m.groups) return next_in_groups(m, player, out);

  bool fic = false;
  int at = first_holding(m.main, player);
  if (at < 0) return false;
  const auto tree_of = [&](int i) {
    return fic ? std::pair{0, static_cast<int>(m.fic.size())}
               : std::pair{m.tree_first[size_t(i)], m.tree_size[size_t(i)]};
  };
  // Inside a tree the children of local node i are 2i+1 and 2i+2, so local 5 has parent (5-1)/2 =
  // 2. The root gives -1.
  const auto parent_of = [&](int i) {
    const auto [first, size] = tree_of(i);
    (void)size;
    return i == first ? -1 : first + (i - first - 1) / 2;
  };
  // Follow the player through the results entered so far.
  for (int guard = 0; guard < 4096; ++guard) {
    const std::vector<DrawNode>& nodes = fic ? m.fic : m.main;
    const DrawNode& n = nodes[size_t(at)];
    const int parent = parent_of(at);
    // The walk ends at a root, which has no match above it, or at a place marked neither won nor
    // lost, where the player now stands.
    if (parent < 0 || (n.state & (kNodeWon | kNodeLost)) == 0) break;
    if ((n.state & kNodeWon) != 0) {
      at = parent;
      continue;
    }
    // Lost: on into the place the lost match hands its loser to.
    const DrawNode& lost = nodes[size_t(parent)];
    // A loss in the FIC, or in a match without a link, ends the player's way: true, with match
    // still 0.
    if (fic || lost.link <= 0) return true;
    if (m.sections) {
      if (lost.link >= static_cast<int>(m.main.size())) return true;
      at = lost.link;
    } else {
      if (lost.link >= static_cast<int>(m.fic.size())) return true;
      fic = true;
      out.event = e.number + kFicEventFlag;
      out.draw_kind = e.fic_kind;
      // The player is looked up in the FIC and not simply put at lost.link. If the FIC does not
      // hold the player, the answer is match 0 under the FIC's event number.
      at = first_holding(m.fic, player);
      if (at < 0) return true;
    }
  }
  const std::vector<DrawNode>& nodes = fic ? m.fic : m.main;
  const int parent = parent_of(at);
  if (parent < 0) return true;
  const DrawNode& here = nodes[size_t(at)];
  out.player = {here.player, here.partner, here.seed};
  const DrawNode& match = nodes[size_t(parent)];
  const auto [first, size] = tree_of(at);
  const int local = at - first;
  // Siblings are an odd local index and the even one after it: 3 and 4 share parent 1. local
  // cannot be 0 here, because a root has returned above.
  const int other = first + (local % 2 == 1 ? local + 1 : local - 1);
  if (other - first < size) {
    const DrawNode& o = nodes[size_t(other)];
    out.opponent_waits = o.player;
    if (o.player > 0) out.opponent = {o.player, o.partner, o.seed};
  }
  out.match = match.match;
  out.round = match.round;
  out.venue = match.venue;
  out.date = match.date;
  out.time = match.time;
  return true;
}

bool next_match_item(const EventRecord& e, int player, NextMatchItem& item) {
  DrawData d;
  if (!event_load_draw(e, d)) return false;
  NextMatch n;
  if (!find_next_match(e, d, player, n)) return false;
  // The FIC flag travels inside the byte, so event 3 in its FIC becomes 131. item is left
  // untouched when the function returns false.
  item.event = static_cast<uint8_t>(n.event);
  item.drawn = 1;
  item.venue = static_cast<int16_t>(n.venue);
  item.round = static_cast<int16_t>(n.round);
  item.match = static_cast<int16_t>(n.match);
  item.time = n.time;
  item.date = n.date;
  return true;
}

}  // namespace kv

/*
 * Enters, corrects and erases match results and moves the players accordingly. apply_result works
 * on a Draw in memory; store_result puts decoding, encoding, the status bit and the saving around
 * it. A knockout draw is an array of trees in which a match node holds the winner of its two
 * children, while a group draw keeps its matches in group records and moves nobody.
 * played_matches_changed_by tries a result on a copy to tell which other played matches would get
 * different sides.
 */
#include "logic/progression.h"

#include <algorithm>

#include "data/app_error.h"
#include "data/bytes.h"
#include "data/change.h"
#include "data/describe.h"
#include "data/draw_kind.h"
#include "data/section_list.h"

namespace kv {

// ---- the draw image ----

namespace {

// A knockout match located in its tree.
struct NodeMatch {
  std::vector<DrawNode>* nodes = nullptr;
  int index = -1;  // the match node
  int child[2] = {-1, -1};
};

// The FIC is a single tree starting at 0. The main array can hold several trees, so each node has
// its own tree's start and size recorded.
int tree_first(const Draw& m, bool fic, int i) {
  return fic ? 0 : m.tree_first[size_t(i)];
}
int tree_size(const Draw& m, bool fic, int i) {
  return fic ? static_cast<int>(m.fic.size()) : m.tree_size[size_t(i)];
}

bool find_node_match(const Draw& m, const MatchKey& k, NodeMatch& out) {
  const std::vector<DrawNode>& nodes = k.fic ? m.fic : m.main;
  if (k.number <= 0) return false;
  for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
    if (nodes[size_t(i)].match != k.number) continue;
    const int first = tree_first(m, k.fic, i);
    const int local = i - first;
    // Children are worked out inside the tree and then shifted back. With the tree starting at 7,
    // node 9 is local 2, its children are local 5 and 6, and so nodes 12 and 13. The tree needs at
    // least 7 nodes for that, or the match is refused.
    const int a = 2 * local + 1;
    if (a + 1 >= tree_size(m, k.fic, i)) return false;
    // The cast lets one search serve both reading and changing. A caller that passes a const Draw
    // must only read through out.nodes, as match_ready and match_view do.
    out.nodes = const_cast<std::vector<DrawNode>*>(&nodes);
    out.index = i;
    out.child[0] = first + a;
    out.child[1] = first + a + 1;
    return true;
  }
  return false;
}

struct GroupMatch {
  int group = -1;
  int match = -1;
};

bool find_group_match(const Draw& m, int number, GroupMatch& out) {
  if (number <= 0) return false;
  for (size_t g = 0; g < m.group.size(); ++g) {
    const GroupRecord& rec = m.group[g];
    for (int i = 0; i < group_match_count(rec); ++i) {
      const MatchRecord& mr = rec.match[size_t(i)];
      if (mr.event_match != number) continue;
      const int players = group_player_count(rec);
      // Both slots must lie in the group and differ. match_view relies on this when it indexes
      // slots with slot_a - 1 and slot_b - 1.
      if (mr.slot_a < 1 || mr.slot_a > players || mr.slot_b < 1 || mr.slot_b > players ||
          mr.slot_a == mr.slot_b)
        return false;
      out = {static_cast<int>(g), i};
      return true;
    }
  }
  return false;
}

EntryRecord entry_of(const DrawNode& n) {
  return {n.player, n.partner, n.seed};
}

}  // namespace

// A group match is ready as soon as it is found, because its sides stand from the start. A
// knockout match needs a real player in both child places: a loser's mark there means a main draw
// result is awaited, 0 means the previous round is. The first child that fails decides the answer.
AppError match_ready(const Draw& m, const MatchKey& k) {
  if (m.groups && !k.fic) {
    GroupMatch g;
    return find_group_match(m, k.number, g) ? AppError::kOk : AppError::kBadMatch;
  }
  NodeMatch nm;
  if (!find_node_match(m, k, nm)) return AppError::kBadMatch;
  for (int c : nm.child) {
    const int16_t p = (*nm.nodes)[size_t(c)].player;
    if (is_loser_placeholder(p)) return AppError::kNoMainResult;
    if (p == 0) return AppError::kNoPreviousResult;
  }
  return AppError::kOk;
}

bool match_view(const Draw& m, const MatchKey& k, MatchView& out) {
  out = MatchView{};
  if (m.groups && !k.fic) {
    GroupMatch gm;
    if (!find_group_match(m, k.number, gm)) return false;
    const GroupRecord& g = m.group[size_t(gm.group)];
    const MatchRecord& mr = g.match[size_t(gm.match)];
    out.slot[0] = mr.slot_a;
    out.slot[1] = mr.slot_b;
    out.side[0] = g.slots[size_t(mr.slot_a - 1)];
    out.side[1] = g.slots[size_t(mr.slot_b - 1)];
    out.round = g.number;
    out.played = (mr.flags & kMatchPlayed) != 0 && mr.winner != 0;
    if (out.played) out.winner = mr.winner == mr.slot_b ? 1 : 0;
    out.result = mr.result;
    out.venue = mr.venue;
    out.date = mr.day;
    out.time = mr.time;
    return true;
  }
  NodeMatch nm;
  if (!find_node_match(m, k, nm)) return false;
  const std::vector<DrawNode>& nodes = *nm.nodes;
  const DrawNode& n = nodes[size_t(nm.index)];
  for (int s = 0; s < 2; ++s) out.side[s] = entry_of(nodes[size_t(nm.child[s])]);
  out.round = n.round;
  out.played = (n.state & kNodePlayed) != 0;
  // The winner is read from the won mark on the children, not by comparing player numbers with the
  // match node.
  if (out.played) out.winner = (nodes[size_t(nm.child[1])].state & kNodeWon) != 0 ? 1 : 0;
  out.result = n.result;
  out.venue = n.venue;
  out.date = n.date;
  out.time = n.time;
  return true;
}

namespace {

// The won and lost marks on a node tell how its entry fared in the match above it, while
// kNodePlayed tells that the match at the node itself has a result. A place is therefore decided
// once its parent match has been played.
constexpr uint16_t kDecided = kNodeWon | kNodeLost;

// Where the loser of main or FIC match node i goes: a node of the main
// array (sections), of the FIC (a main match of an event with a FIC), or
// nowhere.
struct Place {
  std::vector<DrawNode>* nodes = nullptr;
  bool fic = false;
  int index = -1;
  explicit operator bool() const { return nodes != nullptr; }
};

// FIC losers go nowhere further. A link of 0 or less, or one past the end of the target array,
// also means there is no place, so callers can index with what they get.
Place loser_place(Draw& m, bool fic, const DrawNode& match) {
  if (fic || match.link <= 0) return {};
  if (m.sections) {
    if (match.link < static_cast<int>(m.main.size())) return {&m.main, false, match.link};
    return {};
  }
  if (match.link < static_cast<int>(m.fic.size())) return {&m.fic, true, match.link};
  return {};
}

void put_entry(DrawNode& n, const EntryRecord& e, bool with_seed) {
  n.player = e.player;
  n.partner = e.partner;
  // Without with_seed the place keeps the seed it already has.
  if (with_seed) n.seed = static_cast<uint8_t>(e.seed);
}

// Puts entry e where the entry of `at` stood and follows it through every
// later match it had reached: from a position marked won into its parent,
// from one marked lost into the place the parent hands its loser to. A
// FIC place that has already played refuses the change (the result there
// belongs to whoever played it). False when refused.
bool carry(Draw& m, Place at, const EntryRecord& e, bool with_seed) {
  // The limit stops a chain of links that never ends; running into it counts as a refusal.
  for (int guard = 0; guard < 4096; ++guard) {
    std::vector<DrawNode>& nodes = *at.nodes;
    DrawNode& n = nodes[size_t(at.index)];
    // The entry is written before the later checks, so a refusal can leave half the way changed.
    // Callers must pass a copy they can throw away.
    put_entry(n, e, with_seed);
    const int first = tree_first(m, at.fic, at.index);
    const int local = at.index - first;
    // The way ends at a root or at a place whose next match has no result yet.
    if (local == 0 || (n.state & kDecided) == 0) return true;
    const int parent = first + (local - 1) / 2;
    if ((n.state & kNodeWon) != 0) {
      at.index = parent;
      continue;
    }
    const Place next = loser_place(m, at.fic, nodes[size_t(parent)]);
    if (!next) return true;
    if (next.fic && ((*next.nodes)[size_t(next.index)].state & kDecided) != 0) return false;
    at = next;
    // A seed follows its entry through wins only; once the entry drops into a loser's place, that
    // place's own seed stays.
    with_seed = false;
  }
  return false;
}

// come means a match turns unplayed again, gone that it has received its first result. The venue
// tally is skipped for a venue outside 1 to kVenueCount, which also keeps the index in range.
void count_one(MatchCountChange& c, bool come, bool fic, int16_t venue) {
  MatchCounts& counts = come ? c.come : c.gone;
  (fic ? counts.fic_unplayed : counts.main_unplayed) = 1;
  if (venue >= 1 && venue <= kVenueCount)
    (come ? c.venues_come : c.venues_gone).unplayed[size_t(venue)] = 1;
}

ResultStep apply_group(Draw& m, const MatchKey& k, int winner, const MatchResult& r) {
  ResultStep step;
  GroupMatch gm;
  if (!find_group_match(m, k.number, gm)) {
    step.answer = ResultAnswer::kNotReady;
    return step;
  }
  MatchRecord& mr = m.group[size_t(gm.group)].match[size_t(gm.match)];
  const bool played = (mr.flags & kMatchPlayed) != 0;
  if (result_empty(r)) {
    // Erasing a match that has no result changes nothing and returns the step as constructed.
    if (!played) return step;
    count_one(step.change, true, false, mr.venue);
    mr.result = {};
    mr.flags = static_cast<uint8_t>(mr.flags & ~kMatchPlayed);
    mr.winner = 0;
    step.answer = ResultAnswer::kErased;
    return step;
  }
  // A group match stores its winner as a slot number, not as side 0 or 1: with slot_b 4, winner 1
  // is stored as 4.
  const uint8_t slot = winner == 0 ? mr.slot_a : mr.slot_b;
  if (played && mr.result == r && mr.winner == slot) {
    step.answer = ResultAnswer::kUnchanged;
    return step;
  }
  // Only a first result takes the match off the unplayed count; a correction leaves the counts
  // alone.
  if (!played) count_one(step.change, false, false, mr.venue);
  mr.flags = static_cast<uint8_t>(mr.flags | kMatchPlayed);
  mr.winner = slot;
  mr.result = r;
  step.answer = ResultAnswer::kStored;
  return step;
}

ResultStep erase_node(Draw& m, const MatchKey& k, NodeMatch& nm) {
  ResultStep step;
  std::vector<DrawNode>& nodes = *nm.nodes;
  DrawNode& match = nodes[size_t(nm.index)];
  if ((match.state & kNodePlayed) == 0) return step;
  const Place loser = loser_place(m, k.fic, match);
  // A result cannot be erased once either player has gone on: the match node is decided when the
  // winner's next match is played, the loser's place when the loser's is. Later results must be
  // erased first.
  if ((match.state & kDecided) != 0 ||
      (loser && ((*loser.nodes)[size_t(loser.index)].state & kDecided) != 0)) {
    step.answer = ResultAnswer::kCantErase;
    return step;
  }
  if (loser) {
    DrawNode& place = (*loser.nodes)[size_t(loser.index)];
    // The loser's place gets its mark with this match's number back, so it again waits for this
    // result.
    place.player = loser_placeholder(match.match);
    place.partner = 0;
  }
  count_one(step.change, true, k.fic, match.venue);
  // Only the won and lost marks are cleared on the children. Their kNodePlayed bit and own results
  // stay, since the matches that brought the players here still count.
  for (int c : nm.child) nodes[size_t(c)].state &= static_cast<uint16_t>(~kDecided);
  match.result = {};
  match.state &= static_cast<uint16_t>(~kNodePlayed);
  match.player = 0;
  match.partner = 0;
  match.seed = 0;
  step.answer = ResultAnswer::kErased;
  return step;
}

}  // namespace

ResultStep apply_result(Draw& m, const MatchKey& k, int winner, const MatchResult& r) {
  if (m.groups && !k.fic) return apply_group(m, k, winner, r);
  ResultStep step;
  // This covers erasing too, so a match whose sides are not both known answers kNotReady even for
  // an empty result.
  if (match_ready(m, k) != AppError::kOk) {
    step.answer = ResultAnswer::kNotReady;
    return step;
  }
  // Worked on a copy, so a refusal halfway leaves the draw as it was.
  Draw work = m;
  // The match is located again in work, so that nm points into the copy and not into m. The search
  // cannot fail, because match_ready has just found the same match.
  NodeMatch nm;
  (void)find_node_match(work, k, nm);
  if (result_empty(r)) {
    step = erase_node(work, k, nm);
    if (step.answer == ResultAnswer::kErased) m = std::move(work);
    return step;
  }
  std::vector<DrawNode>& nodes = *nm.nodes;
  const int w = nm.child[winner != 0 ? 1 : 0];
  const int l = nm.child[winner != 0 ? 0 : 1];
  DrawNode& match = nodes[size_t(nm.index)];
  const bool played = (match.state & kNodePlayed) != 0;
  // changed means that a result exists but names the other side as winner. A new score for the
  // same winner is not a change in this sense and moves nobody any further.
  const bool changed = played && (nodes[size_t(w)].state & kNodeWon) == 0;
  if (played && !changed && match.result == r) {
    step.answer = ResultAnswer::kUnchanged;
    return step;
  }
  // Each side gains one mark and loses the opposite one, so a corrected result leaves no place
  // both won and lost. The played bit is not touched.
  nodes[size_t(w)].state = static_cast<uint16_t>((nodes[size_t(w)].state & ~kNodeLost) | kNodeWon);
  nodes[size_t(l)].state = static_cast<uint16_t>((nodes[size_t(l)].state & ~kNodeWon) | kNodeLost);
  if (!played) {
    match.state |= kNodePlayed;
    count_one(step.change, false, k.fic, match.venue);
  }
  match.result = r;
  // Both entries are copied out before anything moves, because carry writes into the same arrays.
  const EntryRecord won = entry_of(nodes[size_t(w)]);
  const DrawNode lost_node = nodes[size_t(l)];
  const EntryRecord lost{lost_node.player, lost_node.partner, 0};
  const Place loser = loser_place(work, k.fic, match);
  bool ok = true;
  if (changed) {
    // The new winner takes the old one's way from this match on, the new
    // loser the old loser's.
    if (loser) {
      // carry tests a FIC place only when it arrives there from another place, so the first one
      // has to be tested here.
      if (loser.fic && ((*loser.nodes)[size_t(loser.index)].state & kDecided) != 0) ok = false;
      if (ok) ok = carry(work, loser, lost, false);
    }
    // Starts at the match node, where the old winner stood. If A had beaten B and won the next
    // match too, B now replaces A in both nodes, and the later scores and marks stay as entered.
    if (ok) ok = carry(work, {nm.nodes, k.fic, nm.index}, won, true);
  } else {
    // For a first result, or a new score with the same winner, it is enough to fill the two places
    // directly behind the match.
    put_entry(match, won, true);
    if (loser) put_entry((*loser.nodes)[size_t(loser.index)], lost, false);
  }
  // The half-changed copy is dropped here and m has not been touched.
  if (!ok) {
    step = ResultStep{};
    step.answer = ResultAnswer::kCantErase;
    return step;
  }
  m = std::move(work);
  step.answer = ResultAnswer::kStored;
  return step;
}

std::vector<MatchKey> played_matches_changed_by(const Draw& m, const MatchKey& k, int winner,
                                                const MatchResult& r) {
  std::vector<MatchKey> out;
  Draw after = m;
  // A refused or unchanged result gives an empty list as well, so an empty list does not tell that
  // the result would be accepted.
  if (apply_result(after, k, winner, r).answer != ResultAnswer::kStored) return out;
  auto same = [](const EntryRecord& a, const EntryRecord& b) {
    return a.player == b.player && a.partner == b.partner;
  };
  for (const bool fic : {false, true}) {
    if (m.groups && !fic) continue;  // a group result moves nobody
    std::vector<int> numbers;
    for (const DrawNode& n : fic ? m.fic : m.main)
      if (n.match > 0 && (n.state & kNodePlayed) != 0) numbers.push_back(n.match);
    // The numbers are listed from the highest down, first for the main draw and then for the FIC.
    std::sort(numbers.begin(), numbers.end(), std::greater<>());
    for (const int number : numbers) {
      const MatchKey other{fic, number};
      if (other == k) continue;
      MatchView before;
      MatchView now;
      if (!match_view(m, other, before) || !match_view(after, other, now)) continue;
      // Only player and partner are compared, side by side, so a different seed alone does not
      // list a match.
      if (!same(before.side[0], now.side[0]) || !same(before.side[1], now.side[1]))
        out.push_back(other);
    }
  }
  return out;
}

ResultWrite store_result(EventRecord& ev, DrawData& d, const MatchKey& k, int winner,
                         const MatchResult& r) {
  ResultWrite out;
  Draw m;
  if (!draw_decode(ev, d, m)) {
    out.answer = ResultAnswer::kNotReady;
    return out;
  }
  const ResultStep step = apply_result(m, k, winner, r);
  out.answer = step.answer;
  if (step.answer != ResultAnswer::kStored && step.answer != ResultAnswer::kErased) return out;
  // The new image starts as a copy of d, and d itself is replaced only after the save.
  DrawData next = d;
  draw_encode(m, next);
  EventRecord e = ev;
  e.status = static_cast<uint8_t>(e.status | (k.fic ? kStatusFicResults : kStatusMainResults));
  DataChange change;
  const std::string match = event_label(ev, k.fic) + " match " + std::to_string(k.number);
  change.describe(step.answer == ResultAnswer::kErased
                      ? "Result erased: " + match
                      : "Result: " + match + ", " + result_words(r));
  // Both the save and the commit must succeed. If either fails, ev and d keep their old contents
  // and written is false, while answer still says kStored or kErased, so a caller has to look at
  // both.
  if (!event_save_draw_counted(e, next, step.change) || !change.commit()) {
    out.written = false;
    return out;
  }
  ev = e;
  d = std::move(next);
  return out;
}

// Group matches come in the order of their groups and without a readiness test. Knockout matches
// are listed only when both sides are known, highest number first.
std::vector<int> ready_matches(const Draw& m, bool fic, bool unplayed_only) {
  std::vector<int> out;
  if (m.groups && !fic) {
    for (const GroupRecord& g : m.group)
      for (int i = 0; i < group_match_count(g); ++i) {
        const MatchRecord& mr = g.match[size_t(i)];
        if (mr.event_match <= 0) continue;
        if (unplayed_only && (mr.flags & kMatchPlayed) != 0) continue;
        out.push_back(mr.event_match);
      }
    return out;
  }
  const std::vector<DrawNode>& nodes = fic ? m.fic : m.main;
  for (const DrawNode& n : nodes) {
    if (n.match <= 0) continue;
    if (unplayed_only && (n.state & kNodePlayed) != 0) continue;
    if (match_ready(m, {fic, n.match}) == AppError::kOk) out.push_back(n.match);
  }
  std::sort(out.begin(), out.end(), std::greater<>());
  return out;
}

}  // namespace kv

/*
 * Turns a stored draw into parts ready to show. bracket_layout takes the groups, the sections or
 * the single tree, hands each tree to knockout_part and each group to group_part, and adds the FIC
 * last when it has nodes. knockout_part works in passes that build on each other: rows first, then
 * byes and empty places, then matches, then the places still waiting for a winner. Both kinds of
 * part share side_of for who stands where and set_result for the outcome.
 */
#include "logic/bracket_layout.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "data/draw_kind.h"
#include "data/section_list.h"
#include "logic/draw_texts.h"

namespace kv {

namespace {

// log2 of a power of two; -1 for anything else.
int exact_log2(int n) {
  // n & (n - 1) clears the lowest set bit, so for a positive n it is zero only at powers of two: 8
  // & 7 is 0, 6 & 5 is 4.
  if (n <= 0 || (n & (n - 1)) != 0) return -1;
  int k = 0;
  while ((1 << k) < n) ++k;
  return k;
}

std::string trimmed(std::string_view s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  const size_t b = s.find_last_not_of(' ');
  return std::string(s.substr(a, b - a + 1));
}

// A stored name of fixed width, without its padding.
std::string stored_name(const char* text, size_t size) {
  // A name that fills its field may have no terminating zero, so strnlen bounds the read by the
  // field's size.
  return trimmed(std::string_view(text, strnlen(text, size)));
}

std::string joined(std::string a, const std::string& b) {
  if (a.empty()) return b;
  if (!b.empty()) a += " " + b;
  return a;
}

// The stored number covers three cases: a loser placeholder yields only loser_of, a positive
// number a player with partner and seed, and anything else leaves the side unknown.
BracketSide side_of(int16_t player, int16_t partner, int seed) {
  BracketSide s;
  if (is_loser_placeholder(player)) {
    s.loser_of = placeholder_match(player);
  } else if (player > 0) {
    s.player = player;
    s.partner = partner;
    s.seed = seed;
  }
  return s;
}

BracketSide side_of(const DrawNode& n) {
  return side_of(n.player, n.partner, n.seed);
}

// The winner stays -1 until the match is played, whatever the caller passes; the stored result is
// copied either way. Walk-over and retirement are read back from the score text, so a change to
// what score_text writes has to be matched here.
void set_result(BracketMatch& m, bool played, int winner, const MatchResult& r) {
  m.played = played;
  m.winner = played ? winner : -1;
  m.result = r;
  if (!played) return;
  m.score = trimmed(score_text(r));
  m.walk_over = m.score == "WALK OVER";
  m.retired = !m.walk_over && !m.score.empty() && m.score.back() == 'F';
}

BracketPart knockout_part(std::span<const DrawNode> tree, int first, BracketPartKind kind,
                          bool fic) {
  BracketPart part;
  part.kind = kind;
  part.fic = fic;
  const int size = static_cast<int>(tree.size());
  // A tree of L lines has 2L - 1 nodes: 7 nodes give 4 lines and depth 2. The division rounds
  // down, so 8 nodes give 4 as well; the second test turns them away, and the part goes back
  // without places.
  const int depth = exact_log2((size + 1) / 2);
  if (depth < 0 || size != 2 * (1 << depth) - 1) return part;
  part.rows = size;
  part.columns = depth + 1;
  part.places.resize(size_t(size));
  // Heap index i, at level d (0 the final) and k-th of its level, stands on
  // row (2k + 1) 2^(depth - d) - 1.
  std::vector<int> row_of(static_cast<size_t>(size));
  for (int d = 0; d <= depth; ++d) {
    const int start = (1 << d) - 1;
    for (int k = 0; k < (1 << d); ++k) {
      const int i = start + k;
      // With 4 lines (depth 2) the final lands on row 3, the two places of level 1 on rows 1 and
      // 5, and the lines on rows 0, 2, 4 and 6.
      const int row = (2 * k + 1) * (1 << (depth - d)) - 1;
      row_of[size_t(i)] = row;
      BracketPlace& p = part.places[size_t(row)];
      p.column = depth - d;
      p.row = row;
      // The index counts from the start of the draw's whole node array, not from the start of this
      // section's tree.
      p.node = first + i;
      p.side = side_of(tree[size_t(i)]);
    }
  }
  // Below a place that holds no match, nothing is played: an entry there
  // has a bye, and the places under it stay empty.
  for (int i = 0; i < size; ++i) {
    const int a = 2 * i + 1;
    if (a >= size) continue;
    BracketPlace& p = part.places[size_t(row_of[size_t(i)])];
    // Heap order visits a parent before its children, so emptiness marked here reaches down to the
    // lines in this one pass.
    const bool empty_above = p.empty;
    if (tree[size_t(i)].match == 0 || empty_above) {
      if (!empty_above && (p.side.known() || p.side.loser_of != 0)) p.bye = true;
      if (!p.bye && !empty_above && !p.side.known()) p.empty = true;
      for (int c : {a, a + 1}) part.places[size_t(row_of[size_t(c)])].empty = true;
    }
  }
  // The matches, column by column from the first round, top to bottom.
  for (int d = depth - 1; d >= 0; --d) {
    const int start = (1 << d) - 1;
    for (int k = 0; k < (1 << d); ++k) {
      const int i = start + k;
      const DrawNode& n = tree[size_t(i)];
      BracketPlace& p = part.places[size_t(row_of[size_t(i)])];
      if (n.match == 0 || p.empty) continue;
      BracketMatch m;
      m.number = n.match;
      m.round = n.round;
      m.column = p.column;
      m.row = p.row;
      m.place = p.row;
      for (int s = 0; s < 2; ++s) {
        const int c = 2 * i + 1 + s;
        m.from[s] = row_of[size_t(c)];
        m.side[s] = side_of(tree[size_t(c)]);
        const DrawNode& child = tree[size_t(c)];
        // The child's own match feeds this side only while its place has neither a player nor a
        // loser to wait for.
        if (!m.side[s].known() && m.side[s].loser_of == 0 && child.match != 0)
          m.side[s].winner_of = child.match;
        if (part.places[size_t(m.from[s])].empty) m.side[s].bye = true;
      }
      const bool played = (n.state & kNodePlayed) != 0;
      // The win is recorded on the children's nodes, so the second child's flag alone tells the
      // two sides apart; set_result ignores it while the match is unplayed.
      set_result(m, played, (tree[size_t(2 * i + 2)].state & kNodeWon) != 0 ? 1 : 0, n.result);
      m.ready = m.side[0].known() && m.side[1].known();
      m.venue = n.venue;
      m.date = n.date;
      m.time = n.time;
      m.court = n.court;
      p.match = static_cast<int>(part.matches.size());
      part.matches.push_back(m);
    }
  }
  // A place still waiting for a match's winner says which.
  for (BracketPlace& p : part.places)
    if (p.match >= 0 && !p.side.known() && p.side.loser_of == 0)
      p.side.winner_of = part.matches[size_t(p.match)].number;
  return part;
}

BracketPart group_part(const GroupRecord& g, uint32_t method, const PlayerBefore& before) {
  BracketPart part;
  part.kind = BracketPartKind::kGroup;
  part.number = g.number;
  part.title = "Group " + std::to_string(g.number);
  const int n = group_player_count(g);
  for (int i = 0; i < n; ++i) {
    const EntryRecord& e = g.slots[size_t(i)];
    part.players.push_back(side_of(e.player, e.partner, e.seed));
  }
  part.cells.assign(size_t(n), std::vector<GroupCell>(size_t(n)));
  for (int k = 0; k < group_match_count(g); ++k) {
    const MatchRecord& r = g.match[size_t(k)];
    // Slots count from 1. A match with an unusable pair of slots is skipped, so its followers get
    // a lower index in the part than they have in the group.
    if (r.slot_a < 1 || r.slot_a > n || r.slot_b < 1 || r.slot_b > n || r.slot_a == r.slot_b)
      continue;
    BracketMatch m;
    m.number = r.event_match;
    m.round = g.number;
    m.side[0] = part.players[size_t(r.slot_a - 1)];
    m.side[1] = part.players[size_t(r.slot_b - 1)];
    const bool played = (r.flags & kMatchPlayed) != 0 && r.winner != 0;
    set_result(m, played, r.winner == r.slot_b ? 1 : 0, r.result);
    m.ready = true;
    m.venue = r.venue;
    m.date = r.day;
    m.time = r.time;
    m.court = r.court;
    const int index = static_cast<int>(part.matches.size());
    part.matches.push_back(m);
    // Each match fills two mirrored cells: slots 1 and 3 write cells[0][2] and cells[2][0], with
    // the games told from the other side in the second.
    for (auto [i, j] : {std::pair{r.slot_a, r.slot_b}, std::pair{r.slot_b, r.slot_a}}) {
      GroupCell& c = part.cells[size_t(i - 1)][size_t(j - 1)];
      if (c.match >= 0) continue;  // the first match of a pair, as the sheets take it
      c.match = index;
      c.games = group_score_text(g, i, j);
      c.won = played && r.winner == i;
    }
  }
  const PlayerBefore order = before ? before : [](int a, int b) { return a < b; };
  part.standings_played = standings(part.standings, g, method, order);
  return part;
}

}  // namespace

int BracketPart::place_at(int column, int row) const {
  // Each row of a knockout part holds one place, so the row is the index itself and just the
  // column needs checking. A group has no places and gets -1 for any row.
  if (row < 0 || row >= static_cast<int>(places.size())) return -1;
  return places[size_t(row)].column == column ? row : -1;
}

BracketLayout bracket_layout(const EventRecord& e, const Draw& d, uint32_t score_method,
                             const PlayerBefore& before) {
  BracketLayout out;
  out.doubles = e.type[0] == 'D';
  out.groups = d.groups;
  out.draw_kind = d.draw_kind;
  if (!d.drawn()) return out;
  const std::string event_title =
      joined(stored_name(e.name1, sizeof e.name1), stored_name(e.name2, sizeof e.name2));
  if (d.groups) {
    for (const GroupRecord& g : d.group) out.parts.push_back(group_part(g, score_method, before));
  } else if (d.sections) {
    const DrawKind kind = static_cast<DrawKind>(d.draw_kind);
    for (const SectionInfo& s : section_list(d.main)) {
      // A section that would run past the stored nodes ends the loop, since subspan needs a range
      // inside the array; the sections before it are kept.
      if (size_t(s.first) + s.nodes > d.main.size()) break;
      const std::span<const DrawNode> tree = std::span(d.main).subspan(s.first, s.nodes);
      BracketPart part = knockout_part(
          tree, s.first, s.number == 1 ? BracketPartKind::kMain : BracketPartKind::kSection, false);
      part.number = s.number;
      part.title = section_title(d.main, s, kind);
      out.parts.push_back(std::move(part));
    }
  } else {
    BracketPart part = knockout_part(d.main, 0, BracketPartKind::kMain, false);
    part.number = 1;
    part.title = event_title;
    out.parts.push_back(std::move(part));
  }
  if (!d.fic.empty()) {
    BracketPart part = knockout_part(d.fic, 0, BracketPartKind::kFic, true);
    part.number = 1;
    part.title = joined(stored_name(e.fic_name1, sizeof e.fic_name1),
                        stored_name(e.fic_name2, sizeof e.fic_name2));
    if (part.title.empty()) part.title = "Feed-in Consolation";
    out.parts.push_back(std::move(part));
  }
  return out;
}

}  // namespace kv

// Edit Draw: the rows of a knockout tree or of round robin groups for the
// grid editor, and the way back into the draw.

#include "draw/edit_draw.h"

#include <algorithm>

#include "admin/pick_lists.h"
#include "data/bytes.h"
#include "data/draw.h"
#include "data/draw_kind.h"
#include "data/group_record.h"
#include "ui/palette.h"

namespace kv {

namespace {

// Walks a tree in bracket order keeping the level bit, the bar mask and the
// half of the draw, as the rows' bracket figures need them: the level mask
// of a row has a bit for every match its line meets (the lowest its own
// first match), the bar mask a bit for every column in which a winner's
// line passes down beside it.
class BracketWalk {
 public:
  BracketWalk(std::span<const DrawNode> tree, std::vector<GridRow>& out)
      : tree_(tree), size_(static_cast<int>(tree.size())), out_(out) {}

  void run() {
    if (size_ == 0) return;
    if (holds_entry(0)) {
      emit(0, 0);
      return;
    }
    side_ = kGridUpper;
    level_ = 2;
    upper(1, 2);
    side_ = kGridLower;
    lower(2, level_);
  }

 private:
  bool holds_entry(int n) const { return (tree_[static_cast<size_t>(n)].state & kNodePlaced) != 0; }
  // A node the walk goes down from: inside the tree, with children.
  bool has_children(int n) const { return 2 * n + 1 < size_; }

  void emit(int n, uint32_t levels) {
    const DrawNode& node = tree_[static_cast<size_t>(n)];
    GridRow r;
    r.source = n;
    r.player = node.player;
    r.partner = node.partner;
    r.seed = node.seed;
    r.number = bars_;
    r.group = levels;
    r.flags = side_;
    if (node.state & (kNodeWon | kNodeLost)) r.flags |= kGridLocked;
    r.home_player = node.player;
    out_.push_back(r);
  }

  void upper(int n, uint32_t a) {
    if (n >= size_) return;
    if (holds_entry(n)) return emit(n, a);
    if (!has_children(n)) return;
    const uint32_t c = level_;
    level_ = 2 * c;
    upper(2 * n + 1, 2 * c);
    bars_ |= level_;
    upper(2 * n + 2, a | level_);
    level_ = c;
    bars_ &= ~(2 * c);
  }

  void lower(int n, uint32_t a) {
    if (n >= size_) return;
    if (holds_entry(n)) return emit(n, a);
    if (!has_children(n)) return;
    const uint32_t d = level_;
    level_ = 2 * d;
    bars_ |= 2 * d;
    lower(2 * n + 1, a | 2 * d);
    bars_ &= ~(2 * d);
    lower(2 * n + 2, 2 * d);
    level_ = d;
  }

  std::span<const DrawNode> tree_;
  int size_;
  std::vector<GridRow>& out_;
  uint32_t level_ = 0;
  uint32_t bars_ = 0;
  uint8_t side_ = 0;
};

// A group slot as a row's source.
int slot_source(int group, int slot) {
  return group * kGroupSlots + slot;
}

bool slot_has_result(const GroupRecord& g, int slot_number) {
  const int matches = group_match_count(g);
  for (int m = 0; m < matches; ++m) {
    const MatchRecord& match = g.match[static_cast<size_t>(m)];
    if ((match.slot_a == slot_number || match.slot_b == slot_number) && match.winner != 0)
      return true;
  }
  return false;
}

// The records of the main block, as many as the count and the bytes allow.
Draw decode(const DrawData& draw) {
  Draw m;
  (void)draw_decode_stored(draw, m);
  return m;
}

void show_details(int player, int partner) {
  show_player_details(player, partner, palette().browse);
}

}  // namespace

std::vector<GridRow> knockout_grid_rows(std::span<const DrawNode> tree) {
  std::vector<GridRow> rows;
  BracketWalk(tree, rows).run();
  return rows;
}

std::vector<GridRow> group_grid_rows(std::span<const GroupRecord> groups) {
  std::vector<GridRow> rows;
  for (size_t gi = 0; gi < groups.size(); ++gi) {
    const GroupRecord& g = groups[gi];
    const int players = group_player_count(g);
    for (int k = 0; k < players; ++k) {
      const EntryRecord& e = g.slots[static_cast<size_t>(k)];
      GridRow r;
      r.source = slot_source(static_cast<int>(gi), k);
      r.player = e.player;
      r.partner = e.partner;
      r.seed = e.seed;
      r.number = static_cast<uint32_t>(k + 1);
      r.group = g.number;
      r.flags = kGridGroup;
      if (k == 0) r.flags |= kGridFirstSlot;
      if (k == players - 1 && k != 0) r.flags |= kGridLastSlot;
      if (slot_has_result(g, k + 1)) r.flags |= kGridLocked;
      r.home_player = e.player;
      rows.push_back(r);
    }
  }
  return rows;
}

std::vector<GridRow> draw_grid_rows(const EventRecord& event, const DrawData& draw) {
  const DrawKindFacts* kind = draw_kind_facts(draw.draw_kind);
  if (kind == nullptr || draw.draw_kind != event.draw_kind) return {};
  switch (kind->shape) {
    case DrawShape::kTree:
    case DrawShape::kMastersTree:
      return knockout_grid_rows(decode(draw).main);
    case DrawShape::kSections: {
      // The main section comes first, a whole tree of the event's draw size.
      const std::vector<DrawNode> nodes = decode(draw).main;
      const size_t main = event.draw_size > 0 ? 2 * static_cast<size_t>(event.draw_size) - 1 : 0;
      return knockout_grid_rows(
          std::span<const DrawNode>(nodes).first(std::min(main, nodes.size())));
    }
    case DrawShape::kGroups:
      return group_grid_rows(decode(draw).group);
    default:
      return {};
  }
}

void store_grid_rows(std::span<const GridRow> rows, DrawData& draw) {
  Draw m;
  if (!draw_decode_stored(draw, m)) return;
  for (const GridRow& r : rows) {
    if (r.source < 0) continue;
    if (m.groups) {
      const auto gi = static_cast<size_t>(r.source / kGroupSlots);
      const auto k = static_cast<size_t>(r.source % kGroupSlots);
      if (gi < m.group.size()) m.group[gi].slots[k] = {r.player, r.partner, r.seed};
    } else if (static_cast<size_t>(r.source) < m.main.size()) {
      DrawNode& n = m.main[static_cast<size_t>(r.source)];
      n.player = r.player;
      n.partner = r.partner;
      n.seed = static_cast<uint8_t>(r.seed);
    }
  }
  draw_encode_stored(m, draw);
}

int edit_draw_grid(const EventRecord& event, DrawData& draw) {
  Grid grid;
  grid.rows = draw_grid_rows(event, draw);
  if (run_grid(grid, show_details) != 1) return -1;
  store_grid_rows(grid.rows, draw);
  return 1;
}

}  // namespace kv

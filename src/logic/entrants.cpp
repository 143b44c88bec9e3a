/*
 * Finds who can still reach a place by walking down from it through undecided matches. Walk::visit
 * descends with match_child, and jumps with match_node from a loser placeholder to the main-draw
 * match it names, collecting entries until the limit is reached.
 */
#include "logic/entrants.h"

#include <algorithm>

namespace kv {

namespace {

const std::vector<DrawNode>& block(const Draw& m, bool fic) {
  return fic ? m.fic : m.main;
}

struct Walk {
  const Draw& m;
  size_t most;
  std::vector<EntryRecord> out;
  std::vector<char> seen_main, seen_fic;

  void visit(bool fic, int i) {
    const std::vector<DrawNode>& nodes = block(m, fic);
    if (i < 0 || i >= static_cast<int>(nodes.size()) || out.size() >= most) return;
    std::vector<char>& seen = fic ? seen_fic : seen_main;
    // The marks, kept apart for the main array and the FIC, keep a node reached by two ways from
    // being walked twice and end the walk if links form a circle.
    if (seen[size_t(i)]) return;
    seen[size_t(i)] = 1;
    const DrawNode& n = nodes[size_t(i)];
    if (n.player > 0) {
      if (n.state & kNodeLost) return;
      const bool known = std::any_of(out.begin(), out.end(),
                                     [&](const EntryRecord& e) { return e.player == n.player; });
      if (!known) out.push_back({n.player, n.partner, n.seed});
      return;
    }
    // A placeholder refers to a main match even when it stands in the FIC, hence the false.
    if (is_loser_placeholder(n.player)) {
      visit(false, match_node(m, false, placeholder_match(n.player)));
      return;
    }
    if (n.match != 0 && (n.state & kNodePlayed) == 0) {
      visit(fic, match_child(m, fic, i, 0));
      visit(fic, match_child(m, fic, i, 1));
    }
  }
};

}  // namespace

int match_child(const Draw& m, bool fic, int node, int which) {
  const std::vector<DrawNode>& nodes = block(m, fic);
  if (node < 0 || node >= static_cast<int>(nodes.size())) return -1;
  int first = 0;
  int size = static_cast<int>(nodes.size());
  if (!fic && size_t(node) < m.tree_first.size() && size_t(node) < m.tree_size.size()) {
    first = m.tree_first[size_t(node)];
    size = m.tree_size[size_t(node)];
  }
  // Trees are heaps relative to their first node: with first 63, node 64 and which 1, c is 4 and
  // the child is node 67.
  const int c = 2 * (node - first) + 1 + (which != 0 ? 1 : 0);
  return c < size ? first + c : -1;
}

int match_node(const Draw& m, bool fic, int number) {
  if (number <= 0) return -1;
  const std::vector<DrawNode>& nodes = block(m, fic);
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].match == number) return static_cast<int>(i);
  return -1;
}

std::vector<EntryRecord> place_entrants(const Draw& m, bool fic, int node, size_t most) {
  Walk w{m, most, {}, std::vector<char>(m.main.size(), 0), std::vector<char>(m.fic.size(), 0)};
  w.visit(fic, node);
  return std::move(w.out);
}

}  // namespace kv

/*
 * Builds single-elimination trees held as flat arrays, where node v has children 2v+1 and 2v+2 and
 * the last N nodes are the lines. The list is sorted and shuffled first, then the tree is filled
 * in a fixed order: seed places, byes to seeds, spread of the other byes, remaining entries. These
 * steps communicate through each node's state and player; a leaf with state 0 and no player is
 * free. Numbering comes last, since it turns empty nodes into matches and wipes the marks left by
 * the filling.
 */
#include "logic/knockout.h"

#include <algorithm>
#include <new>
#include <utility>

namespace kv {

namespace {

int seed_key(const EntryRecord& e) {
  return e.seed > 0 ? e.seed : 32767;
}

int log2_of(int n) {
  int l = 0;
  while ((1 << l) < n) ++l;
  return l;
}

bool has_entry(const DrawNode& n) {
  return n.player != 0;
}

// Left children have odd indices, so 3 pairs with 4. The root has no sibling and yields -1, which
// free_leaf rejects but a direct index must not use.
int sibling(int node) {
  return (node & 1) ? node + 1 : node - 1;
}

void put_entry(DrawNode& n, const EntryRecord& e) {
  n.player = e.player;
  n.partner = e.partner;
  n.seed = static_cast<uint8_t>(std::clamp<int>(e.seed, 0, 255));
  n.state = kNodeEntryPlaced;
}

// The source keeps its state, so it still does not count as free once its entry has gone; a caller
// that needs another mark sets it itself.
void move_entry(DrawNode& to, DrawNode& from) {
  to.player = from.player;
  to.partner = from.partner;
  to.seed = from.seed;
  to.state = kNodeEntryPlaced;
  from.player = 0;
  from.partner = 0;
  from.seed = 0;
}

bool free_leaf(std::span<const DrawNode> tree, int node) {
  return node >= 0 && node < static_cast<int>(tree.size()) && tree[node].state == 0 &&
         !has_entry(tree[node]);
}

// A free leaf for an entry that stands where a bye has to go; -1 when none.
int free_leaf_for_move(std::span<const DrawNode> tree, std::span<const int16_t> spare_places) {
  const int first_leaf = tree_leaves(tree) - 1;
  for (int16_t p : spare_places)
    if (p >= first_leaf && free_leaf(tree, p)) return p;
  const int size = static_cast<int>(tree.size());
  for (int x = first_leaf; x < size; ++x)
    if (free_leaf(tree, x) && free_leaf(tree, sibling(x))) return x;
  for (int x = first_leaf; x < size; ++x)
    if (free_leaf(tree, x)) return x;
  return -1;
}

}  // namespace

int draw_size_for(int entries) {
  int n = 1;
  while (n < entries) n *= 2;
  return n;
}

int sort_and_renumber_seeds(std::span<EntryRecord> list) {
  // The stable sort keeps equal seeds in list order before they are renumbered: 1, 1, 4, 0 becomes
  // 1, 2, 3, 0.
  std::stable_sort(list.begin(), list.end(), [](const EntryRecord& a, const EntryRecord& b) {
    return seed_key(a) < seed_key(b);
  });
  int k = 0;
  while (k < static_cast<int>(list.size()) && list[k].seed > 0) {
    list[k].seed = static_cast<int16_t>(k + 1);
    ++k;
  }
  return k;
}

bool entry_count_refused(int count, int most, std::vector<std::string_view>& messages) {
  if (count < 2) {
    messages.push_back(kTooFewEntriesMessage);
    return true;
  }
  if (most > 0 && count > most) {
    messages.push_back(kTooManyEntriesMessage);
    return true;
  }
  return false;
}

// Seeds past the limit still carry their numbers in the list here; shuffle_unseeded, given the
// returned count, sets them to 0.
int keep_seeds(std::span<EntryRecord> list, int allowed, std::vector<std::string_view>& messages) {
  const int seeds = sort_and_renumber_seeds(list);
  if (seeds <= allowed) return seeds;
  messages.push_back(kTooManySeedsMessage);
  return allowed;
}

void shuffle_entries(std::span<EntryRecord> part, DrawRandom& rng) {
  const int n = static_cast<int>(part.size());
  if (n < 2) return;
  const int places = n == 2 ? 1 : n;
  for (int i = 0; i < places; ++i) std::swap(part[i], part[rng.next() % n]);
}

void shuffle_unseeded(std::span<EntryRecord> list, int seeds, DrawRandom& rng) {
  std::span<EntryRecord> part = list.subspan(std::min<size_t>(seeds, list.size()));
  shuffle_entries(part, rng);
  for (EntryRecord& e : part) e.seed = 0;
}

void tree_init_positions(std::span<DrawNode> tree) {
  for (size_t i = 0; i < tree.size(); ++i) tree[i].position = static_cast<int16_t>(i);
}

void place_on_seed_places(std::span<DrawNode> tree, std::span<const int16_t> places,
                          std::span<const EntryRecord> entries) {
  const size_t size = tree.size();
  const size_t count = std::min(places.size(), entries.size());
  for (size_t i = 0; i < count; ++i) {
    // A negative place becomes a huge size_t here, so the one test below drops it along with
    // places past the end.
    const size_t at = static_cast<size_t>(places[i]);
    if (at >= size) continue;
    // In a 127-node tree an entry on node 15 blocks nodes 31-32 and then 63-66, which takes four
    // lines away from the later steps.
    put_entry(tree[at], entries[i]);
    // Block the whole subtree: at depth d it spans (at+1)*2^d - 1 onwards, 2^d nodes.
    for (size_t width = 2, start = 2 * at + 1; start < size; start = 2 * start + 1, width *= 2)
      for (size_t j = start; j < start + width && j < size; ++j) tree[j].state = kNodeBlocked;
  }
}

int give_byes_to_seeds(std::span<DrawNode> tree, int seeds, int byes,
                       std::span<const int16_t> spare_places) {
  const int size = static_cast<int>(tree.size());
  const int first_leaf = tree_leaves(tree) - 1;
  if (first_leaf == 0) return 0;
  int used = 0;
  for (int s = 1; s <= seeds && used < byes; ++s) {
    int leaf = -1;
    for (int x = first_leaf; x < size; ++x)
      if (has_entry(tree[x]) && tree[x].seed == s) {
        leaf = x;
        break;
      }
    // A seed standing above the leaves, as in the Masters, is not found and takes no bye here.
    if (leaf < 0) continue;
    const int beside = sibling(leaf);
    if (has_entry(tree[beside])) {
      const int to = free_leaf_for_move(tree, spare_places);
      if (to < 0) continue;
      move_entry(tree[to], tree[beside]);
    }
    // The seed goes up to the parent, past its first match. Its old leaf keeps the placed state
    // and the neighbour is blocked, so neither looks free to later steps, and number_level clears
    // both.
    tree[beside].state = kNodeBlocked;
    move_entry(tree[(leaf - 1) / 2], tree[leaf]);
    ++used;
  }
  return used;
}

void spread_byes(std::span<DrawNode> tree, int byes, DrawRandom& rng) {
  const int leaves = tree_leaves(tree);
  if (leaves < 2 || byes <= 0) return;
  const int size = static_cast<int>(tree.size());
  const int first_leaf = leaves - 1;
  // occupied[v]: leaves below node v whose state is not 0.
  std::vector<int> occupied(size, 0);
  // Walking from the last node back means both children are counted before their parent.
  for (int v = size - 1; v >= 0; --v)
    occupied[v] =
        v >= first_leaf ? (tree[v].state != 0) : occupied[2 * v + 1] + occupied[2 * v + 2];
  for (int b = 0; b < byes; ++b) {
    int v = 0;
    while (2 * v + 1 < first_leaf) {  // children are not yet the leaves
      const int upper = occupied[2 * v + 1];
      const int lower = occupied[2 * v + 2];
      if (upper < lower)
        v = 2 * v + 1;
      else if (lower < upper)
        v = 2 * v + 2;
      else
        v = rng.coin() ? 2 * v + 2 : 2 * v + 1;
    }
    int added = 0;
    for (int x : {2 * v + 1, 2 * v + 2}) {
      added += tree[x].state == 0;
      tree[x].state = kNodeByePair;
    }
    // Adds the change to the pair's parent and its ancestors so that the next bye sees it. The
    // leaves' own counts go stale, but the descent stops before reading them.
    for (int u = v;; u = (u - 1) / 2) {
      occupied[u] += added;
      if (u == 0) break;
    }
  }
}

std::vector<int> arrival_places(std::span<const DrawNode> tree, int count) {
  const int size = static_cast<int>(tree.size());
  std::vector<int> places;
  for (int x = tree_leaves(tree) - 1; x < size && static_cast<int>(places.size()) < count; ++x) {
    const DrawNode& leaf = tree[x];
    if (leaf.state == 0) {
      places.push_back(x);
    } else if (leaf.state == kNodeByePair && x > 0) {
      // In a tree of two or more lines the first leaf has an odd index, so a pair is met at its
      // odd leaf and the skip below passes the even one.
      places.push_back((x - 1) / 2);
      if (x & 1) ++x;  // the pair's other leaf
    }
  }
  return places;
}

int place_unseeded(std::span<DrawNode> tree, std::span<const EntryRecord> entries) {
  const std::vector<int> places = arrival_places(tree, static_cast<int>(entries.size()));
  for (size_t i = 0; i < places.size(); ++i) put_entry(tree[places[i]], entries[i]);
  return static_cast<int>(places.size());
}

int number_level(std::span<DrawNode> nodes, int first, int level, int round, int next_match) {
  const int size = static_cast<int>(nodes.size());
  const int start = first + (1 << level) - 1;
  const int end = std::min(start + (1 << level), size);
  for (int i = end - 1; i >= start; --i) {
    DrawNode& n = nodes[i];
    // This test must come before the state test: placed entries also have a non-zero state and
    // would be wiped. A node with an entry takes no match number.
    if (has_entry(n)) continue;
    if (n.state != 0) {
      n = DrawNode{};
      continue;
    }
    n.round = static_cast<uint8_t>(round);
    n.match = static_cast<int16_t>(next_match);
    if (n.link > 0 && n.link < size) nodes[n.link].player = loser_placeholder(next_match);
    ++next_match;
  }
  return next_match;
}

int number_tree(std::span<DrawNode> nodes, int first, int leaves, int next_match) {
  const int depth = log2_of(leaves);
  // The final gets the first number and the highest round. With 8 full lines it is match 1 in
  // round 3, nodes 2 and 1 are matches 2 and 3 in round 2, and the result is 8.
  for (int level = 0; level <= depth; ++level)
    next_match = number_level(nodes, first, level, std::max(depth - level, 0), next_match);
  return next_match;
}

bool fill_knockout_tree(std::span<DrawNode> tree, std::span<const EntryRecord> list,
                        const KnockoutLayout& layout, DrawRandom& rng) {
  const SeedTable* table = seed_table(layout.table_size);
  if (!table || layout.table_size > tree_leaves(tree)) return false;
  if (layout.seeds < 0 || layout.seeds > layout.seed_places || layout.seed_places > table->count ||
      layout.seed_places > static_cast<int>(list.size()))
    return false;
  const std::array<int16_t, kMaxSeeds> places =
      seed_places(*table, layout.seeds, layout.seed_mode, rng);
  const std::span<const int16_t> all_places(places.data(), table->count);
  place_on_seed_places(tree, all_places.first(layout.seed_places), list.first(layout.seed_places));
  // Seeds must take their byes before the spread, which counts the leaves they occupy, and bye
  // pairs must be marked before place_unseeded looks for places.
  const int used =
      give_byes_to_seeds(tree, layout.seeds, layout.byes, all_places.subspan(layout.seed_places));
  spread_byes(tree, layout.byes - used, rng);
  const std::span<const EntryRecord> rest = list.subspan(layout.seed_places);
  return place_unseeded(tree, rest) == static_cast<int>(rest.size());
}

// For 11 entries the tree has 16 lines, 31 nodes and 5 byes, and number_tree returns 11, giving 10
// matches. Only seeds stand on seed places here, so both layout counts are equal. The list is
// already sorted and renumbered if allocation then fails.
KnockoutDraw draw_ta(std::span<EntryRecord> list, int seed_mode, DrawRandom& rng) {
  KnockoutDraw d;
  const int count = static_cast<int>(list.size());
  if (entry_count_refused(count, kMaxDrawSize, d.messages)) return d;
  const int n = draw_size_for(count);
  const int seeds = keep_seeds(list, seed_table_count(n), d.messages);
  if (!allocate_draw_nodes(d, 2 * n - 1)) return d;
  tree_init_positions(d.nodes);
  shuffle_unseeded(list, seeds, rng);
  const KnockoutLayout layout{n, seeds, seeds, n - count, seed_mode};
  if (!fill_knockout_tree(d.nodes, list, layout, rng)) {
    // Cannot happen for a sized TA tree; refuse rather than store a broken draw.
    d.nodes.clear();
    return d;
  }
  finish_draw(d, DrawKind::kTa, n, seeds, count, number_tree(d.nodes, 0, n) - 1);
  return d;
}

bool allocate_draw_nodes(KnockoutDraw& d, int count) {
  try {
    d.nodes.assign(static_cast<size_t>(count), DrawNode{});
  } catch (const std::bad_alloc&) {
    d.status = DrawStatus::kNoMemory;
    d.messages.push_back(kTreeAllocMessage);
    return false;
  }
  return true;
}

void finish_draw(KnockoutDraw& d, DrawKind kind, int draw_size, int seeds, int entries,
                 int matches) {
  finish_main_draw(d, kind, draw_size, seeds, entries, matches, static_cast<int>(d.nodes.size()),
                   kDrawNodeSize);
}

std::vector<EntryRecord> entries_from_draw(std::span<const DrawNode> nodes) {
  Draw m;
  m.main.assign(nodes.begin(), nodes.end());
  return draw_entries(m);
}

DrawOutcome knockout_outcome(const KnockoutDraw& d, const EventRecord& ev) {
  DrawOutcome out = main_draw_outcome(d, ev);
  // The nodes are copied only for a made draw, so a refused one adds no tree here.
  if (out.status == DrawStatus::kDrawn) out.draw.main = d.nodes;
  return out;
}

DrawOutcome ta_engine(const DrawInput& in) {
  return knockout_outcome(draw_ta(in.list, in.seed_mode, in.rng), in.event);
}

}  // namespace kv

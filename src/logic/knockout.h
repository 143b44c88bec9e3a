// The knockout draw engine: turns an entry list into a single-elimination
// tree of DrawNodes. The TA draw is built here in full; the other knockout
// kinds (Masters, Compass, KEL) size their trees and choose their seed
// places themselves and run the same steps through the building blocks
// below.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "data/draw_node.h"
#include "data/entry_record.h"
#include "logic/draw_engines.h"
#include "logic/draw_random.h"
#include "logic/seed_table.h"

namespace kv {

inline constexpr std::string_view kTreeAllocMessage = "Error allocating tree";

// A finished draw and the values the event record takes from it.
struct KnockoutDraw : MainDraw {
  std::vector<DrawNode> nodes;
};

// The TA knockout draw. The list is sorted by seed, its seeds renumbered
// 1, 2, 3 ... and its unseeded part shuffled; seed_mode is the configured
// Seed_mode.
KnockoutDraw draw_ta(std::span<EntryRecord> list, int seed_mode, DrawRandom& rng);

// The entry list of a stored knockout draw (undraw): every placed entry in
// node order, with the seed number the draw gave it.
std::vector<EntryRecord> entries_from_draw(std::span<const DrawNode> nodes);

// The engine outcome of a made knockout-family draw for the event ev: the
// record takes the draw's kind, size, seeds and block, a new draw's status
// (drawn, nothing else) and no FIC; the event's old main and FIC counts go
// and the draw's matches come. The byte after the status stays 0.
DrawOutcome knockout_outcome(const KnockoutDraw& d, const EventRecord& ev);

// The TA engine: draw_ta under the common engine contract.
DrawOutcome ta_engine(const DrawInput& in);

// ---- Building blocks shared by the knockout kinds ----
//
// A tree is a span of 2N - 1 nodes (N a power of two); for a draw made of
// several sections it is the section's part of the whole array, and node
// indices inside it are local to it.

// The smallest power of two not below entries (at least 1).
int draw_size_for(int entries);
// Leaves of a tree span.
inline int tree_leaves(std::span<const DrawNode> tree) {
  return static_cast<int>((tree.size() + 1) / 2);
}

// Sorts by seed (unseeded last) and renumbers the seeds 1, 2, 3 ...;
// returns the number of seeded entries. A seed below 1 counts as unseeded.
int sort_and_renumber_seeds(std::span<EntryRecord> list);

// The entry handling every main draw but the Masters starts with (the
// round robin's too): true, with the reason in messages, for fewer than two
// entries or more than `most` (0: no limit).
bool entry_count_refused(int count, int most, std::vector<std::string_view>& messages);
// sort_and_renumber_seeds, then at most `allowed` seeds kept, with the
// warning in messages when some are not; answers the seeds kept.
int keep_seeds(std::span<EntryRecord> list, int allowed, std::vector<std::string_view>& messages);
// Shuffles the entries after the first `seeds` and sets their seeds to 0.
void shuffle_unseeded(std::span<EntryRecord> list, int seeds, DrawRandom& rng);
// The shuffle itself: each place in turn swaps with a random place of the
// part; a part of two draws once, a smaller one is left alone.
void shuffle_entries(std::span<EntryRecord> part, DrawRandom& rng);

// Sets every node's position to its index in the tree.
void tree_init_positions(std::span<DrawNode> tree);
// Puts entries[i] on node places[i] (state placed) and blocks every node
// below it.
void place_on_seed_places(std::span<DrawNode> tree, std::span<const int16_t> places,
                          std::span<const EntryRecord> entries);
// Byes to the seeds standing on leaves, seed 1 first, while byes remain;
// returns the byes used. When the leaf beside a seed due a bye holds another
// entry, that entry first moves to a free leaf: the first of spare_places
// (the unused seed places, in seed order) that is free, else the first free
// leaf whose neighbour is free, else the first free leaf; with no free leaf
// at all the seed keeps its line and its bye is left for the spread.
int give_byes_to_seeds(std::span<DrawNode> tree, int seeds, int byes,
                       std::span<const int16_t> spare_places);
// Spreads byes over the leaves: each goes down the halves with fewer
// occupied leaves (a coin decides a tie, heads the lower half) and marks
// the pair it reaches as a bye pair.
void spread_byes(std::span<DrawNode> tree, int byes, DrawRandom& rng);
// The nodes that take the next `count` arrivals on a tree's leaves, from
// line 1 down: a free leaf takes one; at a bye pair it goes into the pair's
// parent and the pair's other leaf is passed over; other leaves are passed
// over. Fewer when the leaves run out.
std::vector<int> arrival_places(std::span<const DrawNode> tree, int count);
// Fills the free leaves from line 1 down, an entry of a bye pair going into
// the pair's parent; returns the number of entries placed.
int place_unseeded(std::span<DrawNode> tree, std::span<const EntryRecord> entries);

// Numbers one level of the tree starting at node `first` of `nodes` (level
// 0 is the tree's root), last node first, with the given round; clears nodes
// that hold no entry but have a state; a match with a link marks its loser's
// place. Returns the next free match number.
int number_level(std::span<DrawNode> nodes, int first, int level, int round, int next_match);
// Numbers a whole tree of `leaves` lines from its final; returns the next
// free match number.
int number_tree(std::span<DrawNode> nodes, int first, int leaves, int next_match = 1);

// How one tree is filled: the seed places of the SeedTable of table_size
// (the draw size for TA; a smaller table names nodes above the leaves), the
// number of real seeds at the head of the list, how many list entries stand
// on seed places (the seeds, or every place when unseeded entries fill the
// rest), and the byes to hand out.
struct KnockoutLayout {
  int table_size = 0;
  int seeds = 0;
  int seed_places = 0;
  int byes = 0;
  int seed_mode = 0;
};

// Seed places, seeds, byes to seeds, the spread of the other byes and the
// unseeded entries, on a tree whose positions are set. The list is sorted
// and shuffled already. False when the layout does not fit the tree or the
// entries do not fill it exactly.
bool fill_knockout_tree(std::span<DrawNode> tree, std::span<const EntryRecord> list,
                        const KnockoutLayout& layout, DrawRandom& rng);

// Makes d.nodes a zeroed array of `count` nodes; false (with the message
// and the memory status in d) when it cannot be had.
bool allocate_draw_nodes(KnockoutDraw& d, int count);
// Marks d as made with the figures the event record takes from it; the
// nodes are in d already.
void finish_draw(KnockoutDraw& d, DrawKind kind, int draw_size, int seeds, int entries,
                 int matches);

}  // namespace kv

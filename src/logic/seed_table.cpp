/*
 * Keeps a table of seed places for each power of two up to 512, computed at compile time, and
 * shuffles a copy of it for one draw. The seed mode picks a list of seed groups, and exchanges
 * stay inside a group, so seeds 1 and 2 keep their places in every mode.
 */
#include "logic/seed_table.h"

#include <algorithm>
#include <utility>

namespace kv {

namespace {

// Lines of seeds 1..16 for N lines, with Q = N / 4 and E = N / 8.
constexpr SeedTable make_table(int n) {
  const int q = n / 4;
  const int e = n / 8;
  const int lines[kMaxSeeds] = {1,     n,     q + 1,     3 * q, 2 * q, 2 * q + 1, q, 3 * q + 1,
                                e + 1, 7 * e, 3 * e + 1, 5 * e, 3 * e, 5 * e + 1, e, 7 * e + 1};
  SeedTable t;
  t.size = n;
  t.count = std::min(n, kMaxSeeds);
  for (int i = 0; i < t.count; ++i) t.nodes[i] = static_cast<int16_t>(lines[i] + n - 2);
  return t;
}

constexpr std::array<SeedTable, 10> kSeedTables = {
    make_table(1),  make_table(2),  make_table(4),   make_table(8),   make_table(16),
    make_table(32), make_table(64), make_table(128), make_table(256), make_table(512)};

// clang-format off
constexpr SeedGroup kMode0[] = {{1, 2, 0}, {3, 4, kPairSwap}, {5, 8, kFreeShuffle},
                                {9, 16, kFreeShuffle}};
constexpr SeedGroup kModePairs[] = {{1, 2, 0},   {3, 4, kPairSwap},   {5, 6, kPairSwap},
                                    {7, 8, kPairSwap},   {9, 10, kPairSwap}, {11, 12, kPairSwap},
                                    {13, 14, kPairSwap}, {15, 16, kPairSwap}};
constexpr SeedGroup kMode3[] = {{1, 2, 0}, {3, 8, kParityShuffle | kPairSwap},
                                {9, 16, kParityShuffle | kPairSwap}};
constexpr SeedGroup kMode5[] = {{1, 2, 0}, {3, 4, kPairSwap}, {5, 8, kParityShuffle | kPairSwap},
                                {9, 16, kParityShuffle | kPairSwap}};
// clang-format on

}  // namespace

const SeedTable* seed_table(int size) {
  for (const SeedTable& t : kSeedTables)
    if (t.size == size) return &t;
  return nullptr;
}

int seed_table_count(int size) {
  const SeedTable* t = seed_table(size);
  return t ? t->count : 0;
}

std::span<const SeedGroup> seed_mode_groups(int seed_mode) {
  switch (seed_mode) {
    case 1:
    case 2:
    case 4:
      return kModePairs;
    case 3:
      return kMode3;
    case 5:
      return kMode5;
    default:
      return kMode0;
  }
}

std::array<int16_t, kMaxSeeds> seed_places(const SeedTable& table, int seeds, int seed_mode,
                                           DrawRandom& rng) {
  std::array<int16_t, kMaxSeeds> places = table.nodes;
  const int count = table.count;
  for (const SeedGroup& g : seed_mode_groups(seed_mode)) {
    // The groups are in ascending order, so no later one can hold a seed either.
    if (g.first > seeds) break;
    const int f = g.last - g.first + 1;
    const int n = std::min(seeds - f, f);
    int16_t* p = places.data() + (g.first - 1);
    // Only places the table offers are ever exchanged.
    const int room = std::min(f, count - (g.first - 1));
    if (n <= 0 || room <= 0) continue;
    if ((g.ops & kFreeShuffle) && n > 1) {
      for (int i = 0; i < n; ++i) {
        const int j = rng.index_below(n);
        if (j != i && j < room && i < room) std::swap(p[i], p[j]);
      }
    }
    if ((g.ops & kParityShuffle) && n > 2) {
      for (int i = 0; i < n; ++i) {
        int j = rng.index_below(n);
        // Even offsets in a group lie in the upper half of the draw and odd ones in the lower, so
        // matching the parity of i keeps the exchange within one half: i = 1 with j = 2 becomes 3.
        // The adjusted j can reach n, which the next test catches.
        j = (i & 1) ? (j | 1) : (j & ~1);
        if (j < n && j != i && j < room && i < room) std::swap(p[i], p[j]);
      }
    }
    if (g.ops & kPairSwap) {
      for (int i = 0; i < n; i += 2) {
        // The partner place may be one without a seed: with three seeds, seed 3 can still move to
        // the place of seed 4 and so into the other half.
        if (i + 1 >= room) break;
        if (rng.coin()) std::swap(p[i], p[i + 1]);
      }
    }
  }
  return places;
}

}  // namespace kv

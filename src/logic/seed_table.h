// Where the seeds of a knockout draw stand, and how much they are shuffled.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "logic/draw_random.h"

namespace kv {

constexpr int kMaxSeeds = 16;
constexpr int kMaxDrawSize = 512;

// The seed places of one draw size N: how many seeds it takes and the node
// of each (node = line + N - 2, line 1 first on the sheet). Places beyond
// count are 0.
struct SeedTable {
  int size = 0;
  int count = 0;
  std::array<int16_t, kMaxSeeds> nodes{};
};

// The table for a draw size, or nullptr when the size is not a power of two
// from 1 to 512.
const SeedTable* seed_table(int size);
// Seed places offered by a draw size; 0 when it has no table.
int seed_table_count(int size);

// Shuffle operations of a seed group.
constexpr uint8_t kPairSwap = 1;
constexpr uint8_t kParityShuffle = 2;
constexpr uint8_t kFreeShuffle = 4;

struct SeedGroup {
  uint8_t first = 0;
  uint8_t last = 0;
  uint8_t ops = 0;
};

// The seed groups of a Seed_mode; a value outside 0..5 is taken as 0. The
// last group always ends at seed 16.
std::span<const SeedGroup> seed_mode_groups(int seed_mode);

// The seed places for the given number of seeds: the table's nodes, shuffled
// inside the groups of the Seed_mode. Entry s - 1 is the place of seed s.
std::array<int16_t, kMaxSeeds> seed_places(const SeedTable& table, int seeds, int seed_mode,
                                           DrawRandom& rng);

}  // namespace kv

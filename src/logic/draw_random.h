// The random choices of the draws: a coin toss, a plain random number and a
// shuffle index. Built over a Random source so tests can fix the sequence.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/host.h"

namespace kv {

// A random source whose sequence is fixed by its seed alone and is the same
// on every machine (SplitMix64, written out here: the standard library's
// distributions differ between implementations). A recorded draw takes its
// randomness from one of these and nothing else.
class SeedRandom : public Random {
 public:
  explicit SeedRandom(uint32_t s = 0) { seed(s); }
  void seed(uint32_t s) override;
  int next() override;

 private:
  uint64_t state_ = 0;
};

// A fresh seed for a draw, from the system's random source.
uint32_t draw_seed_from(Random& system);

class DrawRandom {
 public:
  // timer: the 15-bit counter mixed into shuffle indices (empty: 0).
  // coin: the program's coin toss (empty: this object keeps its own, primed
  // here so the first toss compares two fresh values).
  explicit DrawRandom(Random& source, std::function<int()> timer = {},
                      std::function<int()> coin = {});

  // A value 0..32767.
  int next();
  // Heads when a fresh value is greater than the one drawn at the previous toss.
  bool coin();
  // (next value XOR timer counter) modulo n, for n > 0.
  int index_below(int n);

 private:
  Random& source_;
  std::function<int()> timer_;
  std::function<int()> coin_;
  int previous_ = 0;
};

}  // namespace kv

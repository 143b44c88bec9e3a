// The random choices of the draws: a coin toss, a plain random number and a
// shuffle index. Built over a Random source so tests can fix the sequence.
#pragma once

#include <functional>

#include "platform/host.h"

namespace kv {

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

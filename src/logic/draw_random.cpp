#include "logic/draw_random.h"

#include <utility>

namespace kv {

DrawRandom::DrawRandom(Random& source, std::function<int()> timer, std::function<int()> coin)
    : source_(source), timer_(std::move(timer)), coin_(std::move(coin)) {
  if (!coin_) previous_ = source_.next();
}

int DrawRandom::next() {
  return source_.next() & 0x7FFF;
}

bool DrawRandom::coin() {
  if (coin_) return coin_() != 0;
  const int v = next();
  const bool heads = v > previous_;
  previous_ = v;
  return heads;
}

int DrawRandom::index_below(int n) {
  const int t = timer_ ? (timer_() & 0x7FFF) : 0;
  return (next() ^ t) % n;
}

}  // namespace kv

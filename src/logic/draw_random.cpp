/*
 * Supplies repeatable random numbers and the choices draws make from them. Each toss or index
 * consumes values from the shared source, so the order of calls decides the result.
 */
#include "logic/draw_random.h"

#include <utility>

namespace kv {

DrawRandom::DrawRandom(Random& source, std::function<int()> timer, std::function<int()> coin)
    : source_(source), timer_(std::move(timer)), coin_(std::move(coin)) {
  // Takes a value from the source only when no coin is given, which shifts the sequence that
  // follows.
  if (!coin_) previous_ = source_.next();
}

void SeedRandom::seed(uint32_t s) {
  state_ = uint64_t{s} * 0x9E3779B97F4A7C15ULL ^ 0xD1B54A32D192ED03ULL;
}

int SeedRandom::next() {
  state_ += 0x9E3779B97F4A7C15ULL;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return static_cast<int>(z >> 49);  // the top 15 bits
}

uint32_t draw_seed_from(Random& system) {
  const uint32_t a = static_cast<uint32_t>(system.next() & 0x7FFF);
  const uint32_t b = static_cast<uint32_t>(system.next() & 0x7FFF);
  const uint32_t c = static_cast<uint32_t>(system.next() & 0x7FFF);
  return a << 17 ^ b << 2 ^ c;
}

int DrawRandom::next() {
  return source_.next() & 0x7FFF;
}

bool DrawRandom::coin() {
  if (coin_) return coin_() != 0;
  const int v = next();
  // Equal values count as tails.
  const bool heads = v > previous_;
  previous_ = v;
  return heads;
}

int DrawRandom::index_below(int n) {
  const int t = timer_ ? (timer_() & 0x7FFF) : 0;
  // Both operands have 15 bits, so the XOR is never negative: 5 ^ 3 = 6, and with n = 4 the index
  // is 2.
  return (next() ^ t) % n;
}

}  // namespace kv

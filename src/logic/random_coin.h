// The coin toss of the draws.
#pragma once

#include <cstdint>

namespace kv {

// Seeds the random source (once at start) and primes random_coin.
void random_start(uint32_t seed);
// 1 when a fresh random value is greater than the one drawn at the previous
// call, else 0.
int random_coin();
// Forgets the previous value (tests).
void random_coin_reset();

}  // namespace kv

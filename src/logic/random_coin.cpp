/*
 * Tosses a coin by comparing each host random value with the previous one, kept in g_previous;
 * equal values give 0.
 */
#include "logic/random_coin.h"

#include "platform/host.h"

namespace kv {

namespace {
int g_previous = 0;
}

void random_start(uint32_t seed) {
  host().random->seed(seed);
  g_previous = 0;
  random_coin();
}

void random_coin_reset() {
  g_previous = 0;
}

int random_coin() {
  const int v = host().random->next();
  const int result = v > g_previous ? 1 : 0;
  g_previous = v;
  return result;
}

}  // namespace kv

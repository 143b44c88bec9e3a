#include "platform/host.h"

namespace kv {

namespace {
Host g_host;
}

Host& host() {
  return g_host;
}
void set_host(const Host& h) {
  g_host = h;
}

uint32_t bios_ticks() {
  // 1193180 / 65536 ticks a second, counted from local midnight.
  const int64_t wall = g_host.clock->wall_ms();
  const int64_t local = wall + int64_t{g_host.clock->utc_offset(wall / 1000)} * 1000;
  const int64_t ms_of_day = ((local % 86400000) + 86400000) % 86400000;
  return static_cast<uint32_t>(ms_of_day * 1193180 / 65536 / 1000);
}

int timer_counter() {
  const int64_t us = g_host.clock->monotonic_ms() * 1000;
  const int64_t count = us * 1193180 / 1000000;
  return static_cast<int>((65535 - (count & 0xFFFF)) & 0x7FFF);
}

}  // namespace kv

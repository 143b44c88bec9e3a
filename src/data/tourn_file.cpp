#include "data/tourn_file.h"

#include <cstring>

namespace kv {

namespace {

uint16_t get16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t get32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

void encode_tournament(const TournamentRecord& r, std::span<uint8_t, kTournamentRecordSize> out) {
  uint8_t* p = out.data();
  put16(p + 0, static_cast<uint16_t>(r.number));
  std::memcpy(p + 2, r.title, 42);
  put16(p + 44, r.entries);
  put16(p + 46, r.players);
  put16(p + 48, static_cast<uint16_t>(r.events));
  std::memcpy(p + 50, r.event_set.bits, 8);
  std::memcpy(p + 58, r.doubles_set.bits, 8);
  std::memcpy(p + 66, r.singles_set.bits, 8);
  put16(p + 74, r.start_date);
  put16(p + 76, r.end_date);
  put16(p + 78, r.matches);
  put16(p + 80, r.unplayed);
  put16(p + 82, static_cast<uint16_t>(r.max_age));
  put32(p + 84, r.work_seconds);
  put16(p + 88, r.age_date);
  put16(p + 90, static_cast<uint16_t>(r.min_age));
  put16(p + 92, r.print_flags);
  std::memcpy(p + 94, r.state, 4);
  put16(p + 98, static_cast<uint16_t>(r.group));
  std::memcpy(p + 100, r.reserved, 24);
}

TournamentRecord decode_tournament(std::span<const uint8_t, kTournamentRecordSize> in) {
  const uint8_t* p = in.data();
  TournamentRecord r;
  r.number = static_cast<int16_t>(get16(p + 0));
  std::memcpy(r.title, p + 2, 42);
  r.entries = get16(p + 44);
  r.players = get16(p + 46);
  r.events = static_cast<int16_t>(get16(p + 48));
  std::memcpy(r.event_set.bits, p + 50, 8);
  std::memcpy(r.doubles_set.bits, p + 58, 8);
  std::memcpy(r.singles_set.bits, p + 66, 8);
  r.start_date = get16(p + 74);
  r.end_date = get16(p + 76);
  r.matches = get16(p + 78);
  r.unplayed = get16(p + 80);
  r.max_age = static_cast<int16_t>(get16(p + 82));
  r.work_seconds = get32(p + 84);
  r.age_date = get16(p + 88);
  r.min_age = static_cast<int16_t>(get16(p + 90));
  r.print_flags = get16(p + 92);
  std::memcpy(r.state, p + 94, 4);
  r.group = static_cast<int16_t>(get16(p + 98));
  std::memcpy(r.reserved, p + 100, 24);
  return r;
}

}  // namespace kv

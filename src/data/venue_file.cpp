#include "data/venue_file.h"

#include <cstring>

namespace kv {

namespace {

uint16_t get16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

void encode_venue(const VenueRecord& r, std::span<uint8_t, kVenueRecordSize> out) {
  uint8_t* p = out.data();
  put16(p + 0, static_cast<uint16_t>(r.number));
  std::memcpy(p + 2, r.reserved, 2);
  put16(p + 4, r.matches);
  put16(p + 6, r.remaining);
  std::memcpy(p + 8, r.name, 26);
  std::memcpy(p + 34, r.abbrev, 8);
  std::memcpy(p + 42, r.location, 52);
  std::memcpy(p + 94, r.address1, 26);
  std::memcpy(p + 120, r.address2, 26);
  std::memcpy(p + 146, r.contact2, 17);
  std::memcpy(p + 163, r.contact1, 17);
}

VenueRecord decode_venue(std::span<const uint8_t, kVenueRecordSize> in) {
  const uint8_t* p = in.data();
  VenueRecord r;
  r.number = static_cast<int16_t>(get16(p + 0));
  std::memcpy(r.reserved, p + 2, 2);
  r.matches = get16(p + 4);
  r.remaining = get16(p + 6);
  std::memcpy(r.name, p + 8, 26);
  std::memcpy(r.abbrev, p + 34, 8);
  std::memcpy(r.location, p + 42, 52);
  std::memcpy(r.address1, p + 94, 26);
  std::memcpy(r.address2, p + 120, 26);
  std::memcpy(r.contact2, p + 146, 17);
  std::memcpy(r.contact1, p + 163, 17);
  return r;
}

}  // namespace kv

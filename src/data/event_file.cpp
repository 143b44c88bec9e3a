#include "data/event_file.h"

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

void encode_event(const EventRecord& r, std::span<uint8_t, kEventRecordSize> out) {
  uint8_t* p = out.data();
  put16(p + 0, static_cast<uint16_t>(r.number));
  p[2] = r.max_age;
  p[3] = r.min_age;
  p[4] = r.status;
  p[5] = r.reserved1;
  std::memcpy(p + 6, r.type, 2);
  std::memcpy(p + 8, r.sex, 2);
  put16(p + 10, static_cast<uint16_t>(r.seeds));
  std::memcpy(p + 12, r.name1, 26);
  std::memcpy(p + 38, r.name2, 26);
  std::memcpy(p + 64, r.abbrev, 7);
  p[71] = r.reserved2;
  put16(p + 72, r.main_count);
  put16(p + 74, r.main_size);
  put16(p + 76, r.entries);
  put16(p + 78, static_cast<uint16_t>(r.draw_size));
  put16(p + 80, r.main_matches);
  put16(p + 82, r.main_unplayed);
  p[84] = r.group_size;
  p[85] = r.draw_kind;
  std::memcpy(p + 86, r.fic_name1, 26);
  std::memcpy(p + 112, r.fic_name2, 26);
  std::memcpy(p + 138, r.fic_abbrev, 7);
  p[145] = r.reserved3;
  put16(p + 146, r.fic_count);
  put16(p + 148, r.fic_size);
  put16(p + 150, r.fic_entries);
  put16(p + 152, static_cast<uint16_t>(r.fic_draw_size));
  put16(p + 154, r.fic_matches);
  put16(p + 156, r.fic_unplayed);
  p[158] = r.fic_reserved;
  p[159] = r.fic_kind;
  std::memcpy(p + 160, r.reserved4, 74);
  put16(p + 234, r.max_entries);
  std::memcpy(p + 236, r.reserved5, 4);
}

EventRecord decode_event(std::span<const uint8_t, kEventRecordSize> in) {
  const uint8_t* p = in.data();
  EventRecord r;
  r.number = static_cast<int16_t>(get16(p + 0));
  r.max_age = p[2];
  r.min_age = p[3];
  r.status = p[4];
  r.reserved1 = p[5];
  std::memcpy(r.type, p + 6, 2);
  std::memcpy(r.sex, p + 8, 2);
  r.seeds = static_cast<int16_t>(get16(p + 10));
  std::memcpy(r.name1, p + 12, 26);
  std::memcpy(r.name2, p + 38, 26);
  std::memcpy(r.abbrev, p + 64, 7);
  r.reserved2 = p[71];
  r.main_count = get16(p + 72);
  r.main_size = get16(p + 74);
  r.entries = get16(p + 76);
  r.draw_size = static_cast<int16_t>(get16(p + 78));
  r.main_matches = get16(p + 80);
  r.main_unplayed = get16(p + 82);
  r.group_size = p[84];
  r.draw_kind = p[85];
  std::memcpy(r.fic_name1, p + 86, 26);
  std::memcpy(r.fic_name2, p + 112, 26);
  std::memcpy(r.fic_abbrev, p + 138, 7);
  r.reserved3 = p[145];
  r.fic_count = get16(p + 146);
  r.fic_size = get16(p + 148);
  r.fic_entries = get16(p + 150);
  r.fic_draw_size = static_cast<int16_t>(get16(p + 152));
  r.fic_matches = get16(p + 154);
  r.fic_unplayed = get16(p + 156);
  r.fic_reserved = p[158];
  r.fic_kind = p[159];
  std::memcpy(r.reserved4, p + 160, 74);
  r.max_entries = get16(p + 234);
  std::memcpy(r.reserved5, p + 236, 4);
  return r;
}

void encode_entry(const EntryRecord& e, std::span<uint8_t, kEntryRecordSize> out) {
  put16(out.data() + 0, static_cast<uint16_t>(e.player));
  put16(out.data() + 2, static_cast<uint16_t>(e.partner));
  put16(out.data() + 4, static_cast<uint16_t>(e.seed));
}

EntryRecord decode_entry(std::span<const uint8_t, kEntryRecordSize> in) {
  EntryRecord e;
  e.player = static_cast<int16_t>(get16(in.data() + 0));
  e.partner = static_cast<int16_t>(get16(in.data() + 2));
  e.seed = static_cast<int16_t>(get16(in.data() + 4));
  return e;
}

int main_record_size(int draw_kind) {
  switch (draw_kind) {
    case 0:
      return kEntryRecordSize;
    case 1:
    case 3:
    case 4:
    case 6:
      return kDrawNodeBytes;
    case 5:
      return kGroupRecordBytes;
    default:
      return 0;
  }
}

}  // namespace kv

/*
 * Packs an entry into six little-endian bytes and back; both functions spell out the same offsets,
 * so change them together.
 */
#include "data/entry_record.h"

#include "data/bytes.h"

namespace kv {

void encode_entry(const EntryRecord& e, std::span<uint8_t, kEntryRecordSize> out) {
  const Bytes b(out);
  put_i16le(b, 0, e.player);
  put_i16le(b, 2, e.partner);
  put_i16le(b, 4, e.seed);
}

EntryRecord decode_entry(std::span<const uint8_t, kEntryRecordSize> in) {
  const ConstBytes b(in);
  return EntryRecord{get_i16le(b, 0), get_i16le(b, 2), get_i16le(b, 4)};
}

}  // namespace kv

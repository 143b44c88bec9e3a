/*
 * Builds, encodes, decodes and judges the 16-byte header, and supplies its time stamp. Decoding
 * accepts whatever bytes it is given; check_header then compares the result with what the caller
 * expects of that kind of file, and header_fault_text words the answer. The encoder and decoder
 * must keep the same offsets, or files already written would be misread.
 */
#include "data/file_header.h"

#include "platform/host.h"

namespace kv {

FileHeader make_header(uint16_t magic, const char* tag, int16_t record_size) {
  FileHeader h;
  h.magic = magic;
  h.tag[0] = tag[0];
  // The second letter is read only when the first is not the terminator, which keeps the read
  // inside the string.
  h.tag[1] = tag[0] != '\0' ? tag[1] : '\0';
  h.record_size = record_size;
  return h;
}

void encode_header(const FileHeader& h, Bytes out) {
  put_u16le(out, 0, h.magic);
  out[2] = static_cast<uint8_t>(h.tag[0]);
  out[3] = static_cast<uint8_t>(h.tag[1]);
  put_i16le(out, 4, h.slots);
  put_i16le(out, 6, h.record_size);
  put_i16le(out, 8, h.live);
  put_i16le(out, 10, h.tournament);
  put_u32le(out, 12, h.stamp);
}

FileHeader decode_header(ConstBytes in) {
  FileHeader h;
  h.magic = get_u16le(in, 0);
  h.tag[0] = static_cast<char>(in[2]);
  h.tag[1] = static_cast<char>(in[3]);
  h.slots = get_i16le(in, 4);
  h.record_size = get_i16le(in, 6);
  h.live = get_i16le(in, 8);
  h.tournament = get_i16le(in, 10);
  h.stamp = get_u32le(in, 12);
  return h;
}

// A negative file_length skips both length tests, leaving only the fields to be judged.
HeaderFault check_header(const FileHeader& h, const HeaderExpect& expect, int64_t file_length) {
  if (file_length >= 0 && file_length < kFileHeaderSize) return HeaderFault::kShort;
  if (h.magic != expect.magic) return HeaderFault::kMagic;
  if (h.tag[0] != expect.tag[0] || h.tag[1] != expect.tag[1]) return HeaderFault::kTag;
  if (h.record_size != expect.record_size) return HeaderFault::kRecordSize;
  // A fixed count takes precedence: with fixed_slots 40 only 40 passes, and max_slots is not
  // looked at.
  if (expect.fixed_slots >= 0 ? h.slots != expect.fixed_slots
                              : (h.slots < 0 || h.slots > expect.max_slots)) {
    return HeaderFault::kSlots;
  }
  // This test relies on slots having passed above, since slots is the upper bound for live.
  if (expect.live_counted ? (h.live < 0 || h.live > h.slots) : h.live != 0) {
    return HeaderFault::kLive;
  }
  if (expect.tournament >= 0 && h.tournament != expect.tournament) return HeaderFault::kTournament;
  // With 3 slots of 100 bytes the file needs 16 + 300 = 316 bytes: 315 is kLength, while a longer
  // file passes.
  const int64_t body =
      expect.body_bytes >= 0 ? expect.body_bytes : int64_t{h.slots} * int64_t{h.record_size};
  if (file_length >= 0 && file_length < kFileHeaderSize + body) return HeaderFault::kLength;
  return HeaderFault::kNone;
}

const char* header_fault_text(HeaderFault f) {
  switch (f) {
    case HeaderFault::kNone:
      return "";
    case HeaderFault::kShort:
      return "header cannot be read";
    case HeaderFault::kMagic:
      return "bad magic number";
    case HeaderFault::kTag:
      return "wrong kind of file";
    case HeaderFault::kRecordSize:
      return "wrong record size";
    case HeaderFault::kSlots:
      return "bad record count";
    case HeaderFault::kLive:
      return "bad live record count";
    case HeaderFault::kTournament:
      return "belongs to another tournament";
    case HeaderFault::kLength:
      return "file shorter than its records";
  }
  // The switch has no default; this line answers for a value outside the enum.
  return "";
}

uint32_t new_stamp() {
  Clock* clock = host().clock;
  if (clock == nullptr) return 0;
  // The stamp field is 32 bits wide, so the seconds are narrowed to fit it.
  return static_cast<uint32_t>(clock->wall_seconds());
}

}  // namespace kv

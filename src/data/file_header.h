// The 16-byte header at offset 0 of every data file, record slot addressing
// and stamps.
//
//   offset  size  field
//   0       2     magic        0x1235, 0x1236 or 0x1238
//   2       2     tag          two ASCII letters naming the file kind
//   4       2     slots        record slots issued (0 where unused; 40 for venues)
//   6       2     record_size  bytes per record (index files: per entry)
//   8       2     live         live records (player and postcode files)
//   10      2     tournament   owning tournament (venue and event files)
//   12      4     stamp        seconds since 1970 of the last change
//
// Record k (from 1) of a slotted file lies at 16 + (k-1) * record_size and
// starts with its own number as int16 (0 in an empty slot).
#pragma once

#include <cstdint>
#include <string>

#include "data/bytes.h"

namespace kv {

constexpr int kFileHeaderSize = 16;

constexpr uint16_t kMagicIndex = 0x1235;  // index files, postcode and venue data
constexpr uint16_t kMagicData = 0x1236;   // TOURN.DTA and PLAYER.DTA
constexpr uint16_t kMagicEvent = 0x1238;  // event files

struct FileHeader {
  uint16_t magic = 0;
  char tag[2] = {0, 0};
  int16_t slots = 0;
  int16_t record_size = 0;
  int16_t live = 0;
  int16_t tournament = 0;
  uint32_t stamp = 0;
  bool operator==(const FileHeader&) const = default;
};

// A header with the given magic, tag ("PD") and record size, all else 0.
FileHeader make_header(uint16_t magic, const char* tag, int16_t record_size);

void encode_header(const FileHeader& h, Bytes out);  // out.size() >= 16
FileHeader decode_header(ConstBytes in);             // in.size() >= 16

// What a file of one kind must hold in its header.
struct HeaderExpect {
  uint16_t magic = 0;
  const char* tag = "";  // two letters
  int16_t record_size = 0;
  int max_slots = 0;          // slots must lie in 0..max_slots
  int fixed_slots = -1;       // >= 0: slots must be exactly this
  bool live_counted = false;  // live must lie in 0..slots (else 0)
  int tournament = -1;        // >= 0: tournament must be exactly this
  int64_t body_bytes = -1;    // >= 0: bytes after the header (else slots x record_size)
};

// The checks, made in this order; the first that fails is the answer.
enum class HeaderFault {
  kNone,
  kShort,  // fewer than 16 bytes could be read
  kMagic,
  kTag,
  kRecordSize,
  kSlots,
  kLive,
  kTournament,
  kLength,  // the file is too short for the records the header counts
};

HeaderFault check_header(const FileHeader& h, const HeaderExpect& expect, int64_t file_length);
// The message of a fault, for example "bad magic number" (kNone: "").
const char* header_fault_text(HeaderFault f);

// Offset of record k (1-based) in a slotted file.
constexpr int64_t slot_offset(int k, int record_size) {
  return kFileHeaderSize + int64_t{k - 1} * record_size;
}

// True when an encoded record holds its own number k in its first field.
inline bool record_is(ConstBytes rec, int k) {
  return rec.size() >= 2 && k > 0 && get_i16le(rec, 0) == k;
}

// Stamps: the wall clock of the host in seconds since 1970 (0 when no clock
// is in place). Tests set the clock through host().
uint32_t new_stamp();

}  // namespace kv

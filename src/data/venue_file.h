// The venue file "T%02u/VENUE.DTA" of a tournament: 40 venue slots, kept
// whole in memory while the tournament is current.
//
// File layout (7216 bytes, never changes size):
//   offset            size  content
//   0                 16    FileHeader: magic 0x1235, tag "VD", slots 40,
//                           record_size 180, tournament = owner, stamp
//   16 + (n-1) * 180  180   VenueRecord of venue n (1..40); zero when unused
//
// The header stamp equals stamp 0 of the tournament's slot in TOURN.DTA.
//
// VenueRecord layout (180 bytes):
//   0    int16     number     1..40, 0 = unused slot
//   2    2 bytes   reserved
//   4    uint16    matches    matches allocated to the venue
//   6    uint16    remaining  of those, matches without a result
//   8    char[26]  name
//   34   char[8]   abbrev
//   42   char[52]  location
//   94   char[26]  address1
//   120  char[26]  address2
//   146  char[17]  contact2   second phone-contact line (stored first)
//   163  char[17]  contact1   first phone-contact line
//
// Results: the file calls answer true when done; the record operations
// answer the venue's number when done and 0 when not.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kv {

constexpr int kVenueCount = 40;
constexpr int kVenueRecordSize = 180;
constexpr int kVenueFileSize = 16 + kVenueCount * kVenueRecordSize;
static_assert(kVenueFileSize == 7216);

struct VenueRecord {
  int16_t number = 0;
  uint8_t reserved[2] = {};
  uint16_t matches = 0;
  uint16_t remaining = 0;
  char name[26] = {};
  char abbrev[8] = {};
  char location[52] = {};
  char address1[26] = {};
  char address2[26] = {};
  char contact1[17] = {};
  char contact2[17] = {};
  bool operator==(const VenueRecord&) const = default;
};
static_assert(2 + 2 + 2 + 2 + 26 + 8 + 52 + 26 + 26 + 17 + 17 == kVenueRecordSize);

void encode_venue(const VenueRecord& r, std::span<uint8_t, kVenueRecordSize> out);
VenueRecord decode_venue(std::span<const uint8_t, kVenueRecordSize> in);

// "T%02u/VENUE.DTA" of tournament t under the data directory.
std::string venue_path(int t);

// Creates the venue file of t (truncating one that exists) and leaves it
// open; false on failure.
[[nodiscard]] bool venue_create(int t);
// Opens and checks the venue file of t against stamp 0 of the current
// tournament and reads the 40 records; false on refusal.
[[nodiscard]] bool venue_open(int t);
void venue_close();
bool venue_is_open();
// The tournament whose venue file is open, 0 when none.
int venue_tournament();
// Closes the file if it belongs to t and removes t's venue file.
[[nodiscard]] bool venue_remove(int t);

// Each answers the venue number on success, else 0.
[[nodiscard]] int venue_get(VenueRecord& r);
[[nodiscard]] int venue_add(const VenueRecord& r);
[[nodiscard]] int venue_update(const VenueRecord& r);
[[nodiscard]] int venue_delete(const VenueRecord& r);

void venue_reset();

}  // namespace kv

/*
 * Keeps one tournament's 40 venues in memory and carries each change through to disk. Opening
 * checks the file's header, length and stamp, then loads the slots into a single shared state.
 * Lookups are answered from that state, while adding, updating and deleting alter a slot there and
 * pass its number to write_record. These record operations answer 0 unless the open file belongs
 * to the current tournament, so a tournament has to be made current before its venues can be used.
 */
#include "data/venue_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/bytes.h"
#include "data/change.h"
#include "data/data_file.h"
#include "data/data_files.h"
#include "data/describe.h"
#include "data/file_error.h"
#include "data/file_header.h"
#include "data/tourn_file.h"
#include "platform/files.h"

namespace kv {

// The offsets here and in decode_venue must change together. The last text, 17 bytes at 163, ends
// exactly at the record size of 180.
void encode_venue(const VenueRecord& r, std::span<uint8_t, kVenueRecordSize> out) {
  const Bytes b(out);
  put_i16le(b, 0, r.number);
  put_raw(b, 2, r.reserved, 2);
  put_u16le(b, 4, r.matches);
  put_u16le(b, 6, r.remaining);
  put_text(b, 8, r.name);
  put_text(b, 34, r.abbrev);
  put_text(b, 42, r.location);
  put_text(b, 94, r.address1);
  put_text(b, 120, r.address2);
  put_text(b, 146, r.contact2);
  put_text(b, 163, r.contact1);
}

VenueRecord decode_venue(std::span<const uint8_t, kVenueRecordSize> in) {
  const ConstBytes b(in);
  VenueRecord r;
  r.number = get_i16le(b, 0);
  get_raw(b, 2, r.reserved, 2);
  r.matches = get_u16le(b, 4);
  r.remaining = get_u16le(b, 6);
  get_text(b, 8, r.name);
  get_text(b, 34, r.abbrev);
  get_text(b, 42, r.location);
  get_text(b, 94, r.address1);
  get_text(b, 120, r.address2);
  get_text(b, 146, r.contact2);
  get_text(b, 163, r.contact1);
  return r;
}

namespace {

// Venue n sits in records[n - 1], and number 0 there marks a free slot. tournament stays 0 until a
// create or open has passed all its steps.
struct VenueState {
  DataFile file;
  FileHeader header;
  VenueRecord records[kVenueCount];
  int tournament = 0;
};

VenueState& state() {
  static VenueState s;
  return s;
}

// Relative to the data directory: tournament 3 gives "T03/VENUE.DTA".
std::string venue_name(int t) {
  return tourn_dir_name(t) + "/VENUE.DTA";
}

// Leaves the file itself alone, so callers close or forget it first.
void forget_contents() {
  VenueState& s = state();
  s.header = FileHeader{};
  for (VenueRecord& r : s.records) r = VenueRecord{};
  s.tournament = 0;
}

// True when the file is open and belongs to the current tournament.
bool usable() {
  const VenueState& s = state();
  // The test against 0 matters when no tournament is current: tourn_current() is then 0 too, and
  // the two would compare equal.
  return s.file.is_open() && s.tournament != 0 && s.tournament == tourn_current();
}

// Writes record n and the header with a new stamp, then the stamp into the
// tournament's slot, as one change. Answers n when every call did its part,
// else 0; then nothing is written, so the file's stamp and the tournament's
// stay equal (a venue file whose stamp differs makes its whole tournament
// unusable).
int write_record(int n, const std::string& line) {
  VenueState& s = state();
  DataChange change;
  change.describe(line);
  uint8_t rec[kVenueRecordSize];
  encode_venue(s.records[n - 1], rec);
  // Kept because the new stamp must be in s.header before encoding; a failure puts this one back,
  // so memory again matches the file.
  const uint32_t old_stamp = s.header.stamp;
  const uint32_t stamp = new_stamp();
  s.header.stamp = stamp;
  uint8_t hb[kFileHeaderSize];
  encode_header(s.header, hb);
  // The first call to fail skips the rest. By the file layout venue 3 goes to 16 + 2 * 180 = 376.
  // The null record makes tourn_save change stamp 0 only.
  const bool ok = s.file.write_at(slot_offset(n, kVenueRecordSize), rec) &&
                  s.file.write_at(0, hb) && s.file.commit() && tourn_save(0, stamp, nullptr);
  if (!ok || !change.commit()) {
    s.header.stamp = old_stamp;
    return 0;
  }
  return n;
}

}  // namespace

std::string venue_path(int t) {
  return join_path(data_dir(), venue_name(t));
}

bool venue_create(int t) {
  VenueState& s = state();
  venue_close();
  if (!s.file.create(data_dir(), venue_name(t))) return false;
  FileHeader h = make_header(kMagicIndex, "VD", kVenueRecordSize);
  h.slots = kVenueCount;
  h.tournament = static_cast<int16_t>(t);
  uint8_t hb[kFileHeaderSize];
  encode_header(h, hb);
  bool ok = s.file.write_at(0, hb) && s.file.commit();
  // 40 * 180 = 7200 zero bytes bring the file to its full 7216, the length venue_open expects,
  // with every slot unused.
  const std::vector<uint8_t> empty(size_t{kVenueCount} * kVenueRecordSize, 0);
  ok = ok && s.file.write_at(kFileHeaderSize, empty) && s.file.commit();
  if (!ok) {
    s.file.close();
    forget_contents();
    return false;
  }
  // The records need no filling: venue_close above has zeroed them, as the new file's slots are.
  s.header = h;
  s.tournament = t;
  return true;
}

bool venue_open(int t) {
  VenueState& s = state();
  if (t < 1 || t > kTournamentCount) return false;
  // From here a refusal leaves no venue file open, whereas a number outside 1..16 has returned
  // already and disturbs nothing.
  venue_close();
  if (t != tourn_current()) return false;
  if (!s.file.open_rw(data_dir(), venue_name(t))) return false;
  uint8_t hb[kFileHeaderSize] = {};
  (void)s.file.read_at(0, hb);  // a short read is reported and fails the checks below
  const FileHeader h = decode_header(hb);
  HeaderExpect want;
  want.magic = kMagicIndex;
  want.tag = "VD";
  want.record_size = kVenueRecordSize;
  want.fixed_slots = kVenueCount;
  want.tournament = t;
  // All forty slots: every change is written whole or not at all, so a
  // shorter file has lost venues.
  want.body_bytes = kVenueFileSize - kFileHeaderSize;
  const int64_t length = s.file.length();
  if (length < 0 || check_header(h, want, length) != HeaderFault::kNone) {
    data_message("Invalid Venue File");
    s.file.close();
    forget_contents();
    return false;
  }
  // tourn_get_stamp reads the current tournament's slot, so this comparison relies on the earlier
  // check that t is current.
  if (h.stamp != tourn_get_stamp(0)) {
    data_message("Venue stamp does not match");
    s.file.close();
    forget_contents();
    return false;
  }
  s.header = h;
  s.tournament = t;
  std::vector<uint8_t> body(size_t{kVenueCount} * kVenueRecordSize, 0);
  // A failed read is reported, and the slots read as unused.
  if (!s.file.read_at(kFileHeaderSize, body)) std::fill(body.begin(), body.end(), 0);
  for (int n = 1; n <= kVenueCount; ++n) {
    // body starts after the header, so venue 40 begins at 39 * 180 = 7020.
    const auto rec = std::span<const uint8_t>(body).subspan(size_t(n - 1) * kVenueRecordSize);
    VenueRecord r = decode_venue(rec.first<kVenueRecordSize>());
    // A slot holding another number is damaged; it reads as unused.
    if (r.number != n) r = VenueRecord{};
    s.records[n - 1] = r;
  }
  return true;
}

void venue_close() {
  VenueState& s = state();
  if (s.file.is_open()) s.file.close();
  forget_contents();
}

bool venue_is_open() {
  return state().file.is_open();
}

int venue_tournament() {
  return state().tournament;
}

bool venue_remove(int t) {
  VenueState& s = state();
  if (t < 1 || t > kTournamentCount) return false;
  // Another tournament's open file is left open.
  if (s.file.is_open() && s.tournament == t) venue_close();
  if (!files().remove(venue_path(t))) {
    report_file_error(venue_name(t));
    return false;
  }
  return true;
}

// r.number chooses the venue; r is overwritten only on success.
int venue_get(VenueRecord& r) {
  const int n = r.number;
  if (!usable() || n < 1 || n > kVenueCount) return 0;
  if (state().records[n - 1].number != n) return 0;
  r = state().records[n - 1];
  return n;
}

int venue_add(const VenueRecord& r) {
  const int n = r.number;
  if (!usable() || n < 1 || n > kVenueCount) return 0;
  // Only a free slot is taken; the caller picks the number.
  if (state().records[n - 1].number != 0) return 0;
  state().records[n - 1] = r;
  return write_record(n, "Venue added: " + venue_label(r));
}

int venue_update(const VenueRecord& r) {
  const int n = r.number;
  if (!usable() || n < 1 || n > kVenueCount) return 0;
  // An update cannot renumber a venue, since r.number itself selects the slot.
  if (state().records[n - 1].number != n) return 0;
  state().records[n - 1] = r;
  return write_record(n, "Venue changed: " + venue_label(r));
}

int venue_delete(const VenueRecord& r) {
  const int n = r.number;
  if (!usable() || n < 1 || n > kVenueCount) return 0;
  if (state().records[n - 1].number != n) return 0;
  // Built before the slot is zeroed, and from the stored record, so the line names the venue as it
  // was held.
  const std::string line = "Venue deleted: " + venue_label(state().records[n - 1]);
  state().records[n - 1] = VenueRecord{};
  return write_record(n, line);
}

void venue_reset() {
  state().file.forget();
  forget_contents();
}

}  // namespace kv

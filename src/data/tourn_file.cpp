/*
 * Keeps the tournaments of the data folder in memory, one fixed slot for each number, and writes
 * single slots and the header back. tourn_open loads everything into one static state that the
 * other functions share; tourn_close and tourn_reset empty it. Saving, stamp reading, withdrawing
 * and deleting take their number from the current tournament, so tourn_make_current has to come
 * first. The working copy is held apart from the slot, and edits to it reach the file through
 * tourn_save_working. Adding, deleting and withdrawing run inside a DataChange and give this
 * file's header and the player files one new stamp.
 */
#include "data/tourn_file.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "data/app_error.h"
#include "data/bytes.h"
#include "data/change.h"
#include "data/data_file.h"
#include "data/data_files.h"
#include "data/describe.h"
#include "data/event_file.h"
#include "data/file_error.h"
#include "data/file_header.h"
#include "data/player_file.h"
#include "data/venue_file.h"
#include "platform/files.h"

namespace kv {

// Reads the defaults out of the record's reserved bytes. A value outside its range comes back as
// 0, so a record whose reserved bytes are all zero has no defaults.
ScheduleDefaults schedule_defaults(const TournamentRecord& r) {
  const ConstBytes b(std::span<const uint8_t>(r.reserved, sizeof r.reserved));
  auto minutes = [](uint16_t v, int low) { return v >= low && v <= 600 ? v : uint16_t{0}; };
  // Bit 14 has to be set and bits 13 and 15 clear, besides a real hour and minute. A stored 0
  // fails on bit 14 and so stays distinct from a midnight that was entered.
  auto time = [](PackedTime t) {
    return time_hour(t) < 24 && time_minute(t) < 60 && (t & 0x4000) != 0 && (t & 0xA000) == 0
               ? t
               : PackedTime{0};
  };
  ScheduleDefaults d;
  d.singles_minutes = minutes(get_u16le(b, 0), 1);
  d.doubles_minutes = minutes(get_u16le(b, 2), 1);
  // The rest is stored plus one, to tell a kept rest of 0 minutes from none: 0 reads as not kept,
  // 1 as 0 minutes, 31 as 30. With the limit of 600, the longest rest that reads back is 599.
  const uint16_t rest = minutes(get_u16le(b, 4), 1);
  d.rest_kept = rest != 0;
  d.rest_minutes = static_cast<uint16_t>(rest != 0 ? rest - 1 : 0);
  d.first_start = time(get_u16le(b, 6));
  d.latest_start = time(get_u16le(b, 8));
  return d;
}

// Checks no ranges; schedule_defaults drops what is outside them when it reads.
void set_schedule_defaults(TournamentRecord& r, const ScheduleDefaults& d) {
  const Bytes b(std::span<uint8_t>(r.reserved, sizeof r.reserved));
  put_u16le(b, 0, d.singles_minutes);
  put_u16le(b, 2, d.doubles_minutes);
  put_u16le(b, 4, static_cast<uint16_t>(d.rest_kept ? d.rest_minutes + 1 : 0));
  put_u16le(b, 6, d.first_start);
  put_u16le(b, 8, d.latest_start);
}

// The offsets are the file's format and must stay equal to those in decode_tournament. The fields
// lie end to end: the title has the 42 bytes from 2 to 43, and the reserved bytes from 100 end at
// 124.
void encode_tournament(const TournamentRecord& r, std::span<uint8_t, kTournamentRecordSize> out) {
  const Bytes b(out);
  put_i16le(b, 0, r.number);
  put_text(b, 2, r.title);
  put_u16le(b, 44, r.entries);
  put_u16le(b, 46, r.players);
  put_i16le(b, 48, r.events);
  put_raw(b, 50, r.event_set.bits, 8);
  put_raw(b, 58, r.doubles_set.bits, 8);
  put_raw(b, 66, r.singles_set.bits, 8);
  put_u16le(b, 74, r.start_date);
  put_u16le(b, 76, r.end_date);
  put_u16le(b, 78, r.matches);
  put_u16le(b, 80, r.unplayed);
  put_i16le(b, 82, r.max_age);
  put_u32le(b, 84, r.work_seconds);
  put_u16le(b, 88, r.age_date);
  put_i16le(b, 90, r.min_age);
  put_u16le(b, 92, r.print_flags);
  put_text(b, 94, r.state);
  put_i16le(b, 98, r.group);
  put_raw(b, 100, r.reserved, 24);
}

// Mirror of encode_tournament; an offset changed here alone would misread records already written.
TournamentRecord decode_tournament(std::span<const uint8_t, kTournamentRecordSize> in) {
  const ConstBytes b(in);
  TournamentRecord r;
  r.number = get_i16le(b, 0);
  get_text(b, 2, r.title);
  r.entries = get_u16le(b, 44);
  r.players = get_u16le(b, 46);
  r.events = get_i16le(b, 48);
  get_raw(b, 50, r.event_set.bits, 8);
  get_raw(b, 58, r.doubles_set.bits, 8);
  get_raw(b, 66, r.singles_set.bits, 8);
  r.start_date = get_u16le(b, 74);
  r.end_date = get_u16le(b, 76);
  r.matches = get_u16le(b, 78);
  r.unplayed = get_u16le(b, 80);
  r.max_age = get_i16le(b, 82);
  r.work_seconds = get_u32le(b, 84);
  r.age_date = get_u16le(b, 88);
  r.min_age = get_i16le(b, 90);
  r.print_flags = get_u16le(b, 92);
  get_text(b, 94, r.state);
  r.group = get_i16le(b, 98);
  get_raw(b, 100, r.reserved, 24);
  return r;
}

namespace {

// What the file keeps for one tournament number. A record number of 0 marks the slot as free.
struct Slot {
  TournamentRecord record;
  uint32_t stamps[kTournamentStampCount] = {};
};

struct TournState {
  DataFile file;
  FileHeader header;
  Slot slots[kTournamentCount];
  // 0 when no tournament is current; valid_number refuses it, which is how the functions that need
  // one fail.
  int current = 0;
  // May differ from the current slot's record until it is saved.
  TournamentRecord working;
};

TournState& state() {
  static TournState s;
  return s;
}

bool valid_number(int n) {
  return n >= 1 && n <= kTournamentCount;
}

// Puts the player file's current copy of p into p.
void refresh_player(PlayerRecord& p) {
  if (const PlayerRecord* now = player_get(p.rec_no)) p = *now;
}

// Number 1 lies right behind the header, number 3 two slots further on. n must be valid already.
int64_t slot_offset_of(int n) {
  return kFileHeaderSize + int64_t{n - 1} * kTournamentSlotSize;
}

void encode_slot(const Slot& slot, Bytes out) {
  encode_tournament(slot.record, out.first<kTournamentRecordSize>());
  for (int k = 0; k < kTournamentStampCount; ++k) {
    put_u32le(out, tourn_stamp_offset(k), slot.stamps[k]);
  }
}

void decode_slot(ConstBytes in, Slot& slot) {
  slot.record = decode_tournament(in.first<kTournamentRecordSize>());
  for (int k = 0; k < kTournamentStampCount; ++k) {
    slot.stamps[k] = get_u32le(in, tourn_stamp_offset(k));
  }
}

// Header of a new file; magic, tag and record size must match what tourn_open expects.
FileHeader tourn_header() {
  return make_header(kMagicData, "KV", kTournamentRecordSize);
}

bool write_header() {
  uint8_t b[kFileHeaderSize];
  encode_header(state().header, b);
  return state().file.write_at(0, b);
}

// Encodes the slot as it stands in memory, so callers change the slot first. Committing is left to
// them.
bool write_slot(int n) {
  uint8_t b[kTournamentSlotSize];
  encode_slot(state().slots[n - 1], b);
  return state().file.write_at(slot_offset_of(n), b);
}

}  // namespace

// Pads to two digits: 7 gives "T07", 12 gives "T12".
std::string tourn_dir_name(int n) {
  char name[8];
  std::snprintf(name, sizeof name, "T%02u", static_cast<unsigned>(n));
  return name;
}

bool tourn_create() {
  DataFile f;
  if (!f.create_new(data_dir(), kTournFileName)) return false;
  // Zeros make each slot read as number 0, that is, free.
  std::vector<uint8_t> bytes(kTournFileSize, 0);
  encode_header(tourn_header(), bytes);
  const bool ok = f.write_at(0, bytes) && f.commit();
  // close is called first so that the file is closed even after a failed write, before it is
  // removed.
  if (f.close() && ok) return true;
  // A file this call made but could not finish is not left behind.
  (void)files().remove(join_path(data_dir(), kTournFileName));
  return false;
}

// Refuses when the file is open already, so loaded slots are not overwritten. A header that does
// not fit closes the file again and leaves the slots alone.
bool tourn_open() {
  TournState& s = state();
  if (s.file.is_open()) return false;
  if (!s.file.open_rw(data_dir(), kTournFileName)) return false;
  uint8_t hb[kFileHeaderSize] = {};
  if (!s.file.read_at(0, hb)) {
    s.file.close();
    return false;
  }
  const FileHeader h = decode_header(hb);
  HeaderExpect want;
  want.magic = kMagicData;
  want.tag = "KV";
  want.record_size = kTournamentRecordSize;
  want.body_bytes = 0;  // a short body is reported below and read as far as it goes
  const HeaderFault fault = check_header(h, want, -1);
  if (fault != HeaderFault::kNone) {
    data_message(std::string(kTournFileName) + ": " + header_fault_text(fault));
    s.file.close();
    return false;
  }
  s.header = h;
  std::vector<uint8_t> body(kTournamentCount * kTournamentSlotSize, 0);
  (void)s.file.read_at(kFileHeaderSize, body);  // a short read is reported; the rest stays empty
  for (int n = 1; n <= kTournamentCount; ++n) {
    decode_slot(ConstBytes(body).subspan(size_t(n - 1) * kTournamentSlotSize, kTournamentSlotSize),
                s.slots[n - 1]);
  }
  return true;
}

void tourn_close() {
  TournState& s = state();
  s.file.close();
  s.header = FileHeader{};
  for (Slot& slot : s.slots) slot = Slot{};
  tourn_clear_current();
}

bool tourn_is_open() {
  return state().file.is_open();
}

// Gives a copy. The stored number must equal the slot's position: a record numbered 5 in slot 3
// counts as no tournament.
std::optional<TournamentRecord> tourn_get(int n) {
  TournState& s = state();
  if (!s.file.is_open() || !valid_number(n)) return std::nullopt;
  if (s.slots[n - 1].record.number != n) return std::nullopt;
  return s.slots[n - 1].record;
}

// Returns the number, or 0 when it is out of range, its slot is not free or the change does not
// commit.
int tourn_add(const TournamentRecord& r) {
  TournState& s = state();
  const int n = r.number;
  if (!s.file.is_open() || !valid_number(n) || s.slots[n - 1].record.number != 0) return 0;
  DataChange change;
  change.describe("Tournament added: " + tournament_label(r));
  Slot& slot = s.slots[n - 1];
  slot = Slot{};
  slot.record = r;
  // One stamp for both the header and the player files, so that the two agree.
  const uint32_t stamp = new_stamp();
  s.header.stamp = stamp;
  write_header();
  write_slot(n);
  (void)s.file.commit();
  // The directory may exist already from an earlier tournament of this number.
  (void)files().make_dir(join_path(data_dir(), tourn_dir_name(n)));
  (void)venue_create(n);
  player_set_stamp(stamp);
  return change.commit() ? n : 0;
}

// Writes the current tournament's slot. With r null only a stamp changes, with stamp_index -1 only
// the record; r must carry the current number, or it would land in another tournament's slot.
bool tourn_save(int stamp_index, uint32_t stamp, const TournamentRecord* r) {
  TournState& s = state();
  const int n = s.current;
  if (!s.file.is_open() || !valid_number(n)) return false;
  if (stamp_index < -1 || stamp_index >= kTournamentStampCount) return false;
  if (r != nullptr && r->number != n) return false;
  // Inside a change of its own the record's save names it; a save that is
  // part of another operation leaves the name to that operation.
  if (r != nullptr) history_describe_fallback("Tournament changed: " + tournament_label(*r));
  Slot& slot = s.slots[n - 1];
  if (r != nullptr) slot.record = *r;
  if (stamp_index >= 0) slot.stamps[stamp_index] = stamp;
  const bool ok = write_slot(n);
  // commit stands first so that it runs even when the write failed.
  return s.file.commit() && ok;
}

bool tourn_save_working() {
  return tourn_save(-1, 0, &state().working);
}

namespace {

// Reads the current tournament's slot again, changes one field of its
// record in both the slot's copy and the working copy, and writes it.
template <typename Change>
bool store_current_field(Change change) {
  TournState& s = state();
  const int n = s.current;
  if (!s.file.is_open() || !valid_number(n)) return false;
  uint8_t b[kTournamentSlotSize];
  if (!s.file.read_at(slot_offset_of(n), b)) return false;
  // Starting from the file's slot keeps unsaved edits in the working copy out of the file.
  Slot on_disk;
  decode_slot(b, on_disk);
  if (on_disk.record.number != n) return false;
  // Made in both copies, or a later tourn_save_working would put the old value back.
  change(on_disk.record);
  change(s.working);
  // write_slot encodes from memory, so the slot has to be replaced before it.
  s.slots[n - 1] = on_disk;
  const bool ok = write_slot(n);
  return s.file.commit() && ok;
}

}  // namespace

bool tourn_store_work_seconds(uint32_t seconds) {
  return store_current_field([seconds](TournamentRecord& r) { r.work_seconds = seconds; });
}

bool tourn_store_print_flags(uint16_t flags) {
  DataChange change;
  change.describe("Print options: tournament " + std::to_string(state().current));
  // The change is committed only when the field was stored.
  return store_current_field([flags](TournamentRecord& r) { r.print_flags = flags; }) &&
         change.commit();
}

bool tourn_store_schedule_defaults(const ScheduleDefaults& d) {
  return store_current_field([&d](TournamentRecord& r) { set_schedule_defaults(r, d); });
}

// 0 stands for no current tournament or an index out of range, as well as for a stamp that is 0.
uint32_t tourn_get_stamp(int k) {
  TournState& s = state();
  if (!valid_number(s.current) || k < 0 || k >= kTournamentStampCount) return 0;
  return s.slots[s.current - 1].stamps[k];
}

bool tourn_set_header_stamp(uint32_t stamp) {
  TournState& s = state();
  if (!s.file.is_open()) return false;
  s.header.stamp = stamp;
  const bool ok = write_header();
  return s.file.commit() && ok;
}

// Withdraws the player from each event p lists for the current tournament, then reloads p from the
// player file. With no events listed, nothing is written.
AppError tourn_withdraw_player(PlayerRecord& p) {
  TournState& s = state();
  const int t = s.current;
  if (!valid_number(t)) return AppError::kNoTournament;
  const NumberSet events = p.tourn_events[t - 1];
  if (set_empty(events)) return AppError::kOk;
  // The withdrawals reach the disk together; those made before a refusal
  // stand.
  DataChange change;
  change.describe("Withdrawal: " + player_label(p) + " from tournament " + std::to_string(t));
  for (int n = 1; n <= kEventCount; ++n) {
    if (!set_test(events, n)) continue;
    const AppError rc = event_withdraw_entry(n, p.rec_no);
    if (rc != AppError::kOk) {
      // With events 2, 5 and 7 and a refusal at 5, the withdrawal from 2 is committed and 7 is not
      // tried. The refusal is returned only if that commit worked.
      const bool stored = change.commit();
      refresh_player(p);
      return stored ? rc : AppError::kUndefinedError;
    }
  }
  const uint32_t stamp = new_stamp();
  (void)tourn_set_header_stamp(stamp);
  player_set_stamp(stamp);
  const bool stored = change.commit();
  refresh_player(p);
  if (!stored) return AppError::kUndefinedError;
  // p was just reloaded, so an event still listed means the withdrawals did not clear the player's
  // set, and that is an error.
  return set_empty(p.tourn_events[t - 1]) ? AppError::kOk : AppError::kUndefinedError;
}

// Goes ahead only when r, the current number and the slot's record all agree.
bool tourn_delete(TournamentRecord& r) {
  TournState& s = state();
  const int n = s.current;
  if (!s.file.is_open() || !valid_number(n) || r.number != n || s.slots[n - 1].record.number != n) {
    return false;
  }
  DataChange change;
  // The label is taken here because the slot is emptied further down.
  change.describe("Tournament deleted: " + tournament_label(s.slots[n - 1].record));
  (void)venue_remove(n);
  event_remove_all();
  event_forget_all();
  s.slots[n - 1] = Slot{};
  const uint32_t stamp = new_stamp();
  s.header.stamp = stamp;
  write_header();
  write_slot(n);
  (void)s.file.commit();
  (void)player_remove_tournament(n);
  player_set_stamp(stamp);
  // After a failed commit the current number and r stay as they were.
  if (!change.commit()) return false;
  tourn_clear_current();
  r = TournamentRecord{};
  return true;
}

int tourn_current() {
  return state().current;
}

TournamentRecord& tourn_working() {
  return state().working;
}

// The old current tournament is dropped first, so a refused number leaves none current. r must not
// be the working copy itself, which is cleared before r is read.
bool tourn_make_current(const TournamentRecord& r) {
  TournState& s = state();
  tourn_clear_current();
  if (!tourn_get(r.number)) return false;
  s.current = r.number;
  s.working = r;
  return true;
}

// Discards unsaved edits in the working copy.
void tourn_clear_current() {
  state().current = 0;
  state().working = TournamentRecord{};
}

// Empties the same state as tourn_close, but lets go of the file with forget instead of close.
void tourn_reset() {
  TournState& s = state();
  s.file.forget();
  s.header = FileHeader{};
  for (Slot& slot : s.slots) slot = Slot{};
  tourn_clear_current();
}

}  // namespace kv

// TOURN.DTA: the 16 tournament slots, the stamps of each tournament's venue
// and event files, and the current tournament.
//
// File layout (6160 bytes, never changes size):
//   offset            size  content
//   0                 16    FileHeader: magic 0x1236, tag "KV", record_size 124
//   16 + (n-1) * 384  384   slot of tournament n (1..16)
//
// Slot layout:
//   0                 124   TournamentRecord (all zero when the slot is empty)
//   124               260   65 stamps (uint32): 0 = VENUE.DTA, k = event file k
//
// TournamentRecord layout (124 bytes):
//   0   int16     number        1..16, 0 = empty slot
//   2   char[42]  title
//   44  uint16    entries       entries in all its events
//   46  uint16    players       distinct players entered
//   48  int16     events        number of events
//   50  NumberSet event_set     event numbers in use
//   58  NumberSet doubles_set   events of type "D"
//   66  NumberSet singles_set   events of type "S"
//   74  PackedDate start_date
//   76  PackedDate end_date
//   78  uint16    matches       matches in all drawn events
//   80  uint16    unplayed      of those, matches without a result
//   82  int16     max_age       0 = none
//   84  uint32    work_seconds  seconds the tournament has been current
//   88  PackedDate age_date     date at which ages are reckoned
//   90  int16     min_age       0 = none
//   92  uint16    print_flags   0x02 state, 0x04 seeds, 0x08 prune draws
//   94  char[4]   state
//   98  int16     group         points category 0..9
//   100 uint16    singles_minutes  the day scheduler's defaults, 0 = none kept:
//   102 uint16    doubles_minutes    a match's length by type,
//   104 uint16    rest_minutes + 1   a player's rest between two matches,
//   106 PackedTime first_start       the first and the latest start of a day
//   108 PackedTime latest_start
//   110 14 bytes  reserved
//
// Results: the file calls and the writes of the current tournament answer
// true when done; tourn_add answers the number, 0 when refused; it and
// tourn_delete go on past a failed file call, which the file layer reports;
// tourn_withdraw_player answers an AppError, kOk when done.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "data/app_error.h"
#include "data/values.h"

namespace kv {

struct PlayerRecord;

constexpr int kTournamentCount = 16;
constexpr int kTournamentRecordSize = 124;
constexpr int kTournamentStampCount = 65;
constexpr int kTournamentSlotSize = 384;
constexpr int kTournFileSize = 16 + kTournamentCount * kTournamentSlotSize;
static_assert(kTournamentRecordSize + kTournamentStampCount * 4 == kTournamentSlotSize);
// Where stamp k (0 VENUE.DTA, k event file k) lies within a slot.
constexpr size_t tourn_stamp_offset(int k) {
  return kTournamentRecordSize + 4 * static_cast<size_t>(k);
}
static_assert(kTournFileSize == 6160);

constexpr uint16_t kPrintIndicateState = 0x02;
constexpr uint16_t kPrintIndicateSeeds = 0x04;
constexpr uint16_t kPrintPruneDraws = 0x08;

struct TournamentRecord {
  int16_t number = 0;
  char title[42] = {};
  uint16_t entries = 0;
  uint16_t players = 0;
  int16_t events = 0;
  NumberSet event_set;
  NumberSet doubles_set;
  NumberSet singles_set;
  PackedDate start_date = 0;
  PackedDate end_date = 0;
  uint16_t matches = 0;
  uint16_t unplayed = 0;
  int16_t max_age = 0;
  uint32_t work_seconds = 0;
  PackedDate age_date = 0;
  int16_t min_age = 0;
  uint16_t print_flags = 0;
  char state[4] = {};
  int16_t group = 0;
  uint8_t reserved[24] = {};
  bool operator==(const TournamentRecord&) const = default;
};
static_assert(2 + 42 + 2 + 2 + 2 + 3 * 8 + 2 + 2 + 2 + 2 + 2 + 4 + 2 + 2 + 2 + 4 + 2 + 24 ==
              kTournamentRecordSize);

// The day scheduler's defaults, kept in the first reserved bytes of the
// record (older files hold zeros there: none kept). Read values outside
// their ranges come back as 0.
struct ScheduleDefaults {
  uint16_t singles_minutes = 0;  // 1..600
  uint16_t doubles_minutes = 0;  // 1..600
  uint16_t rest_minutes = 0;     // 0..600, kept plus one so 0 means none kept
  PackedTime first_start = 0;
  PackedTime latest_start = 0;
  bool rest_kept = false;
  bool operator==(const ScheduleDefaults&) const = default;
};
ScheduleDefaults schedule_defaults(const TournamentRecord& r);
void set_schedule_defaults(TournamentRecord& r, const ScheduleDefaults& d);

void encode_tournament(const TournamentRecord& r, std::span<uint8_t, kTournamentRecordSize> out);
TournamentRecord decode_tournament(std::span<const uint8_t, kTournamentRecordSize> in);

constexpr const char* kTournFileName = "TOURN.DTA";
// "T%02u", the directory of tournament n under the data directory.
std::string tourn_dir_name(int n);

// File operations. tourn_open reads the header and all 16 slots; returns
// true when the file was opened and checked.
[[nodiscard]] bool tourn_create();
[[nodiscard]] bool tourn_open();
void tourn_close();
bool tourn_is_open();

// The record of slot n when n is 1..16 and the slot holds n.
std::optional<TournamentRecord> tourn_get(int n);
// Adds tournament r.number; answers the number, 0 when refused.
[[nodiscard]] int tourn_add(const TournamentRecord& r);
// Stores stamp k (0..64) of the current tournament when stamp_index >= 0,
// and the record when given (it must carry the current number); writes the
// slot. Answers true when the slot was written.
[[nodiscard]] bool tourn_save(int stamp_index, uint32_t stamp, const TournamentRecord* r);
// Writes the working copy back, with no stamp change.
[[nodiscard]] bool tourn_save_working();
// Stores the working time into the current tournament's record as the file
// holds it now: the slot is read again, so whatever was written there since
// it was loaded is kept, and only work_seconds changes. The slot's copy and
// the working copy take the result. False when the slot cannot be read, no
// longer holds the current tournament, or cannot be written.
[[nodiscard]] bool tourn_store_work_seconds(uint32_t seconds);
// The same for the print options (print_flags).
[[nodiscard]] bool tourn_store_print_flags(uint16_t flags);
// The same for the day scheduler's defaults.
[[nodiscard]] bool tourn_store_schedule_defaults(const ScheduleDefaults& d);
// Stamp k of the current tournament's slot; 0 when none or out of range.
uint32_t tourn_get_stamp(int k);
// Puts the stamp into the file header and writes it.
[[nodiscard]] bool tourn_set_header_stamp(uint32_t stamp);
// Withdraws the player from every event of the current tournament.
// The caller's record is refreshed from the player file afterwards.
[[nodiscard]] AppError tourn_withdraw_player(PlayerRecord& p);
// Deletes the current tournament, which must be r; false when refused.
// The caller's record is zeroed on success.
[[nodiscard]] bool tourn_delete(TournamentRecord& r);

// The current tournament: its number (0 = none) and its working copy.
int tourn_current();
TournamentRecord& tourn_working();
// Makes tournament r current (the tournament screen's choice); r becomes the
// working copy. A number outside 1..16 or not in use makes none current.
[[nodiscard]] bool tourn_make_current(const TournamentRecord& r);
void tourn_clear_current();

// Puts the module back to its start state (closes the file; tests).
void tourn_reset();

}  // namespace kv

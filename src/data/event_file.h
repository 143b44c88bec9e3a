// Event files "T%02u/E%02u.DTA": one per event of a tournament, holding the
// event's record and its draw area, with the header cache of the current
// tournament and the entry-list operations.
//
// File layout:
//   offset                    size                   content
//   0                         16                     FileHeader: magic 0x1238, tag "ED",
//                                                    record_size 240, tournament, stamp
//   16                        240                    EventRecord
//   256                       main_count * main_size main block
//   256 + main_count*main_size fic_count * 32        FIC block (when fic_count != 0)
//
// Main block by draw kind: 0 (not drawn) EntryRecords of 6 bytes in the
// order of entering; 1, 3, 4, 6 draw nodes of 32 bytes; 5 groups of 786.
// While not drawn the file may run on past the last entry (withdrawals do
// not shorten it); a saved draw ends the file after its last block.
//
// EventRecord layout (240 bytes):
//   0    int16     number        1..64, 0 = no event
//   2    uint8     max_age
//   3    uint8     min_age
//   4    uint8     status        0x01 drawn, 0x02 main results, 0x04 FIC,
//                                0x08 FIC results, 0x10 edited by hand
//   5    uint8     reserved
//   6    char[2]   type          "S" or "D"
//   8    char[2]   sex           "F", "M", "X", "H"
//   10   int16     seeds
//   12   char[26]  name1
//   38   char[26]  name2
//   64   char[7]   abbrev
//   71   1 byte    reserved
//   72   uint16    main_count
//   74   uint16    main_size     6, 32 or 786; 0 when the block is empty
//   76   uint16    entries
//   78   int16     draw_size
//   80   uint16    main_matches
//   82   uint16    main_unplayed
//   84   uint8     group_size
//   85   uint8     draw_kind
//   86   char[26]  fic_name1
//   112  char[26]  fic_name2
//   138  char[7]   fic_abbrev
//   145  1 byte    reserved
//   146  uint16    fic_count
//   148  uint16    fic_size      32 with a FIC, else 0
//   150  uint16    fic_entries
//   152  int16     fic_draw_size
//   154  uint16    fic_matches
//   156  uint16    fic_unplayed
//   158  uint8     reserved2
//   159  uint8     fic_kind      2 with a FIC, else 0
//   160  74 bytes  reserved
//   234  uint16    max_entries   0 = 256
//   236  4 bytes   reserved
//
// The main and FIC block records have codecs of their own: data/entry_record.h,
// data/draw_node.h and data/group_record.h.
//
// Results: the calls on one event's record and file answer true when done
// and false when not. The deletes and the entry operations, which the user
// can be refused for a reason, answer an AppError, AppError::kOk when done.
// A failed file call is reported as it happens; the updates of the players'
// sets and the tournament's stamps that follow a written event go on past a
// failure, their answers dropped with (void).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/app_error.h"
#include "data/draw_kind.h"
#include "data/draw_node.h"
#include "data/entry_record.h"
#include "data/group_record.h"

namespace kv {

struct PlayerRecord;

constexpr int kEventCount = 64;
constexpr int kEventRecordSize = 240;
constexpr int kEventHeaderBlock = 16 + kEventRecordSize;
static_assert(kEventHeaderBlock == 256);
constexpr int kMaxEntries = 256;

constexpr uint8_t kStatusDrawn = 0x01;
constexpr uint8_t kStatusMainResults = 0x02;
constexpr uint8_t kStatusFic = 0x04;
constexpr uint8_t kStatusFicResults = 0x08;
constexpr uint8_t kStatusHandEdited = 0x10;

struct EventRecord {
  int16_t number = 0;
  uint8_t max_age = 0;
  uint8_t min_age = 0;
  uint8_t status = 0;
  uint8_t reserved1 = 0;
  char type[2] = {};
  char sex[2] = {};
  int16_t seeds = 0;
  char name1[26] = {};
  char name2[26] = {};
  char abbrev[7] = {};
  uint8_t reserved2 = 0;
  uint16_t main_count = 0;
  uint16_t main_size = 0;
  uint16_t entries = 0;
  int16_t draw_size = 0;
  uint16_t main_matches = 0;
  uint16_t main_unplayed = 0;
  uint8_t group_size = 0;
  uint8_t draw_kind = 0;
  char fic_name1[26] = {};
  char fic_name2[26] = {};
  char fic_abbrev[7] = {};
  uint8_t reserved3 = 0;
  uint16_t fic_count = 0;
  uint16_t fic_size = 0;
  uint16_t fic_entries = 0;
  int16_t fic_draw_size = 0;
  uint16_t fic_matches = 0;
  uint16_t fic_unplayed = 0;
  uint8_t fic_reserved = 0;
  uint8_t fic_kind = 0;
  uint8_t reserved4[74] = {};
  uint16_t max_entries = 0;
  uint8_t reserved5[4] = {};
  bool operator==(const EventRecord&) const = default;
};
static_assert(2 + 1 + 1 + 1 + 1 + 2 + 2 + 2 + 26 + 26 + 7 + 1 + 6 * 2 + 1 + 1 + 26 + 26 + 7 + 1 +
                  6 * 2 + 1 + 1 + 74 + 2 + 4 ==
              kEventRecordSize);

void encode_event(const EventRecord& r, std::span<uint8_t, kEventRecordSize> out);
EventRecord decode_event(std::span<const uint8_t, kEventRecordSize> in);

// An event counts as drawn when its status says so or its draw area holds a
// draw: either alone means the main block is no entry list any more.
bool event_is_drawn(const EventRecord& r);
// Clears the FIC fields of an event (counts, sizes, the byte after them, the
// FIC kind) and its FIC status flags; the FIC names stay.
void event_clear_fic(EventRecord& r);

// What is wrong with the draw area an event record describes, as a set of
// fault bits, judged in a fixed order: the main block's kind and record size,
// the entry list's length, the FIC block's size and where it may stand, then
// the file's length.
enum EventLayoutFault : unsigned {
  kLayoutNoMainKind = 1u << 0,     // draw_kind is no main draw kind (nothing else judged)
  kLayoutMainSize = 1u << 1,       // main_size does not fit the draw kind
  kLayoutLongEntryList = 1u << 2,  // an entry list of more than 256 records
  kLayoutFicSize = 1u << 3,        // FIC nodes stored with a fic_size other than 32
  kLayoutFicOnKind = 1u << 4,      // FIC nodes after a main block that is no tree
  kLayoutStrayFicSize = 1u << 5,   // no FIC nodes, but a fic_size other than 0 or 32
  kLayoutShort = 1u << 6,          // the file ends before the blocks do
};
struct EventLayoutCheck {
  unsigned faults = 0;
  int main_size = 0;  // the record size the draw kind implies
  int64_t need = 0;   // bytes the file needs for its blocks (0 when sizes are wrong)
  bool sound() const { return faults == 0; }
  bool has(EventLayoutFault f) const { return (faults & f) != 0; }
};
// file_length -1: no length check.
EventLayoutCheck check_event_layout(const EventRecord& r, int64_t file_length);

// The in-memory image of an event's draw area. main holds main_count
// records of the event's main_size, fic holds fic_count draw nodes.
struct DrawData {
  std::vector<uint8_t> main;
  int main_count = 0;
  int draw_kind = 0;
  std::vector<uint8_t> fic;
  int fic_count = 0;
  int fic_kind = 0;
};

// "T%02u/E%02u.DTA" under the data directory.
std::string event_path(int t, int n);

// Every operation works on the current tournament and needs the cache to
// hold its headers.

// The event file's name in the data folder: "T01/E03.DTA".
std::string event_file_name(int t, int n);
// Fills the cache from the files of the current tournament's events; false
// (cache left empty) when one cannot be opened or is refused.
[[nodiscard]] bool event_load_all();
void event_forget_all();
// Removes the files of the current tournament's events.
void event_remove_all();
// The tournament whose headers the cache holds, 0 when none.
int event_cache_owner();

// Copies the cached record of r.number; false when there is none.
[[nodiscard]] bool event_get(EventRecord& r);
// Creates the event's file and enters it in the tournament; r's block
// counts are zeroed.
[[nodiscard]] bool event_add(EventRecord& r);
// Writes the record, leaving the draw area as it is.
[[nodiscard]] bool event_save_header(const EventRecord& r);
// Reads the draw area into d (zeroed first); false when the area is empty
// or cannot be read.
[[nodiscard]] bool event_load_draw(const EventRecord& r, DrawData& d);
// Writes the record and the draw area and ends the file after it; the
// record's counts and sizes say how much of d is written.
[[nodiscard]] bool event_save_draw(const EventRecord& r, const DrawData& d);
// event_save_draw under the name of the change the history keeps: the seeds
// given on the seeding screen, a draw moved by hand in Edit Draw.
[[nodiscard]] bool event_save_seeds(const EventRecord& r, const DrawData& d);
[[nodiscard]] bool event_save_edited_draw(const EventRecord& r, const DrawData& d);
// Deletes an undrawn event: kOk, kEventDrawn or kUndefinedError.
[[nodiscard]] AppError event_delete(const EventRecord& r);
// Removes the FIC of a drawn event; r receives the new record. kOk,
// kResultsExistDelete, kNoFic or kUndefinedError.
[[nodiscard]] AppError event_delete_fic(EventRecord& r);

// Entry rules for a player and a partner (0 for none) in event n.
[[nodiscard]] AppError event_check_entry(int player, int partner, int n);
// The same rules for records as they stand in memory (a player not yet in
// the file, or one whose event set the caller has changed for the moment);
// partner null for none.
[[nodiscard]] AppError event_check_entry(const PlayerRecord& player, const PlayerRecord* partner,
                                         int n);
[[nodiscard]] AppError event_add_entry(int n, int player, int partner);
// Withdraws the entry the player belongs to (a doubles partner goes too).
[[nodiscard]] AppError event_withdraw_entry(int n, int player);
// Puts new_player where old_player stands in the entries or the draw; side
// (doubles) < 0 keeps the old pair's other player first, > 0 puts the new
// player first; false when refused.
[[nodiscard]] bool event_replace_player(int n, int new_player, int old_player, int side);
// The partner of the player in event n, or 0.
int event_find_partner(int n, int player);

void event_reset();

}  // namespace kv

// The player file: PLAYER.DTA holds one PlayerRecord per player, PLAYER.NDX
// the index that keeps the players in name order. Players are known
// everywhere by their record number, 1 to 30000, kept for life.
//
// PLAYER.DTA: header (magic 0x1236, tag "PD", record size 354), then
// player k at 16 + (k-1) * 354:
//   offset  size  field
//   0       2     rec_no        the record's own number; 0 in a free slot
//   2       21    sname         surname
//   23      13    gname         given name
//   36      2     born          PackedDate; 0 unknown
//   38      2     sex           "M" or "F"
//   40      26    addr1
//   66      26    addr2
//   92      26    addr3
//   118     4     state         state code
//   122     2     pcode         postcode 0..9999; 0 none
//   124     4     player_id     0..9999999; 0 none
//   128     16    rank          "I1", "I2", "N1".."N20" or empty
//   144     16    phone_ah      phone after hours
//   160     16    contact1
//   176     16    phone_bh      phone business hours
//   192     16    contact2
//   208     8     tourns        NumberSet of the tournaments entered
//   216     128   tourn_events  NumberSet of events entered, per tournament
//   344     2     last_entry    PackedDate of the latest entry
//   346     8     reserved      zero
// PLAYER.NDX: header (magic 0x1235, tag "PN", entry size 2), then 2-byte
// entries (see record_index.h).
//
// Key order: sname, then gname, letter case ignored; then born as a plain
// unsigned number; then sex, case ignored.
//
// Results: create, open and close answer true when done. The record
// operations answer the player's number when done and 0 when not
// (player_add -1 when the index is full); player_remove_tournament answers
// how many records changed, -1 when it stopped. Writes go on past a failed
// file call, which the file layer reports: the answer says the operation
// was done in memory, the report that the disk may lag behind.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/bytes.h"
#include "data/record_index.h"
#include "data/values.h"

namespace kv {

struct PlayerRecord {
  int16_t rec_no = 0;
  char sname[21] = {};
  char gname[13] = {};
  PackedDate born = 0;
  char sex[2] = {};
  char addr1[26] = {};
  char addr2[26] = {};
  char addr3[26] = {};
  char state[4] = {};
  int16_t pcode = 0;
  uint32_t player_id = 0;
  char rank[16] = {};
  char phone_ah[16] = {};
  char contact1[16] = {};
  char phone_bh[16] = {};
  char contact2[16] = {};
  NumberSet tourns;
  NumberSet tourn_events[16];
  PackedDate last_entry = 0;
  bool operator==(const PlayerRecord&) const = default;
};

constexpr int kPlayerRecordSize = 354;

// Where each field lies in an encoded record: the codec below writes and
// reads through these, and passes over many records (the player selection)
// read single fields in place through them.
struct FieldAt {
  uint16_t offset;
  uint16_t size;
};
namespace player_at {
constexpr FieldAt kRecNo{0, 2};
constexpr FieldAt kSname{2, 21};
constexpr FieldAt kGname{23, 13};
constexpr FieldAt kBorn{36, 2};
constexpr FieldAt kSex{38, 2};
constexpr FieldAt kAddr1{40, 26};
constexpr FieldAt kAddr2{66, 26};
constexpr FieldAt kAddr3{92, 26};
constexpr FieldAt kState{118, 4};
constexpr FieldAt kPcode{122, 2};
constexpr FieldAt kPlayerId{124, 4};
constexpr FieldAt kRank{128, 16};
constexpr FieldAt kPhoneAh{144, 16};
constexpr FieldAt kContact1{160, 16};
constexpr FieldAt kPhoneBh{176, 16};
constexpr FieldAt kContact2{192, 16};
constexpr FieldAt kTourns{208, 8};
constexpr FieldAt kTournEvents{216, 16 * 8};
constexpr FieldAt kLastEntry{344, 2};
constexpr FieldAt kReserved{346, 8};
}  // namespace player_at
static_assert(player_at::kReserved.offset + player_at::kReserved.size == 354);
static_assert(2 + 21 + 13 + 2 + 2 + 3 * 26 + 4 + 2 + 4 + 16 + 4 * 16 + 8 + 16 * 8 + 2 + 8 ==
              kPlayerRecordSize);
constexpr int kPlayerCapacity = 30000;

void encode_player(const PlayerRecord& p, Bytes out);  // out: 354 bytes
PlayerRecord decode_player(ConstBytes in);

// The fields of a record that the key order compares, decoded from a
// record's bytes as decode_player decodes them.
struct PlayerKey {
  char sname[21] = {};
  char gname[13] = {};
  PackedDate born = 0;
  char sex[2] = {};
  bool operator==(const PlayerKey&) const = default;
};
PlayerKey player_key_of(ConstBytes in);  // in: 354 bytes
// A slot's key as the key cache holds it: own when the slot holds its own
// number.
struct PlayerKeySlot {
  PlayerKey key;
  bool own = false;
};

// The key order of the index.
int player_key_compare(const PlayerRecord& a, const PlayerRecord& b);
int player_key_compare(const PlayerKey& a, const PlayerKey& b);
// The names, header values and sizes of the pair (the repair rebuilds it).
const IndexLayout& player_layout();

// Creates PLAYER.DTA and PLAYER.NDX in dir as new files (stamp 0); fails
// when the pair is open or either exists (what this call created is removed).
[[nodiscard]] bool player_create(const std::string& dir = {});
// Opens and checks the pair in dir; a refusal is shown and both stay closed.
[[nodiscard]] bool player_open(const std::string& dir = {});
bool player_close();
bool player_is_open();
// The folder the pair was opened in.
const std::string& player_dir();
// Forgets the pair without touching the disk (tests).
void player_reset();
// Searches by key compare the keys held in memory (see data/key_cache.h),
// read on the first search after opening; switched off (tests), every
// comparison reads its record.
void player_use_key_cache(bool on);
// The short fields of every slot held in memory (see data/player_columns.h),
// read on the first call after opening; nullptr when the pair is closed, the
// file cannot be read or they are switched off (tests). Valid until the next
// player write.
class PlayerColumns;
const PlayerColumns* player_columns();
void player_use_columns(bool on);
// The open pair's cache takes the keys of every slot, by number from 0 to
// the slots, as a pass over PLAYER.DTA found them (data_files_open hands
// over the judging's). False when they do not fit the pair as opened.
bool player_adopt_keys(std::vector<PlayerKeySlot>&& slots);

// Puts a stamp into both headers and writes them.
void player_set_stamp(uint32_t stamp);
uint32_t player_stamp();
// Called with the new stamp whenever a player is added or deleted, so the
// header of TOURN.DTA can carry the same.
void set_player_stamp_listener(void (*listener)(uint32_t stamp));

// The record of a live number in the shared buffer (valid until the next
// player read), or nullptr.
const PlayerRecord* player_get(int number);
// The number of the player with exactly that key, or 0.
int player_find(const PlayerRecord& key);
// The index position of the first player whose surname starts with the
// prefix (case ignored), or -1.
int player_find_prefix(const PlayerRecord& key);
int player_find_prefix(std::string_view prefix);
// The live entries in name order.
std::span<const IndexEntry> player_index();
// A pass over the slots 1..last in number order for code that reads every
// player (the selection): visit gets each slot that holds its own number,
// as encoded bytes valid during the call, and answers false to stop the
// pass. The file is mapped when the file layer offers it, else read in
// large blocks; slots that cannot be read (reported) are left out. Answers
// false when visit stopped the pass.
bool player_scan(int last, const std::function<bool(int number, ConstBytes record)>& visit);
// The position of a live number in name order (player_index()), or -1.
int player_position(int number);
// Position of a minus position of b in name order.
int player_order(int a, int b);

// Adds a player (clearing its tournaments and events): the new number, 0
// when the key exists or the file is not open, -1 when 30000 are live.
[[nodiscard]] int player_add(PlayerRecord& rec);
// Adds several players as player_add one after another would (numbers
// issued in the order given, each into its rec_no) in one change, with one
// stamp: the count added; 0 when a key is live already or given twice,
// -1 when they do not all fit (30000 live); nothing is added then.
[[nodiscard]] int player_add_many(std::span<PlayerRecord> recs);
// Rewrites a live player in place: its number, or 0.
[[nodiscard]] int player_update(const PlayerRecord& rec);
// Moves a player whose key may have changed: non-zero on success, 0 when
// another player has the key or the number is not live.
[[nodiscard]] int player_rekey(const PlayerRecord& rec);
// Deletes a player and zeroes rec: the number, or 0.
[[nodiscard]] int player_delete(PlayerRecord& rec);
// Takes tournament t out of every player: the number of players changed,
// or -1 when a slot holds another number than its entry (the pass stops).
[[nodiscard]] int player_remove_tournament(int t);

}  // namespace kv

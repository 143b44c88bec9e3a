#include "data/player_file.h"

#include <array>
#include <cstring>

#include "data/file_error.h"
#include "data/text_compare.h"
#include "platform/files.h"

namespace kv {

namespace {

constexpr IndexLayout kPlayerLayout = {
    .data_name = "PLAYER.DTA",
    .data_magic = kMagicData,
    .data_tag = "PD",
    .record_size = kPlayerRecordSize,
    .index_name = "PLAYER.NDX",
    .index_magic = kMagicIndex,
    .index_tag = "PN",
    .entry_size = 2,
    .capacity = kPlayerCapacity,
};

constexpr size_t kSetsOffset = 208;
constexpr size_t kSetsEnd = 344;

struct PlayerState {
  RecordIndex index{kPlayerLayout};
  PlayerRecord buffer;
  std::array<uint8_t, kPlayerRecordSize> raw{};
  void (*listener)(uint32_t) = nullptr;
};

PlayerState& state() {
  static PlayerState s;
  return s;
}

// Reads the record an entry refers to into the shared buffer.
const PlayerRecord& probe(const IndexEntry& e) {
  PlayerState& s = state();
  s.index.read_for_compare(e, s.raw);
  s.buffer = decode_player(s.raw);
  return s.buffer;
}

// The key is copied: it may be the shared buffer itself (a record from
// player_get), which every probe overwrites.
IndexCompare key_compare(const PlayerRecord& key) {
  return [key](const IndexEntry& e) { return player_key_compare(key, probe(e)); };
}

void tell_listener(uint32_t stamp) {
  if (state().listener != nullptr) state().listener(stamp);
}

}  // namespace

void encode_player(const PlayerRecord& p, Bytes out) {
  std::memset(out.data(), 0, kPlayerRecordSize);
  put_i16le(out, 0, p.rec_no);
  put_text(out, 2, p.sname);
  put_text(out, 23, p.gname);
  put_u16le(out, 36, p.born);
  put_text(out, 38, p.sex);
  put_text(out, 40, p.addr1);
  put_text(out, 66, p.addr2);
  put_text(out, 92, p.addr3);
  put_text(out, 118, p.state);
  put_i16le(out, 122, p.pcode);
  put_u32le(out, 124, p.player_id);
  put_text(out, 128, p.rank);
  put_text(out, 144, p.phone_ah);
  put_text(out, 160, p.contact1);
  put_text(out, 176, p.phone_bh);
  put_text(out, 192, p.contact2);
  put_raw(out, 208, p.tourns.bits, 8);
  for (size_t t = 0; t < 16; ++t) put_raw(out, 216 + t * 8, p.tourn_events[t].bits, 8);
  put_u16le(out, 344, p.last_entry);
}

PlayerRecord decode_player(ConstBytes in) {
  PlayerRecord p;
  p.rec_no = get_i16le(in, 0);
  get_text(in, 2, p.sname);
  get_text(in, 23, p.gname);
  p.born = get_u16le(in, 36);
  get_text(in, 38, p.sex);
  get_text(in, 40, p.addr1);
  get_text(in, 66, p.addr2);
  get_text(in, 92, p.addr3);
  get_text(in, 118, p.state);
  p.pcode = get_i16le(in, 122);
  p.player_id = get_u32le(in, 124);
  get_text(in, 128, p.rank);
  get_text(in, 144, p.phone_ah);
  get_text(in, 160, p.contact1);
  get_text(in, 176, p.phone_bh);
  get_text(in, 192, p.contact2);
  get_raw(in, 208, p.tourns.bits, 8);
  for (size_t t = 0; t < 16; ++t) get_raw(in, 216 + t * 8, p.tourn_events[t].bits, 8);
  p.last_entry = get_u16le(in, 344);
  return p;
}

const IndexLayout& player_layout() {
  return kPlayerLayout;
}

int player_key_compare(const PlayerRecord& a, const PlayerRecord& b) {
  if (int c = compare_folded(a.sname, b.sname); c != 0) return c;
  if (int c = compare_folded(a.gname, b.gname); c != 0) return c;
  if (a.born != b.born) return a.born < b.born ? -1 : 1;
  return compare_folded(a.sex, b.sex);
}

bool player_create(const std::string& dir) {
  RecordIndex& ix = state().index;
  if (ix.is_open()) return false;
  if (!ix.create_data(dir)) return false;
  if (!ix.create_index(dir)) {
    (void)files().remove(join_path(dir, kPlayerLayout.data_name));
    return false;
  }
  return true;
}

bool player_open(const std::string& dir) {
  RecordIndex& ix = state().index;
  const OpenResult r = ix.open(dir);
  if (r == OpenResult::kOk) return true;
  if (r != OpenResult::kFailed) {
    data_message("Player data files do not match");
    ix.reset();
  }
  return false;
}

bool player_close() {
  return state().index.close();
}
bool player_is_open() {
  return state().index.is_open();
}

void player_reset() {
  PlayerState& s = state();
  s.index.reset();
  s.buffer = PlayerRecord{};
  s.listener = nullptr;
}

void player_set_stamp(uint32_t stamp) {
  RecordIndex& ix = state().index;
  if (!ix.is_open()) return;
  ix.stamp_headers(stamp);
  (void)ix.write_data_header();
  (void)ix.commit_data();
  (void)ix.write_index_header();
  (void)ix.commit_index();
}

uint32_t player_stamp() {
  return state().index.index_header().stamp;
}

void set_player_stamp_listener(void (*listener)(uint32_t)) {
  state().listener = listener;
}

const PlayerRecord* player_get(int number) {
  PlayerState& s = state();
  if (!s.index.is_open() || !s.index.is_live(number)) return nullptr;
  const bool ok = s.index.read_record(number, s.raw);
  s.buffer = decode_player(s.raw);
  return ok ? &s.buffer : nullptr;
}

int player_find(const PlayerRecord& key) {
  RecordIndex& ix = state().index;
  if (!ix.is_open()) return 0;
  const int pos = ix.index_find(key_compare(key));
  return pos < 0 ? 0 : ix.live_entries()[static_cast<size_t>(pos)].number;
}

int player_find_prefix(const PlayerRecord& key) {
  return player_find_prefix(text_of(key.sname));
}

int player_find_prefix(std::string_view prefix) {
  RecordIndex& ix = state().index;
  if (!ix.is_open()) return -1;
  // A copy, since the text may lie in the buffer the probes read into.
  const std::string text(prefix);
  return ix.index_find_prefix(
      [&text](const IndexEntry& e) { return compare_prefix_folded(text, probe(e).sname); });
}

std::span<const IndexEntry> player_index() {
  return state().index.live_entries();
}

int player_order(int a, int b) {
  return state().index.index_order(a, b);
}

int player_add(PlayerRecord& rec) {
  RecordIndex& ix = state().index;
  if (!ix.is_open()) return 0;
  if (ix.live() >= kPlayerCapacity) return -1;
  rec.tourns = NumberSet{};
  for (NumberSet& s : rec.tourn_events) s = NumberSet{};
  std::array<uint8_t, kPlayerRecordSize> raw{};
  encode_player(rec, raw);
  static_assert(kSetsEnd - kSetsOffset == 8 + 16 * 8);
  const int number = ix.index_insert(key_compare(rec), raw);
  if (number <= 0) return number == kIndexFull ? -1 : 0;
  rec.rec_no = static_cast<int16_t>(number);
  tell_listener(ix.index_header().stamp);
  return number;
}

int player_update(const PlayerRecord& rec) {
  RecordIndex& ix = state().index;
  if (!ix.is_open() || !ix.is_live(rec.rec_no)) return 0;
  std::array<uint8_t, kPlayerRecordSize> raw{};
  encode_player(rec, raw);
  (void)ix.write_record(rec.rec_no, raw);
  (void)ix.commit_data();
  return rec.rec_no;
}

int player_rekey(const PlayerRecord& record) {
  const PlayerRecord rec = record;  // the search below overwrites the shared buffer
  RecordIndex& ix = state().index;
  if (!ix.is_open() || !ix.is_live(rec.rec_no)) return 0;
  const RecordIndex::Move plan = ix.index_move(rec.rec_no, key_compare(rec));
  if (plan.equal >= 0) {
    // The key is taken: by this very record (nothing to do) or by another.
    return ix.live_entries()[static_cast<size_t>(plan.equal)].number == rec.rec_no ? rec.rec_no : 0;
  }
  std::array<uint8_t, kPlayerRecordSize> raw{};
  encode_player(rec, raw);
  (void)ix.write_record(rec.rec_no, raw);
  (void)ix.commit_data();
  if (plan.moved) {
    (void)ix.write_entries(std::min(plan.from, plan.to), std::max(plan.from, plan.to));
    (void)ix.commit_index();
  }
  return rec.rec_no;
}

int player_delete(PlayerRecord& rec) {
  RecordIndex& ix = state().index;
  if (!ix.is_open()) return 0;
  const int number = ix.index_remove(rec.rec_no);
  if (number == 0) return 0;
  rec = PlayerRecord{};
  tell_listener(ix.index_header().stamp);
  return number;
}

int player_remove_tournament(int t) {
  PlayerState& s = state();
  RecordIndex& ix = s.index;
  if (!ix.is_open() || t < 1 || t > 16) return -1;
  int changed = 0;
  for (int pos = 0; pos < ix.live(); ++pos) {
    const int number = ix.live_entries()[static_cast<size_t>(pos)].number;
    if (!ix.read_record(number, s.raw)) {
      // An empty slot (one a cut-short write never filled) holds nothing to
      // clear; a slot holding another number is damage and stops the walk.
      if (get_i16le(s.raw, 0) == 0) continue;
      return -1;
    }
    s.buffer = decode_player(s.raw);
    NumberSet& events = s.buffer.tourn_events[t - 1];
    if (set_empty(events) && !set_test(s.buffer.tourns, t)) continue;
    set_clear(events);
    set_remove(s.buffer.tourns, t);
    encode_player(s.buffer, s.raw);
    (void)ix.write_record(number, s.raw);
    (void)ix.commit_data();
    ++changed;
  }
  return changed;
}

}  // namespace kv

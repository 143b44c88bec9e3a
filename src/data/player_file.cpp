/*
 * Stores players as fixed-size records with an index sorted by key, and finds, scans, adds,
 * changes and deletes them. Everything works on one static PlayerState: the record index, the key
 * cache and columns that watch its writes, a shared decoded record and a mapped view for scans.
 * Searches compare against cached keys and read a record only where the cache has none. Operations
 * that change records open a DataChange first and report success only when its commit() succeeds.
 * Since the decoded record is shared, a pointer from player_get() holds its player only until
 * another call reads into it.
 */
#include "data/player_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "data/change.h"
#include "data/describe.h"
#include "data/file_error.h"
#include "data/key_cache.h"
#include "data/player_columns.h"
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

// The stretch of a record taken up by the tournament set and the event sets; player_add() checks
// at compile time that it is 8 + 16 * 8 = 136 bytes.
constexpr size_t kSetsOffset = player_at::kTourns.offset;
constexpr size_t kSetsEnd = player_at::kLastEntry.offset;

// The order of the members matters: keys and columns are built on index, and columns takes over as
// its watch from keys. Destruction runs backwards, so columns hands the watch back to keys while
// both keys and index still exist.
struct PlayerState {
  RecordIndex index{kPlayerLayout};
  KeyCache<PlayerKey, PlayerKeySlot> keys{index, player_key_of};
  PlayerColumns columns{index, &keys};  // the index's watch, passing all on to keys
  PlayerRecord buffer;
  std::array<uint8_t, kPlayerRecordSize> raw{};
  void (*listener)(uint32_t) = nullptr;
  // The view of PLAYER.DTA that passes over all players read: kept from one
  // pass to the next, made again when the file has grown past it, dropped
  // when the pair is closed or forgotten.
  const uint8_t* view = nullptr;
  int64_t view_length = 0;
  // The file system that made the view, kept because the same one has to unmap it.
  FileSystem* view_files = nullptr;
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

// The key order over anything with the key's fields (records and keys).
template <typename A, typename B>
int compare_keys(const A& a, const B& b) {
  // The first difference decides: sname, gname, born, then sex. With equal names, born 1980
  // against 1985 gives -1 and sex is not looked at.
  if (int c = compare_folded(a.sname, b.sname); c != 0) return c;
  if (int c = compare_folded(a.gname, b.gname); c != 0) return c;
  if (a.born != b.born) return a.born < b.born ? -1 : 1;
  return compare_folded(a.sex, b.sex);
}

// The key of the record an entry refers to, from the cache (made ready by
// the caller) or read.
int compare_with_entry(const PlayerKey& key, const IndexEntry& e) {
  // The free mark is masked off the entry's number, as the cache is looked up by plain slot
  // number. A miss costs a read and overwrites the shared buffer.
  if (const auto* slot = state().keys.find(e.number & ~kFreeNumber)) {
    return compare_keys(key, slot->key);
  }
  return compare_keys(key, probe(e));
}

// The key is copied: it may be the shared buffer itself (a record from
// player_get), which every probe overwrites.
IndexCompare key_compare(const PlayerRecord& record) {
  PlayerKey key;
  std::memcpy(key.sname, record.sname, sizeof key.sname);
  std::memcpy(key.gname, record.gname, sizeof key.gname);
  key.born = record.born;
  std::memcpy(key.sex, record.sex, sizeof key.sex);
  (void)state().keys.ready();
  // The cache was made ready once for the whole search; if that failed, the probes fall back on
  // reading. The key is captured by value, so the comparison stays usable after the record has
  // changed or gone.
  return [key](const IndexEntry& e) { return compare_with_entry(key, e); };
}

// Does nothing harmful without a view, so callers need not check for one first. It must run before
// the file behind the view is closed or replaced.
void release_view() {
  PlayerState& s = state();
  if (s.view != nullptr) s.view_files->unmap_view(s.view, s.view_length);
  s.view = nullptr;
  s.view_length = 0;
  s.view_files = nullptr;
}

void tell_listener(uint32_t stamp) {
  if (state().listener != nullptr) state().listener(stamp);
}

}  // namespace

void encode_player(const PlayerRecord& p, Bytes out) {
  // Bytes that no field covers are written as zeros, so equal players encode to equal records. The
  // output must have room for kPlayerRecordSize bytes.
  std::memset(out.data(), 0, kPlayerRecordSize);
  put_i16le(out, player_at::kRecNo.offset, p.rec_no);
  put_text(out, player_at::kSname.offset, p.sname);
  put_text(out, player_at::kGname.offset, p.gname);
  put_u16le(out, player_at::kBorn.offset, p.born);
  put_text(out, player_at::kSex.offset, p.sex);
  put_text(out, player_at::kAddr1.offset, p.addr1);
  put_text(out, player_at::kAddr2.offset, p.addr2);
  put_text(out, player_at::kAddr3.offset, p.addr3);
  put_text(out, player_at::kState.offset, p.state);
  put_i16le(out, player_at::kPcode.offset, p.pcode);
  put_u32le(out, player_at::kPlayerId.offset, p.player_id);
  put_text(out, player_at::kRank.offset, p.rank);
  put_text(out, player_at::kPhoneAh.offset, p.phone_ah);
  put_text(out, player_at::kContact1.offset, p.contact1);
  put_text(out, player_at::kPhoneBh.offset, p.phone_bh);
  put_text(out, player_at::kContact2.offset, p.contact2);
  put_raw(out, player_at::kTourns.offset, p.tourns.bits, 8);
  // One 8-byte event set for each tournament, counted from 0 here: tournament 3 is t = 2 and lies
  // 16 bytes into the field.
  for (size_t t = 0; t < 16; ++t)
    put_raw(out, player_at::kTournEvents.offset + t * 8, p.tourn_events[t].bits, 8);
  put_u16le(out, player_at::kLastEntry.offset, p.last_entry);
}

PlayerRecord decode_player(ConstBytes in) {
  PlayerRecord p;
  p.rec_no = get_i16le(in, player_at::kRecNo.offset);
  get_text(in, player_at::kSname.offset, p.sname);
  get_text(in, player_at::kGname.offset, p.gname);
  p.born = get_u16le(in, player_at::kBorn.offset);
  get_text(in, player_at::kSex.offset, p.sex);
  get_text(in, player_at::kAddr1.offset, p.addr1);
  get_text(in, player_at::kAddr2.offset, p.addr2);
  get_text(in, player_at::kAddr3.offset, p.addr3);
  get_text(in, player_at::kState.offset, p.state);
  // Read as signed here, while the columns keep the same two bytes unsigned: a stored -1 is 65535
  // there.
  p.pcode = get_i16le(in, player_at::kPcode.offset);
  p.player_id = get_u32le(in, player_at::kPlayerId.offset);
  get_text(in, player_at::kRank.offset, p.rank);
  get_text(in, player_at::kPhoneAh.offset, p.phone_ah);
  get_text(in, player_at::kContact1.offset, p.contact1);
  get_text(in, player_at::kPhoneBh.offset, p.phone_bh);
  get_text(in, player_at::kContact2.offset, p.contact2);
  get_raw(in, player_at::kTourns.offset, p.tourns.bits, 8);
  for (size_t t = 0; t < 16; ++t)
    get_raw(in, player_at::kTournEvents.offset + t * 8, p.tourn_events[t].bits, 8);
  p.last_entry = get_u16le(in, player_at::kLastEntry.offset);
  return p;
}

const IndexLayout& player_layout() {
  return kPlayerLayout;
}

// Picks just the key fields out of a raw record, which spares the key cache a full decode_player()
// for every player.
PlayerKey player_key_of(ConstBytes in) {
  PlayerKey k;
  get_text(in, player_at::kSname.offset, k.sname);
  get_text(in, player_at::kGname.offset, k.gname);
  k.born = get_u16le(in, player_at::kBorn.offset);
  get_text(in, player_at::kSex.offset, k.sex);
  return k;
}

int player_key_compare(const PlayerRecord& a, const PlayerRecord& b) {
  return compare_keys(a, b);
}

int player_key_compare(const PlayerKey& a, const PlayerKey& b) {
  return compare_keys(a, b);
}

bool player_create(const std::string& dir) {
  RecordIndex& ix = state().index;
  if (ix.is_open()) return false;
  if (!ix.create_data(dir)) return false;
  // Data without an index would be half a pair, so the data file is removed again when the index
  // cannot be made.
  if (!ix.create_index(dir)) {
    (void)files().remove(join_path(dir, kPlayerLayout.data_name));
    return false;
  }
  return true;
}

bool player_open(const std::string& dir) {
  // An old view shows the file that was open before, and player_scan() would go on using it as
  // long as it is long enough.
  release_view();
  RecordIndex& ix = state().index;
  const OpenResult r = ix.open(dir);
  if (r == OpenResult::kOk) return true;
  // kFailed passes without a message from here; any other bad result means the two files do not
  // belong together, and the index is reset so that the pair does not stay half open.
  if (r != OpenResult::kFailed) {
    data_message("Player data files do not match");
    ix.reset();
  }
  return false;
}

bool player_close() {
  release_view();
  return state().index.close();
}
bool player_is_open() {
  return state().index.is_open();
}
const std::string& player_dir() {
  return state().index.dir();
}

// Forgets the pair without the close that player_close() does, and puts the switches back to their
// defaults: key cache and columns on, no listener.
void player_reset() {
  release_view();
  PlayerState& s = state();
  s.index.reset();
  s.keys.set_enabled(true);
  s.columns.set_enabled(true);
  s.buffer = PlayerRecord{};
  s.listener = nullptr;
}

void player_use_key_cache(bool on) {
  state().keys.set_enabled(on);
}

void player_use_columns(bool on) {
  state().columns.set_enabled(on);
}

const PlayerColumns* player_columns() {
  PlayerColumns& c = state().columns;
  // May read the whole data file to fill the columns. Ask again before each pass rather than
  // keeping the array pointers, since a later write can grow or drop the arrays.
  return c.ready() ? &c : nullptr;
}

int player_position(int number) {
  return state().index.index_locate(number);
}

bool player_adopt_keys(std::vector<PlayerKeySlot>&& slots) {
  return state().keys.adopt(std::move(slots));
}

void player_set_stamp(uint32_t stamp) {
  RecordIndex& ix = state().index;
  if (!ix.is_open()) return;
  // Both headers are written within one change, so that data and index do not end up with
  // different stamps when one of the writes fails.
  DataChange change(ix.dir());
  ix.stamp_headers(stamp);
  (void)ix.write_data_header();
  (void)ix.commit_data();
  (void)ix.write_index_header();
  (void)ix.commit_index();
  (void)change.commit();
}

uint32_t player_stamp() {
  return state().index.index_header().stamp;
}

void set_player_stamp_listener(void (*listener)(uint32_t)) {
  state().listener = listener;
}

// Answers nullptr when the pair is closed, the number is not live or the read fails. The buffer is
// overwritten even by a failed read, so an earlier result is lost either way.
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
  // The index answers with a position in key order, which is turned into the record number found
  // there; 0 stands for no player, as numbers start at 1.
  const int pos = ix.index_find(key_compare(key));
  return pos < 0 ? 0 : ix.live_entries()[static_cast<size_t>(pos)].number;
}

int player_find_prefix(const PlayerRecord& key) {
  return player_find_prefix(text_of(key.sname));
}

// Unlike player_find(), this answers with a position in the index, where 0 is a valid place; hence
// -1 and not 0 when the pair is closed.
int player_find_prefix(std::string_view prefix) {
  RecordIndex& ix = state().index;
  if (!ix.is_open()) return -1;
  // A copy, since the text may lie in the buffer the probes read into.
  const std::string text(prefix);
  KeyCache<PlayerKey, PlayerKeySlot>& keys = state().keys;
  (void)keys.ready();
  return ix.index_find_prefix([&text, &keys](const IndexEntry& e) {
    const auto* slot = keys.find(e.number & ~kFreeNumber);
    return compare_prefix_folded(text, slot != nullptr ? slot->key.sname : probe(e).sname);
  });
}

std::span<const IndexEntry> player_index() {
  return state().index.live_entries();
}

// Visits players in slot order, not key order, and answers false only when visit stopped the pass.
// A closed pair or a last below 1 visits nobody and still answers true. The bytes given to visit
// should be used only during the call, as the block path reads over them.
bool player_scan(int last, const std::function<bool(int, ConstBytes)>& visit) {
  RecordIndex& ix = state().index;
  if (!ix.is_open() || last < 1) return true;
  DataFile& file = ix.data_file();
  // A slot that does not hold its own number has no live player and is passed over.
  auto own = [](int number, ConstBytes rec) {
    return get_i16le(rec, player_at::kRecNo.offset) == number;
  };
  // Slots beyond the end of the file hold nobody.
  const int64_t file_length = file.length();
  const int64_t length = std::min(file_length, slot_offset(last + 1, kPlayerRecordSize));
  // Only whole records count: with 354-byte records, 1000 bytes after the header hold 2 slots, and
  // the 292 bytes left over are not looked at.
  const int held = length < kFileHeaderSize
                       ? 0
                       : static_cast<int>((length - kFileHeaderSize) / kPlayerRecordSize);
  const int64_t wanted = slot_offset(held + 1, kPlayerRecordSize);
  PlayerState& s = state();
  // A kept view is reused while it covers the slots wanted now. One made before the file grew is
  // too short for them and is replaced.
  if (held > 0 && s.view_length < wanted) {
    // The whole file, so that the next passes find it mapped.
    release_view();
    s.view = file.map_view(file_length);
    if (s.view != nullptr) {
      s.view_length = file_length;
      s.view_files = &files();
    }
  }
  // Without a view, because mapping failed or no whole record is there, the pass goes on with the
  // block reads below.
  if (held > 0 && s.view != nullptr) {
    const ConstBytes all(s.view, static_cast<size_t>(wanted));
    constexpr int kAhead = 16;
    for (int k = 1; k <= held; ++k) {
      // The records are far apart for the cache's guesses: ask for the one
      // a few ahead while this one is looked at.
      if (k + kAhead <= held) {
        const uint8_t* next = s.view + slot_offset(k + kAhead, kPlayerRecordSize);
        // Offsets 0, 64 and 127 touch every 64-byte cache line that the record's first 128 bytes
        // can lie on, however the record is aligned.
        __builtin_prefetch(next);
        __builtin_prefetch(next + 64);
        __builtin_prefetch(next + 127);
      }
      const ConstBytes rec =
          all.subspan(static_cast<size_t>(slot_offset(k, kPlayerRecordSize)), kPlayerRecordSize);
      if (own(k, rec) && !visit(k, rec)) return false;
    }
    return true;
  }
  // Large enough that a full file takes a few hundred reads, small enough
  // to stay in the cache.
  constexpr int kBlockSlots = 256;
  std::vector<uint8_t> block(static_cast<size_t>(kBlockSlots) * kPlayerRecordSize);
  for (int first = 1; first <= last;) {
    // The last block is cut to what is left: for last = 600 the full reads ask for 256, 256 and 88
    // slots.
    const int want = std::min(kBlockSlots, last - first + 1);
    const int64_t n =
        file.read_some(slot_offset(first, kPlayerRecordSize),
                       Bytes(block).first(static_cast<size_t>(want) * kPlayerRecordSize));
    // A short read may end inside a record. Only the whole ones are counted, and as first moves on
    // by that count, the cut one is read again at the start of the next block.
    const int got = n < 0 ? 0 : static_cast<int>(n / kPlayerRecordSize);
    if (got == 0) {
      // A failed read (reported), or nothing where the block should be: its
      // players cannot be read, the rest may be.
      first += want;
      continue;
    }
    for (int i = 0; i < got; ++i) {
      const ConstBytes rec =
          ConstBytes(block).subspan(static_cast<size_t>(i) * kPlayerRecordSize, kPlayerRecordSize);
      if (own(first + i, rec) && !visit(first + i, rec)) return false;
    }
    first += got;
  }
  return true;
}

int player_order(int a, int b) {
  return state().index.index_order(a, b);
}

int player_add(PlayerRecord& rec) {
  RecordIndex& ix = state().index;
  if (!ix.is_open()) return 0;
  if (ix.live() >= kPlayerCapacity) return -1;
  // A new player is entered in nothing, so whatever sets the caller's record carried are emptied
  // before it is encoded.
  rec.tourns = NumberSet{};
  for (NumberSet& s : rec.tourn_events) s = NumberSet{};
  std::array<uint8_t, kPlayerRecordSize> raw{};
  encode_player(rec, raw);
  static_assert(kSetsEnd - kSetsOffset == 8 + 16 * 8);
  DataChange change(ix.dir());
  change.describe("Player added: " + player_label(rec));
  const int number = ix.index_insert(key_compare(rec), raw);
  // The caller can tell a full file (-1) from any other refusal (0). Returning here leaves the
  // change uncommitted.
  if (number <= 0) return number == kIndexFull ? -1 : 0;
  tell_listener(ix.index_header().stamp);
  // A failed write leaves no part of the player behind.
  if (!change.commit()) return 0;
  // The caller's record gets its number only after the commit, so a failed add does not leave it
  // with a number that is not in the file.
  rec.rec_no = static_cast<int16_t>(number);
  return number;
}

int player_add_many(std::span<PlayerRecord> recs) {
  RecordIndex& ix = state().index;
  if (!ix.is_open()) return 0;
  // The batch goes in whole or not at all: with room for 30000, 29990 live players and 20 new ones
  // are refused with -1 before anything is written.
  if (static_cast<size_t>(ix.live()) + recs.size() > kPlayerCapacity) return -1;
  if (recs.empty()) return 0;
  std::vector<uint8_t> raw(recs.size() * kPlayerRecordSize);
  // These are views into raw, which has its full size already and must not be resized while they
  // are in use.
  std::vector<Bytes> records;
  std::vector<IndexCompare> compares;
  records.reserve(recs.size());
  compares.reserve(recs.size());
  for (size_t i = 0; i < recs.size(); ++i) {
    PlayerRecord& rec = recs[i];
    rec.tourns = NumberSet{};
    for (NumberSet& s : rec.tourn_events) s = NumberSet{};
    records.push_back(Bytes(raw).subspan(i * kPlayerRecordSize, kPlayerRecordSize));
    encode_player(rec, records.back());
    compares.push_back(key_compare(rec));
  }
  DataChange change(ix.dir());
  std::vector<int> numbers;
  // Two orders are needed: compares places each new record among the stored ones, and the lambda
  // orders the new records among themselves. numbers[i] then belongs to recs[i].
  const int added = ix.index_insert_many(
      records, compares, [&](size_t a, size_t b) { return compare_keys(recs[a], recs[b]); }, {},
      numbers);
  if (added <= 0) return added == kIndexFull ? -1 : 0;
  tell_listener(ix.index_header().stamp);
  if (!change.commit()) return 0;
  for (size_t i = 0; i < recs.size(); ++i) recs[i].rec_no = static_cast<int16_t>(numbers[i]);
  return added;
}

// Writes the record in place and leaves the index alone, so the key fields must be as stored;
// otherwise the entry would stand in the wrong place and searches would miss players. A changed
// key goes through player_rekey().
int player_update(const PlayerRecord& rec) {
  RecordIndex& ix = state().index;
  if (!ix.is_open() || !ix.is_live(rec.rec_no)) return 0;
  std::array<uint8_t, kPlayerRecordSize> raw{};
  encode_player(rec, raw);
  DataChange change(ix.dir());
  change.describe("Player changed: " + player_label(rec));
  (void)ix.write_record(rec.rec_no, raw);
  (void)ix.commit_data();
  // The results of the single writes are not looked at; the commit alone decides what is answered.
  return change.commit() ? rec.rec_no : 0;
}

int player_rekey(const PlayerRecord& record) {
  const PlayerRecord rec = record;  // the search below overwrites the shared buffer
  RecordIndex& ix = state().index;
  if (!ix.is_open() || !ix.is_live(rec.rec_no)) return 0;
  // The search reads records: a failed read ends the change unwritten.
  DataChange change(ix.dir());
  // The old name is read from the file by number, so the label has to be made before the record is
  // written over.
  change.describe("Player changed: " + player_label(rec.rec_no) + " to " + player_label(rec));
  const RecordIndex::Move plan = ix.index_move(rec.rec_no, key_compare(rec));
  // When the key still leads to this record nothing is written, not even other changed fields;
  // those are for player_update().
  if (plan.equal >= 0) {
    // The key is taken: by this very record (nothing to do) or by another.
    return ix.live_entries()[static_cast<size_t>(plan.equal)].number == rec.rec_no ? rec.rec_no : 0;
  }
  std::array<uint8_t, kPlayerRecordSize> raw{};
  encode_player(rec, raw);
  (void)ix.write_record(rec.rec_no, raw);
  (void)ix.commit_data();
  // Only the entries between the old and the new place shift: a move from 12 to 5 rewrites entries
  // 5 to 12. Without a move the index file needs no write.
  if (plan.moved) {
    (void)ix.write_entries(std::min(plan.from, plan.to), std::max(plan.from, plan.to));
    (void)ix.commit_index();
  }
  return change.commit() ? rec.rec_no : 0;
}

int player_delete(PlayerRecord& rec) {
  RecordIndex& ix = state().index;
  if (!ix.is_open()) return 0;
  DataChange change(ix.dir());
  // The label is made while the record is still there to be read. Only rec_no of the caller's
  // record is used; its other fields play no part in the removal.
  change.describe("Player deleted: " + player_label(rec.rec_no));
  const int number = ix.index_remove(rec.rec_no);
  if (number == 0) return 0;
  tell_listener(ix.index_header().stamp);
  if (!change.commit()) return 0;
  // Emptied only once the deletion is committed, so after a failure the caller still has the
  // player.
  rec = PlayerRecord{};
  return number;
}

int player_remove_tournament(int t) {
  PlayerState& s = state();
  RecordIndex& ix = s.index;
  if (!ix.is_open() || t < 1 || t > 16) return -1;
  DataChange change(ix.dir());
  int changed = 0;
  // Walking by position works because the sets are not part of the key: the writes below leave the
  // order and number of entries as they are.
  for (int pos = 0; pos < ix.live(); ++pos) {
    const int number = ix.live_entries()[static_cast<size_t>(pos)].number;
    if (!ix.read_record(number, s.raw)) {
      // An empty slot (one a cut-short write never filled) holds nothing to
      // clear; a slot holding another number is damage and stops the walk.
      if (get_i16le(s.raw, 0) == 0) continue;
      // Leaves without a commit, so the players cleared so far are not reported as done.
      return -1;
    }
    s.buffer = decode_player(s.raw);
    NumberSet& events = s.buffer.tourn_events[t - 1];
    // Players with no trace of the tournament are not written. Either trace is enough, so a set
    // left without its counterpart is cleared too.
    if (set_empty(events) && !set_test(s.buffer.tourns, t)) continue;
    set_clear(events);
    set_remove(s.buffer.tourns, t);
    encode_player(s.buffer, s.raw);
    (void)ix.write_record(number, s.raw);
    (void)ix.commit_data();
    ++changed;
  }
  // 0 is a success in which no player had the tournament; failure is -1.
  return change.commit() ? changed : -1;
}

}  // namespace kv

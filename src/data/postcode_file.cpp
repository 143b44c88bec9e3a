/*
 * Keeps localities with their state and postcode in one static state object: the index over the
 * file pair, a cache of the keys, and a record buffer shared by lookups and uncached comparisons.
 * Searches give the index a comparison that takes an entry's key from the cache or else reads the
 * record into that buffer, so a record handed out lasts until the buffer's next use. Changes open
 * a DataChange before the first write, let the index place the entry, and answer a number or count
 * after the commit. Live entries carry the postcode, so a code is found without reading records.
 */
#include "data/postcode_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "data/change.h"
#include "data/describe.h"
#include "data/file_error.h"
#include "data/key_cache.h"
#include "data/text_compare.h"
#include "platform/files.h"

namespace kv {

namespace {

constexpr IndexLayout kPostcodeLayout = {
    .data_name = "POSTCODE.DTA",
    .data_magic = kMagicIndex,
    .data_tag = "CD",
    .record_size = kPostcodeRecordSize,
    .index_name = "POSTCODE.NDX",
    .index_magic = kMagicIndex,
    .index_tag = "CN",
    .entry_size = 4,
    .capacity = kPostcodeCapacity,
};

// Where the fields lie in an encoded record (see the table in the header).
constexpr size_t kNumberAt = 0;
constexpr size_t kCodeAt = 2;
constexpr size_t kLocalityAt = 4;
constexpr size_t kStateAt = 30;
static_assert(kStateAt + 4 == kPostcodeRecordSize);

// index stands before keys because keys is built from it, and members are initialised in the order
// they are declared.
struct PostcodeState {
  RecordIndex index{kPostcodeLayout};
  KeyCache<PostcodeKey> keys{index, postcode_key_of};
  PostcodeRecord buffer;
  std::array<uint8_t, kPostcodeRecordSize> raw{};
};

PostcodeState& state() {
  static PostcodeState s;
  return s;
}

// A slot that cannot be read decodes as zeros, so it compares as an empty locality. The reference
// is to the shared buffer and its contents change with the next probe.
const PostcodeRecord& probe(const IndexEntry& e) {
  PostcodeState& s = state();
  s.index.read_for_compare(e, s.raw);
  s.buffer = decode_postcode(s.raw);
  return s.buffer;
}

// The key order over anything with the key's fields (records and keys).
template <typename A, typename B>
int compare_keys(const A& a, const B& b) {
  // The postcode decides last, so one locality may be held twice in a state under two codes, the
  // lower code first.
  if (int c = compare_folded(a.locality, b.locality); c != 0) return c;
  if (int c = compare_folded(a.state, b.state); c != 0) return c;
  if (a.postcode != b.postcode) return a.postcode < b.postcode ? -1 : 1;
  return 0;
}

// The key of the record an entry refers to, from the cache (made ready by
// the caller) or read.
int compare_with_entry(const PostcodeKey& key, const IndexEntry& e) {
  // The free mark is masked off to get the plain slot number. Without a cached key the record is
  // read, which gives the same order at the cost of a read per comparison.
  if (const auto* slot = state().keys.find(e.number & ~kFreeNumber)) {
    return compare_keys(key, slot->key);
  }
  return compare_keys(key, probe(e));
}

// The key is copied: it may be the shared buffer itself (a record from
// postcode_get), which every probe overwrites.
IndexCompare key_compare(const PostcodeRecord& record) {
  PostcodeKey key;
  std::memcpy(key.locality, record.locality, sizeof key.locality);
  std::memcpy(key.state, record.state, sizeof key.state);
  key.postcode = record.postcode;
  (void)state().keys.ready();
  return [key](const IndexEntry& e) { return compare_with_entry(key, e); };
}

struct Range {
  int low;
  int high;
  const char* state;
};
// Tested in order: the ACT ranges lie inside the NSW one.
constexpr Range kRanges[] = {
    {800, 899, "NT"},    {2600, 2619, "ACT"}, {2900, 2919, "ACT"},
    {2000, 2999, "NSW"}, {3000, 3999, "VIC"}, {4000, 4999, "QLD"},
    {5000, 5999, "SA"},  {6000, 6999, "WA"},  {7000, 7999, "TAS"},
};

}  // namespace

void encode_postcode(const PostcodeRecord& r, Bytes out) {
  std::memset(out.data(), 0, kPostcodeRecordSize);
  put_i16le(out, kNumberAt, r.number);
  put_i16le(out, kCodeAt, r.postcode);
  put_text(out, kLocalityAt, r.locality);
  put_text(out, kStateAt, r.state);
}

PostcodeRecord decode_postcode(ConstBytes in) {
  PostcodeRecord r;
  r.number = get_i16le(in, kNumberAt);
  r.postcode = get_i16le(in, kCodeAt);
  get_text(in, kLocalityAt, r.locality);
  get_text(in, kStateAt, r.state);
  return r;
}

const IndexLayout& postcode_layout() {
  return kPostcodeLayout;
}

// The key cache decodes slots with this. A field added to compare_keys has to be decoded here too,
// or cached and uncached searches would order records differently.
PostcodeKey postcode_key_of(ConstBytes in) {
  PostcodeKey k;
  k.postcode = get_i16le(in, kCodeAt);
  get_text(in, kLocalityAt, k.locality);
  get_text(in, kStateAt, k.state);
  return k;
}

int postcode_key_compare(const PostcodeRecord& a, const PostcodeRecord& b) {
  return compare_keys(a, b);
}

int postcode_key_compare(const PostcodeKey& a, const PostcodeKey& b) {
  return compare_keys(a, b);
}

// Both ends of a range count and the first match wins: 2601 gives ACT although it also lies in
// 2000..2999, 2620 falls through to NSW, and 1500 gives "".
const char* postcode_builtin_state(int postcode) {
  for (const Range& r : kRanges) {
    if (postcode >= r.low && postcode <= r.high) return r.state;
  }
  return "";
}

bool postcode_create(const std::string& dir) {
  RecordIndex& ix = state().index;
  if (ix.is_open()) return false;
  if (!ix.create_data(dir)) return false;
  if (!ix.create_index(dir)) {
    (void)files().remove(join_path(dir, kPostcodeLayout.data_name));
    return false;
  }
  return true;
}

bool postcode_open(const std::string& dir) {
  // kStampsDiffer and kCountsDiffer both leave the pair open, and both show the one message below.
  const OpenResult r = state().index.open(dir);
  if (r == OpenResult::kFailed) return false;
  // The index is the one in use; differing headers only warn.
  if (r != OpenResult::kOk) data_message("Postcode stamp mis-match");
  return true;
}

bool postcode_close() {
  return state().index.close();
}
bool postcode_is_open() {
  return state().index.is_open();
}
const std::string& postcode_dir() {
  return state().index.dir();
}

void postcode_reset() {
  state().index.reset();
  state().keys.set_enabled(true);
  state().buffer = PostcodeRecord{};
}

void postcode_use_key_cache(bool on) {
  state().keys.set_enabled(on);
}

const PostcodeRecord* postcode_get(int number) {
  PostcodeState& s = state();
  if (!s.index.is_open() || !s.index.is_live(number)) return nullptr;
  // Every field but the number is a key field: the cache holds the record.
  static_assert(sizeof(int16_t) + sizeof(PostcodeKey::postcode) + sizeof(PostcodeKey::locality) +
                    sizeof(PostcodeKey::state) ==
                kPostcodeRecordSize);
  if (s.keys.ready()) {
    if (const auto* slot = s.keys.find(number)) {
      // Matches the uncached path, where read_record also refuses a slot that does not hold the
      // number asked for.
      if (!slot->own) return nullptr;  // the slot holds another number
      s.buffer = PostcodeRecord{};
      s.buffer.number = static_cast<int16_t>(number);
      s.buffer.postcode = slot->key.postcode;
      std::memcpy(s.buffer.locality, slot->key.locality, sizeof s.buffer.locality);
      std::memcpy(s.buffer.state, slot->key.state, sizeof s.buffer.state);
      return &s.buffer;
    }
  }
  const bool ok = s.index.read_record(number, s.raw);
  // Decoded even after a failed read, so a nullptr answer also overwrites the record an earlier
  // call handed out.
  s.buffer = decode_postcode(s.raw);
  return ok ? &s.buffer : nullptr;
}

int postcode_find(const PostcodeRecord& key) {
  RecordIndex& ix = state().index;
  if (!ix.is_open()) return 0;
  const int pos = ix.index_find(key_compare(key));
  return pos < 0 ? 0 : ix.live_entries()[static_cast<size_t>(pos)].number;
}

int postcode_find_prefix(const PostcodeRecord& key) {
  return postcode_find_prefix(text_of(key.locality));
}

int postcode_find_prefix(std::string_view prefix) {
  RecordIndex& ix = state().index;
  if (!ix.is_open()) return -1;
  // A copy, since the text may lie in the buffer the probes read into.
  const std::string text(prefix);
  KeyCache<PostcodeKey>& keys = state().keys;
  (void)keys.ready();
  return ix.index_find_prefix([&text, &keys](const IndexEntry& e) {
    const auto* slot = keys.find(e.number & ~kFreeNumber);
    return compare_prefix_folded(text, slot != nullptr ? slot->key.locality : probe(e).locality);
  });
}

// A linear pass, since the index is ordered by locality and not by code. When localities share a
// code, the first in name order is answered.
int postcode_find_code(int postcode) {
  if (!postcode_is_open()) return 0;
  for (const IndexEntry& e : postcode_index()) {
    if (e.extra == postcode) return e.number;
  }
  return 0;
}

std::string postcode_state(int postcode) {
  // A record outranks the ranges: one with code 2620 and state ACT gives ACT, where the ranges say
  // NSW. The ranges step in when no entry has the code or its record cannot be had.
  if (const int number = postcode_find_code(postcode); number != 0) {
    if (const PostcodeRecord* r = postcode_get(number)) return std::string(text_of(r->state));
  }
  return postcode_builtin_state(postcode);
}

std::span<const IndexEntry> postcode_index() {
  return state().index.live_entries();
}

int postcode_add(PostcodeRecord& rec) {
  RecordIndex& ix = state().index;
  if (!ix.is_open()) return 0;
  std::array<uint8_t, kPostcodeRecordSize> raw{};
  encode_postcode(rec, raw);
  DataChange change(ix.dir());
  change.describe("Postcode added: " + postcode_label(rec));
  // The index writes the issued number into raw, so whatever rec.number held before does not
  // matter. A duplicate key and a full index both come back as zero or less, and rec.number is set
  // after the commit alone.
  const int number = ix.index_insert(key_compare(rec), raw, rec.postcode);
  if (number <= 0 || !change.commit()) return 0;
  rec.number = static_cast<int16_t>(number);
  return number;
}

int postcode_add_many(std::span<PostcodeRecord> recs) {
  RecordIndex& ix = state().index;
  if (!ix.is_open() || recs.empty()) return 0;
  std::vector<uint8_t> raw(recs.size() * kPostcodeRecordSize);
  std::vector<Bytes> records;
  std::vector<IndexCompare> compares;
  std::vector<int16_t> codes;
  records.reserve(recs.size());
  compares.reserve(recs.size());
  codes.reserve(recs.size());
  for (size_t i = 0; i < recs.size(); ++i) {
    // Each view points into raw, which has its full size from the start and must not grow, or the
    // views would dangle. Record i starts at i * 34, the third one at byte 68.
    records.push_back(Bytes(raw).subspan(i * kPostcodeRecordSize, kPostcodeRecordSize));
    encode_postcode(recs[i], records.back());
    compares.push_back(key_compare(recs[i]));
    codes.push_back(recs[i].postcode);
  }
  DataChange change(ix.dir());
  std::vector<int> numbers;
  const int added = ix.index_insert_many(
      records, compares, [&](size_t a, size_t b) { return compare_keys(recs[a], recs[b]); }, codes,
      numbers);
  if (added <= 0 || !change.commit()) return 0;
  for (size_t i = 0; i < recs.size(); ++i) recs[i].number = static_cast<int16_t>(numbers[i]);
  return added;
}

// Leaves the index as it is, both the order and the postcode in the entry. Since all fields but
// the number belong to the key, this suits changes that keep the key equal, such as letter case;
// others go through postcode_rekey.
int postcode_update(const PostcodeRecord& rec) {
  RecordIndex& ix = state().index;
  if (!ix.is_open() || !ix.is_live(rec.number)) return 0;
  std::array<uint8_t, kPostcodeRecordSize> raw{};
  encode_postcode(rec, raw);
  DataChange change(ix.dir());
  change.describe("Postcode changed: " + postcode_label(rec));
  (void)ix.write_record(rec.number, raw);
  (void)ix.commit_data();
  return change.commit() ? rec.number : 0;
}

int postcode_rekey(PostcodeRecord& rec) {
  RecordIndex& ix = state().index;
  if (!ix.is_open() || rec.number <= 0 || !ix.is_live(rec.number)) return 0;
  const PostcodeRecord changed = rec;  // the search below overwrites the shared buffer
  // The search reads records: a failed read ends the change unwritten.
  DataChange change(ix.dir());
  change.describe("Postcode changed: " + postcode_label(changed));
  const RecordIndex::Move plan =
      ix.index_move(changed.number, key_compare(changed), changed.postcode);
  // The equal key may be the record's own, because index_move searches with the old entry still in
  // place. An unchanged key therefore also ends here, with rec.number as it was and nothing
  // written. rec is restored first, since it may be the buffer the search overwrote.
  if (plan.equal >= 0) {
    rec = changed;
    rec.number = static_cast<int16_t>(ix.live_entries()[static_cast<size_t>(plan.equal)].number);
    return 0;
  }
  rec = changed;
  std::array<uint8_t, kPostcodeRecordSize> raw{};
  encode_postcode(rec, raw);
  (void)ix.write_record(rec.number, raw);
  (void)ix.commit_data();
  // Just the entries between the two positions have shifted: a move from 7 to 3 writes 3 to 7. If
  // the place is the same, that one entry is still written, as its postcode may be new.
  ix.stamp_headers(new_stamp());
  (void)ix.write_entries(std::min(plan.from, plan.to), std::max(plan.from, plan.to));
  (void)ix.write_index_header();
  (void)ix.write_data_header();
  (void)ix.commit_index();
  (void)ix.commit_data();
  return change.commit() ? rec.number : 0;
}

int postcode_delete(PostcodeRecord& rec) {
  RecordIndex& ix = state().index;
  if (!ix.is_open()) return 0;
  // The text comes from rec as passed in, while the record to remove is found by rec.number alone.
  // rec is cleared after the commit, so a failed deletion leaves it whole.
  const std::string line = "Postcode deleted: " + postcode_label(rec);
  DataChange change(ix.dir());
  change.describe(line);
  const int number = ix.index_remove(rec.number);
  if (number == 0 || !change.commit()) return 0;
  rec = PostcodeRecord{};
  return number;
}

}  // namespace kv

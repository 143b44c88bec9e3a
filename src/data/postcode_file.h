// The postcode file: localities with their state and postcode, used to fill
// players' addresses. POSTCODE.DTA holds the records, POSTCODE.NDX the index
// in locality order, whose entries also carry each record's postcode.
//
// POSTCODE.DTA: header (magic 0x1235, tag "CD", record size 34), then
// record k at 16 + (k-1) * 34:
//   offset  size  field
//   0       2     number    the record's own number; 0 in a free slot
//   2       2     postcode  800..9999
//   4       26    locality  locality name
//   30      4     state     "ACT", "NSW", "NT", "QLD", "SA", "TAS", "VIC", "WA"
// POSTCODE.NDX: header (magic 0x1235, tag "CN", entry size 4), then 4-byte
// entries: record number, postcode of that record (0 for a free number).
//
// Key order: locality, then state, letter case ignored; then postcode as a
// signed number.
//
// Results: create, open and close answer true when done; the record
// operations answer the record's number when done and 0 when not. Writes go
// on past a failed file call, which the file layer reports.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "data/bytes.h"
#include "data/record_index.h"

namespace kv {

struct PostcodeRecord {
  int16_t number = 0;
  int16_t postcode = 0;
  char locality[26] = {};
  char state[4] = {};
  bool operator==(const PostcodeRecord&) const = default;
};

constexpr int kPostcodeRecordSize = 34;
static_assert(2 + 2 + 26 + 4 == kPostcodeRecordSize);
constexpr int kPostcodeCapacity = 10000;

void encode_postcode(const PostcodeRecord& r, Bytes out);  // out: 34 bytes
PostcodeRecord decode_postcode(ConstBytes in);

// The fields of a record that the key order compares, decoded from a
// record's bytes as decode_postcode decodes them.
struct PostcodeKey {
  char locality[26] = {};
  char state[4] = {};
  int16_t postcode = 0;
  bool operator==(const PostcodeKey&) const = default;
};
PostcodeKey postcode_key_of(ConstBytes in);  // in: 34 bytes

int postcode_key_compare(const PostcodeRecord& a, const PostcodeRecord& b);
int postcode_key_compare(const PostcodeKey& a, const PostcodeKey& b);
// The names, header values and sizes of the pair (the repair rebuilds it).
const IndexLayout& postcode_layout();

// The state the built-in postcode ranges give ("" for none).
const char* postcode_builtin_state(int postcode);

// Creates POSTCODE.DTA, then POSTCODE.NDX, in dir as new files (stamp 0);
// fails when the pair is open or either exists (what this call created is
// removed).
[[nodiscard]] bool postcode_create(const std::string& dir = {});
// Opens and checks the pair in dir; differing stamps only warn.
[[nodiscard]] bool postcode_open(const std::string& dir = {});
bool postcode_close();
bool postcode_is_open();
// The folder the pair was opened in.
const std::string& postcode_dir();
void postcode_reset();
// Searches by key, the records and so the state of a postcode come from
// the keys held in memory (see data/key_cache.h), read on first use after
// opening; switched off (tests), they read records.
void postcode_use_key_cache(bool on);

// The record of a live number in the shared buffer, or nullptr. A record
// is all key: once the keys are held in memory, no read.
const PostcodeRecord* postcode_get(int number);
// The number of the record with exactly that key, or 0.
int postcode_find(const PostcodeRecord& key);
// The index position of the first record whose locality starts with the
// text (case ignored), or -1.
int postcode_find_prefix(const PostcodeRecord& key);
int postcode_find_prefix(std::string_view prefix);
// The number of the first live record in index order with that postcode, or 0.
int postcode_find_code(int postcode);
// The state of the first live record with that postcode, else the built-in
// state of the code.
std::string postcode_state(int postcode);
// The live entries in key order (extra holds the postcode).
std::span<const IndexEntry> postcode_index();

// Adds a record: its number, or 0 when the key exists, the file is full or
// not open.
[[nodiscard]] int postcode_add(PostcodeRecord& rec);
// Adds several records as postcode_add one after another would (numbers
// issued in the order given, each into its number) in one change: the
// count added; 0 when a key is live already or given twice, when they do
// not all fit or the file is not open; nothing is added then.
[[nodiscard]] int postcode_add_many(std::span<PostcodeRecord> recs);
// Rewrites a live record in place: its number, or 0.
[[nodiscard]] int postcode_update(const PostcodeRecord& rec);
// Moves a record whose key changed: its number; 0 when not open or not live,
// and 0 with rec.number set to the holder of an equal key.
[[nodiscard]] int postcode_rekey(PostcodeRecord& rec);
// Deletes a record and zeroes rec: the number, or 0.
[[nodiscard]] int postcode_delete(PostcodeRecord& rec);

}  // namespace kv

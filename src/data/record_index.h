// RecordIndex: a data file of numbered record slots together with the sorted
// index file that keeps its live records in key order (the player and the
// postcode files).
//
// The index is held whole in memory and mirrored in the .NDX file:
//   entry i at offset 16 + i * entry_size of the .NDX file;
//   positions 0 .. live-1        live record numbers in ascending key order;
//   positions live .. slots-1    free numbers, 0x8000 | number, oldest first;
//   position slots               the terminator, all zero bytes.
// An entry is the record number (int16), followed in 4-byte entries by one
// more int16 of the owner's (the postcode of a postcode record).
// Both headers count slots (numbers ever issued) and live records, and carry
// the same stamp.
//
// The key order belongs to the owner: a comparison receives an entry and
// answers how the caller's key compares with that entry's record, whose key
// it takes from the owner's KeyCache (data/key_cache.h) or reads with
// read_for_compare into the owner's buffer.
//
// Results: the file calls answer true when done. index_insert and
// index_remove answer the record number and write every part even after a
// failed call (reported by the file layer), so the files lose as little as
// they can; their own write calls' answers are dropped with (void).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "data/bytes.h"
#include "data/data_file.h"
#include "data/file_header.h"

namespace kv {

struct IndexEntry {
  uint16_t number = 0;  // bit 15 set for a free number; 0 for the terminator
  int16_t extra = 0;    // the owner's field of a 4-byte entry
  bool operator==(const IndexEntry&) const = default;
};
constexpr uint16_t kFreeNumber = 0x8000;

// An entry's bytes (entry_size 2 or 4, as the layout says): the number at
// offset 0, the owner's field at offset 2 of a 4-byte entry.
inline IndexEntry decode_index_entry(ConstBytes e) {
  return {get_u16le(e, 0), e.size() >= 4 ? get_i16le(e, 2) : int16_t{0}};
}
inline void encode_index_entry(const IndexEntry& entry, Bytes e) {
  put_u16le(e, 0, entry.number);
  if (e.size() >= 4) put_i16le(e, 2, entry.extra);
}

// < 0, 0 or > 0 as the caller's key sorts before, equal to or after the
// entry's record.
using IndexCompare = std::function<int(const IndexEntry&)>;

// What one pair of files looks like.
struct IndexLayout {
  const char* data_name;  // "PLAYER.DTA"
  uint16_t data_magic;
  const char* data_tag;
  int16_t record_size;
  const char* index_name;  // "PLAYER.NDX"
  uint16_t index_magic;
  const char* index_tag;
  int16_t entry_size;  // 2 or 4
  int capacity;        // live records at most
};

// Told of every record the pair writes, so that a copy of what the records
// hold (an owner's KeyCache, data/key_cache.h) stays as the file is.
class RecordWatch {
 public:
  virtual ~RecordWatch() = default;
  // Record `number` now holds these bytes, as reads see them (inside an
  // open change: the change's view).
  virtual void record_written(int number, ConstBytes record) = 0;
  // The records may hold other bytes than told: a write failed, or the
  // pair was opened, closed or forgotten.
  virtual void records_unknown() = 0;
};

enum class OpenResult {
  kOk,
  kFailed,        // reported; both files closed
  kStampsDiffer,  // both open and loaded, but the headers' stamps differ
  kCountsDiffer,  // both open and loaded, but the headers' counts differ
};

// Answers of insert.
constexpr int kIndexDuplicate = 0;
constexpr int kIndexFull = -1;

class RecordIndex {
 public:
  explicit RecordIndex(const IndexLayout& layout);

  const IndexLayout& layout() const { return layout_; }
  bool is_open() const { return data_.is_open() && index_.is_open(); }

  // Creates one of the files as a new file with an empty header (stamp 0),
  // commits and closes it. Fails when the pair is open or the file exists.
  [[nodiscard]] bool create_data(const std::string& dir);
  [[nodiscard]] bool create_index(const std::string& dir);

  // Opens the index, then the data file, checks both headers, and loads and
  // checks the entries. A damaged file is refused with a message naming it.
  // On kStampsDiffer and kCountsDiffer the pair stays open: the owner
  // decides; the counts of the index are the ones in use.
  OpenResult open(const std::string& dir);
  // Closes both; a failed close is reported, the handles are forgotten.
  bool close();
  // Forgets both files and the index without touching the disk.
  void reset();

  // The folder the pair was opened in.
  const std::string& dir() const { return dir_; }
  int live() const { return live_; }
  int slots() const { return index_header_.slots; }
  const FileHeader& data_header() const { return data_header_; }
  const FileHeader& index_header() const { return index_header_; }
  // The live entries in key order.
  std::span<const IndexEntry> live_entries() const {
    return std::span<const IndexEntry>(entries_.data(), static_cast<size_t>(live_));
  }
  // The whole array, terminator included (slots + 1 entries).
  std::span<const IndexEntry> all_entries() const {
    return std::span<const IndexEntry>(entries_.data(), static_cast<size_t>(slots()) + 1);
  }
  bool is_live(int number) const { return position_of(number) >= 0; }

  // Binary search over the live entries: the position of the entry whose key
  // compares equal, or -1. Leaves the last probe and comparison behind.
  int index_find(const IndexCompare& compare);
  int last_probe() const { return last_probe_; }
  int last_comparison() const { return last_cmp_; }
  // Where the key of the last unsuccessful index_find belongs.
  int insertion_position() const { return last_cmp_ <= 0 ? last_probe_ : last_probe_ + 1; }
  // The first live entry in key order for which prefix_compare answers 0,
  // or -1. prefix_compare compares the text with the entry's leading key
  // text over the text's length.
  int index_find_prefix(const IndexCompare& prefix_compare);
  // The position of a live record number, or -1.
  int index_locate(int number) const { return position_of(number); }
  // Position of a minus position of b (a number not found counts as 0).
  int index_order(int a, int b) const;

  // Adds an entry at its key position and gives the record its number (in
  // the record's first field): the number, kIndexDuplicate when the key is
  // there already, kIndexFull at capacity (also when not open).
  [[nodiscard]] int index_insert(const IndexCompare& compare, Bytes record, int16_t extra = 0);
  // Adds several records at once, as index_insert one after another in the
  // given order would (the numbers are issued in that order), but writes
  // the entries from the first that moves to the terminator once, both
  // headers once, and issues one stamp. compare[i] compares record i's key
  // with an entry's record, order(i, j) record i's key with record j's; a
  // record's number goes into its first field and into numbers[i]. Answers
  // how many were added (all of them), kIndexDuplicate when a key is live
  // already or given twice, kIndexFull when they do not all fit (also when
  // not open); nothing is changed then.
  [[nodiscard]] int index_insert_many(std::span<const Bytes> records,
                                      std::span<const IndexCompare> compare,
                                      const std::function<int(size_t, size_t)>& order,
                                      std::span<const int16_t> extras, std::vector<int>& numbers);
  // Takes a live number out, zeroes its slot and frees the number: the
  // number, or 0 when it is not live.
  [[nodiscard]] int index_remove(int number);

  // Moves the entry of a record whose key changed to the position of its
  // new key, the entries between shifting one step towards its old place,
  // and gives it the extra field. Nothing moves when the number is not live
  // or an entry with an equal key exists (the owner decides then).
  struct Move {
    int from = -1;   // old position; -1: the number is not live
    int to = -1;     // new position
    int equal = -1;  // position of an entry with an equal key, if any
    bool moved = false;
  };
  Move index_move(int number, const IndexCompare& compare, int16_t extra = 0);

  // Reads record `number` into out (record_size bytes): false, with out
  // zeroed, when the number is outside 1..slots or the read fails, and false
  // when the slot holds another number. Bytes beyond the end of the file
  // read as zero, so a slot the file does not hold is an empty one.
  [[nodiscard]] bool read_record(int number, Bytes out);
  // Reads the record an index entry refers to, without the number check
  // (comparisons during searches).
  void read_for_compare(const IndexEntry& e, Bytes out);
  // Reads slots 1..slots() in large blocks and gives each to visit in
  // number order, as read_for_compare would read it (bytes the file does
  // not hold as zero). False, the pass stopping, after a failed read
  // (reported).
  [[nodiscard]] bool read_slots(const std::function<void(int number, ConstBytes slot)>& visit);
  // Writes a record; the watch hears of it, or of the failure.
  [[nodiscard]] bool write_record(int number, ConstBytes record);
  // Writes entries first..last inclusive at their offsets.
  [[nodiscard]] bool write_entries(int first, int last);
  [[nodiscard]] bool write_data_header();
  [[nodiscard]] bool write_index_header();
  [[nodiscard]] bool commit_data() { return data_.commit(); }
  [[nodiscard]] bool commit_index() { return index_.commit(); }
  // Puts a stamp into both headers (in memory).
  void stamp_headers(uint32_t stamp);

  // The one watch of the records (nullptr: none); it outlives the pair.
  void set_watch(RecordWatch* watch) { watch_ = watch; }

  DataFile& data_file() { return data_; }
  DataFile& index_file() { return index_; }

 private:
  int position_of(int number) const {
    return number > 0 && number < static_cast<int>(position_.size())
               ? position_[static_cast<size_t>(number)]
               : -1;
  }
  bool read_slot(int number, Bytes out);
  // Grows the arrays to hold slots `slots` numbers and the terminator.
  void make_room(int slots);
  void set_entry(int pos, IndexEntry e);
  bool load_entries();
  bool check_entries();
  void clear_memory();
  void refuse(const DataFile& f, const char* why);

  IndexLayout layout_;
  std::string dir_;
  DataFile data_;
  DataFile index_;
  FileHeader data_header_;
  FileHeader index_header_;
  int live_ = 0;
  std::vector<IndexEntry> entries_;  // at least slots + 1, zero beyond slots
  std::vector<int> position_;  // by number (as many as entries_): position of a live entry, else -1
  int last_probe_ = 0;
  int last_cmp_ = 0;
  RecordWatch* watch_ = nullptr;
};

}  // namespace kv

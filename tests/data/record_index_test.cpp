/*
 * Exercises the record index on a tiny pair of files, where positions, record numbers and file
 * offsets can be worked out by hand. Tests insert, move and remove records through comparison
 * callbacks that read the key back from the data file, then check the returned numbers, the order
 * of the entries and the bytes on disk. Record numbers stay with a record while its position
 * follows the key, and a removed number stays behind as a free entry for reuse. One test logs the
 * writes of each change; another grows the arrays to capacity and compares them with a reload.
 */
#include "data/record_index.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/fault_files.h"
#include "support/capture.h"
#include "support/session.h"
#include "support/test_clock.h"

namespace kv {
namespace {

// A small pair for the engine alone: 4-byte records (number, key) kept in
// key order, 4-byte entries carrying the key, room for five live records.
constexpr IndexLayout kLayout = {
    .data_name = "T.DTA",
    .data_magic = kMagicIndex,
    .data_tag = "TD",
    .record_size = 4,
    .index_name = "T.NDX",
    .index_magic = kMagicIndex,
    .index_tag = "TN",
    .entry_size = 4,
    .capacity = 5,
};

std::vector<uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RecordIndexTest : public ::testing::Test {
 protected:
  // The two files are created separately, and both must exist before the pair is opened.
  void SetUp() override {
    ASSERT_TRUE(ix.create_data(dir.str()));
    ASSERT_TRUE(ix.create_index(dir.str()));
    ASSERT_EQ(ix.open(dir.str()), OpenResult::kOk);
  }

  // Answers negative when the key sought sorts before the entry's record, zero on a match and
  // positive after it. The key comes from the record, not from the entry's extra, so each
  // comparison costs one read, which reads counts.
  IndexCompare by_key(int key) {
    return [this, key](const IndexEntry& e) {
      std::array<uint8_t, 4> rec{};
      ix.read_for_compare(e, rec);
      ++reads;
      return key - get_i16le(rec, 2);
    };
  }
  // Returns the new record's number, or the index's refusal code. The key is stored twice, in the
  // record at offset 2 and as the entry's extra, which is why keys() can list the order without
  // touching the data file.
  int insert(int key) {
    std::array<uint8_t, 4> rec{};
    put_i16le(rec, 2, static_cast<int16_t>(key));
    return ix.index_insert(by_key(key), rec, static_cast<int16_t>(key));
  }
  // Gives record `number` a new key, as an owner does after a move.
  RecordIndex::Move rekey(int number, int key) {
    // The move comes before the record is written, so the comparisons still see the old keys on
    // disk.
    const RecordIndex::Move m = ix.index_move(number, by_key(key), static_cast<int16_t>(key));
    // When another record already has the key, nothing is written.
    if (m.equal < 0) {
      std::array<uint8_t, 4> rec{};
      put_i16le(rec, 0, static_cast<int16_t>(number));
      put_i16le(rec, 2, static_cast<int16_t>(key));
      // The fixture's files may be closed: only the index in memory counts.
      (void)ix.write_record(number, rec);
      // A backward move has from above to, as in 4 to 0, while the stretch to write is given
      // lowest position first.
      if (m.moved) (void)ix.write_entries(std::min(m.from, m.to), std::max(m.from, m.to));
    }
    return m;
  }
  std::vector<int> keys() const {
    std::vector<int> v;
    for (const IndexEntry& e : ix.live_entries()) v.push_back(e.extra);
    return v;
  }

  test::TempDir dir;
  test::TestClock clock;
  test::MessageCapture messages;
  RecordIndex ix{kLayout};
  int reads = 0;
};

TEST_F(RecordIndexTest, EmptyIndexFindsNothingAndInsertsAtZero) {
  EXPECT_EQ(ix.index_find(by_key(5)), -1);
  // With no entries there is nothing to compare, so the callback is never called.
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(ix.last_probe(), 0);
  EXPECT_EQ(ix.last_comparison(), 0);
  EXPECT_EQ(ix.insertion_position(), 0);
}

TEST_F(RecordIndexTest, SearchLeavesItsLastProbe) {
  for (int k : {10, 20, 30, 40}) insert(k);
  const struct {
    int key;
    int found;
    int insert_at;
  } cases[] = {{5, -1, 0}, {10, 0, 0}, {15, -1, 1}, {30, 2, 2}, {35, -1, 3}, {45, -1, 4}};
  for (const auto& c : cases) {
    // Restarted for each key, so that the limit on probes applies to a single search.
    reads = 0;
    EXPECT_EQ(ix.index_find(by_key(c.key)), c.found) << c.key;
    // The insertion position is checked after a miss only: 15 falls between 10 and 20, so it would
    // go in at position 1.
    if (c.found < 0) {
      EXPECT_EQ(ix.insertion_position(), c.insert_at) << c.key;
    }
    EXPECT_LE(reads, 3) << c.key;  // binary: at most log2(4) + 1 probes
  }
}

TEST_F(RecordIndexTest, FullIndexAndDuplicatesAreRefused) {
  for (int k : {50, 10, 40, 20, 30}) EXPECT_GT(insert(k), 0);
  EXPECT_EQ(keys(), (std::vector<int>{10, 20, 30, 40, 50}));
  // With five live records the pair is at its capacity, and a key that is not yet there is refused
  // as well.
  EXPECT_EQ(insert(60), kIndexFull);
  // Numbers follow the order of insertion, not of the keys: 40 went in third and so is number 3,
  // though it stands at position 3 counted from zero.
  ASSERT_EQ(ix.index_remove(3), 3);  // key 40
  EXPECT_EQ(insert(20), kIndexDuplicate);
  // The freed number 3 is handed out again, so the count of slots stays at five.
  EXPECT_EQ(insert(60), 3);
  EXPECT_EQ(ix.slots(), 5);
}

TEST_F(RecordIndexTest, MovesInBothDirectionsShiftOnlyTheStretchBetween) {
  for (int k : {10, 20, 30, 40, 50}) insert(k);  // numbers 1..5 in order
  const struct {
    int number;
    int key;
    int from, to;
    bool moved;
    std::vector<int> keys;
  } cases[] = {
      {2, 45, 1, 3, true, {10, 30, 40, 45, 50}},  // forwards
      {5, 5, 4, 0, true, {5, 10, 30, 40, 45}},    // backwards to the front
      {3, 35, 2, 2, false, {5, 10, 35, 40, 45}},  // stays, key changed
      {1, 60, 1, 4, true, {5, 35, 40, 45, 60}},   // to the end
  };
  // Each case starts from the order the one before it left. Number 2 goes from position 1 to 3
  // when its key 20 becomes 45, and 30 and 40 each step down by one; number 5 then goes from 4 to
  // 0.
  for (const auto& c : cases) {
    const RecordIndex::Move m = rekey(c.number, c.key);
    EXPECT_EQ(m.from, c.from) << c.key;
    EXPECT_EQ(m.to, c.to) << c.key;
    EXPECT_EQ(m.moved, c.moved) << c.key;
    EXPECT_EQ(keys(), c.keys) << c.key;
    EXPECT_EQ(ix.index_locate(c.number), c.to) << c.key;
  }
  // Number 2 has held 45 since the first case and now stands at position 3; equal gives that
  // position, not the number.
  const RecordIndex::Move taken = rekey(4, 45);
  EXPECT_EQ(taken.equal, 3);
  EXPECT_FALSE(taken.moved);
  // A number that is not in the index has no position to move from.
  EXPECT_EQ(rekey(9, 1).from, -1);

  // What is on disk loads back the same.
  std::vector<IndexEntry> before(ix.live_entries().begin(), ix.live_entries().end());
  // The third case changed a key in place, and rekey writes no entries for that; the last case
  // wrote positions 1 to 4 and with them that entry at position 2.
  ix.close();
  ASSERT_EQ(ix.open(dir.str()), OpenResult::kOk);
  EXPECT_EQ(std::vector<IndexEntry>(ix.live_entries().begin(), ix.live_entries().end()), before);
}

TEST_F(RecordIndexTest, OrderComparesPositions) {
  for (int k : {30, 10, 20}) insert(k);  // 1:30, 2:10, 3:20
  const struct {
    int a, b, want;
  } cases[] = {{2, 1, -2}, {1, 3, 1}, {3, 3, 0}, {7, 1, -2}, {1, 0, 2}};
  // The result is the difference of the positions. Number 2 stands at 0, 3 at 1 and 1 at 2, so (2,
  // 1) gives 0 - 2 = -2. A number not in the index counts as position 0, so (7, 1) also gives -2.
  for (const auto& c : cases) EXPECT_EQ(ix.index_order(c.a, c.b), c.want) << c.a << c.b;
}

// The writes of an insert and a remove go in their order: the data file
// (header, record) committed before the index (header, entries).
TEST_F(RecordIndexTest, InsertAndRemoveWriteDataThenIndex) {
  // The log names a file by the handle it got in open_rw, so the pair has to be opened again with
  // the logging in place.
  ix.close();
  // Passes each call on to the real file system and notes the writes and commits on the way.
  struct Logging : FileSystem {
    FileSystem& base = posix_files();
    std::vector<std::string> log;
    std::map<FileHandle, std::string> names;
    FileHandle open_read(const std::string& p) override { return base.open_read(p); }
    FileHandle open_rw(const std::string& p) override {
      const FileHandle h = base.open_rw(p);
      // The last five characters are just the file name, T.DTA or T.NDX, without the temporary
      // directory.
      names[h] = p.substr(p.size() - 5);
      return h;
    }
    FileHandle create(const std::string& p) override { return base.create(p); }
    FileHandle create_new(const std::string& p) override { return base.create_new(p); }
    int64_t read(FileHandle h, void* b, size_t n) override { return base.read(h, b, n); }
    int64_t write(FileHandle h, const void* b, size_t n) override {
      // The offset is taken before the write, which moves it on.
      log.push_back(names[h] + " write " + std::to_string(base.tell(h)) + "+" + std::to_string(n));
      return base.write(h, b, n);
    }
    bool seek(FileHandle h, int64_t o) override { return base.seek(h, o); }
    int64_t tell(FileHandle h) override { return base.tell(h); }
    bool commit(FileHandle h) override {
      log.push_back(names[h] + " commit");
      return base.commit(h);
    }
    bool close(FileHandle h) override { return base.close(h); }
    bool remove(const std::string& p) override { return base.remove(p); }
    bool make_dir(const std::string& p) override { return base.make_dir(p); }
    int64_t length(FileHandle h) override { return base.length(h); }
    int last_error() override { return base.last_error(); }
    void set_last_error(int c) override { base.set_last_error(c); }
  } logging;
  test::FilesInPlace in_place(logging);
  ASSERT_EQ(ix.open(dir.str()), OpenResult::kOk);
  insert(20);
  insert(10);
  // Record n lies at 16 + (n - 1) * 4, so number 2 is written at 20. Key 10 goes in before 20, so
  // both entries and the terminator are written, 12 bytes.
  EXPECT_EQ(logging.log,
            (std::vector<std::string>{
                "T.DTA write 0+16", "T.DTA write 16+4", "T.DTA commit",   // record 1
                "T.NDX write 0+16", "T.NDX write 16+8", "T.NDX commit",   // entries 0..1
                "T.DTA write 0+16", "T.DTA write 20+4", "T.DTA commit",   // record 2
                "T.NDX write 0+16", "T.NDX write 16+12", "T.NDX commit",  // entries 0..2
            }));
  logging.log.clear();
  // A remove goes the other way round, index before data. In both orders a stop between the two
  // commits can leave a record without an entry, but not an entry without its record.
  EXPECT_EQ(ix.index_remove(2), 2);
  // The entries the remove shifts (0..1), not the terminator after them.
  EXPECT_EQ(logging.log, (std::vector<std::string>{
                             "T.NDX write 0+16",
                             "T.NDX write 16+8",
                             "T.NDX commit",
                             "T.DTA write 0+16",
                             "T.DTA write 20+4",
                             "T.DTA commit",
                         }));
  // ix outlives the local logging, so its files are closed while that still exists.
  ix.close();
  const std::vector<uint8_t> ndx = file_bytes(test::in_dir(dir, "T.NDX"));
  ASSERT_EQ(ndx.size(), 16u + 3 * 4);
  // Number 1 with key 20 comes first, then number 2 with its top bit set as free and its key
  // cleared, then the zero terminator.
  EXPECT_EQ(std::vector<uint8_t>(ndx.begin() + 16, ndx.end()),
            (std::vector<uint8_t>{1, 0, 20, 0, 2, 0x80, 0, 0, 0, 0, 0, 0}));
}

// The arrays in memory grow with the slots in use: a pair filled one record
// and then several at a time well past its first sizes, thinned and filled
// again keeps every entry, position and the zero terminator as a pair
// loaded from the same files has them.
TEST(RecordIndexGrowth, GrownArraysMatchTheReloadedFiles) {
  constexpr IndexLayout kWide = [] {
    IndexLayout l = kLayout;
    l.capacity = 100;
    return l;
  }();
  test::TempDir dir;
  test::TestClock clock;
  test::MessageCapture messages;
  RecordIndex ix{kWide};
  ASSERT_TRUE(ix.create_data(dir.str()));
  ASSERT_TRUE(ix.create_index(dir.str()));
  ASSERT_EQ(ix.open(dir.str()), OpenResult::kOk);
  // An empty pair holds the terminator alone.
  EXPECT_EQ(ix.all_entries().size(), 1u);
  const auto by_key = [&ix](int key) {
    return IndexCompare([&ix, key](const IndexEntry& e) {
      std::array<uint8_t, 4> rec{};
      ix.read_for_compare(e, rec);
      return key - get_i16le(rec, 2);
    });
  };
  const auto insert = [&](int key) {
    std::array<uint8_t, 4> rec{};
    put_i16le(rec, 2, static_cast<int16_t>(key));
    return ix.index_insert(by_key(key), rec, static_cast<int16_t>(key));
  };
  const auto insert_many = [&](const std::vector<int>& ks) {
    // Sized in full before the loop, so no record moves in memory while records is being filled
    // from it.
    std::vector<std::array<uint8_t, 4>> recs(ks.size());
    std::vector<Bytes> records;
    std::vector<IndexCompare> compare;
    std::vector<int16_t> extras;
    for (size_t i = 0; i < ks.size(); ++i) {
      put_i16le(recs[i], 2, static_cast<int16_t>(ks[i]));
      records.emplace_back(recs[i]);
      compare.push_back(by_key(ks[i]));
      extras.push_back(static_cast<int16_t>(ks[i]));
    }
    std::vector<int> numbers;
    // The second comparison orders the new records among themselves, by their index in the batch;
    // compare places each of them among the records already there.
    return ix.index_insert_many(
        records, compare, [&](size_t a, size_t b) { return ks[a] - ks[b]; }, extras, numbers);
  };
  const auto check_arrays = [&](const char* step) {
    SCOPED_TRACE(step);
    const auto all = ix.all_entries();
    // One entry for each slot, live or free, plus the terminator.
    ASSERT_EQ(all.size(), static_cast<size_t>(ix.slots()) + 1);
    EXPECT_EQ(all.back(), IndexEntry{});
    for (int i = 0; i < ix.live(); ++i) {
      EXPECT_EQ(ix.index_locate(all[size_t(i)].number), i);
      if (i > 0) {
        EXPECT_LT(all[size_t(i) - 1].extra, all[size_t(i)].extra);
      }
    }
    // Free numbers stand behind the live entries, marked by a flag, and have no position.
    for (int i = ix.live(); i < ix.slots(); ++i) {
      EXPECT_NE(all[size_t(i)].number & kFreeNumber, 0);
      EXPECT_EQ(ix.index_locate(all[size_t(i)].number & ~kFreeNumber), -1);
    }
    EXPECT_EQ(ix.index_locate(ix.slots() + 1), -1);
  };
  // One at a time past several doublings, keys out of order.
  for (int i = 0; i < 37; ++i) ASSERT_GT(insert((i * 17) % 37 + 1), 0) << i;
  // 17 and 37 share no factor, so the loop put in each key from 1 to 37 once, in the order 1, 18,
  // 35, 15 and so on.
  check_arrays("one at a time");
  std::vector<int> batch;
  for (int k = 100; k < 140; ++k) batch.push_back(k);
  ASSERT_EQ(insert_many(batch), 40);
  check_arrays("many at once");
  // Takes out 23 numbers, 2 to 68 in steps of three, which leaves 54 of the 77 records.
  for (int n = 2; n <= 70; n += 3) ASSERT_EQ(ix.index_remove(n), n);
  check_arrays("thinned");
  const int slots = ix.slots();
  ASSERT_EQ(insert_many({200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213,
                         214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226}),
            27);
  check_arrays("free numbers, then new ones");
  // The 27 new records use up the 23 free numbers first; only the other four need new slots.
  EXPECT_EQ(ix.slots(), slots + 4);
  for (int k = 300; ix.live() < kWide.capacity; ++k) ASSERT_GT(insert(k), 0);
  EXPECT_EQ(insert(999), kIndexFull);
  check_arrays("full");

  // Copied before the close, which drops the arrays back to the lone terminator.
  const std::vector<IndexEntry> grown(ix.all_entries().begin(), ix.all_entries().end());
  ASSERT_TRUE(ix.close());
  EXPECT_EQ(ix.all_entries().size(), 1u);
  ASSERT_EQ(ix.open(dir.str()), OpenResult::kOk);
  EXPECT_EQ(std::vector<IndexEntry>(ix.all_entries().begin(), ix.all_entries().end()), grown);
  check_arrays("reloaded");
}

}  // namespace
}  // namespace kv

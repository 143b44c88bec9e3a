#include "data/key_cache.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "data/player_file.h"
#include "data/postcode_file.h"
#include "data/text_compare.h"
#include "platform/fault_files.h"
#include "support/capture.h"
#include "support/session.h"
#include "support/test_clock.h"

namespace kv {
namespace {

using Raw = std::vector<uint8_t>;
using test::in_dir;

Raw file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Raw(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put_file(const std::string& path, const Raw& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// ---- the keys are decoded as the records are

TEST(KeyOfRecord, DecodesTheKeyFieldsAsTheRecordCodecDoes) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 200; ++round) {
    // Any bytes at all, unterminated texts included.
    std::array<uint8_t, kPlayerRecordSize> p{};
    for (uint8_t& b : p) b = static_cast<uint8_t>(byte(rng));
    const PlayerRecord r = decode_player(p);
    const PlayerKey k = player_key_of(p);
    EXPECT_EQ(std::memcmp(k.sname, r.sname, sizeof k.sname), 0);
    EXPECT_EQ(std::memcmp(k.gname, r.gname, sizeof k.gname), 0);
    EXPECT_EQ(k.born, r.born);
    EXPECT_EQ(std::memcmp(k.sex, r.sex, sizeof k.sex), 0);

    std::array<uint8_t, kPostcodeRecordSize> c{};
    for (uint8_t& b : c) b = static_cast<uint8_t>(byte(rng));
    const PostcodeRecord q = decode_postcode(c);
    const PostcodeKey l = postcode_key_of(c);
    EXPECT_EQ(std::memcmp(l.locality, q.locality, sizeof l.locality), 0);
    EXPECT_EQ(std::memcmp(l.state, q.state, sizeof l.state), 0);
    EXPECT_EQ(l.postcode, q.postcode);
  }
}

// ---- the cache over a small pair of its own

// 4-byte records (number, key), 4-byte entries, five live records at most;
// under the player pair's names, as a change writes only the data files.
constexpr IndexLayout kTiny = {
    .data_name = "PLAYER.DTA",
    .data_magic = kMagicIndex,
    .data_tag = "TD",
    .record_size = 4,
    .index_name = "PLAYER.NDX",
    .index_magic = kMagicIndex,
    .index_tag = "TN",
    .entry_size = 4,
    .capacity = 5,
};

struct TinyKey {
  int16_t key = 0;
};
TinyKey tiny_key_of(ConstBytes rec) {
  return TinyKey{get_i16le(rec, 2)};
}

std::array<uint8_t, 4> tiny_record(int number, int key) {
  std::array<uint8_t, 4> rec{};
  put_i16le(rec, 0, static_cast<int16_t>(number));
  put_i16le(rec, 2, static_cast<int16_t>(key));
  return rec;
}

class TinyCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ix.create_data(dir.str()));
    ASSERT_TRUE(ix.create_index(dir.str()));
    ASSERT_EQ(ix.open(dir.str()), OpenResult::kOk);
    for (int key : {10, 20, 30}) {
      auto rec = tiny_record(0, key);
      ASSERT_GT(ix.index_insert(
                    [&](const IndexEntry& e) {
                      std::array<uint8_t, 4> r{};
                      ix.read_for_compare(e, r);
                      return key - get_i16le(r, 2);
                    },
                    rec, static_cast<int16_t>(key)),
                0);
    }
    ASSERT_TRUE(ix.close());
    set_files(&fs);  // opened through it, so that it knows the files by name
    ASSERT_EQ(ix.open(dir.str()), OpenResult::kOk);
    ASSERT_TRUE(keys.ready());
    fs.clear();
  }
  void TearDown() override {
    ix.reset();
    set_files(nullptr);
  }
  // The key of record `number` as PLAYER.DTA holds it now.
  int disk_key(int number) const {
    const Raw b = file_bytes(in_dir(dir, "PLAYER.DTA"));
    return get_i16le(b, static_cast<size_t>(slot_offset(number, 4)) + 2);
  }
  int cached_key(int number) {
    if (!keys.ready()) return -1;
    const auto* slot = keys.find(number);
    return slot == nullptr ? -1 : slot->key.key;
  }

  test::TempDir dir;
  test::TestClock clock;
  test::MessageCapture messages;
  FaultyFileSystem fs;
  RecordIndex ix{kTiny};
  KeyCache<TinyKey> keys{ix, tiny_key_of};
};

TEST_F(TinyCacheTest, WritesAreFollowedWithoutReading) {
  EXPECT_EQ(cached_key(2), 20);
  const auto rec = tiny_record(2, 25);
  ASSERT_TRUE(ix.write_record(2, rec));
  EXPECT_TRUE(keys.warm());
  EXPECT_EQ(cached_key(2), 25);
  EXPECT_TRUE(keys.find(2)->own);
  EXPECT_EQ(disk_key(2), 25);
  EXPECT_EQ(fs.calls(FileOp::kRead), 0);
}

// A write that fails leaves the cache empty, and the next use reads what
// the disk holds: the old record after a failed write, the bytes that got
// there after a write cut short.
TEST_F(TinyCacheTest, AFailedWriteDropsTheCacheAndTheNextUseReadsTheDisk) {
  fs.fail_nth(FileOp::kWrite, 1, dos::kWriteFault, "PLAYER.DTA");
  EXPECT_FALSE(ix.write_record(2, tiny_record(2, 99)));
  EXPECT_FALSE(keys.warm());
  EXPECT_EQ(cached_key(2), 20);
  EXPECT_GT(fs.calls(FileOp::kRead), 0);

  // Three of the four bytes: the key's low byte only.
  fs.short_nth(FileOp::kWrite, 1, 3, "PLAYER.DTA");
  EXPECT_FALSE(ix.write_record(2, tiny_record(2, 0x0163)));
  EXPECT_FALSE(keys.warm());
  EXPECT_EQ(disk_key(2), 0x0063);
  EXPECT_EQ(cached_key(2), 0x0063);
  EXPECT_EQ(messages.texts,
            (std::vector<std::string>{"PLAYER.DTA: Write fault", "PLAYER.DTA: Disk full"}));
}

// Inside a change the cache follows the change's writes; when the change
// does not reach the disk, the next use reads the disk again.
TEST_F(TinyCacheTest, AChangeThatDoesNotReachTheDiskDropsTheCache) {
  struct Case {
    const char* what;
    bool fail_commit;  // else abandoned
  };
  for (const Case c : {Case{"abandoned", false}, Case{"failed sync", true}}) {
    begin_change(dir.str());
    ASSERT_TRUE(ix.write_record(3, tiny_record(3, 77)));
    EXPECT_EQ(cached_key(3), 77) << c.what;  // what the change's reads see
    if (c.fail_commit) {
      fs.fail_nth(FileOp::kCommit, 1, dos::kWriteFault, "PLAYER.DTA");
      FileFault fault;
      EXPECT_EQ(commit_change(fault), ChangeResult::kFailed) << c.what;
    } else {
      abandon_change();
    }
    EXPECT_EQ(disk_key(3), 30) << c.what;
    EXPECT_EQ(cached_key(3), 30) << c.what;
  }

  // A change that reaches the disk keeps the cache: nothing is read again.
  begin_change(dir.str());
  ASSERT_TRUE(ix.write_record(3, tiny_record(3, 55)));
  FileFault fault;
  ASSERT_EQ(commit_change(fault), ChangeResult::kApplied);
  fs.clear();
  EXPECT_EQ(cached_key(3), 55);
  EXPECT_EQ(disk_key(3), 55);
  EXPECT_EQ(fs.calls(FileOp::kRead), 0);
}

TEST_F(TinyCacheTest, ClosingDropsTheCacheAndAFailedFillLeavesItEmpty) {
  ASSERT_TRUE(ix.close());
  EXPECT_FALSE(keys.warm());
  EXPECT_FALSE(keys.ready());  // closed
  ASSERT_EQ(ix.open(dir.str()), OpenResult::kOk);
  EXPECT_FALSE(keys.warm());

  messages.texts.clear();
  fs.fail_nth(FileOp::kRead, 1, dos::kReadFault, "PLAYER.DTA");
  EXPECT_FALSE(keys.ready());
  EXPECT_EQ(keys.find(1), nullptr);
  EXPECT_EQ(messages.texts, std::vector<std::string>{"PLAYER.DTA: Read fault"});
  EXPECT_EQ(cached_key(1), 10);  // the next use fills it

  // A read that moves fewer bytes than asked is not the end of the file.
  ASSERT_TRUE(ix.close());
  ASSERT_EQ(ix.open(dir.str()), OpenResult::kOk);
  fs.short_nth(FileOp::kRead, 1, 5, "PLAYER.DTA");
  ASSERT_TRUE(keys.ready());
  EXPECT_EQ(fs.pending(), 0);
  EXPECT_EQ(cached_key(1), 10);
  EXPECT_EQ(cached_key(2), 20);
  EXPECT_EQ(cached_key(3), 30);
}

// ---- the player and postcode files against the disk

// What the disk says, found the way the files were searched before they
// held their keys: a pair of its own opened on the folder, every
// comparison reading its record.
template <typename Record>
class DiskPair {
 public:
  explicit DiskPair(const IndexLayout& layout) : ix_(layout), raw_(size_t(layout.record_size)) {}
  bool open(const std::string& dir) { return ix_.open(dir) == OpenResult::kOk; }
  void close() { (void)ix_.close(); }
  std::vector<IndexEntry> entries() const {
    return {ix_.live_entries().begin(), ix_.live_entries().end()};
  }
  Record at(const IndexEntry& e) {
    ix_.read_for_compare(e, raw_);
    return decode(raw_);
  }
  // The record of a live number, when its slot holds that number.
  bool get(int number, Record& out) {
    const bool ok = ix_.read_record(number, raw_);
    out = decode(raw_);
    return ok;
  }
  template <typename Compare>
  int find(const Compare& compare) {
    const int pos = ix_.index_find([&](const IndexEntry& e) { return compare(at(e)); });
    return pos < 0 ? 0 : ix_.live_entries()[size_t(pos)].number;
  }
  template <typename Compare>
  int find_prefix(const Compare& compare) {
    return ix_.index_find_prefix([&](const IndexEntry& e) { return compare(at(e)); });
  }

 private:
  static Record decode(ConstBytes b) {
    if constexpr (std::is_same_v<Record, PlayerRecord>) {
      return decode_player(b);
    } else {
      return decode_postcode(b);
    }
  }
  RecordIndex ix_;
  Raw raw_;
};

// Short texts over a few letters in both cases, so that keys collide, differ
// only in case and share prefixes.
std::string short_text(std::mt19937& rng, int max_len) {
  static const char kLetters[] = "aAbBc";
  std::uniform_int_distribution<int> len(1, max_len);
  std::uniform_int_distribution<int> letter(0, 4);
  std::string s(size_t(len(rng)), 'a');
  for (char& ch : s) ch = kLetters[letter(rng)];
  return s;
}

std::vector<std::string> prefixes() {
  std::vector<std::string> out = {""};
  for (const char* p : {"a", "B", "c", "ab", "BA", "bb", "Ac", "aaa", "abc", "d"}) out.push_back(p);
  return out;
}

// A fault for the next change now and then: a failed or short call of some
// kind, on some file or any. True when one was set.
bool maybe_fault(std::mt19937& rng, FaultyFileSystem& fs, const char* data_name) {
  std::uniform_int_distribution<int> pick(0, 11);
  const int n = 1 + pick(rng) % 5;
  const std::string name = pick(rng) % 2 == 0 ? std::string(data_name) : std::string();
  switch (pick(rng)) {
    case 0:
      fs.fail_nth(FileOp::kWrite, n, dos::kWriteFault, name);
      return true;
    case 1:
      fs.short_nth(FileOp::kWrite, n, 3, name);
      return true;
    case 2:
      fs.fail_nth(FileOp::kCommit, n, dos::kGeneralFailure, name);
      return true;
    case 3:
      fs.fail_nth(FileOp::kRead, n, dos::kReadFault, name);
      return true;
    case 4:
      fs.short_nth(FileOp::kRead, n, 5, name);
      return true;
    case 5:
      fs.fail_nth(FileOp::kSeek, n, dos::kSeekError, name);
      return true;
    default:
      return false;
  }
}

class KeyCacheFilesTest : public ::testing::Test {
 protected:
  void TearDown() override { set_files(nullptr); }

  test::ProgramStateGuard clean;
  test::TempDir dir;
  test::TestClock clock{1700000000};
  test::MessageCapture messages;
  FaultyFileSystem fs;
};

PlayerRecord random_player(std::mt19937& rng) {
  static const PackedDate kBorn[] = {0, 1, 0x1234, 0xffff};
  static const char* const kSex[] = {"M", "F", "m"};
  std::uniform_int_distribution<int> pick(0, 11);
  PlayerRecord p;
  set_text(p.sname, short_text(rng, 3));
  set_text(p.gname, short_text(rng, 2));
  p.born = kBorn[pick(rng) % 4];
  set_text(p.sex, kSex[pick(rng) % 3]);
  set_text(p.addr1, short_text(rng, 5));
  return p;
}

// One random add, edit, key change or delete.
void change_a_player(std::mt19937& rng, int op) {
  const std::span<const IndexEntry> live = player_index();
  PlayerRecord other = random_player(rng);
  if (op < 40 || live.size() < 3) {
    (void)player_add(other);
    return;
  }
  const PlayerRecord* found = player_get(live[size_t(op) % live.size()].number);
  if (found == nullptr) return;
  PlayerRecord p = *found;
  if (op < 55) {
    std::memcpy(p.addr1, other.addr1, sizeof p.addr1);  // an edit
    (void)player_update(p);
  } else if (op < 80) {
    std::memcpy(p.sname, other.sname, sizeof p.sname);  // a key change
    p.born = other.born;
    (void)player_rekey(p);
  } else if (op < 83) {
    // A key changed in place, the entry left where it was: the index is out
    // of order, as in a damaged pair.
    std::memcpy(p.gname, other.gname, sizeof p.gname);
    (void)player_update(p);
  } else {
    (void)player_delete(p);
  }
}

// Every look-up by key answers as the disk does, and reads nothing once the
// first has filled the cache.
void expect_players_as_on_disk(std::mt19937& rng, const std::string& dir, FaultyFileSystem& fs) {
  DiskPair<PlayerRecord> disk(player_layout());
  // The first look-up fills the cache when a change dropped it, at times
  // through reads that move fewer bytes than asked.
  if (rng() % 2 == 0) fs.short_nth(FileOp::kRead, 1, 1 + rng() % 400, "PLAYER.DTA");
  (void)player_find(PlayerRecord{});
  fs.clear();
  ASSERT_TRUE(disk.open(dir));
  ASSERT_EQ(disk.entries(), std::vector<IndexEntry>(player_index().begin(), player_index().end()));
  std::vector<PlayerRecord> keys;
  for (const IndexEntry& e : disk.entries()) keys.push_back(disk.at(e));
  disk.close();
  for (int i = 0; i < 8; ++i) keys.push_back(random_player(rng));
  for (size_t i = 0, n = keys.size(); i < n; ++i) {
    PlayerRecord upper = keys[i];
    for (char& ch : upper.sname)
      ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    keys.push_back(upper);
  }
  const std::vector<std::string> texts = prefixes();

  const int reads_before = fs.calls(FileOp::kRead);
  std::vector<int> numbers;
  for (const PlayerRecord& k : keys) numbers.push_back(player_find(k));
  std::vector<int> first;
  for (const std::string& t : texts) first.push_back(player_find_prefix(t));
  EXPECT_EQ(fs.calls(FileOp::kRead), reads_before);

  ASSERT_TRUE(disk.open(dir));
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(numbers[i], disk.find([&](const PlayerRecord& r) {
      return player_key_compare(keys[i], r);
    })) << keys[i].sname;
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(first[i], disk.find_prefix([&](const PlayerRecord& r) {
      return compare_prefix_folded(texts[i], r.sname);
    })) << texts[i];
  }
  disk.close();
}

// After random adds, edits, key changes and deletes, some of them failed by
// the file system, every look-up answers as a search of the disk does.
TEST_F(KeyCacheFilesTest, PlayerLookUpsAnswerAsTheDiskDoesAfterRandomChangesAndFaults) {
  ASSERT_TRUE(player_create(dir.str()));
  set_files(&fs);
  ASSERT_TRUE(player_open(dir.str()));
  for (const unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, 99);
    int faults = 0;
    for (int step = 0; step < 150; ++step) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
      const int op = pick(rng);
      const bool faulty = maybe_fault(rng, fs, "PLAYER.DTA");
      change_a_player(rng, op);
      faults += faulty && fs.pending() == 0 ? 1 : 0;
      fs.clear();
      if (!player_is_open()) {
        ASSERT_TRUE(player_open(dir.str()));  // a fault hit the reopening
      }
      expect_players_as_on_disk(rng, dir.str(), fs);
    }
    EXPECT_GT(faults, 10);  // faults did hit
  }
}

PostcodeRecord random_locality(std::mt19937& rng) {
  static const char* const kStates[] = {"NSW", "nsw", "VIC", "ACT"};
  static const int16_t kCodes[] = {800, 2600, 2612, 3000, -5};
  std::uniform_int_distribution<int> pick(0, 19);
  PostcodeRecord r;
  set_text(r.locality, short_text(rng, 3));
  set_text(r.state, kStates[pick(rng) % 4]);
  r.postcode = kCodes[pick(rng) % 5];
  return r;
}

void change_a_locality(std::mt19937& rng, int op) {
  const std::span<const IndexEntry> live = postcode_index();
  PostcodeRecord other = random_locality(rng);
  if (op < 40 || live.empty()) {
    (void)postcode_add(other);
    return;
  }
  const PostcodeRecord* found = postcode_get(live[size_t(op) % live.size()].number);
  if (found == nullptr) return;
  PostcodeRecord r = *found;
  if (op < 75) {
    std::memcpy(r.locality, other.locality, sizeof r.locality);  // a key change
    r.postcode = other.postcode;
    (void)postcode_rekey(r);
  } else if (op < 80) {
    std::memcpy(r.state, other.state, sizeof r.state);  // changed in place
    (void)postcode_update(r);
  } else {
    (void)postcode_delete(r);
  }
}

void expect_localities_as_on_disk(std::mt19937& rng, const std::string& dir, FaultyFileSystem& fs) {
  static const int kCodes[] = {800, 2600, 2612, 3000, -5, 4000};
  DiskPair<PostcodeRecord> disk(postcode_layout());
  if (rng() % 2 == 0) fs.short_nth(FileOp::kRead, 1, 1 + rng() % 40, "POSTCODE.DTA");
  (void)postcode_find(PostcodeRecord{});
  fs.clear();
  ASSERT_TRUE(disk.open(dir));
  ASSERT_EQ(disk.entries(),
            std::vector<IndexEntry>(postcode_index().begin(), postcode_index().end()));
  const std::vector<IndexEntry> keys_of_entries = disk.entries();
  std::vector<PostcodeRecord> keys;
  for (const IndexEntry& e : keys_of_entries) keys.push_back(disk.at(e));
  disk.close();
  for (int i = 0; i < 6; ++i) keys.push_back(random_locality(rng));
  const std::vector<std::string> texts = prefixes();

  const int reads_before = fs.calls(FileOp::kRead);
  std::vector<int> numbers;
  for (const PostcodeRecord& k : keys) numbers.push_back(postcode_find(k));
  std::vector<int> first;
  for (const std::string& t : texts) first.push_back(postcode_find_prefix(t));
  std::vector<std::string> states;
  for (int code : kCodes) states.push_back(postcode_state(code));
  std::vector<PostcodeRecord> records;  // number 0: none
  for (const IndexEntry& e : keys_of_entries) {
    const PostcodeRecord* r = postcode_get(e.number);
    records.push_back(r != nullptr ? *r : PostcodeRecord{});
  }
  EXPECT_EQ(fs.calls(FileOp::kRead), reads_before);

  ASSERT_TRUE(disk.open(dir));
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(numbers[i], disk.find([&](const PostcodeRecord& r) {
      return postcode_key_compare(keys[i], r);
    })) << keys[i].locality;
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(first[i], disk.find_prefix([&](const PostcodeRecord& r) {
      return compare_prefix_folded(texts[i], r.locality);
    })) << texts[i];
  }
  // The state of the first record in index order with the code, when its
  // slot holds it; else the ranges'.
  for (size_t i = 0; i < std::size(kCodes); ++i) {
    std::string want = postcode_builtin_state(kCodes[i]);
    for (const IndexEntry& e : disk.entries()) {
      if (e.extra != kCodes[i]) continue;
      PostcodeRecord r;
      if (disk.get(e.number, r)) want = std::string(text_of(r.state));
      break;
    }
    EXPECT_EQ(states[i], want) << kCodes[i];
  }
  for (size_t i = 0; i < keys_of_entries.size(); ++i) {
    PostcodeRecord r;
    if (!disk.get(keys_of_entries[i].number, r)) r = PostcodeRecord{};
    EXPECT_EQ(records[i], r) << keys_of_entries[i].number;
  }
  disk.close();
}

TEST_F(KeyCacheFilesTest, PostcodeLookUpsAnswerAsTheDiskDoesAfterRandomChangesAndFaults) {
  ASSERT_TRUE(postcode_create(dir.str()));
  set_files(&fs);
  ASSERT_TRUE(postcode_open(dir.str()));
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> pick(0, 99);
  int faults = 0;
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const int op = pick(rng);
    const bool faulty = maybe_fault(rng, fs, "POSTCODE.DTA");
    change_a_locality(rng, op);
    faults += faulty && fs.pending() == 0 ? 1 : 0;
    fs.clear();
    if (!postcode_is_open()) {
      ASSERT_TRUE(postcode_open(dir.str()));
    }
    expect_localities_as_on_disk(rng, dir.str(), fs);
  }
  EXPECT_GT(faults, 20);
}

TEST_F(KeyCacheFilesTest, AWarmLookUpMakesNoFileCall) {
  ASSERT_TRUE(player_create(dir.str()));
  ASSERT_TRUE(postcode_create(dir.str()));
  set_files(&fs);
  ASSERT_TRUE(player_open(dir.str()));
  ASSERT_TRUE(postcode_open(dir.str()));
  PlayerRecord a;
  set_text(a.sname, "Smith");
  set_text(a.gname, "Ann");
  PlayerRecord b = a;
  set_text(b.gname, "Bob");
  ASSERT_EQ(player_add(a), 1);
  ASSERT_EQ(player_add(b), 2);
  PostcodeRecord w;
  set_text(w.locality, "WODEN");
  set_text(w.state, "ACT");
  w.postcode = 2606;
  ASSERT_EQ(postcode_add(w), 1);

  auto calls = [this] {
    int n = 0;
    for (FileOp op : {FileOp::kRead, FileOp::kSeek, FileOp::kLength}) n += fs.calls(op);
    return n;
  };
  struct LookUp {
    const char* what;
    std::function<void()> run;
  };
  const LookUp look_ups[] = {
      {"player by key", [&] { EXPECT_EQ(player_find(b), 2); }},
      {"player by a missing key", [&] { EXPECT_EQ(player_find(PlayerRecord{}), 0); }},
      {"player by name", [&] { EXPECT_EQ(player_find_prefix("smi"), 0); }},
      {"locality by key", [&] { EXPECT_EQ(postcode_find(w), 1); }},
      {"locality by name", [&] { EXPECT_EQ(postcode_find_prefix("wo"), 0); }},
      {"state by postcode", [&] { EXPECT_EQ(postcode_state(2606), "ACT"); }},
      {"locality by number", [&] { EXPECT_STREQ(postcode_get(1)->locality, "WODEN"); }},
  };
  for (const LookUp& l : look_ups) {
    fs.clear();
    l.run();
    EXPECT_EQ(calls(), 0) << l.what;
  }

  // Every kind of change is followed in memory.
  PlayerRecord c = a;
  set_text(c.gname, "Cat");
  ASSERT_EQ(player_add(c), 3);
  set_text(b.sname, "Jones");
  ASSERT_EQ(player_rekey(b), 2);
  ASSERT_EQ(player_delete(a), 1);
  set_text(w.locality, "WESTON");
  ASSERT_EQ(postcode_rekey(w), 1);
  fs.clear();
  EXPECT_EQ(player_find(c), 3);
  EXPECT_EQ(player_find(b), 2);
  EXPECT_EQ(player_find_prefix("smith"), 1);  // Jones Bob, Smith Cat
  EXPECT_EQ(player_find_prefix("jo"), 0);
  EXPECT_EQ(postcode_find(w), 1);
  EXPECT_EQ(postcode_find_prefix("wo"), -1);
  EXPECT_EQ(postcode_find_prefix("we"), 0);
  EXPECT_EQ(calls(), 0);
}

// A change that fails leaves the look-ups answering from the disk.
TEST_F(KeyCacheFilesTest, AFailedKeyChangeLeavesTheOldKeyFound) {
  ASSERT_TRUE(player_create(dir.str()));
  set_files(&fs);
  ASSERT_TRUE(player_open(dir.str()));
  PlayerRecord a;
  set_text(a.sname, "Smith");
  ASSERT_EQ(player_add(a), 1);
  PlayerRecord b;
  set_text(b.sname, "Jones");
  ASSERT_EQ(player_add(b), 2);
  ASSERT_EQ(player_find(a), 1);  // warm
  struct Case {
    const char* what;
    FileOp op;
    const char* file;
  };
  for (const Case& c : {Case{"the record", FileOp::kWrite, "PLAYER.DTA"},
                        Case{"the sync", FileOp::kCommit, "PLAYER.DTA"},
                        Case{"the index", FileOp::kWrite, "PLAYER.NDX"}}) {
    PlayerRecord moved = a;
    set_text(moved.sname, "Adams");  // before Jones: the entries move
    fs.fail_nth(c.op, 1, dos::kWriteFault, c.file);
    EXPECT_EQ(player_rekey(moved), 0) << c.what;
    EXPECT_EQ(fs.pending(), 0) << c.what;
    fs.clear();
    EXPECT_EQ(player_find(moved), 0) << c.what;
    EXPECT_EQ(player_find(a), 1) << c.what;
    EXPECT_EQ(player_find_prefix("ad"), -1) << c.what;
  }
}

// Damaged records compare as their bytes read, with or without the cache:
// a slot that holds another player's bytes, and a postcode record holding
// another number (no record, so the state comes from the ranges).
TEST_F(KeyCacheFilesTest, DamagedRecordsAnswerAsWithoutTheCache) {
  ASSERT_TRUE(player_create(dir.str()));
  ASSERT_TRUE(postcode_create(dir.str()));
  ASSERT_TRUE(player_open(dir.str()));
  ASSERT_TRUE(postcode_open(dir.str()));
  for (const char* name : {"Bell", "Cole", "Dunn", "Eyre"}) {
    PlayerRecord p;
    set_text(p.sname, name);
    ASSERT_GT(player_add(p), 0);
  }
  for (const char* name : {"ALPHA", "BETA"}) {
    PostcodeRecord r;
    set_text(r.locality, name);
    r.postcode = static_cast<int16_t>(name[0] == 'A' ? 2600 : 3000);
    ASSERT_GT(postcode_add(r), 0);
  }
  player_close();
  postcode_close();
  // Player 2's slot (Cole) holds player 4's bytes (Eyre); locality 1 holds
  // number 2 and the state "QLD".
  Raw pd = file_bytes(in_dir(dir, "PLAYER.DTA"));
  std::memcpy(&pd[size_t(slot_offset(2, kPlayerRecordSize))],
              &pd[size_t(slot_offset(4, kPlayerRecordSize))], kPlayerRecordSize);
  put_file(in_dir(dir, "PLAYER.DTA"), pd);
  Raw cd = file_bytes(in_dir(dir, "POSTCODE.DTA"));
  put_i16le(cd, size_t(slot_offset(1, kPostcodeRecordSize)), 2);
  std::memcpy(&cd[size_t(slot_offset(1, kPostcodeRecordSize)) + 30], "QLD", 4);
  put_file(in_dir(dir, "POSTCODE.DTA"), cd);

  auto answers = [] {
    std::map<std::string, std::string> out;
    for (const char* name : {"Bell", "Cole", "Dunn", "Eyre", "Able", "Fox"}) {
      PlayerRecord k;
      set_text(k.sname, name);
      out[std::string("find ") + name] = std::to_string(player_find(k));
      out[std::string("prefix ") + name] = std::to_string(player_find_prefix(name));
    }
    for (const char* name : {"ALPHA", "BETA"}) {
      PostcodeRecord k;
      set_text(k.locality, name);
      set_text(k.state, name[0] == 'A' ? "QLD" : "");
      k.postcode = static_cast<int16_t>(name[0] == 'A' ? 2600 : 3000);
      out[std::string("find ") + name] = std::to_string(postcode_find(k));
    }
    out["get 1"] = postcode_get(1) != nullptr ? "a record" : "none";
    out["state 2600"] = postcode_state(2600);
    out["state 3000"] = postcode_state(3000);
    return out;
  };
  std::map<std::string, std::string> with, without;
  for (const bool on : {true, false}) {
    ASSERT_TRUE(player_open(dir.str()));
    ASSERT_TRUE(postcode_open(dir.str()));
    player_use_key_cache(on);
    postcode_use_key_cache(on);
    (on ? with : without) = answers();
    player_close();
    postcode_close();
  }
  EXPECT_EQ(with, without);
  // Eyre's bytes sit in slots 2 and 4; the search meets slot 2 first, and
  // Cole is nowhere.
  EXPECT_EQ(with["find Eyre"], "2");
  EXPECT_EQ(with["find Cole"], "0");
  EXPECT_EQ(with["find ALPHA"], "1");    // compared as its bytes
  EXPECT_EQ(with["state 2600"], "ACT");  // no record: the ranges' state, not QLD
  EXPECT_EQ(with["state 3000"], "");     // BETA's own, empty
}

// A read that fails while the keys are read is reported, and the look-up
// is made by reading records as before; one that keeps failing is reported
// as before, with the same answer.
TEST_F(KeyCacheFilesTest, AFailedFillIsReportedAndTheLookUpReadsRecords) {
  ASSERT_TRUE(player_create(dir.str()));
  set_files(&fs);
  ASSERT_TRUE(player_open(dir.str()));
  PlayerRecord a;
  set_text(a.sname, "Smith");
  ASSERT_EQ(player_add(a), 1);
  player_close();
  ASSERT_TRUE(player_open(dir.str()));
  messages.texts.clear();
  fs.fail_nth(FileOp::kRead, 1, dos::kReadFault, "PLAYER.DTA");
  EXPECT_EQ(player_find(a), 1);
  EXPECT_EQ(messages.texts, std::vector<std::string>{"PLAYER.DTA: Read fault"});

  std::vector<int> answers;
  for (const bool on : {true, false}) {
    player_close();
    ASSERT_TRUE(player_open(dir.str()));
    player_use_key_cache(on);
    messages.texts.clear();
    fs.fail_from(FileOp::kRead, 1, dos::kReadFault, "PLAYER.DTA");
    answers.push_back(player_find(a));
    fs.clear();
    EXPECT_FALSE(messages.texts.empty());
    for (const std::string& t : messages.texts) EXPECT_EQ(t, "PLAYER.DTA: Read fault");
  }
  EXPECT_EQ(answers[0], answers[1]);
}

}  // namespace
}  // namespace kv

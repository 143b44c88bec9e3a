/*
 * Checks the columns of player fields kept in memory against the bytes of PLAYER.DTA. A seeded run
 * of random changes, some of them hit by a write fault, goes through the player functions; after
 * each step the file is read back directly, compared slot by slot with the columns, and the live
 * players are looked up again by key. A second test follows when the columns exist at all: while
 * the pair is open and they are switched on.
 */
#include "data/player_columns.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "data/file_header.h"
#include "data/player_file.h"
#include "platform/fault_files.h"
#include "support/capture.h"
#include "support/session.h"
#include "support/test_clock.h"

namespace kv {
namespace {

using Raw = std::vector<uint8_t>;

class PlayerColumnsTest : public ::testing::Test {
 protected:
  // fs is declared last and so destroyed first; it must be uninstalled before the other members'
  // destructors run.
  void TearDown() override { set_files(nullptr); }

  test::ProgramStateGuard clean;
  test::TempDir dir;
  test::TestClock clock{1700000000};
  test::MessageCapture messages;
  FaultyFileSystem fs;
};

// Callers pass a fresh given each time, so no two players share a given name even when surname and
// birth date agree.
PlayerRecord random_player(std::mt19937& rng, int given) {
  static const char* const kStates[] = {"NSW", "nsw", "VIC", "", "WA"};
  static const char* const kSexes[] = {"M", "F", "m", ""};
  PlayerRecord p;
  set_text(p.sname, rng() % 2 == 0 ? "Smith" : "Lee");
  set_text(p.gname, ("G" + std::to_string(given)).c_str());
  set_text(p.state, kStates[rng() % 5]);
  set_text(p.sex, kSexes[rng() % 4]);
  p.born = static_cast<PackedDate>(rng() % 65536);
  // Values from 32768 up turn negative here, so both signs get stored.
  p.pcode = static_cast<int16_t>(rng() % 65536);
  for (int t = 1; t <= 16; ++t) {
    if (rng() % 3 == 0) set_add(p.tourns, t);
  }
  return p;
}

// What the columns hold of every slot is what PLAYER.DTA on the disk holds.
void expect_columns_as_on_disk(const std::string& dir) {
  const PlayerColumns* columns = player_columns();
  ASSERT_NE(columns, nullptr);
  std::ifstream in(dir + "/PLAYER.DTA", std::ios::binary);
  const Raw file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Slots count from 1, so the number of whole records is also the last slot number in the file.
  const int held = static_cast<int>((file.size() - kFileHeaderSize) / kPlayerRecordSize);
  ASSERT_EQ(columns->size() % kColumnBlock, 0u);
  ASSERT_GT(columns->size(), static_cast<size_t>(held));
  for (int k = 1; k < static_cast<int>(columns->size()); ++k) {
    // Slots past the end of the file are compared with an all-zero record: spare room in the
    // columns must read as empty.
    Raw rec(kPlayerRecordSize, 0);
    if (k <= held) {
      const auto at = file.begin() + slot_offset(k, kPlayerRecordSize);
      std::copy(at, at + kPlayerRecordSize, rec.begin());
    }
    SCOPED_TRACE("slot " + std::to_string(k));
    EXPECT_EQ(columns->owns(static_cast<size_t>(k)), record_is(rec, k));
    Raw made(kPlayerRecordSize, 0);
    columns->put_into(static_cast<size_t>(k), made);
    for (FieldAt f : {player_at::kState, player_at::kBorn, player_at::kPcode}) {
      EXPECT_TRUE(std::equal(rec.begin() + f.offset, rec.begin() + f.offset + f.size,
                             made.begin() + f.offset))
          << "field at " << f.offset;
    }
    EXPECT_EQ(made[player_at::kSex.offset], rec[player_at::kSex.offset]);
    EXPECT_EQ(get_u16le(made, player_at::kTourns.offset),
              get_u16le(rec, player_at::kTourns.offset));
    // One bad slot is enough; going on would repeat the failure for the rest of the block.
    if (::testing::Test::HasFailure()) return;
  }
}

// After random adds, edits, key changes and deletes, some of them failed by
// the file system (so that a change is put back), the columns hold what the
// disk holds; and the key cache they pass every write on to still finds
// every player.
TEST_F(PlayerColumnsTest, FollowWritesAndFaultsAsTheDiskIs) {
  ASSERT_TRUE(player_create(dir.str()));
  set_files(&fs);
  ASSERT_TRUE(player_open(dir.str()));
  std::mt19937 rng(7);
  int given = 0;
  int faults = 0;
  for (int step = 0; step < 200; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const bool faulty = rng() % 5 == 0;
    // The fault lands on the first, second or third write, so a change is broken off at different
    // stages.
    if (faulty) fs.fail_nth(FileOp::kWrite, 1 + static_cast<int>(rng() % 3), dos::kWriteFault);
    const std::span<const IndexEntry> live = player_index();
    const int op = static_cast<int>(rng() % 10);
    // Of ten draws four add, three update, two rekey and one deletes; below three live players the
    // step adds regardless.
    if (op < 4 || live.size() < 3) {
      PlayerRecord p = random_player(rng, given++);
      (void)player_add(p);
    } else {
      const PlayerRecord* found = player_get(live[rng() % live.size()].number);
      ASSERT_NE(found, nullptr);
      PlayerRecord p = *found;
      const PlayerRecord other = random_player(rng, given++);
      if (op < 7) {
        std::memcpy(p.state, other.state, sizeof p.state);
        p.pcode = other.pcode;
        p.tourns = other.tourns;
        std::memcpy(p.sex, other.sex, sizeof p.sex);
        (void)player_update(p);
      } else if (op < 9) {
        p.born = other.born;
        std::memcpy(p.sname, other.sname, sizeof p.sname);
        (void)player_rekey(p);
      } else {
        (void)player_delete(p);
      }
    }
    // Counts a fault only if it was used up; a change with fewer writes never reaches it.
    faults += faulty && fs.pending() == 0 ? 1 : 0;
    // An unused fault must not leak into the reopening or the next step.
    fs.clear();
    if (!player_is_open()) {
      ASSERT_TRUE(player_open(dir.str()));
    }
    expect_columns_as_on_disk(dir.str());
    for (const IndexEntry& e : player_index()) {
      const PlayerRecord p = *player_get(e.number);
      ASSERT_EQ(player_find(p), e.number);
    }
    // A failed ASSERT in the helper leaves only the helper, so the loop has to stop itself.
    if (HasFailure()) return;
  }
  EXPECT_GT(faults, 10);  // faults did hit
}

// Switched off, or with the pair closed, there are none.
TEST_F(PlayerColumnsTest, OffOrClosedThereAreNone) {
  EXPECT_EQ(player_columns(), nullptr);
  ASSERT_TRUE(player_create(dir.str()));
  ASSERT_TRUE(player_open(dir.str()));
  EXPECT_NE(player_columns(), nullptr);
  // Switching works on the open pair, without a reopen.
  player_use_columns(false);
  EXPECT_EQ(player_columns(), nullptr);
  player_use_columns(true);
  ASSERT_NE(player_columns(), nullptr);
  ASSERT_TRUE(player_close());
  EXPECT_EQ(player_columns(), nullptr);
}

}  // namespace
}  // namespace kv

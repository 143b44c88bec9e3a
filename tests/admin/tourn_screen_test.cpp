#include "admin/tourn_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "admin/admin_session.h"
#include "data/data_files.h"
#include "data/file_judge.h"
#include "data/tourn_file.h"
#include "platform/keys.h"

namespace kv {
namespace {

using test::packed;
using test::text_at;
using test::tourn_slot;
using test::trimmed;

class TournScreenTest : public test::AdminSession {
 protected:
  // Adds tournaments between runs, through the data files themselves.
  static void add_tournament(int n, const char* title, PackedDate start, uint32_t seconds) {
    ASSERT_TRUE(data_files_open());
    TournamentRecord r;
    r.number = static_cast<int16_t>(n);
    std::strcpy(r.title, title);
    r.start_date = start;
    r.work_seconds = seconds;
    EXPECT_EQ(tourn_add(r), n);
    data_files_close();
  }
  // The working time in the header band, in seconds.
  static int shown_seconds() {
    const std::string t = text_at(65, 2, 9);
    return std::stoi(t.substr(1, 2)) * 3600 + std::stoi(t.substr(4, 2)) * 60 +
           std::stoi(t.substr(7, 2));
  }
  // The age fields of the detail form.
  static std::string max_age() { return text_at(23, 12, 2); }
  static std::string min_age() { return text_at(23, 13, 2); }
};

TEST_F(TournScreenTest, AddATournamentAndItsDetails) {
  keys.key(key::Enter).then([] {
    EXPECT_EQ(text_at(6, 1, 18), "Tournament Details");
    EXPECT_EQ(text_at(13, 6, 14), "No       Title");
    EXPECT_EQ(text_at(44, 14, 9), "Remaining");
    EXPECT_TRUE(barred(13, 7));
  });
  keys.type("17\r");
  expect_message("Invalid Tournament number (1 - 16)");
  keys.then([] { EXPECT_TRUE(barred(13, 7)); });
  keys.type("3\r");
  expect_on_screen("Add NEW Tournament (Y/N) ?");
  keys.type("n").then([] {
    EXPECT_TRUE(barred(13, 7));
    EXPECT_EQ(text_at(13, 7, 2), " 3");
    EXPECT_FALSE(std::filesystem::exists("T03"));
  });
  keys.key(key::Enter);
  expect_on_screen("Add NEW Tournament (Y/N) ?");
  keys.type("y").then([] {
    // A new tournament without dates: ages are reckoned at 31 December of
    // this year (the clock stands in 1999).
    EXPECT_EQ(text_at(18, 14, 8), "31-12-99");
    EXPECT_TRUE(barred(17, 7));
    EXPECT_EQ(std::filesystem::file_size("T03/VENUE.DTA"), 7216u);
    EXPECT_EQ(text_at(65, 2, 9), " 00:00:00");  // the working time runs
  });
  keys.type("Summer Open\r").type("050199\r").type("070199\r");
  // Max age 12 and then min age 14: the smaller max age is cleared.
  keys.type("12\r14\r").then([] {
    EXPECT_EQ(max_age(), "  ");
    EXPECT_EQ(min_age(), "14");
    EXPECT_TRUE(barred(18, 14));
  });
  keys.key(key::Up).key(key::Up).type("16\r").then([] {
    EXPECT_EQ(max_age(), "16");
    EXPECT_EQ(min_age(), "14");
  });
  // Max age 12 while min age is 14 clears min age; max age 0 clears it too.
  keys.key(key::Up).type("12\r").then([] {
    EXPECT_EQ(max_age(), "12");
    EXPECT_EQ(min_age(), "  ");
  });
  keys.type("10\r").key(key::Up).key(key::Up).type("0\r").then([] {
    EXPECT_EQ(max_age(), "  ");
    EXPECT_EQ(min_age(), "  ");
  });
  keys.type("11\r").key(key::Up).key(key::Up).type("15\r").then([] {
    EXPECT_EQ(max_age(), "15");
    EXPECT_EQ(min_age(), "11");
  });
  // A group of 12 is ignored and the cursor moves on.
  keys.key(key::Down).key(key::Down).type("12\r").then([] {
    EXPECT_EQ(text_at(23, 15, 2), "  ");
    EXPECT_TRUE(barred(22, 16));
  });
  // State: XYZ is refused, nsw is taken as NSW, 0 clears it.
  keys.type("XYZ\r").then([] {
    EXPECT_EQ(text_at(22, 16, 3), "   ");
    EXPECT_TRUE(barred(22, 16));
  });
  keys.type("nsw\r").then([] { EXPECT_EQ(text_at(22, 16, 3), "NSW"); });
  keys.type("0\r").then([] { EXPECT_EQ(text_at(22, 16, 3), "   "); });
  keys.type("nsw\r");
  keys.key(key::F3);
  expect_message("Invalid key for this field");
  keys.wait(5000);
  keys.key(key::Esc).then([] {
    EXPECT_EQ(text_at(34, 2, 11), "Summer Open");
    EXPECT_GE(shown_seconds(), 5);
    EXPECT_LE(shown_seconds(), 9);
    EXPECT_EQ(trimmed(text_at(17, 7, 40)), "");  // the details are blank again
    EXPECT_TRUE(barred(13, 7));
  });
  keys.key(key::Esc).then([] {
    EXPECT_EQ(text_at(8, 1, 10), "Main Menu ");
    EXPECT_EQ(text_at(34, 2, 11), "Summer Open");
  });
  quit();
  ASSERT_EQ(run_kv({"-i"}), 0);

  const auto t = bytes_of("TOURN.DTA");
  ASSERT_EQ(t.size(), 6160u);
  const size_t s = tourn_slot(3);
  EXPECT_EQ(i16(t, s), 3);
  EXPECT_EQ(text(t, s + 2, 42), "Summer Open");
  EXPECT_EQ(u16(t, s + 74), packed(5, 1, 99));
  EXPECT_EQ(u16(t, s + 76), packed(7, 1, 99));
  EXPECT_EQ(i16(t, s + 82), 15);
  EXPECT_EQ(u16(t, s + 88), packed(31, 12, 99));
  EXPECT_EQ(i16(t, s + 90), 11);
  EXPECT_EQ(text(t, s + 94, 4), "NSW");
  EXPECT_EQ(i16(t, s + 98), 0);
  const uint32_t worked = u32(t, s + 84);
  EXPECT_GE(worked, 5u);
  EXPECT_LT(worked, 20u);
  // The other slots stay empty.
  for (int n : {1, 2, 4, 16}) EXPECT_EQ(i16(t, tourn_slot(n)), 0) << n;

  // Start again: the tournament is listed and chosen, its time grows.
  keys.key(key::Enter).key(key::F2).then([] {
    EXPECT_EQ(text_at(14, 9, 23), " #     Tournament Name ");
    EXPECT_EQ(trimmed(text_at(14, 10, 44)), " 3  Summer Open");
    EXPECT_EQ(trimmed(text_at(14, 11, 44)), "");
  });
  keys.key(key::Enter).then([] {
    EXPECT_EQ(trimmed(text_at(17, 7, 40)), "Summer Open");
    EXPECT_EQ(text_at(18, 10, 8), "05-01-99");
    EXPECT_EQ(text_at(22, 16, 3), "NSW");
    EXPECT_EQ(text_at(34, 2, 11), "Summer Open");
  });
  keys.wait(4000).key(key::Esc).key(key::Esc);
  quit();
  ASSERT_EQ(run_kv(), 0);
  EXPECT_GE(u32(bytes_of("TOURN.DTA"), s + 84), worked + 4);
}

// A record changed on disk by someone else while the tournament is current
// keeps the change when the program quits; only the working time is added.
TEST_F(TournScreenTest, QuitStoresTheWorkingTimeIntoTheRecordOnDisk) {
  quit();
  ASSERT_EQ(run_kv({"-i"}), 0);
  add_tournament(4, "Club Open", packed(5, 1, 99), 50);
  keys.key(key::Enter).type("4\r").then([] { EXPECT_EQ(text_at(65, 2, 9), " 00:00:50"); });
  keys.wait(3000).key(key::Esc).then([] {
    std::vector<uint8_t> b = bytes_of("TOURN.DTA");
    std::memcpy(b.data() + tourn_slot(4) + 2, "Club Open Renamed", 18);
    std::memcpy(b.data() + tourn_slot(4) + 94, "VIC", 4);
    std::ofstream out("TOURN.DTA", std::ios::binary | std::ios::in | std::ios::out);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  });
  keys.key(key::Esc);
  quit();
  ASSERT_EQ(run_kv(), 0);
  const auto t = bytes_of("TOURN.DTA");
  EXPECT_EQ(text(t, tourn_slot(4) + 2, 42), "Club Open Renamed");
  EXPECT_EQ(text(t, tourn_slot(4) + 94, 4), "VIC");
  EXPECT_GE(u32(t, tourn_slot(4) + 84), 53u);
  EXPECT_LT(u32(t, tourn_slot(4) + 84), 60u);
}

TEST_F(TournScreenTest, ChooseEditAndDelete) {
  check_data_at_end = false;  // tournament 6 loses its venue file on purpose; see the end
  quit();
  ASSERT_EQ(run_kv({"-i"}), 0);
  add_tournament(5, "Winter Cup", packed(5, 1, 1), 100);
  add_tournament(6, "Lost Files", 0, 0);
  std::filesystem::remove("T06/VENUE.DTA");

  keys.key(key::Enter).type("6\r");
  expect_on_screen("T06/VENUE.DTA");  // the file layer's report waits for a key
  keys.key(' ');
  expect_on_screen("ERROR: Missing data files !");
  keys.key(' ').then([] {
    EXPECT_TRUE(barred(13, 7));
    EXPECT_EQ(trimmed(text_at(19, 2, 43)), "");
  });
  keys.type("5\r").then([] {
    // A start date and no age date: 31 December of the start date's year.
    EXPECT_EQ(text_at(18, 14, 8), "31-12-01");
    EXPECT_EQ(text_at(35, 2, 10), "Winter Cup");
    EXPECT_EQ(text_at(65, 2, 9), " 00:01:40");
  });
  keys.wait(10000).key(key::Esc);
  // Choosing the current tournament again keeps the time run up.
  keys.type("5\r").then([] {
    EXPECT_GE(shown_seconds(), 109);
    EXPECT_LE(shown_seconds(), 112);
  });
  keys.key(key::CtrlF10);
  expect_on_screen("Delete Tournament (Y/N) ?");
  keys.type("n").then([] { EXPECT_EQ(trimmed(text_at(17, 7, 40)), "Winter Cup"); });
  keys.key(key::CtrlF10).type("y").then([] {
    EXPECT_TRUE(barred(13, 7));
    EXPECT_EQ(trimmed(text_at(19, 2, 43)), "");
    EXPECT_EQ(text_at(65, 2, 9), "         ");
    EXPECT_EQ(trimmed(text_at(17, 7, 40)), "");
  });
  keys.key(key::Esc).key(key::Down).key(key::Enter);
  expect_message("No Tournament selected");
  quit();
  ASSERT_EQ(run_kv(), 0);

  const auto t = bytes_of("TOURN.DTA");
  const std::vector<uint8_t> empty(384, 0);
  EXPECT_TRUE(std::equal(empty.begin(), empty.end(), t.begin() + tourn_slot(5)));
  EXPECT_TRUE(std::filesystem::is_directory("T05"));
  EXPECT_FALSE(exists("T05/VENUE.DTA"));
  // The tournament refused for its missing files is untouched.
  EXPECT_EQ(i16(t, tourn_slot(6)), 6);
  // The checker finds the damage done here, and nothing else.
  EXPECT_EQ(test::data_folder_problems("."), std::vector<std::string>{"T06/VENUE.DTA: missing"});
}

// A tournament whose own files are damaged is refused when chosen, naming
// the file and pointing to the repair; one whose counters disagree with its
// events is chosen after a warning.
TEST_F(TournScreenTest, ChoosingRefusesDamagedFilesAndWarnsOfCounters) {
  check_data_at_end = false;  // both tournaments are damaged on purpose
  quit();
  ASSERT_EQ(run_kv({"-i"}), 0);
  add_tournament(7, "Cut Short", 0, 0);
  add_tournament(8, "Miscounted", 0, 0);
  std::filesystem::resize_file("T07/VENUE.DTA", 7036);
  std::vector<uint8_t> t = bytes_of("TOURN.DTA");
  put_u16le(t, tourn_slot(8) + 44, 3);  // entries
  std::ofstream("TOURN.DTA", std::ios::binary)
      .write(reinterpret_cast<const char*>(t.data()), std::streamsize(t.size()));

  keys.key(key::Enter).type("7\r");
  expect_on_screen("T07/VENUE.DTA header: file shorter than its records");
  keys.key(' ');
  expect_on_screen(kRepairHint);
  keys.key(' ');
  expect_on_screen("ERROR: Missing data files !");
  keys.key(' ').then([] { EXPECT_EQ(trimmed(text_at(19, 2, 43)), ""); });
  keys.type("8\r");
  expect_on_screen("Warning: TOURN.DTA tournament 8: entries 3, its events add up to 0");
  keys.key(' ').then([] { EXPECT_EQ(text_at(35, 2, 10), "Miscounted"); });
  keys.key(key::Esc).key(key::Esc);
  quit();
  ASSERT_EQ(run_kv(), 0);
}

}  // namespace
}  // namespace kv

#include "admin/venue_screen.h"

#include <gtest/gtest.h>

#include <cstring>

#include "admin/admin_session.h"
#include "data/data_files.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "platform/keys.h"

namespace kv {
namespace {

using test::text_at;
using test::trimmed;

// Venue n's record in VENUE.DTA.
constexpr size_t slot(int n) {
  return 16 + static_cast<size_t>(n - 1) * kVenueRecordSize;
}

class VenueScreenTest : public test::AdminSession {
 protected:
  // A data folder with tournament 1, made by a first run.
  VenueScreenTest() {
    quit();
    EXPECT_EQ(run_kv({"-i"}), 0);
    EXPECT_TRUE(data_files_open());
    TournamentRecord r;
    r.number = 1;
    std::strcpy(r.title, "Club Champs");
    EXPECT_EQ(tourn_add(r), 1);
    data_files_close();
  }
  // From the main menu: choose tournament 1, then open the venue screen.
  void open_venue_screen() {
    keys.key(key::Home).key(key::Enter).type("1\r").key(key::Esc).key(key::Esc);
    keys.key(key::Down).key(key::Down).key(key::Enter);
  }
  static std::vector<uint8_t> venues() { return bytes_of("T01/VENUE.DTA"); }
};

TEST_F(VenueScreenTest, NoTournamentIsRefused) {
  keys.key(key::Down).key(key::Down).key(key::Enter);
  expect_message("No Tournament selected");
  keys.then([] { EXPECT_EQ(text_at(16, 11, 18), "Venue      Details"); });
  quit();
  EXPECT_EQ(run_kv(), 0);
}

TEST_F(VenueScreenTest, CreateNameListAndDeleteVenues) {
  open_venue_screen();
  keys.then([] {
    EXPECT_EQ(text_at(6, 1, 13), "Venue Details");
    EXPECT_EQ(text_at(41, 13, 13), "Phone Contact");
    EXPECT_EQ(text_at(4, 18, 7), "Remain.");
    EXPECT_TRUE(barred(13, 7));
  });
  for (const char* bad : {"41\r", "0\r"}) {
    keys.type(bad);
    expect_message("Invalid Venue number (1 - 40)");
    keys.then([] { EXPECT_TRUE(barred(13, 7)); });
  }
  // An unused number makes the venue at once, with empty names.
  keys.type("7\r").then([] {
    EXPECT_TRUE(barred(13, 9));
    const auto v = venues();
    EXPECT_EQ(i16(v, slot(7)), 7);
    EXPECT_EQ(text(v, slot(7) + 8, 26), "");
  });
  keys.type("Central Courts\rCC\rNorth Road\r1 Park Lane\r555 0101\rNorthtown\r555 0202\r");
  keys.key(key::Esc).then([] {
    EXPECT_TRUE(barred(13, 7));
    EXPECT_EQ(trimmed(text_at(13, 9, 25)), "");
    const auto v = venues();
    EXPECT_EQ(v.size(), size_t{kVenueFileSize});
    EXPECT_EQ(text(v, slot(7) + 8, 26), "Central Courts");
    EXPECT_EQ(text(v, slot(7) + 34, 8), "CC");
    EXPECT_EQ(text(v, slot(7) + 42, 52), "North Road");
    EXPECT_EQ(text(v, slot(7) + 94, 26), "1 Park Lane");
    EXPECT_EQ(text(v, slot(7) + 120, 26), "Northtown");
    // The second contact line is stored before the first.
    EXPECT_EQ(text(v, slot(7) + 146, 17), "555 0202");
    EXPECT_EQ(text(v, slot(7) + 163, 17), "555 0101");
    // The header stamp is the tournament's stamp 0.
    EXPECT_EQ(u32(v, 12), u32(bytes_of("TOURN.DTA"), test::tourn_slot(1) + 124));
  });
  keys.type("3\rRiverside\rRS\r").key(key::Esc);

  // F2 lists the venues with their matches; choosing one shows it.
  keys.key(key::F2).then([] {
    EXPECT_EQ(text_at(14, 9, 26), " #  Matches    Venue Name ");
    EXPECT_EQ(trimmed(text_at(14, 10, 40)), " 3      0   Riverside");
    EXPECT_EQ(trimmed(text_at(14, 11, 40)), " 7      0   Central Courts");
  });
  keys.key(key::Down).key(key::Enter).then([] {
    EXPECT_EQ(text_at(13, 7, 2), " 7");
    EXPECT_EQ(trimmed(text_at(13, 9, 25)), "Central Courts");
    EXPECT_EQ(trimmed(text_at(40, 15, 16)), "555 0202");
    EXPECT_EQ(text_at(13, 17, 5), "     ");
    EXPECT_TRUE(barred(13, 9));
  });
  // A typed number of an existing venue opens it too; a change is saved.
  keys.key(key::Esc).type("3\r").then([] { EXPECT_EQ(trimmed(text_at(13, 9, 25)), "Riverside"); });
  keys.key(key::Tab).type("RIV\r").key(key::Esc).then([] {
    EXPECT_EQ(text(venues(), slot(3) + 34, 8), "RIV");
    EXPECT_EQ(text(venues(), slot(3) + 8, 26), "Riverside");
  });

  // Deleting asks first; N keeps the venue, Y frees the slot for reuse.
  keys.type("3\r").key(key::CtrlF10).then([] {
    EXPECT_TRUE(test::screen_contains("Delete Venue (Y/N) ?"));
  });
  keys.type("N").then([] { EXPECT_EQ(i16(venues(), slot(3)), 3); });
  keys.key(key::CtrlF10).type("Y").then([] {
    EXPECT_TRUE(barred(13, 7));
    const auto v = venues();
    for (size_t i = 0; i < kVenueRecordSize; ++i) ASSERT_EQ(v[slot(3) + i], 0) << i;
    EXPECT_EQ(i16(v, slot(7)), 7);
  });
  keys.type("3\rMarket Square\r").key(key::Esc).then([] {
    EXPECT_EQ(text(venues(), slot(3) + 8, 26), "Market Square");
    EXPECT_EQ(text(venues(), slot(3) + 34, 8), "");
  });
  keys.key(key::Esc);
  quit();
  EXPECT_EQ(run_kv(), 0);

  // Over a restart the venues are as they were left.
  const auto v = venues();
  EXPECT_EQ(text(v, slot(3) + 8, 26), "Market Square");
  EXPECT_EQ(text(v, slot(7) + 8, 26), "Central Courts");
}

}  // namespace
}  // namespace kv

// Esc ends a record screen and stores the record: what was typed into the
// field under the cursor is taken first, or refused with its message while
// the form stays open. Every record screen runs on the same form engine;
// these sessions go through two of them, a text field and a date field.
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

class EscTakesFieldTest : public test::AdminSession {
 protected:
  EscTakesFieldTest() {
    quit();
    EXPECT_EQ(run_kv({"-i"}), 0);
    EXPECT_TRUE(data_files_open());
    TournamentRecord r;
    r.number = 1;
    std::strcpy(r.title, "Club Champs");
    EXPECT_EQ(tourn_add(r), 1);
    data_files_close();
  }
  void choose_tournament() { keys.key(key::Home).key(key::Enter).type("1\r"); }
  static constexpr size_t kVenue7 = 16 + 6 * kVenueRecordSize;
};

TEST_F(EscTakesFieldTest, ThePhoneTypedLastIsStoredWithTheVenue) {
  choose_tournament();
  keys.key(key::Esc).key(key::Esc).key(key::Down).key(key::Down).key(key::Enter);
  keys.type("7\rCentral Courts\rCC\rNorth Road\r1 Park Lane\r555 0101");
  keys.key(key::Esc).then([] {
    // The form has ended: the cursor is back on the venue number.
    EXPECT_TRUE(barred(13, 7));
    const auto v = bytes_of("T01/VENUE.DTA");
    EXPECT_EQ(text(v, kVenue7 + 8, 26), "Central Courts");
    EXPECT_EQ(text(v, kVenue7 + 163, 17), "555 0101");
  });
  keys.key(key::Esc);
  quit();
  ASSERT_EQ(run_kv(), 0);
}

TEST_F(EscTakesFieldTest, AnIncompleteDateIsRefusedAndTheFormStaysOpen) {
  choose_tournament();
  keys.key(key::Tab).type("0501");
  keys.key(key::Esc);
  expect_message("Field invalid or not complete");
  keys.then([] {
    // Still in the date, as typed; nothing stored yet.
    EXPECT_EQ(text_at(18, 10, 5), "05-01");
    EXPECT_EQ(trimmed(text_at(17, 7, 40)), "Club Champs");
    EXPECT_EQ(u16(bytes_of("TOURN.DTA"), test::tourn_slot(1) + 74), 0);
  });
  keys.type("99").key(key::Esc).then([] {
    EXPECT_EQ(trimmed(text_at(17, 7, 40)), "");  // the form has ended
    EXPECT_TRUE(barred(13, 7));
    EXPECT_EQ(u16(bytes_of("TOURN.DTA"), test::tourn_slot(1) + 74), test::packed(5, 1, 99));
  });
  // Esc twice on an incomplete date drops it: the form stays, the next Esc
  // stores the record as it was.
  keys.type("1\r").key(key::Tab).type("07").key(key::Esc).key(key::Esc).then([] {
    EXPECT_EQ(trimmed(text_at(17, 7, 40)), "Club Champs");
    EXPECT_EQ(text_at(18, 10, 8), "05-01-99");
  });
  keys.key(key::Esc).then([] { EXPECT_TRUE(barred(13, 7)); });
  keys.key(key::Esc);
  quit();
  ASSERT_EQ(run_kv(), 0);
  EXPECT_EQ(u16(bytes_of("TOURN.DTA"), test::tourn_slot(1) + 74), test::packed(5, 1, 99));
}

}  // namespace
}  // namespace kv

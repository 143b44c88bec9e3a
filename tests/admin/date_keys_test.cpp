// Dates and times typed as they are shown: the separator key moves on to
// the next part of the field, and keys typed while a message stands are
// not lost. Through the tournament screen's date fields.
#include <gtest/gtest.h>

#include <cstring>

#include "admin/admin_session.h"
#include "data/data_files.h"
#include "data/tourn_file.h"
#include "platform/keys.h"

namespace kv {
namespace {

using test::text_at;

class DateKeysTest : public test::AdminSession {
 protected:
  DateKeysTest() {
    quit();
    EXPECT_EQ(run_kv({"-i"}), 0);
    EXPECT_TRUE(data_files_open());
    TournamentRecord r;
    r.number = 1;
    std::strcpy(r.title, "Club Champs");
    EXPECT_EQ(tourn_add(r), 1);
    data_files_close();
  }
  static uint16_t start_date() { return u16(bytes_of("TOURN.DTA"), test::tourn_slot(1) + 74); }
};

TEST_F(DateKeysTest, TheSeparatorMovesToTheNextPartOfTheDate) {
  struct Case {
    const char* typed;
    PackedDate stored;
  };
  const Case cases[] = {
      {"10-01-27", test::packed(10, 1, 27)},  // as it is shown
      {"5/1/99", test::packed(5, 1, 99)},     // lone digits get their zero
      {"7.12.00", test::packed(7, 12, 0)},
      {"0801-99", test::packed(8, 1, 99)},  // after a written hyphen: nothing
  };
  keys.key(key::Home).key(key::Enter).type("1\r");
  for (const Case& c : cases) {
    keys.key(key::Tab).type(std::string(c.typed) + "\r").key(key::Esc);
    keys.then([c] { EXPECT_EQ(start_date(), c.stored) << c.typed; });
    keys.type("1\r");
  }
  // In the year a separator has no part to go to: refused.
  keys.key(key::Tab).type("01-02-3-");
  expect_message("Invalid key for this field");
  keys.then([] { EXPECT_EQ(text_at(18, 10, 8), "01-02-3 "); });
  keys.type("4\r").key(key::Esc).key(key::Esc);
  quit();
  ASSERT_EQ(run_kv(), 0);
  EXPECT_EQ(start_date(), test::packed(1, 2, 34));
}

TEST_F(DateKeysTest, KeysTypedWhileAMessageStandsAreKept) {
  keys.key(key::Home).key(key::Enter).type("1\r").key(key::Tab);
  // x is refused; the rest is typed while its message stands.
  keys.type("10x");
  keys.type_early("0199\r");
  expect_message("Invalid key for this field");
  keys.key(key::Esc).then([] { EXPECT_EQ(start_date(), test::packed(10, 1, 99)); });
  keys.key(key::Esc);
  quit();
  ASSERT_EQ(run_kv(), 0);
}

}  // namespace
}  // namespace kv

#include "admin/player_screen.h"

#include <gtest/gtest.h>

#include "admin_session.h"
#include "shell/settings.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace kv {
namespace {

using test::AdminSession;
using test::dmy;
using test::text_at;

TEST(PlayerNames, GivenNamesAreTidiedWordByWord) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {"j r", "J.R."},         {"john r", "John r."},     {"j.r.", "J.R."},
      {"j. r", "J.R."},        {"mary  ann", "Mary ann"}, {"  .j", "J."},
      {"Ann-Marie", "Ann-Marie"}, {"a b c d e f", "A.B.C.D.E.F."},
      {"..", ""},              {"john", "John"},
  };
  for (const auto& c : cases) EXPECT_EQ(tidy_given_name(c.typed, 12), c.stored) << c.typed;
  // No dot once the field is full.
  EXPECT_EQ(tidy_given_name("abcdefghijk l", 12), "Abcdefghijk ");
  EXPECT_EQ(tidy_given_name("abcdefghij k", 12), "Abcdefghij k");
}

TEST(PlayerNames, SurnamesKeepSingleBlanks) {
  EXPECT_EQ(tidy_surname("VAN  DER   BERG"), "VAN DER BERG");
  EXPECT_EQ(tidy_surname("O'BRIEN"), "O'BRIEN");
}

using PlayerScreen = AdminSession;

TEST_F(PlayerScreen, NamesAreRewrittenAndTheNewPlayerIsAddedWhenSexIsAccepted) {
  build([] {});
  open_player_details();
  type_key("smith  jones", "j r", "A", "X");
  term.then([this] {
    EXPECT_TRUE(saw("Entry must be M or F"));
    EXPECT_EQ(text_at(13, 8, 20), "SMITH JONES         ");
    EXPECT_EQ(text_at(35, 8, 12), "J.R.        ");
    EXPECT_EQ(text_at(6, 1, 14), "Player Details");
    // The cursor stayed on sex, which is still empty.
    EXPECT_EQ(attr_at(59, 8), settings().csrbar);
    EXPECT_EQ(text_at(59, 8, 1), " ");
  });
  term.type("M\r");
  term.then([] {
    // The details are open from address line 1.
    EXPECT_EQ(attr_at(13, 10), settings().csrbar);
  });
  EXPECT_EQ(run_kv(), 0);
  inspect([] {
    ASSERT_EQ(player_index().size(), 1u);
    const PlayerRecord p = player(player_index()[0].number);
    EXPECT_STREQ(p.sname, "SMITH JONES");
    EXPECT_STREQ(p.gname, "J.R.");
    EXPECT_EQ(p.born, 0);
    EXPECT_STREQ(p.sex, "M");
  });
}

}  // namespace
}  // namespace kv

// Matches that hold venues leave the venues' counters when their draw goes:
// an undrawn event and a deleted FIC take their allocations with them.
#include <gtest/gtest.h>

#include "match/allocation_session.h"

namespace kv {
namespace {

constexpr int kDeleteFic = 6, kUndraw = 7;

class AllocationUndrawTest : public test::AllocationSession {
 protected:
  // Event 1: eighteen entries in a TA draw of 32 lines with its FIC.
  AllocationUndrawTest() {
    add_event(1, 18, "Open Singles");
    EXPECT_TRUE(test::draw_event(DrawKind::kTa, 1, 0));
    EXPECT_TRUE(test::add_fic(1));
    close_files();
  }
  // From the allocation screen's event field to the draw menu's item.
  void draw_menu_item(int index) {
    keys.key(key::Esc).key(key::Home).key(key::Right).key(key::Down).key(key::Enter);
    keys.type("1\r").key(key::Home);
    for (int i = 0; i < index; ++i) keys.key(key::Down);
    keys.key(key::Enter);
  }
};

TEST_F(AllocationUndrawTest, DeletedFicAndUndrawnDrawGiveTheirVenuesBack) {
  open_allocation();
  // Two main matches at venue 2, two FIC matches at venue 5 and one at 2.
  keys.type("1\r17\r2\r0900\r1\r").key(key::Esc);
  keys.type("16\r").key(key::Esc).key(key::Esc);
  keys.type("F1\r1\r5\r1000\r2\r").key(key::Esc);
  keys.type("2\r").key(key::Esc);
  keys.type("3\r2\r").key(key::Esc).key(key::Esc).then([] {
    EXPECT_EQ(venue_counts(2), (std::pair{3, 3}));
    EXPECT_EQ(venue_counts(5), (std::pair{2, 2}));
  });
  draw_menu_item(kDeleteFic);
  keys.type("Y").then([] {
    EXPECT_EQ(venue_counts(2), (std::pair{2, 2}));
    EXPECT_EQ(venue_counts(5), (std::pair{0, 0}));
  });
  keys.key(key::Home);
  for (int i = 0; i < kUndraw; ++i) keys.key(key::Down);
  keys.key(key::Enter).type("Y").then([] { EXPECT_EQ(venue_counts(2), (std::pair{0, 0})); });
  keys.key(key::Esc).key(key::Esc);
  quit();
  EXPECT_EQ(run_kv(), 0);
}

}  // namespace
}  // namespace kv

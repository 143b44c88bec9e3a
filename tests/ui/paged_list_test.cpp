#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "support/session.h"
#include "ui/list.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {
namespace {

using test::text_at;

// Ten lines from column 12, rows 6 to 15.
constexpr BoxEntry kBox{10, 5, 30, 12 | kFrame};

// Each character of a plan is one position: 's' shown, 'k' skipped, 'e' the
// list ends there.
class PlanSource final : public ListSource {
 public:
  explicit PlanSource(std::string plan) : plan_(std::move(plan)) {}
  int size() const override { return static_cast<int>(plan_.size()); }
  int offer(int pos, std::string& text) override {
    switch (plan_[static_cast<size_t>(pos)]) {
      case 's':
        text = "pos " + std::to_string(pos);
        return kLineShown;
      case 'k':
        return kLineSkipped;
      default:
        return kLineEnd;
    }
  }
  void title(const BoxEntry& box) override { put_text(box.column + 2, box.row, "title"); }

 private:
  std::string plan_;
};

// The positions on the screen, top row first, and the bar's row.
std::vector<int> shown() {
  std::vector<int> out;
  for (int r = 0; r < 10; ++r) {
    const std::string t = text_at(12, 6 + r, 6);
    if (t.rfind("pos ", 0) == 0) out.push_back(std::stoi(t.substr(4)));
  }
  return out;
}
int bar_row() {
  for (int r = 0; r < 10; ++r)
    if (attr_at(12, 6 + r) == palette().csrbar) return r;
  return -1;
}
std::vector<int> range(int from, int to, int skip_every = 0) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i)
    if (skip_every == 0 || i % skip_every != 0) v.push_back(i);
  return v;
}

using PagedListTest = test::HeadlessTest;

TEST_F(PagedListTest, SkippedPositionsAreLeftOutAndTheEndStopsTheWalk) {
  // Every third position skipped, the list ending at 25.
  std::string plan;
  for (int i = 0; i < 30; ++i) plan += i >= 25 ? 'e' : (i % 3 == 0 ? 'k' : 's');
  PlanSource source(plan);
  PagedList list(kBox, source, PagedListStyle{.colour = 0x70});
  ASSERT_TRUE(list.fill(0));
  list.paint_bar();
  EXPECT_EQ(text_at(12, 5, 5), "title");
  EXPECT_EQ(shown(), std::vector<int>({1, 2, 4, 5, 7, 8, 10, 11, 13, 14}));
  EXPECT_EQ(bar_row(), 0);

  struct Step {
    int key;
    std::vector<int> page;
    int bar;
  };
  // clang-format off
  const Step steps[] = {
      {key::Up,   range(1, 14, 3),  0},  // nothing before the first line
      {key::PgDn, range(16, 24, 3), 0},  // the short last page
      {key::PgDn, range(16, 24, 3), 0},  // nothing after it
      {key::Down, range(16, 24, 3), 1},
      {key::PgUp, range(1, 14, 3),  9},  // back a page, the bar at the bottom
      {key::Down, range(16, 24, 3), 0},  // past the bottom turns the page
      {key::Up,   range(1, 14, 3),  9},  // above the top turns it back
  };
  // clang-format on
  for (const Step& s : steps) {
    EXPECT_TRUE(list.move(s.key));
    list.paint_bar();
    EXPECT_EQ(shown(), s.page) << "key " << s.key;
    EXPECT_EQ(bar_row(), s.bar) << "key " << s.key;
  }
  EXPECT_EQ(list.current(), 14);
  EXPECT_FALSE(list.move(key::Enter));
}

TEST_F(PagedListTest, AFloorBelowTheFirstPageLetsTheWalkGoBack) {
  PlanSource source(std::string(35, 's'));
  PagedList list(kBox, source, PagedListStyle{.colour = 0x70});
  ASSERT_TRUE(list.fill(20, 3, 0));
  list.paint_bar();
  EXPECT_EQ(shown(), range(20, 29));
  EXPECT_EQ(bar_row(), 3);
  const std::vector<int> pages[] = {range(10, 19), range(0, 9), range(0, 9)};
  for (const auto& page : pages) {
    list.move(key::PgUp);
    EXPECT_EQ(shown(), page);
  }

  // Without a floor the first page shown is the first there is.
  ASSERT_TRUE(list.fill(20));
  list.move(key::PgUp);
  EXPECT_EQ(shown(), range(20, 29));
  // An empty page changes nothing.
  EXPECT_FALSE(list.fill(35));
  EXPECT_FALSE(list.fill(-1));
  EXPECT_EQ(shown(), range(20, 29));
}

TEST_F(PagedListTest, ALongWalkEndsOnAPressedEscAsItsCheckSays) {
  struct Case {
    EscCheck esc;
    int skipped;  // positions skipped before the only shown one
    bool filled;
  };
  // clang-format off
  const Case cases[] = {
      {EscCheck::Never,        300, true},
      {EscCheck::EverySkipRun,  63, true},
      {EscCheck::EverySkipRun,  64, false},
      {EscCheck::EveryWalked,   62, true},   // the shown one is the 63rd walked
      {EscCheck::EveryWalked,   63, false},  // looked for before the 64th
  };
  // clang-format on
  push_key(key::Esc);  // pressed, not yet read
  for (const Case& c : cases) {
    PlanSource source(std::string(static_cast<size_t>(c.skipped), 'k') + "s");
    PagedList list(kBox, source, PagedListStyle{.colour = 0x70, .esc = c.esc});
    EXPECT_EQ(list.fill(0), c.filled) << c.skipped;
    EXPECT_EQ(peek_key(), key::Esc);  // looked at, never taken
  }
  EXPECT_EQ(read_key_raw(), key::Esc);
}

}  // namespace
}  // namespace kv

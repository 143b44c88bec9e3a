// The event page names the seed a draw was drawn with, as the history of the
// folder records it, so anyone can draw it again; a draw the history does
// not know shows none.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/app_error.h"
#include "data/data_files.h"
#include "data/tourn_fixture.h"
#include "draw/draw_menu.h"
#include "logic/draw_store.h"
#include "platform/history.h"
#include "web/site_data.h"
#include "web/site_pages.h"

namespace kv {
namespace {

class DrawSeedPage : public test::TournFixture {
 protected:
  void SetUp() override {
    open_data();
    add_current(1);
    for (int n = 1; n <= 2; ++n) {
      EventRecord e;
      e.number = static_cast<int16_t>(n);
      std::memcpy(e.type, "S", 1);
      std::memcpy(e.sex, "M", 1);
      std::strcpy(e.name1, n == 1 ? "Men's Singles" : "Men's Plate");
      ASSERT_TRUE(event_add(e));
    }
    for (int i = 0; i < 8; ++i) {
      const std::string name = "PLAYER" + std::string(1, char('A' + i));
      const int p = add_player(name.c_str(), "M");
      ASSERT_EQ(event_add_entry(1, p, 0), AppError::kOk);
      ASSERT_EQ(event_add_entry(2, p, 0), AppError::kOk);
    }
  }

  // Draws event n as a TA draw of the given seed, as the draw menu does.
  void draw(int n, uint32_t seed) {
    EventRecord e = event(n);
    DrawData stored;
    ASSERT_TRUE(event_load_draw(e, stored));
    const EntryListBuild b = build_entry_list(e, stored);
    ASSERT_TRUE(b.ok);
    std::vector<EntryRecord> list = b.list;
    DrawNote note{event_file_name(1, n), {DrawKind::kTa, 1, 0, seed, {}}, 0};
    note.digest = draw_inputs_digest(e, list, nullptr, note.recipe);
    const DrawOutcome out =
        draw_from_seed(e, list, nullptr, note.recipe, [](std::string_view) { return true; });
    ASSERT_EQ(out.status, DrawStatus::kDrawn);
    ASSERT_TRUE(store_made_draw(e, out, note));
  }

  std::string page(const char* path_end) {
    data_files_close();
    SiteData data;
    const ReadOutcome o = read_site_data(dir_.str(), 0, data);
    EXPECT_TRUE(o.ok()) << o.why;
    for (const SiteFile& f : build_site(data, SiteOptions{}))
      if (f.path.ends_with(path_end)) return f.bytes;
    ADD_FAILURE() << "no page " << path_end;
    return {};
  }
};

TEST_F(DrawSeedPage, TheEventPageNamesTheSeedOfItsDraw) {
  history_install();
  draw(1, 4242);
  history_uninstall();
  draw(2, 99);  // not recorded
  EXPECT_NE(page("-mens-singles.html").find("Seed 4242, drawn "), std::string::npos);
  EXPECT_EQ(page("-mens-plate.html").find("Seed "), std::string::npos);
}

}  // namespace
}  // namespace kv

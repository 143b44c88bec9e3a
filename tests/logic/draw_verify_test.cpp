// Draws anyone can re-check, over every kind: a draw made as the draw menu
// makes it verifies from its seed, with results entered since too; a move
// in Edit Draw is reported as the move it was; a byte changed in the draw
// area outside kv is reported as a draw that differs.
#include "logic/draw_verify.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/app_error.h"
#include "data/change.h"
#include "data/describe.h"
#include "data/tourn_fixture.h"
#include "draw/draw_menu.h"
#include "draw/edit_draw.h"
#include "logic/draw_store.h"
#include "logic/progression.h"
#include "platform/history.h"

namespace kv {
namespace {

struct KindCase {
  const char* name;
  DrawKind kind;
  int extra;
  int entries;  // as many as the kind takes
};

const KindCase kKinds[] = {
    {"TA", DrawKind::kTa, 1, 20},
    {"Masters", DrawKind::kMasters, 1, 34},
    {"Compass", DrawKind::kCompass, 8, 24},
    {"KEL", DrawKind::kKel, 0, 20},
    {"round robin", DrawKind::kRoundRobin, 4, 20},
};

class DrawVerify : public test::TournFixture, public ::testing::WithParamInterface<size_t> {
 protected:
  void SetUp() override {
    open_data();
    add_current(1);
    EventRecord e;
    e.number = 1;
    std::memcpy(e.type, "S", 1);
    std::memcpy(e.sex, "M", 1);
    std::strcpy(e.name1, "Men's Singles");
    ASSERT_TRUE(event_add(e));
  }

  void enter(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string name = "PLAYER" + std::string(1, char('A' + i / 26)) + char('A' + i % 26);
      const int p = add_player(name.c_str(), "M");
      ASSERT_EQ(event_add_entry(1, p, 0), AppError::kOk);
    }
  }

  // Draws event 1 as the draw menu does: a fresh seed from the host's
  // source, the digest of the inputs, the engine, the change with its note.
  void draw(DrawKind kind, int extra, uint32_t seed) {
    EventRecord e = event(1);
    DrawData stored;
    ASSERT_TRUE(event_load_draw(e, stored));
    const bool fic = kind == DrawKind::kFic;
    std::vector<EntryRecord> list;
    if (!fic) {
      const EntryListBuild b = build_entry_list(e, stored);
      ASSERT_TRUE(b.ok);
      list = b.list;
    }
    DrawNote note{event_file_name(1, 1), {kind, extra, 0, seed, {}}, 0};
    const DrawData* base = fic ? &stored : nullptr;
    note.digest = draw_inputs_digest(e, list, base, note.recipe);
    const DrawOutcome out =
        draw_from_seed(e, list, base, note.recipe, [](std::string_view) { return true; });
    ASSERT_EQ(out.status, DrawStatus::kDrawn)
        << (out.messages.empty() ? "" : std::string(out.messages[0]));
    ASSERT_TRUE(store_made_draw(e, out, note));
  }

  DrawCheck only_check(bool fic = false) {
    std::vector<DrawCheck> checks;
    std::string failure;
    EXPECT_TRUE(verify_draws(dir_.str(), checks, failure)) << failure;
    for (const DrawCheck& c : checks)
      if (c.fic == fic) return c;
    ADD_FAILURE() << "no check of the " << (fic ? "FIC" : "draw");
    return {};
  }

  // Swaps Edit Draw's rows a and b and stores the draw as Edit Draw does;
  // answers the two entries' names.
  std::pair<std::string, std::string> swap_rows(size_t a, size_t b) {
    EventRecord e = event(1);
    DrawData d;
    EXPECT_TRUE(event_load_draw(e, d));
    std::vector<GridRow> rows = draw_grid_rows(e, d);
    EXPECT_GT(rows.size(), std::max(a, b));
    if (rows.size() <= std::max(a, b)) return {};
    std::swap(rows[a].player, rows[b].player);
    std::swap(rows[a].partner, rows[b].partner);
    std::swap(rows[a].seed, rows[b].seed);
    store_grid_rows(rows, d);
    e.status |= kStatusHandEdited;
    EXPECT_TRUE(event_save_edited_draw(e, d));
    return {player_label(rows[b].player), player_label(rows[a].player)};
  }

  void flip_draw_byte(bool fic) {
    const EventRecord e = event(1);
    std::vector<uint8_t> b = bytes_of("T01/E01.DTA");
    const size_t main_bytes = size_t{e.main_count} * e.main_size;
    const size_t at = kEventHeaderBlock + (fic ? main_bytes + 2 : main_bytes / 2);
    ASSERT_LT(at, b.size());
    b[at] ^= 0x10;
    write_bytes("T01/E01.DTA", b);
  }
};

TEST_P(DrawVerify, AFreshDrawVerifiesFromItsSeed) {
  const KindCase& k = kKinds[GetParam()];
  enter(k.entries);
  draw(k.kind, k.extra, 424242);
  const DrawCheck c = only_check();
  EXPECT_EQ(c.verdict, DrawVerdict::kExact) << k.name << ": " << c.detail;
  EXPECT_EQ(c.seed, 424242u);
  EXPECT_EQ(c.file, "T01/E01.DTA");
  EXPECT_EQ(c.event, "Men's Singles");
  // The draw sheet's title page shows the same.
  EXPECT_EQ(recorded_draw_text(dir_.str(), "T01/E01.DTA", false),
            "Seed 424242, drawn 1999-01-01 00:00");
  EXPECT_EQ(recorded_draw_text(dir_.str(), "T01/E01.DTA", true), "");
  const DrawCheck again = only_check();
  EXPECT_EQ(again.verdict, DrawVerdict::kExact);
}

TEST_P(DrawVerify, AMoveInEditDrawIsReportedAsTheMoveItWas) {
  const KindCase& k = kKinds[GetParam()];
  enter(k.entries);
  draw(k.kind, k.extra, 7);
  const auto [first, second] = swap_rows(1, 4);
  const DrawCheck c = only_check();
  EXPECT_EQ(c.verdict, DrawVerdict::kEdited) << k.name << ": " << c.detail;
  EXPECT_EQ(c.detail, first + " (place 2) and " + second + " (place 5) swapped places") << k.name;
}

TEST_P(DrawVerify, AByteChangedInTheDrawAreaIsReportedAsADifference) {
  const KindCase& k = kKinds[GetParam()];
  enter(k.entries);
  draw(k.kind, k.extra, 99);
  flip_draw_byte(false);
  const DrawCheck c = only_check();
  EXPECT_EQ(c.verdict, DrawVerdict::kDiffers) << k.name << ": " << c.detail;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DrawVerify, ::testing::Range(size_t{0}, std::size(kKinds)));

class FicVerify : public DrawVerify {};

TEST_F(FicVerify, AFicVerifiesWithResultsSinceAndAChangedByteDiffers) {
  enter(20);
  draw(DrawKind::kTa, 1, 5);
  // A first-round result before the FIC, and one after it.
  auto play_one = [] {
    EventRecord e;
    e.number = 1;
    ASSERT_TRUE(event_get(e));
    DrawData d;
    ASSERT_TRUE(event_load_draw(e, d));
    Draw m;
    ASSERT_TRUE(draw_decode(e, d, m));
    const std::vector<int> ready = ready_matches(m, false, true);
    ASSERT_FALSE(ready.empty());
    const MatchResult r{6, 1, 6, 2};
    ASSERT_EQ(store_result(e, d, {false, ready.back()}, 0, r).answer, ResultAnswer::kStored);
  };
  play_one();
  draw(DrawKind::kFic, 0, 1234);
  play_one();
  DrawCheck main = only_check(false);
  EXPECT_EQ(main.verdict, DrawVerdict::kExact) << main.detail;
  DrawCheck fic = only_check(true);
  EXPECT_EQ(fic.verdict, DrawVerdict::kExact) << fic.detail;
  EXPECT_EQ(fic.seed, 1234u);
  EXPECT_EQ(recorded_draw_text(dir_.str(), "T01/E01.DTA", true),
            "Seed 1234, drawn 1999-01-01 00:00");
  flip_draw_byte(true);
  fic = only_check(true);
  EXPECT_EQ(fic.verdict, DrawVerdict::kDiffers) << fic.detail;
}

// The same seed and inputs give the same draw on every machine: the
// sequence of the seeded source is fixed here, whatever the library.
TEST(SeedRandom, GivesTheSameSequenceEverywhere) {
  SeedRandom r(12345);
  std::vector<int> got;
  for (int i = 0; i < 6; ++i) got.push_back(r.next());
  SeedRandom again(12345);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(again.next(), got[size_t(i)]);
  for (int v : got) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 0x7FFF);
  }
  EXPECT_EQ(got, (std::vector<int>{6758, 11531, 18640, 7152, 2036, 28451}));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The sheets read the draws' notes alone: the entries of other changes are
// walked over unchecked, an entry holding a draw's note is checked and,
// damaged, ends the history there, as every reader of the history does.
class DrawNotesRead : public DrawVerify {
 protected:
  // The offset of each entry in KV.HST.
  std::vector<size_t> entry_offsets() {
    const std::vector<uint8_t> b = bytes_of("KV.HST");
    std::vector<size_t> at;
    for (size_t p = kHistoryHeadSize; p + 4 <= b.size();) {
      const size_t size = b[p] | b[p + 1] << 8 | b[p + 2] << 16 | size_t(b[p + 3]) << 24;
      if (size < kHistoryEntryHeadSize) break;
      at.push_back(p);
      p += size;
    }
    return at;
  }
  void flip_last_byte_of_entry(size_t index) {
    std::vector<uint8_t> b = bytes_of("KV.HST");
    const std::vector<size_t> at = entry_offsets();
    ASSERT_LT(index, at.size());
    const size_t end = index + 1 < at.size() ? at[index + 1] : b.size();
    b[end - 1] ^= 0x01;
    write_bytes("KV.HST", b);
  }
};

TEST_F(DrawNotesRead, OnlyTheDrawsEntriesAreCheckedAndADamagedOneEndsTheHistory) {
  enter(20);
  draw(DrawKind::kTa, 1, 777);
  EventRecord e = event(1);
  DrawData d;
  ASSERT_EQ(event_load_draw(e, d), 1);
  Draw m;
  ASSERT_TRUE(draw_decode(e, d, m));
  const std::vector<int> ready = ready_matches(m, false, true);
  ASSERT_FALSE(ready.empty());
  ASSERT_EQ(store_result(e, d, {false, ready.back()}, 0, {6, 1, 6, 2}).answer,
            ResultAnswer::kStored);
  const std::string seed = "Seed 777, drawn 1999-01-01 00:00";

  HistoryList full, notes;
  ASSERT_TRUE(history_read(dir_.str(), full));
  ASSERT_TRUE(history_read_draw_notes(dir_.str(), notes));
  ASSERT_GE(full.entries.size(), 3u);  // the entries, the draw, the result
  ASSERT_EQ(notes.entries.size(), full.entries.size());
  EXPECT_EQ(notes.cursor, full.cursor);
  EXPECT_FALSE(notes.damaged);
  size_t draw_entry = full.entries.size();
  for (size_t i = 0; i < full.entries.size(); ++i) {
    EXPECT_EQ(notes.entries[i].time_ms, full.entries[i].time_ms) << i;
    EXPECT_EQ(notes.entries[i].line, full.entries[i].line) << i;
    EXPECT_EQ(notes.entries[i].notes, full.entries[i].notes) << i;
    EXPECT_TRUE(notes.entries[i].files.empty()) << i;
    if (!full.entries[i].notes.empty()) draw_entry = i;
  }
  ASSERT_LT(draw_entry, full.entries.size() - 1);
  EXPECT_EQ(recorded_draw_text(full, "T01/E01.DTA", false), seed);
  EXPECT_EQ(recorded_draw_text(notes, "T01/E01.DTA", false), seed);

  // The result's entry damaged: not looked at for a sheet.
  const std::vector<uint8_t> sound = bytes_of("KV.HST");
  flip_last_byte_of_entry(full.entries.size() - 1);
  EXPECT_EQ(recorded_draw_text(dir_.str(), "T01/E01.DTA", false), seed);
  // The draw's entry damaged: no seed to show, and the history ends there.
  write_bytes("KV.HST", sound);
  flip_last_byte_of_entry(draw_entry);
  EXPECT_EQ(recorded_draw_text(dir_.str(), "T01/E01.DTA", false), "");
  ASSERT_TRUE(history_read_draw_notes(dir_.str(), notes));
  EXPECT_EQ(notes.entries.size(), draw_entry);
  EXPECT_TRUE(notes.damaged);
  write_bytes("KV.HST", sound);
}

}  // namespace
}  // namespace kv

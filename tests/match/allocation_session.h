// Sessions of the match allocation screen over a tournament with venues and
// drawn events made by the draw engines themselves.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "admin/admin_session.h"
#include "data/data_files.h"
#include "data/event_file.h"
#include "data/match_counts.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "logic/draw_engines.h"
#include "platform/headless.h"
#include "platform/keys.h"

namespace kv::test {

// Draws event n of the current tournament through the engine of kind and
// stores it as the draw menu does.
inline bool draw_event(DrawKind kind, int n, int extra, uint32_t seed = 1) {
  EventRecord e;
  e.number = static_cast<int16_t>(n);
  if (!event_get(e)) return false;
  DrawData stored;
  if (!event_load_draw(e, stored)) return false;
  std::vector<EntryRecord> list;
  for (int i = 0; i < e.entries && i < stored.main_count; ++i)
    list.push_back(decode_entry(std::span<const uint8_t>(stored.main)
                                    .subspan(size_t(i) * kEntryRecordSize)
                                    .first<kEntryRecordSize>()));
  SeededRandom source(seed);
  DrawRandom rng(source);
  // Every question an engine asks (the Masters seed count) is answered yes.
  DrawOutcome d = draw_engine(kind)(
      DrawInput{e, list, nullptr, extra, 0, rng, [](std::string_view) { return true; }});
  if (d.status != DrawStatus::kDrawn) return false;
  return event_save_draw_counted(d.event, d.data(), d.change);
}

// Adds the FIC to drawn event n as the draw menu does.
inline bool add_fic(int n, uint32_t seed = 1) {
  EventRecord e;
  e.number = static_cast<int16_t>(n);
  if (!event_get(e)) return false;
  DrawData stored;
  if (!event_load_draw(e, stored)) return false;
  SeededRandom source(seed);
  DrawRandom rng(source);
  DrawOutcome d = draw_engine(DrawKind::kFic)(
      DrawInput{e, {}, &stored, draw_engine_extra(DrawKind::kFic), 0, rng, {}});
  if (d.status != DrawStatus::kDrawn) return false;
  return event_save_draw_counted(d.event, d.data(), d.change);
}

// Event n's stored bytes from offset 256 on.
inline std::vector<uint8_t> draw_bytes(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "T01/E%02d.DTA", n);
  std::ifstream in(name, std::ios::binary);
  std::vector<uint8_t> b(std::istreambuf_iterator<char>(in), {});
  if (b.size() >= 256) b.erase(b.begin(), b.begin() + 256);
  return b;
}

// Venue n's record in VENUE.DTA.
constexpr size_t venue_slot(int n) {
  return 16 + static_cast<size_t>(n - 1) * kVenueRecordSize;
}

class AllocationSession : public AdminSession {
 protected:
  // Tournament 1 from 10-01-26 (a Saturday) with venues 2 "Central Courts"
  // and 5 "Riverside"; events hold the entries asked for by the test.
  AllocationSession() {
    quit();
    EXPECT_EQ(run_kv({"-i"}), 0);
    EXPECT_TRUE(data_files_open());
    TournamentRecord r;
    r.number = 1;
    std::strcpy(r.title, "Club Champs");
    r.start_date = packed(10, 1, 26);
    EXPECT_EQ(tourn_add(r), 1);
    EXPECT_TRUE(tourn_make_current(*tourn_get(1)));
    EXPECT_TRUE(venue_open(1));
    EXPECT_TRUE(event_load_all());
    for (auto [n, name] : {std::pair{2, "Central Courts"}, std::pair{5, "Riverside"}}) {
      VenueRecord v;
      v.number = static_cast<int16_t>(n);
      std::strcpy(v.name, name);
      EXPECT_EQ(venue_add(v), n);
    }
  }
  ~AllocationSession() override { data_files_close(); }

  // Event n of singles entries EnPlayerAA, EnPlayerAB, ... (count of them).
  static void add_event(int n, int entries, const char* name) {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    std::memcpy(e.type, "S", 1);
    std::memcpy(e.sex, "M", 1);
    std::strcpy(e.name1, name);
    ASSERT_TRUE(event_add(e));
    for (int i = 0; i < entries; ++i) {
      PlayerRecord p;
      std::snprintf(p.sname, sizeof p.sname, "E%dPlayer%c%c", n, 'A' + i / 26, 'A' + i % 26);
      std::strcpy(p.gname, "Sam");
      std::memcpy(p.sex, "M", 1);
      const int number = player_add(p);
      ASSERT_GT(number, 0);
      ASSERT_EQ(event_add_entry(n, number, 0), AppError::kOk);
    }
  }
  // Leaves the folder for the session to open.
  static void close_files() { data_files_close(); }

  // From the main menu: choose tournament 1, then open the allocation screen.
  void open_allocation() {
    keys.key(key::Home).key(key::Enter).type("1\r").key(key::Esc).key(key::Esc);
    keys.key(key::Home);
    for (int i = 0; i < 5; ++i) keys.key(key::Down);
    keys.key(key::Enter);
  }
  static std::vector<uint8_t> venues() { return bytes_of("T01/VENUE.DTA"); }
  // Allocated and remaining matches of venue n as stored.
  static std::pair<int, int> venue_counts(int n) {
    const auto v = venues();
    return {u16(v, venue_slot(n) + 4), u16(v, venue_slot(n) + 6)};
  }
  static std::string row_at(int col, int row, int count) {
    return trimmed(text_at(col, row, count));
  }
};

}  // namespace kv::test

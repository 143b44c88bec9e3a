// A data folder on disk as a tournament office has it at the end of a big
// event: 256 players entered in one singles event, drawn TA on 256 lines
// with 16 seeds, its FIC drawn, and every match of the main draw played
// through the results module (each result one change, so the folder's
// history holds them all). The print benchmarks run the print screen on it.
#pragma once

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "data/data_files.h"
#include "data/draw.h"
#include "data/event_file.h"
#include "data/match_counts.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "data/venue_file.h"
#include "logic/draw_engines.h"
#include "logic/progression.h"
#include "platform/headless.h"
#include "shell/program_state.h"

namespace kv::bench {

constexpr int kBigEventEntries = 256;

// Makes the folder in dir (its data files created there); false when a
// step failed. The data files stay open, the tournament current.
inline bool make_big_event_folder(const std::string& dir, int players = kBigEventEntries) {
  set_data_dir(dir);
  if (!data_files_create() || !data_files_open()) return false;
  TournamentRecord t;
  t.number = 1;
  std::strcpy(t.title, "Club Championships");
  std::strcpy(t.state, "VIC");
  t.start_date = make_date(26, 1, 10);
  if (tourn_add(t) != 1 || !tourn_make_current(*tourn_get(1)) || venue_open(1) != 1 ||
      event_load_all() != 0)
    return false;
  EventRecord e;
  e.number = 1;
  std::memcpy(e.type, "S", 1);
  std::memcpy(e.sex, "M", 1);
  std::strcpy(e.name1, "Men's Singles");
  std::strcpy(e.name2, "Open");
  std::strcpy(e.abbrev, "MS");
  if (event_add(e) != 1) return false;
  static const char* const kStates[] = {"VIC", "VIC", "NSW", "VIC", "QLD", "SA"};
  for (int i = 0; i < players; ++i) {
    PlayerRecord p;
    std::snprintf(p.sname, sizeof p.sname, "SURNAME%03d", i + 1);
    std::strcpy(p.gname, i % 2 ? "Robert" : "Andrew");
    std::strcpy(p.state, kStates[i % 6]);
    std::memcpy(p.sex, "M", 1);
    p.player_id = static_cast<uint32_t>(1000 + i);
    const int n = player_add(p);
    if (n <= 0 || event_add_entry(1, n, 0) != 0) return false;
  }
  // Seeds 1..16 for the first sixteen entries, then the draw.
  if (event_get(e) != 1) return false;
  DrawData stored;
  if (event_load_draw(e, stored) != 1) return false;
  std::vector<EntryRecord> list;
  for (int i = 0; i < e.entries; ++i) {
    EntryRecord r = decode_entry(std::span<const uint8_t>(stored.main)
                                     .subspan(size_t(i) * kEntryRecordSize)
                                     .first<kEntryRecordSize>());
    r.seed = static_cast<int16_t>(i < 16 ? i + 1 : 0);
    list.push_back(r);
  }
  e.seeds = 16;
  {
    SeededRandom source(1);
    DrawRandom rng(source);
    DrawOutcome d = draw_engine(DrawKind::kTa)(DrawInput{e, list, nullptr, 0, 0, rng});
    if (d.status != DrawStatus::kDrawn || !event_save_draw_counted(d.event, d.data(), d.change))
      return false;
  }
  {
    if (event_get(e) != 1 || event_load_draw(e, stored) != 1) return false;
    SeededRandom source(1);
    DrawRandom rng(source);
    DrawOutcome d = draw_engine(DrawKind::kFic)(DrawInput{e, {}, &stored, 0, 0, rng});
    if (d.status != DrawStatus::kDrawn) return false;
    std::strcpy(d.event.fic_name1, "Plate Singles");
    if (!event_save_draw_counted(d.event, d.data(), d.change)) return false;
  }
  // Every main match, earliest round first; the upper side wins.
  for (;;) {
    if (event_get(e) != 1 || event_load_draw(e, stored) != 1) return false;
    Draw m;
    if (!draw_decode(e, stored, m)) return false;
    const std::vector<int> ready = ready_matches(m, false, true);
    if (ready.empty()) break;
    const MatchKey k{false, ready.front()};
    if (store_result(e, stored, k, 0, {6, 2, 4, 6, 7, 5}).answer != ResultAnswer::kStored)
      return false;
  }
  return true;
}

}  // namespace kv::bench

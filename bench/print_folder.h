// A data folder on disk as a tournament office has it at the end of a big
// event: 256 players entered in one singles event, drawn TA on 256 lines
// with 16 seeds, its FIC drawn, and every match of the main draw played
// through the results module (each result one change, so the folder's
// history holds them all), behind older changes that fill the history to
// its limit. The print benchmarks run the print screen on it.
#pragma once

#include <cstdint>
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
#include "logic/draw_store.h"
#include "logic/progression.h"
#include "platform/headless.h"
#include "platform/history.h"
#include "platform/journal.h"
#include "shell/program_state.h"

namespace kv::bench {

constexpr int kBigEventEntries = 256;
constexpr char kHistoryMagicBytes[] = "KVHISTRY";

inline void put_u32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Puts older changes (each a 64 KiB rewrite of the player index, as big
// registers make them) before the entries the history of dir holds, up to
// about its limit, as a folder that has been worked in for a while has it.
inline bool fill_history(const std::string& dir) {
  HistoryList h;
  if (!history_read(dir, h) || h.damaged) return false;
  std::vector<std::vector<uint8_t>> entries;
  int64_t total = 0;
  for (const HistoryEntry& e : h.entries) {
    entries.push_back(encode_history_entry(e));
    total += static_cast<int64_t>(entries.back().size());
  }
  std::vector<std::vector<uint8_t>> older;
  for (int n = 0; total < kHistoryLimit - (96 << 10); ++n) {
    HistoryEntry e;
    e.time_ms = 1767225600000 + n * 1000;
    e.line = "Player: SURNAME" + std::to_string(n) + " Given";
    HistoryFile f;
    f.name = "PLAYER.NDX";
    f.length_before = f.length_after = 65536;
    HistoryRange r;
    r.before.assign(32768, static_cast<uint8_t>(n));
    r.after.assign(32768, static_cast<uint8_t>(n + 1));
    f.ranges.push_back(r);
    e.files.push_back(f);
    older.push_back(encode_history_entry(e));
    total += static_cast<int64_t>(older.back().size());
  }
  entries.insert(entries.begin(), older.begin(), older.end());
  std::vector<uint8_t> file(kHistoryMagicBytes, kHistoryMagicBytes + 8);
  const uint32_t end = static_cast<uint32_t>(kHistoryHeadSize + total);
  put_u32(file, 1);
  put_u32(file, static_cast<uint32_t>(entries.size()));
  put_u32(file, static_cast<uint32_t>(entries.size()));
  put_u32(file, end);
  put_u32(file, end);
  put_u32(file, crc32_of(file.data(), file.size()));
  for (const std::vector<uint8_t>& e : entries) file.insert(file.end(), e.begin(), e.end());
  std::FILE* out = std::fopen((dir + "/" + kHistoryName).c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  return std::fclose(out) == 0 && written && history_read(dir, h) && !h.damaged;
}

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
  if (tourn_add(t) != 1 || !tourn_make_current(*tourn_get(1)) || !venue_open(1) ||
      !event_load_all())
    return false;
  EventRecord e;
  e.number = 1;
  std::memcpy(e.type, "S", 1);
  std::memcpy(e.sex, "M", 1);
  std::strcpy(e.name1, "Men's Singles");
  std::strcpy(e.name2, "Open");
  std::strcpy(e.abbrev, "MS");
  if (!event_add(e)) return false;
  static const char* const kStates[] = {"VIC", "VIC", "NSW", "VIC", "QLD", "SA"};
  for (int i = 0; i < players; ++i) {
    PlayerRecord p;
    std::snprintf(p.sname, sizeof p.sname, "SURNAME%03d", i + 1);
    std::strcpy(p.gname, i % 2 ? "Robert" : "Andrew");
    std::strcpy(p.state, kStates[i % 6]);
    std::memcpy(p.sex, "M", 1);
    p.player_id = static_cast<uint32_t>(1000 + i);
    const int n = player_add(p);
    if (n <= 0 || event_add_entry(1, n, 0) != AppError::kOk) return false;
  }
  // Seeds 1..16 for the first sixteen entries, then the draw and its FIC,
  // each with its seed noted, as the draw menu makes them.
  if (!event_get(e)) return false;
  DrawData stored;
  if (!event_load_draw(e, stored)) return false;
  std::vector<EntryRecord> list;
  for (int i = 0; i < e.entries; ++i) {
    const auto rec =
        std::span(stored.main).subspan(size_t(i) * kEntryRecordSize).first<kEntryRecordSize>();
    EntryRecord r = decode_entry(rec);
    r.seed = static_cast<int16_t>(i < 16 ? i + 1 : 0);
    encode_entry(r, rec);
    list.push_back(r);
  }
  e.seeds = 16;
  if (!event_save_draw(e, stored)) return false;
  const auto draw = [&e](DrawKind kind, std::vector<EntryRecord> entries, const DrawData* base,
                         uint32_t seed) {
    DrawNote note{event_file_name(1, 1), {kind, 0, 0, seed, {}}, 0};
    note.digest = draw_inputs_digest(e, entries, base, note.recipe);
    DrawOutcome out = draw_from_seed(e, entries, base, note.recipe);
    if (kind == DrawKind::kFic) std::strcpy(out.event.fic_name1, "Plate Singles");
    return out.status == DrawStatus::kDrawn && store_made_draw(e, out, note);
  };
  if (!draw(DrawKind::kTa, list, nullptr, 424242)) return false;
  if (!event_get(e) || !event_load_draw(e, stored)) return false;
  if (!draw(DrawKind::kFic, {}, &stored, 1234)) return false;
  // Every main match, earliest round first; the upper side wins.
  for (;;) {
    if (!event_get(e) || !event_load_draw(e, stored)) return false;
    Draw m;
    if (!draw_decode(e, stored, m)) return false;
    const std::vector<int> ready = ready_matches(m, false, true);
    if (ready.empty()) break;
    const MatchKey k{false, ready.front()};
    if (store_result(e, stored, k, 0, {6, 2, 4, 6, 7, 5}).answer != ResultAnswer::kStored)
      return false;
  }
  return fill_history(dir);
}

}  // namespace kv::bench

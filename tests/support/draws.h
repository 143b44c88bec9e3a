// Test support: drawn events made by the draw engine itself, and results
// entered through the results module, so that a test needing a drawn or
// decided event leaves data files the checker finds sound.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <vector>

#include "data/draw_node.h"
#include "data/event_file.h"
#include "data/match_counts.h"
#include "data/tourn_file.h"
#include "logic/draw_engines.h"
#include "logic/progression.h"
#include "platform/headless.h"

namespace kv::test {

// Draws event n of the current tournament as the given kind through its
// engine (extra: the KEL section limit or the group size) and stores it as
// the draw menu does: the event takes the draw's figures and the
// tournament totals follow. The random sequence is fixed by `seed`.
// Answers the stored main block.
inline DrawData draw_event(int n, DrawKind kind, int extra, uint32_t seed = 1) {
  EventRecord e;
  e.number = static_cast<int16_t>(n);
  EXPECT_TRUE(event_get(e)) << "event " << n;
  DrawData stored;
  EXPECT_TRUE(event_load_draw(e, stored)) << "event " << n;
  std::vector<EntryRecord> list;
  for (int i = 0; i < e.entries && i < stored.main_count; ++i)
    list.push_back(decode_entry(std::span<const uint8_t>(stored.main)
                                    .subspan(size_t(i) * kEntryRecordSize)
                                    .first<kEntryRecordSize>()));
  SeededRandom source(seed);
  DrawRandom rng(source);
  const int arg = draw_engine_extra(kind) != 0 ? draw_engine_extra(kind) : extra;
  DrawOutcome d = draw_engine(kind)(DrawInput{e, list, nullptr, arg, 0, rng});
  EXPECT_EQ(d.status, DrawStatus::kDrawn) << "event " << n;
  if (d.status != DrawStatus::kDrawn) return {};
  EXPECT_TRUE(event_save_draw_counted(d.event, d.data(), d.change)) << "event " << n;
  return d.data();
}

// As draw_event, a TA knockout; answers the stored nodes (empty when the
// draw failed).
inline std::vector<DrawNode> draw_event_ta(int n, uint32_t seed = 1) {
  const DrawData d = draw_event(n, DrawKind::kTa, 0, seed);
  std::vector<DrawNode> nodes(static_cast<size_t>(d.main_count));
  if (!draw_nodes_decode(d.main, nodes)) nodes.clear();
  return nodes;
}

// Gives event n a FIC of four lines waiting for the losers of the main
// draw's first round (matches 4 to 7 of an eight-line draw).
inline void add_fic(int n) {
  EventRecord ev;
  ev.number = static_cast<int16_t>(n);
  ASSERT_TRUE(event_get(ev));
  DrawData d;
  ASSERT_TRUE(event_load_draw(ev, d));
  std::vector<DrawNode> fic(7);
  for (int i = 0; i < 7; ++i) fic[size_t(i)].position = static_cast<int16_t>(i);
  fic[0].match = 1;
  fic[2].match = 2;
  fic[1].match = 3;
  // Main node 3 + k is match 7 - k; it and its FIC place name each other.
  std::vector<DrawNode> main(static_cast<size_t>(d.main_count));
  ASSERT_TRUE(draw_nodes_decode(d.main, main));
  for (int k = 0; k < 4; ++k) {
    const size_t i = size_t(3 + k);
    ASSERT_EQ(main[i].match, 7 - k);
    fic[i].player = loser_placeholder(7 - k);
    fic[i].link = static_cast<int16_t>(i);
    main[i].link = static_cast<int16_t>(i);
  }
  ASSERT_TRUE(draw_nodes_encode(main, d.main));
  d.fic.resize(fic.size() * kDrawNodeSize);
  ASSERT_TRUE(draw_nodes_encode(fic, d.fic));
  d.fic_count = 7;
  d.fic_kind = 2;
  ev.status |= kStatusFic;
  ev.fic_count = 7;
  ev.fic_size = kDrawNodeSize;
  ev.fic_kind = 2;
  ev.fic_entries = 4;
  ev.fic_draw_size = 4;
  std::strcpy(ev.fic_name1, "Plate Singles");
  MatchCountChange change;
  change.come.fic_matches = 3;
  change.come.fic_unplayed = 3;
  ASSERT_TRUE(event_save_draw_counted(ev, d, change));
}

// Adds the FIC of event n's TA or Masters draw through its engine, as the
// draw menu does, with the first FIC name line given.
inline void draw_event_fic(int n, const char* name1) {
  EventRecord e;
  e.number = static_cast<int16_t>(n);
  ASSERT_TRUE(event_get(e));
  DrawData stored;
  ASSERT_TRUE(event_load_draw(e, stored));
  SeededRandom source(1);
  DrawRandom rng(source);
  DrawOutcome d = draw_engine(DrawKind::kFic)(DrawInput{e, {}, &stored, 0, 0, rng});
  ASSERT_EQ(d.status, DrawStatus::kDrawn);
  std::strncpy(d.event.fic_name1, name1, sizeof d.event.fic_name1 - 1);
  ASSERT_TRUE(event_save_draw_counted(d.event, d.data(), d.change));
}

// The winning side (0 the upper) and the score of a match play_event plays.
struct PlayedMatch {
  int winner = 0;
  MatchResult result{};
};

// Plays every match of event n's main draw (fic: of its FIC) as it becomes
// ready, earliest round first, storing each result as the results screen
// does: the better seed wins (the upper side between equals) 6/2 6/3,
// unless `chosen` gives the match number its own result.
inline void play_event(int n, bool fic, const std::map<int, PlayedMatch>& chosen = {}) {
  for (int played = 0; played < 2000; ++played) {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    ASSERT_TRUE(event_get(e));
    DrawData d;
    ASSERT_TRUE(event_load_draw(e, d));
    Draw m;
    ASSERT_TRUE(draw_decode(e, d, m));
    const std::vector<int> ready = ready_matches(m, fic, true);
    if (ready.empty()) return;
    const MatchKey k{fic, ready.front()};
    MatchView v;
    ASSERT_TRUE(match_view(m, k, v));
    auto rank = [](int seed) { return seed > 0 ? seed : 1000; };
    PlayedMatch p{rank(v.side[1].seed) < rank(v.side[0].seed) ? 1 : 0, {6, 2, 6, 3}};
    if (const auto at = chosen.find(k.number); at != chosen.end()) p = at->second;
    ASSERT_EQ(store_result(e, d, k, p.winner, p.result).answer, ResultAnswer::kStored)
        << "event " << n << (fic ? " FIC" : "") << " match " << k.number;
  }
  FAIL() << "event " << n << ": the matches never ran out";
}

}  // namespace kv::test

// Test support: drawn events made by the draw engine itself, so that a test
// needing a drawn event leaves data files the checker finds sound.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "data/event_file.h"
#include "data/tourn_file.h"
#include "draw/knockout.h"
#include "platform/headless.h"

namespace kv::test {

// Draws event n of the current tournament as a TA knockout through the
// engine and stores it as the draw menu does: the event takes the draw's
// figures and the tournament totals follow. The random sequence is fixed by
// `seed`. Answers the stored nodes (empty when the draw failed).
inline std::vector<DrawNode> draw_event_ta(int n, uint32_t seed = 1) {
  EventRecord e;
  e.number = static_cast<int16_t>(n);
  EXPECT_EQ(event_get(e), 1) << "event " << n;
  DrawData stored;
  EXPECT_EQ(event_load_draw(e, stored), 1) << "event " << n;
  std::vector<EntryRecord> list;
  for (int i = 0; i < e.entries && i < stored.main_count; ++i)
    list.push_back(decode_entry(std::span<const uint8_t>(stored.main)
                                    .subspan(size_t(i) * kEntryRecordSize)
                                    .first<kEntryRecordSize>()));
  SeededRandom source(seed);
  DrawRandom rng(source);
  const KnockoutDraw d = draw_ta(list, 0, rng);
  EXPECT_EQ(d.status, DrawStatus::kDrawn) << "event " << n;
  if (d.status != DrawStatus::kDrawn) return {};
  TournamentRecord& t = tourn_working();
  apply_draw_to_event(d, e, t.matches, t.unplayed);
  DrawData data;
  data.main.resize(d.nodes.size() * kDrawNodeSize);
  data.main_count = static_cast<int>(d.nodes.size());
  data.draw_kind = d.draw_kind;
  EXPECT_TRUE(draw_nodes_encode(d.nodes, data.main));
  EXPECT_EQ(event_save_draw(e, data), 1) << "event " << n;
  return d.nodes;
}

}  // namespace kv::test

// Test support: drawn events made by the draw engine itself, so that a test
// needing a drawn event leaves data files the checker finds sound.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "data/draw_node.h"
#include "data/event_file.h"
#include "data/match_counts.h"
#include "data/tourn_file.h"
#include "draw/draw_engines.h"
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
  DrawOutcome d = draw_engine(DrawKind::kTa)(
      DrawInput{e, list, nullptr, draw_engine_extra(DrawKind::kTa), 0, rng});
  EXPECT_EQ(d.status, DrawStatus::kDrawn) << "event " << n;
  if (d.status != DrawStatus::kDrawn) return {};
  EXPECT_TRUE(event_save_draw_counted(d.event, d.data, d.change)) << "event " << n;
  std::vector<DrawNode> nodes(static_cast<size_t>(d.data.main_count));
  EXPECT_TRUE(draw_nodes_decode(d.data.main, nodes));
  return nodes;
}

}  // namespace kv::test

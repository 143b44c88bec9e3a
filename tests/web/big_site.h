// A tournament of sixteen 512-line knockout events, made in memory for the
// size test and the benchmarks: every event's first round half played, the
// rest of it given venues, days, times and courts.
#pragma once

#include <cstdio>
#include <string>

#include "data/draw.h"
#include "data/values.h"
#include "web/site_data.h"

namespace kv::test {

// Nodes lie as in a binary heap: node 0 is the final, node i has its children at 2i + 1 and 2i +
// 2, and the leaves start at lines - 1. This needs lines to be a power of two, from 2 up. The
// player numbers must fit in int16_t.
inline SiteEvent big_event(int number, int lines, int first_player) {
  SiteEvent ev;
  EventRecord& e = ev.record;
  e.number = static_cast<int16_t>(number);
  e.type[0] = 'S';
  e.sex[0] = 'M';
  std::snprintf(e.name1, sizeof e.name1, "EVENT %d SINGLES", number);
  std::snprintf(e.abbrev, sizeof e.abbrev, "E%d", number);
  e.status = kStatusDrawn | kStatusMainResults;
  e.draw_kind = 1;
  const int size = 2 * lines - 1;
  e.main_count = static_cast<uint16_t>(size);
  e.main_size = kDrawNodeSize;
  e.main_matches = static_cast<uint16_t>(lines - 1);
  e.entries = static_cast<uint16_t>(lines);
  e.draw_size = static_cast<int16_t>(lines);
  Draw& d = ev.draw;
  d.draw_kind = 1;
  d.main.resize(size_t(size));
  int depth = 0;
  while ((1 << depth) < lines) ++depth;
  // Numbers run from the final outwards, each level from its highest index down. With 512 lines
  // the final is match 1 in round 9, and the first round, nodes 510 down to 255, takes matches 256
  // to 511.
  int match = 1;
  for (int level = 0; level < depth; ++level)
    for (int i = (2 << level) - 2; i >= (1 << level) - 1; --i) {
      d.main[size_t(i)].match = static_cast<int16_t>(match++);
      d.main[size_t(i)].round = static_cast<uint8_t>(depth - level);
    }
  for (int k = 0; k < lines; ++k) {
    DrawNode& leaf = d.main[size_t(lines - 1 + k)];
    leaf.player = static_cast<int16_t>(first_player + k);
    leaf.state = kNodePlaced | kNodeHeld;
    // Leaves 0, 32, 64 and so on get seeds 1, 2, 3; with 512 lines the last is seed 16 at leaf
    // 480.
    leaf.seed = k % 32 == 0 ? static_cast<uint8_t>(k / 32 + 1) : 0;
  }
  for (int i = lines / 2 - 1, n = 0; i < lines - 1; ++i, ++n) {
    DrawNode& m = d.main[size_t(i)];
    // Match n pairs leaves 2n and 2n + 1, and the first of them wins when n is even.
    if (n % 2 == 0) {
      DrawNode& a = d.main[size_t(2 * i + 1)];
      DrawNode& b = d.main[size_t(2 * i + 2)];
      a.state |= kNodeWon;
      b.state |= kNodeLost;
      m.player = a.player;
      m.seed = a.seed;
      m.state = kNodePlayed;
      m.result = {6, 3, 4, 6, 7, 0x85, 0, 0, 0, 0};
    } else {
      // Venues stay within the 1 to 3 that big_site makes. For n = 5: venue 3, 14:15, court 6.
      m.venue = static_cast<int16_t>(1 + n % 3);
      m.date = make_date(27, 1, 3 + n % 2);
      m.time = make_time(9 + n % 8, (n % 4) * 15);
      m.court = static_cast<uint16_t>(1 + n % 8);
    }
  }
  d.tree_first.assign(size_t(size), 0);
  d.tree_size.assign(size_t(size), size);
  ev.data.main_count = size;
  ev.data.draw_kind = 1;
  draw_encode(d, ev.data);
  ev.drawn = true;
  return ev;
}

inline SiteData big_site(int events = 16, int lines = 512) {
  SiteData data;
  SiteTournament t;
  t.record.number = 1;
  std::snprintf(t.record.title, sizeof t.record.title, "Big Open");
  t.record.start_date = make_date(27, 1, 3);
  t.record.end_date = make_date(27, 1, 10);
  for (int v = 1; v <= 3; ++v)
    t.venues.push_back({v, "Venue " + std::to_string(v), "V" + std::to_string(v)});
  for (int n = 1; n <= events; ++n) {
    // No two events share a player: with 512 lines event 2 starts at 513 and event 16 ends at
    // 8192, the last number the loop below creates.
    t.events.push_back(big_event(n, lines, 1 + (n - 1) * lines));
    set_add(t.record.event_set, n);
  }
  for (int p = 1; p <= events * lines; ++p) {
    char surname[24];
    std::snprintf(surname, sizeof surname, "SURNAME%05d", p);
    data.players[p] = SitePlayer{p, surname, "Given", "VIC", p - 1};
  }
  data.tournaments.push_back(std::move(t));
  return data;
}

}  // namespace kv::test

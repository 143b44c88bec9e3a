// Test support for results: a tournament folder with players, one venue
// and one drawn event of any kind (with its FIC where asked), stored as the
// draw menu stores it, some of its matches allocated to the venue.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/app_error.h"
#include "data/check.h"
#include "data/match_counts.h"
#include "data/tourn_fixture.h"
#include "data/venue_file.h"
#include "draw/draw_menu.h"
#include "logic/draw_engines.h"
#include "logic/progression.h"

namespace kv::test {

struct DrawPlan {
  const char* name;
  DrawKind kind;
  int entries;
  int extra;  // sections for KEL, group size for round robin
  bool fic;
  bool doubles;
  int seeds;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DrawPlan; otherwise a plan would be shown as raw bytes.
inline void PrintTo(const DrawPlan& p, std::ostream* os) {
  *os << p.name;
}

class ResultFixture : public TournFixture {
 protected:
  // Makes event 1 of tournament 1 drawn by plan, with venue 1 holding
  // every third match of the main draw and of the FIC.
  void make_drawn_event(const DrawPlan& plan, uint32_t seed = 7) {
    open_data();
    add_current(1);
    VenueRecord v;
    v.number = 1;
    std::strcpy(v.name, "Central Courts");
    ASSERT_EQ(venue_add(v), 1);
    // In doubles the second half of the players are partners: with 8 entries, entry 0 pairs
    // players[0] with players[8].
    const int people = plan.entries * (plan.doubles ? 2 : 1);
    std::vector<int> players;
    for (int i = 0; i < people; ++i) {
      const std::string name = "PLAYER" + std::to_string(100 + i);
      players.push_back(add_player(name.c_str(), "M"));
    }
    add_event(1, plan.doubles ? "D" : "S", "M");
    for (int i = 0; i < plan.entries; ++i) {
      const int partner = plan.doubles ? players[size_t(plan.entries + i)] : 0;
      ASSERT_EQ(event_add_entry(1, players[size_t(i)], partner), AppError::kOk);
    }
    EventRecord e = event(1);
    DrawData d;
    ASSERT_TRUE(event_load_draw(e, d));
    EntryListBuild list = build_entry_list(e, d);
    ASSERT_TRUE(list.ok);
    // The engine is given exactly plan.entries lines, and plan.seeds must not exceed that, because
    // the next loop indexes the list by seed.
    list.list.resize(size_t(plan.entries));
    for (int i = 0; i < plan.seeds; ++i) list.list[size_t(i)].seed = int16_t(i + 1);
    SeededRandom source(seed);
    DrawRandom rng(source);
    // A non-zero value from the engine wins over plan.extra, which counts only for kinds whose
    // engine gives 0.
    const int extra = draw_engine_extra(plan.kind) != 0 ? draw_engine_extra(plan.kind) : plan.extra;
    DrawOutcome out = draw_engine(plan.kind)(
        {e, list.list, nullptr, extra, 0, rng, [](std::string_view) { return true; }});
    ASSERT_EQ(out.status, DrawStatus::kDrawn) << plan.name;
    EventRecord stored = out.event;
    ASSERT_TRUE(event_save_draw_counted(stored, out.data(), out.change));
    if (plan.fic) {
      // The FIC is drawn from the stored main draw, so event and draw are read again after the
      // first save.
      e = event(1);
      ASSERT_TRUE(event_load_draw(e, d));
      DrawOutcome f = draw_engine(DrawKind::kFic)({e, {}, &d, 0, 0, rng});
      ASSERT_EQ(f.status, DrawStatus::kDrawn) << plan.name;
      stored = f.event;
      ASSERT_TRUE(event_save_draw_counted(stored, f.data(), f.change));
    }
    allocate_some();
  }

  void allocate_some() {
    EventRecord e = event(1);
    DrawData d;
    ASSERT_TRUE(event_load_draw(e, d));
    Draw m;
    ASSERT_TRUE(draw_decode(e, d, m));
    // With matches 1 to 7 this picks 1, 4 and 7, so the venue starts with three. A node whose
    // match is 0 is left alone by both loops.
    for (DrawNode& n : m.main)
      if (n.match % 3 == 1) n.venue = 1;
    for (DrawNode& n : m.fic)
      if (n.match % 3 == 2) n.venue = 1;
    for (GroupRecord& g : m.group)
      for (MatchRecord& mr : g.match)
        if (mr.event_match % 3 == 1) mr.venue = 1;
    draw_encode(m, d);
    MatchCountChange c;
    // Counted from d, so the venues must have been encoded into it first.
    c.venues_come = count_venue_matches(e, d);
    ASSERT_TRUE(event_save_draw_counted(e, d, c));
  }

  // Reads event and draw afresh into the caller's e and d and returns the decoded form. The checks
  // are EXPECTs because a fatal assertion can't be used in a function that returns a value.
  Draw loaded(EventRecord& e, DrawData& d) {
    e = event(1);
    d = DrawData{};
    EXPECT_TRUE(event_load_draw(e, d));
    Draw m;
    EXPECT_TRUE(draw_decode(e, d, m));
    return m;
  }

  Draw loaded_draw() {
    EventRecord e;
    DrawData d;
    return loaded(e, d);
  }

  // Each entry starts from what the files hold, so successive results build on each other. The
  // decoded draw is dropped, since store_result takes the record and raw draw.
  ResultWrite enter(const MatchKey& k, int winner, const MatchResult& r) {
    EventRecord e;
    DrawData d;
    (void)loaded(e, d);
    return store_result(e, d, k, winner, r);
  }

  VenueRecord venue1() {
    VenueRecord v;
    v.number = 1;
    EXPECT_EQ(venue_get(v), 1);
    return v;
  }

  // A check that did not run fails here instead of passing with no findings. Findings below
  // kProblem are let through.
  void expect_sound() {
    const CheckResult r = check_data_folder(dir_.str());
    ASSERT_TRUE(r.ran);
    for (const CheckFinding& f : r.findings)
      if (f.severity == CheckSeverity::kProblem) ADD_FAILURE() << check_finding_line(f);
  }
};

// Lays the pairs out flat: {{6, 4}, {6, 3}} becomes 6, 4, 6, 3 and the remaining bytes stay 0. The
// list must not hold more pairs than a MatchResult has room for.
inline MatchResult sets(std::initializer_list<std::pair<int, int>> s) {
  MatchResult r{};
  size_t i = 0;
  for (auto [w, l] : s) {
    r[i++] = static_cast<uint8_t>(w);
    r[i++] = static_cast<uint8_t>(l);
  }
  return r;
}

inline MatchResult walk_over() {
  MatchResult r{};
  r[1] = kWalkOverMark;
  return r;
}

}  // namespace kv::test

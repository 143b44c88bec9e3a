// Every knockout-style draw through the allocation screen: a match of a
// Masters draw, of a Compass or KEL consolation section and of a FIC is
// allocated, moved to another venue and cleared, its sides shown as the
// draw holds them (a place fed by a loser as "Loser Match m").
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "data/draw_node.h"
#include "data/section_list.h"
#include "match/allocation_session.h"

namespace kv {
namespace {

using test::draw_bytes;
using test::packed;
using test::text_at;

struct KindCase {
  const char* name;
  DrawKind kind;
  int entries;
  int extra;  // the engine's argument; -1 for the kind's own
  bool fic;   // the match is one of the FIC's
};

// clang-format off
const KindCase kCases[] = {
    {"Masters", DrawKind::kMasters, 34, -1, false},
    {"Compass", DrawKind::kCompass, 16, -1, false},
    {"Kel",     DrawKind::kKel,     12,  0, false},
    {"TaFic",   DrawKind::kTa,      18, -1, true},
    {"MastersFic", DrawKind::kMasters, 34, -1, true},
};
// clang-format on

class AllocationKindsTest : public test::AllocationSession,
                            public ::testing::WithParamInterface<KindCase> {
 protected:
  AllocationKindsTest() {
    const KindCase& c = GetParam();
    add_event(1, c.entries, "Open Singles");
    const int extra = c.extra < 0 ? draw_engine_extra(c.kind) : c.extra;
    EXPECT_TRUE(test::draw_event(c.kind, 1, extra));
    if (c.fic) {
      EXPECT_TRUE(test::add_fic(1));
    }
    EventRecord e;
    e.number = 1;
    EXPECT_TRUE(event_get(e));
    main_count_ = e.main_count;
    nodes_ = stored_nodes();
    choose_match();
    close_files();
  }

  // The nodes the screen works on: the main draw's, or the FIC's.
  std::vector<DrawNode> stored_nodes() const {
    const auto b = draw_bytes(1);
    const size_t from = GetParam().fic ? size_t(main_count_) * kDrawNodeSize : 0;
    if (b.size() < from) return {};
    const size_t count =
        std::min(GetParam().fic ? (b.size() - from) / kDrawNodeSize : size_t(main_count_),
                 (b.size() - from) / kDrawNodeSize);
    std::vector<DrawNode> nodes(count);
    for (size_t i = 0; i < count; ++i)
      nodes[i] =
          draw_node_decode(ConstBytes(b).subspan(from + i * kDrawNodeSize).first<kDrawNodeSize>());
    return nodes;
  }

  // The first tree of each node and its size, as the sections lie.
  std::pair<int, int> tree_of(int index) const {
    if (GetParam().fic || GetParam().kind == DrawKind::kMasters)
      return {0, static_cast<int>(nodes_.size())};
    for (const SectionInfo& s : section_list(nodes_))
      if (index >= s.first && index < s.first + s.nodes) return {s.first, s.nodes};
    return {0, 0};
  }

  std::string side_text(int child) const {
    const DrawNode& n = nodes_[size_t(child)];
    if (is_loser_placeholder(n.player)) {
      char text[32];
      std::snprintf(text, sizeof text, "Loser Match %d", placeholder_match(n.player));
      return text;
    }
    const PlayerRecord* p = n.player > 0 ? player_get(n.player) : nullptr;
    return p == nullptr ? std::string() : std::string(p->sname) + " " + p->gname;
  }

  // A match with a loser's place below it where the draw has one (the
  // consolation sections and the FIC), else the highest numbered match.
  void choose_match() {
    int best = -1;
    for (size_t i = 0; i < nodes_.size(); ++i) {
      const DrawNode& n = nodes_[i];
      if (n.match <= 0) continue;
      const auto [first, size] = tree_of(int(i));
      const int k = int(i) - first;
      const int a = first + 2 * k + 1, b = first + 2 * k + 2;
      if (2 * k + 2 >= size) continue;
      const bool fed = is_loser_placeholder(nodes_[size_t(a)].player) ||
                       is_loser_placeholder(nodes_[size_t(b)].player);
      const bool better = best < 0 || (fed && !fed_) || (fed == fed_ && n.match > match_);
      if (better) {
        best = int(i);
        fed_ = fed;
        match_ = n.match;
        sides_ = {side_text(a), side_text(b)};
      }
    }
    index_ = best;
    ASSERT_GE(best, 0);
    if (GetParam().kind != DrawKind::kMasters || GetParam().fic) {
      ASSERT_TRUE(fed_) << "no match waits for a loser";
    }
  }

  DrawNode stored() const { return stored_nodes()[size_t(index_)]; }
  std::string event_text() const { return GetParam().fic ? "F1\r" : "1\r"; }
  std::string match_text() const { return std::to_string(match_) + "\r"; }

  int main_count_ = 0;
  std::vector<DrawNode> nodes_;
  int index_ = -1;
  int match_ = 0;
  bool fed_ = false;
  std::pair<std::string, std::string> sides_;
};

TEST_P(AllocationKindsTest, MatchAllocatedMovedAndCleared) {
  open_allocation();
  if (GetParam().fic) {
    // F typed before F2 lists the FIC lines alone; one chooses the FIC.
    keys.type("F").key(key::F2).then([] {
      EXPECT_EQ(text_at(16, 10, 3), "F 1");
      EXPECT_EQ(row_at(16, 11, 48), "");
    });
    keys.key(key::Enter);
  } else {
    keys.type(event_text());
  }
  keys.then([] {
    EXPECT_EQ(text_at(13, 6, 3), GetParam().fic ? "F 1" : "  1");
    EXPECT_EQ(text_at(49, 6, 5), "Round");
    EXPECT_TRUE(barred(13, 7));
  });
  keys.type(match_text()).then([this] {
    char round[4];
    std::snprintf(round, sizeof round, "%3d", nodes_[size_t(index_)].round);
    EXPECT_EQ(text_at(50, 7, 3), round);
    EXPECT_EQ(row_at(14, 13, 33), sides_.first);
    EXPECT_EQ(row_at(14, 16, 33), sides_.second);
    EXPECT_TRUE(barred(13, 9));
  });
  keys.type("2\r1000\r1\r").key(key::Esc).then([this] {
    const DrawNode n = stored();
    EXPECT_EQ(n.match, match_);
    EXPECT_EQ(n.venue, 2);
    EXPECT_EQ(n.time, make_time(10, 0));
    EXPECT_EQ(n.date, packed(10, 1, 26));
    EXPECT_EQ(venue_counts(2), (std::pair{1, 1}));
  });
  keys.type(match_text()).type("5\r").key(key::Esc).then([this] {
    EXPECT_EQ(stored().venue, 5);
    EXPECT_EQ(venue_counts(2), (std::pair{0, 0}));
    EXPECT_EQ(venue_counts(5), (std::pair{1, 1}));
  });
  keys.type(match_text()).key(key::CtrlF10).key(key::Esc).then([this] {
    const DrawNode n = stored();
    EXPECT_EQ(n.venue, 0);
    EXPECT_EQ(n.date, 0);
    EXPECT_EQ(n.time, 0);
    EXPECT_EQ(venue_counts(5), (std::pair{0, 0}));
  });
  keys.key(key::Esc).key(key::Esc).key(key::Esc);
  quit();
  EXPECT_EQ(run_kv(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AllocationKindsTest, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace kv

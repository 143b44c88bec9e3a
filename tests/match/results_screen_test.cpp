// Sessions of the "Match Results" screen: a TA draw with its FIC and a round
// robin group with its standings, through the keys, with the files read
// back after the program has ended and after a restart.
#include "match/results_screen.h"

#include <gtest/gtest.h>

#include "data/draw_node.h"
#include "data/group_record.h"
#include "data/section_list.h"
#include "logic/progression.h"
#include "match/allocation_session.h"

namespace kv {
namespace {

using test::draw_bytes;
using test::text_at;

DrawNode node_at(const std::vector<uint8_t>& draw, int index) {
  return draw_node_decode(
      ConstBytes(draw).subspan(size_t(index) * kDrawNodeSize).first<kDrawNodeSize>());
}

// The FIC nodes follow the main tree of 2N - 1 nodes.
DrawNode fic_at(const std::vector<uint8_t>& draw, int main_nodes, int index) {
  return node_at(std::vector<uint8_t>(draw.begin() + main_nodes * kDrawNodeSize, draw.end()),
                 index);
}

std::string name_of(int player) {
  const PlayerRecord* p = player_get(player);
  return p == nullptr ? std::string() : std::string(p->sname) + " " + p->gname;
}

class ResultsScreen : public test::AllocationSession {
 protected:
  // Event 1: 32 entries in a TA draw of 32 lines with its FIC; match 31 is
  // node 15 (lines at 31 and 32), match 30 node 16, and their losers meet
  // in FIC node 15. Event 2: four entries in one round robin group.
  ResultsScreen() {
    add_event(1, 32, "Open Singles");
    EXPECT_TRUE(test::draw_event(DrawKind::kTa, 1, 0));
    EXPECT_TRUE(test::add_fic(1));
    add_event(2, 4, "Round Robin Singles");
    EXPECT_TRUE(test::draw_event(DrawKind::kRoundRobin, 2, 4));
    const auto d = draw_bytes(1);
    a_ = node_at(d, 31).player;
    b_ = node_at(d, 32).player;
    fic_match_ = fic_at(d, 63, 15).match;
    close_files();
  }
  void open_results() {
    keys.key(key::Home).key(key::Enter).type("1\r").key(key::Esc).key(key::Esc);
    keys.key(key::Home);
    for (int i = 0; i < 6; ++i) keys.key(key::Down);
    keys.key(key::Enter);
  }
  int a_ = 0;
  int b_ = 0;
  int fic_match_ = 0;
};

TEST_F(ResultsScreen, TaWithFicEnteredCorrectedAndErased) {
  ASSERT_GT(fic_match_, 0);
  open_results();
  keys.type("1\r").then([] {
    EXPECT_EQ(text_at(6, 1, 13), "Match Results");
    EXPECT_EQ(text_at(49, 6, 5), "Round");
    EXPECT_EQ(test::trimmed(text_at(54, 12, 17)), "Use Page Up or Dn");
  });
  keys.type("1\r");
  expect_message("No result for previous round");
  keys.type("40\r");
  expect_message("Invalid Match number");
  keys.type("31\r").then([this] {
    EXPECT_EQ(text_at(50, 7, 3), "  1");
    EXPECT_EQ(row_at(14, 12, 35), name_of(a_));
    EXPECT_EQ(row_at(14, 15, 35), name_of(b_));
  });
  // 6-6 is no set; then 6-4 6-3 with the first side as winner.
  keys.type("6\t6\t");
  expect_message("Invalid result");
  keys.key(key::Backspace).type("4\t6\t3").key(key::Esc).then([this] {
    const auto d = draw_bytes(1);
    EXPECT_EQ(node_at(d, 15).player, a_);
    EXPECT_EQ(node_at(d, 15).result, (MatchResult{6, 4, 6, 3}));
    EXPECT_EQ(fic_at(d, 63, 31).player, b_);
    EXPECT_TRUE(barred(13, 7));
  });
  // Opened again it shows the result; Page Down makes the other side the
  // winner.
  keys.type("31\r").then([this] {
    EXPECT_EQ(text_at(13, 9, 2), " 6");
    EXPECT_EQ(text_at(16, 9, 3), "4  ");
    EXPECT_EQ(text_at(20, 9, 2), " 6");
    EXPECT_EQ(row_at(14, 12, 35), name_of(a_));
  });
  keys.key(key::PgDn).then([this] { EXPECT_EQ(row_at(14, 12, 35), name_of(b_)); });
  keys.key(key::Esc).then([this] {
    const auto d = draw_bytes(1);
    EXPECT_EQ(node_at(d, 15).player, b_);
    EXPECT_EQ(fic_at(d, 63, 31).player, a_);
  });
  keys.type("30\r6\t0\t6\t0").key(key::Esc);
  // The FIC: the two losers meet; a walk-over there.
  keys.key(key::Esc).type("F1\r").then([] { EXPECT_EQ(text_at(13, 6, 3), "F 1"); });
  keys.type(std::to_string(fic_match_) + "\r\tW").then([] {
    EXPECT_EQ(text_at(13, 9, 2), "  ");
    EXPECT_EQ(text_at(16, 9, 3), " WO");
  });
  keys.key(key::Esc).then([this] {
    const auto d = draw_bytes(1);
    EXPECT_EQ(fic_at(d, 63, 15).player, a_);
    EXPECT_EQ(fic_at(d, 63, 15).result, (MatchResult{0, 0xFF}));
  });
  // Match 31's loser has played in the FIC: no erasing it.
  keys.key(key::Esc).type("1\r31\r").key(key::CtrlF10).then([] {
    EXPECT_EQ(text_at(13, 9, 2), "  ");
  });
  keys.key(key::Esc);
  expect_message("Can't Erase! Subsequent results exist");
  keys.then([] { EXPECT_EQ(text_at(13, 9, 2), " 6"); });
  keys.key(key::Esc).key(key::Esc).key(key::Esc).key(key::Esc);
  quit();
  EXPECT_EQ(run_kv(), 0);
  const auto d = draw_bytes(1);
  EXPECT_EQ(node_at(d, 15).player, b_);
  EXPECT_NE(node_at(d, 15).state & kNodePlayed, 0);
  const auto e = bytes_of("T01/E01.DTA");
  EXPECT_EQ(e[16 + 4] & (kStatusMainResults | kStatusFicResults),
            kStatusMainResults | kStatusFicResults);

  // After a restart the results stand; the FIC result can be erased, and
  // then match 31's.
  keys.events.clear();
  open_results();
  keys.type("1\r31\r").then([this] {
    EXPECT_EQ(text_at(13, 9, 2), " 6");
    EXPECT_EQ(row_at(14, 12, 35), name_of(b_));
  });
  keys.key(key::Esc).key(key::Esc).type("F1\r" + std::to_string(fic_match_) + "\r");
  keys.key(key::CtrlF10).key(key::Esc).key(key::Esc).type("1\r31\r").key(key::CtrlF10);
  keys.key(key::Esc).then([] {
    const auto after = draw_bytes(1);
    EXPECT_EQ(node_at(after, 15).player, 0);
    EXPECT_EQ(node_at(after, 15).state & kNodePlayed, 0);
    EXPECT_EQ(fic_at(after, 63, 31).player, loser_placeholder(31));
    EXPECT_EQ(fic_at(after, 63, 15).player, 0);
  });
  keys.key(key::Esc).key(key::Esc).key(key::Esc);
  quit();
  EXPECT_EQ(run_kv(), 0);
}

TEST_F(ResultsScreen, ChangingAWinnerWhoseLaterMatchIsPlayedAsksFirst) {
  open_results();
  // Matches 31 and 30 meet in match 15 (node 7); all three are played.
  keys.type("1\r31\r6\t4\t6\t3").key(key::Esc);
  keys.type("30\r6\t0\t6\t0").key(key::Esc);
  keys.type("15\r6\t1\t6\t1").key(key::Esc);
  std::vector<uint8_t> before;
  keys.then([&] {
    before = draw_bytes(1);
    EXPECT_EQ(node_at(before, 7).player, a_);
  });
  // Page Down makes b the winner of 31: match 15 would change.
  keys.type("31\r").key(key::PgDn).key(key::Esc);
  expect_on_screen("Changes played match 15 (Y/N) ?");
  keys.type("n").then([&] {
    EXPECT_EQ(draw_bytes(1), before);            // nothing written
    EXPECT_EQ(row_at(14, 12, 35), name_of(a_));  // the match as it was
  });
  keys.key(key::Esc).then([&] {
    EXPECT_TRUE(barred(13, 7));
    EXPECT_EQ(draw_bytes(1), before);
  });
  // Asked again, Y carries b through match 15.
  keys.type("31\r").key(key::PgDn).key(key::Esc);
  expect_on_screen("Changes played match 15 (Y/N) ?");
  keys.type("y").then([this] {
    const auto d = draw_bytes(1);
    EXPECT_EQ(node_at(d, 15).player, b_);
    EXPECT_EQ(node_at(d, 7).player, b_);
    EXPECT_EQ(fic_at(d, 63, 31).player, a_);
  });
  // A new score with the same winner changes no later match: no question.
  keys.type("31\r7\t5").key(key::Esc).then([this] {
    EXPECT_FALSE(test::screen_contains("(Y/N)"));
    EXPECT_EQ(node_at(draw_bytes(1), 15).result, (MatchResult{7, 5, 6, 3}));
  });
  keys.key(key::Esc).key(key::Esc).key(key::Esc);
  quit();
  EXPECT_EQ(run_kv(), 0);
}

TEST_F(ResultsScreen, MatchListsReadyMatchesAndThoseWithoutAResult) {
  open_results();
  keys.type("1\r31\r6\t0\t6\t0").key(key::Esc);
  keys.type("30\r6\t0\t6\t0").key(key::Esc);
  // F2: every ready match, the highest number first; match 15 is ready
  // once both its first-round matches are played.
  keys.key(key::F2).then([this] {
    EXPECT_EQ(text_at(15, 9, 42), " #  Rnd       Name        Versus     Name ");
    const std::string a = player_get(a_)->sname;
    const std::string b = player_get(b_)->sname;
    char want[80];
    std::snprintf(want, sizeof want, " 31  1  %-20.20s v %s", a.c_str(), b.c_str());
    EXPECT_EQ(row_at(15, 10, 50), want);
  });
  for (int i = 0; i < 16; ++i) keys.key(key::Down);
  keys.then([] { EXPECT_TRUE(test::screen_contains(" 15  2  ")); });
  keys.key(key::Esc);
  // Enter on the empty field: only those without a result, so 29 first.
  keys.key(key::Enter).then([] { EXPECT_EQ(row_at(15, 10, 6), " 29  1"); });
  keys.key(key::Enter).then([] {
    EXPECT_EQ(text_at(13, 7, 3), " 29");
    EXPECT_EQ(text_at(13, 9, 2), "  ");
  });
  keys.key(key::Esc).key(key::Esc).key(key::Esc).key(key::Esc);
  quit();
  EXPECT_EQ(run_kv(), 0);
}

TEST_F(ResultsScreen, RoundRobinShowsTheStandingsAfterEachResult) {
  open_results();
  keys.type("2\r").then([] { EXPECT_EQ(text_at(49, 6, 5), "Group"); });
  // Match 1 is slots 1 and 2; slot 2 wins 6-2 6-2.
  keys.type("1\r").then([] {
    EXPECT_EQ(text_at(14, 12, 2), "1 ");
    EXPECT_EQ(text_at(14, 15, 2), "2 ");
  });
  keys.type("6\t2\t6\t2").key(key::PgDn).key(key::Esc);
  expect_on_screen("score_mode '1234'");
  keys.key(key::Space);
  expect_on_screen(" #   Sets   won  Games  won ");
  expect_on_screen("(2)     2     2    16    12");
  expect_on_screen("(1)     2     0    16     4");
  keys.key(key::Space).then([] {
    const auto d = draw_bytes(2);
    const GroupRecord g = group_record_decode(ConstBytes(d).first<kGroupRecordSize>());
    EXPECT_EQ(g.match[0].winner, 2);
    EXPECT_EQ(g.match[0].flags, kMatchPlayed);
    EXPECT_EQ(g.match[0].result, (MatchResult{6, 2, 6, 2}));
  });
  // The same again changes nothing, and the standings show again.
  keys.type("1\r").key(key::Esc);
  expect_on_screen("score_mode '1234'");
  keys.key(key::Space).key(key::Space);
  keys.key(key::Esc).key(key::Esc).key(key::Esc);
  quit();
  EXPECT_EQ(run_kv(), 0);
  const auto e = bytes_of("T01/E02.DTA");
  EXPECT_EQ(u16(e, 16 + 82), 5);  // main_unplayed
}

// A Compass draw: the losers of two first-round matches meet in their
// consolation section.
TEST_F(ResultsScreen, CompassLosersMeetInTheirSection) {
  std::vector<DrawNode> nodes;
  int first_match = 0, other_match = 0, section_match = 0, slot = 0, sibling = 0;
  {
    ASSERT_TRUE(data_files_open());
    ASSERT_TRUE(tourn_make_current(*tourn_get(1)));
    ASSERT_TRUE(venue_open(1));
    ASSERT_TRUE(event_load_all());
    add_event(3, 16, "Compass Singles");
    ASSERT_TRUE(test::draw_event(DrawKind::kCompass, 3, 8));
    close_files();
    const auto d = draw_bytes(3);
    nodes.resize(d.size() / kDrawNodeSize);
    ASSERT_TRUE(draw_nodes_decode(d, nodes));
    first_match = nodes[7].match;
    slot = nodes[7].link;
    ASSERT_GT(slot, 0);
    for (const SectionInfo& s : section_list(nodes)) {
      if (slot < s.first || slot >= s.first + s.nodes) continue;
      const int local = slot - s.first;
      section_match = nodes[size_t(s.first + (local - 1) / 2)].match;
      sibling = s.first + (local % 2 == 1 ? local + 1 : local - 1);
    }
    ASSERT_GT(section_match, 0);
    other_match =
        nodes[size_t(sibling)].link > 0 ? nodes[size_t(nodes[size_t(sibling)].link)].match : 0;
    ASSERT_GT(other_match, 0);
  }
  const int loser1 = nodes[16].player;  // the second side of main node 7
  open_results();
  keys.type("3\r" + std::to_string(first_match) + "\r6\t1\t6\t1").key(key::Esc);
  keys.type(std::to_string(section_match) + "\r");
  expect_message("No result from main event");
  keys.type(std::to_string(other_match) + "\r6\t2\t6\t2");
  // Both losers stand in the section: its match is ready, the loser of the
  // first match on one side.
  keys.key(key::Esc).type(std::to_string(section_match) + "\r").then([loser1] {
    EXPECT_TRUE(row_at(14, 12, 35) == name_of(loser1) || row_at(14, 15, 35) == name_of(loser1));
  });
  keys.type("7\t5\t7\t5").key(key::Esc).then([section_match] {
    const auto d = draw_bytes(3);
    std::vector<DrawNode> after(d.size() / kDrawNodeSize);
    ASSERT_TRUE(draw_nodes_decode(d, after));
    bool played = false;
    for (const DrawNode& n : after)
      if (n.match == section_match) played = (n.state & kNodePlayed) != 0 && n.player > 0;
    EXPECT_TRUE(played);
  });
  keys.key(key::Esc).key(key::Esc).key(key::Esc);
  quit();
  EXPECT_EQ(run_kv(), 0);
}

}  // namespace
}  // namespace kv

// Property tests of the round robin draw over every entry count, group size
// and seed count it can be asked for, with a scripted random source.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "data/app_error.h"
#include "data/check.h"
#include "data/match_counts.h"
#include "data/tourn_fixture.h"
#include "draw/draw_menu.h"
#include "logic/round_robin.h"

namespace kv {
namespace {

// Plays back a fixed list of values, from the start again when it runs out.
class ScriptedRandom : public Random {
 public:
  // The list must not be empty: next() reads an element at once and takes a remainder by the size.
  explicit ScriptedRandom(std::vector<int> values) : values_(std::move(values)) {}
  // The seed value is ignored; seeding only rewinds, so the script alone decides the numbers.
  void seed(uint32_t) override { at_ = 0; }
  int next() override {
    const int v = values_[at_];
    at_ = (at_ + 1) % values_.size();
    return v;
  }

 private:
  std::vector<int> values_;
  size_t at_ = 0;
};

// The mask keeps the low 15 bits, so the values lie between 0 and 32767. The same seed gives the
// same script.
std::vector<int> script_for(uint32_t seed) {
  std::mt19937 gen(seed);
  std::vector<int> v(97);
  for (int& x : v) x = static_cast<int>(gen() & 0x7FFF);
  return v;
}

struct Input {
  std::vector<EntryRecord> list;
  std::map<int16_t, int16_t> expected_seed;  // player -> seed after the draw
  int seeds = 0;
};

// count entries, `typed` of them with distinct seeds (with gaps), shuffled.
Input make_input(int count, int typed, int groups, std::mt19937& gen) {
  // Shuffles the numbers 1 to 2 * count, keeps the first `typed` and sorts them, which gives
  // distinct seeds with gaps. With 4 entries and 2 seeds the kept values might be 3 and 7: players
  // 1 and 2 get them and are expected to come out as seeds 1 and 2. typed must not exceed count,
  // since only count entries are made.
  Input in;
  std::vector<int16_t> values(count * 2);
  std::iota(values.begin(), values.end(), int16_t{1});
  std::shuffle(values.begin(), values.end(), gen);
  values.resize(typed);
  std::sort(values.begin(), values.end());
  for (int i = 0; i < count; ++i) {
    const int16_t player = static_cast<int16_t>(1 + i);
    in.list.push_back({player, static_cast<int16_t>(i % 3 == 0 ? 500 + i : 0),
                       i < typed ? values[i] : int16_t{0}});
    // Seeds typed in ascending order of player: the r-th lowest becomes r.
    in.expected_seed[player] = i < typed && i < 2 * groups ? static_cast<int16_t>(i + 1) : 0;
  }
  // At most two seeds a group survive the draw. Five entries in groups of 3 make 2 groups, so of
  // five typed seeds four are expected to remain and the fifth player to end with seed 0.
  in.seeds = std::min(typed, 2 * groups);
  std::shuffle(in.list.begin(), in.list.end(), gen);
  return in;
}

void check_draw(const RoundRobinDraw& d, const Input& in, int size, const std::string& where) {
  SCOPED_TRACE(where);
  const int count = static_cast<int>(in.list.size());
  // Rounds up: 10 entries in groups of 4 give (10 + 3) / 4 = 3 groups.
  const int groups = (count + size - 1) / size;
  ASSERT_EQ(d.status, DrawStatus::kDrawn);
  ASSERT_EQ(static_cast<int>(d.groups.size()), groups);
  EXPECT_EQ(d.draw_kind, 5);
  EXPECT_EQ(d.draw_size, groups);
  EXPECT_EQ(d.group_size, size);
  EXPECT_EQ(d.seeds, in.seeds);
  EXPECT_EQ(d.entries, count);
  EXPECT_EQ(d.main_count, groups);
  EXPECT_EQ(d.main_size, 786);
  // True when fewer seeds are expected after the draw than were typed. The draw must then give
  // exactly one message, and otherwise none.
  const bool capped =
      std::count_if(in.expected_seed.begin(), in.expected_seed.end(),
                    [](auto& p) { return p.second != 0; }) <
      std::count_if(
          in.list.begin(), in.list.end(), [](const EntryRecord& e) { return e.seed != 0; });
  EXPECT_EQ(d.messages.size(), capped ? 1u : 0u);

  std::map<int16_t, int> seen;
  int smallest = 99, largest = 0, next_match = 1;
  int second_tier_last = 0;  // groups whose last match has a second-tier seed
  for (int j = 0; j < groups; ++j) {
    SCOPED_TRACE("group " + std::to_string(j + 1));
    const GroupRecord& g = d.groups[j];
    EXPECT_EQ(g.number, j + 1);
    ASSERT_GE(g.players, 1);
    ASSERT_LE(g.players, size);
    smallest = std::min<int>(smallest, g.players);
    largest = std::max<int>(largest, g.players);
    int first_tier = 0, second_tier = 0;
    // Walks the unused slots as well, which must equal an empty record, so nothing may be left
    // behind a short group.
    for (int k = 0; k < kGroupSlots; ++k) {
      const EntryRecord& e = g.slots[k];
      if (k >= g.players) {
        EXPECT_EQ(e, EntryRecord{});
        continue;
      }
      ++seen[e.player];
      EXPECT_EQ(e.seed, in.expected_seed.at(e.player));
      // Repeats the rule of make_input with i = player - 1: player 4 must still have partner 503
      // and player 5 none. This shows that a pair stays together through the draw.
      EXPECT_EQ(e.partner, (e.player - 1) % 3 == 0 ? 500 + e.player - 1 : 0);
      // The first tier is seeds 1 up to the number of groups, the second tier those above. With 3
      // groups and 5 seeds, 1 to 3 are first tier and 4 and 5 second; a group may hold one of
      // each.
      if (e.seed >= 1 && e.seed <= groups) ++first_tier;
      if (e.seed > groups) ++second_tier;
    }
    EXPECT_LE(first_tier, 1);
    EXPECT_LE(second_tier, 1);
    const auto schedule = group_schedule(g.players);
    ASSERT_EQ(g.matches, static_cast<int>(schedule.size()));
    for (int m = 0; m < kGroupMatchSlots; ++m) {
      const MatchRecord& r = g.match[m];
      if (m >= g.matches) {
        EXPECT_EQ(r, MatchRecord{});
        continue;
      }
      EXPECT_EQ(r.slot_a, schedule[m].a);
      EXPECT_EQ(r.slot_b, schedule[m].b);
      EXPECT_EQ(r.number, m + 1);
      // This number runs on through all the groups without a gap, while r.number starts again at 1
      // in each group.
      EXPECT_EQ(r.event_match, next_match++);
      EXPECT_EQ(r.winner, 0);
      EXPECT_EQ(r.venue, 0);
      EXPECT_EQ(r.flags, 0);
    }
    // Seed j + 1 heads group j + 1; the second-tier entry (seeded or not)
    // was dealt second; they meet in the last match.
    if (j < in.seeds) {
      // The head of a group sits in slot b of its last scheduled match. A group of one has no
      // schedule, so slot 1 is used. Slots count from 1, hence the - 1 below.
      const int head = schedule.empty() ? 1 : schedule.back().b;
      EXPECT_EQ(g.slots[head - 1].seed, j + 1);
    }
    if (in.seeds > groups && g.players >= 2) {
      const MatchRecord& last = g.match[g.matches - 1];
      const EntryRecord& a = g.slots[last.slot_a - 1];
      const EntryRecord& b = g.slots[last.slot_b - 1];
      EXPECT_EQ(b.seed, j + 1);
      EXPECT_TRUE(a.seed == 0 || a.seed > groups) << a.seed;
      // Adds 1 when the opponent is a second-tier seed. An unseeded opponent is allowed in a
      // single group, so the total after the loop is what proves that each second-tier seed landed
      // in a last match: 5 seeds in 3 groups must give 2.
      second_tier_last += a.seed > groups;
    }
  }
  EXPECT_LE(largest - smallest, 1);
  if (in.seeds > groups) {
    EXPECT_EQ(second_tier_last, in.seeds - groups);
  }
  EXPECT_EQ(next_match - 1, d.main_matches);
  EXPECT_EQ(d.main_unplayed, d.main_matches);
  // The size is checked first because seen[] below would add a missing player with 0. Together the
  // two checks show that no entry was lost, repeated or invented.
  ASSERT_EQ(static_cast<int>(seen.size()), count);
  for (const EntryRecord& e : in.list) EXPECT_EQ(seen[e.player], 1) << e.player;
}

TEST(RoundRobinProperty, EveryCountSizeAndSeedCount) {
  std::mt19937 gen(20261223);
  for (int count = 2; count <= 64; ++count) {
    for (int size = 2; size <= 8; ++size) {
      const int groups = (count + size - 1) / size;
      // Goes one past two seeds a group where there are enough entries, so that the capping and
      // its message are tried as well.
      const int most = std::min(count, 2 * groups + 1);
      for (int typed = 0; typed <= most; ++typed) {
        const std::string where = std::to_string(count) + " entries, size " + std::to_string(size) +
                                  ", " + std::to_string(typed) + " seeds";
        // The generator is shared by the whole sweep, so the input of one case depends on those
        // before it. Narrowing the loops to chase a failure changes the inputs.
        Input in = make_input(count, typed, groups, gen);
        // Gives each case its own script: typed stays below 100 and size * 100 below 1000, so the
        // parts cannot overlap. 10 entries, size 4 and 3 seeds give 10403.
        ScriptedRandom source(script_for(static_cast<uint32_t>(count * 1000 + size * 100 + typed)));
        DrawRandom rng(source);
        std::vector<EntryRecord> list = in.list;
        const RoundRobinDraw d = draw_round_robin(list, size, rng);
        check_draw(d, in, size, where);
        if (testing::Test::HasFailure()) return;
      }
    }
  }
}

// The random source decides who plays where, not whether the draw is sound:
// several scripts on one input give different groups, all of them sound.
TEST(RoundRobinProperty, DifferentScriptsDealDifferently) {
  std::mt19937 gen(7);
  // The last count of groups must agree with the size of 4 drawn below: 20 entries in fours make 5
  // groups.
  const Input in = make_input(20, 3, 5, gen);
  std::set<std::vector<int16_t>> layouts;
  for (uint32_t s = 1; s <= 6; ++s) {
    ScriptedRandom source(script_for(s));
    DrawRandom rng(source);
    std::vector<EntryRecord> list = in.list;
    const RoundRobinDraw d = draw_round_robin(list, 4, rng);
    check_draw(d, in, 4, "script " + std::to_string(s));
    std::vector<int16_t> layout;
    for (const GroupRecord& g : d.groups)
      for (const EntryRecord& e : g.slots) layout.push_back(e.player);
    layouts.insert(layout);
  }
  EXPECT_GT(layouts.size(), 1u);
}

// Drawn events stored as the draw menu stores them are judged sound by the
// checker: one tournament with an event for each of a range of entry counts
// and every group size, seeded none, one a group or two a group (at most
// 16, as the seeding screen allows).
class RoundRobinFolderTest : public test::TournFixture {};

TEST_F(RoundRobinFolderTest, StoredDrawsAreSound) {
  open_data();
  add_current(1);
  std::vector<int> players;
  for (int i = 0; i < 64; ++i) {
    const std::string name = "PLAYER" + std::to_string(100 + i);
    players.push_back(add_player(name.c_str(), "M"));
  }
  int number = 0;
  int expected_matches = 0;
  for (int count : {2, 3, 5, 8, 10, 17, 33, 49, 64}) {
    for (int size = 2; size <= 8; ++size) {
      ++number;
      SCOPED_TRACE("event " + std::to_string(number) + ": " + std::to_string(count) +
                   " entries, size " + std::to_string(size));
      add_event(number, "S", "M");
      for (int i = 0; i < count; ++i)
        ASSERT_EQ(event_add_entry(number, players[i], 0), AppError::kOk);
      const int groups = (count + size - 1) / size;
      // The remainder of the event number by 3 picks the seeding: none, one a group, or two a
      // group and one over. Event 17 has 5 entries of size 4, so 2 groups, and asks for 2 * 2 + 1
      // = 5 seeds, one more than the draw keeps.
      const int typed = std::min({count, 16, (number % 3) * groups + (number % 3 == 2)});
      EventRecord e = event(number);
      DrawData d;
      ASSERT_TRUE(event_load_draw(e, d));
      // Before the draw the main area holds the entries, 6 bytes each, with the seed in the last
      // two: bytes 4 and 5 for the first entry, 10 and 11 for the second.
      for (int i = 0; i < typed; ++i) put_i16le(d.main, 6 * size_t(i) + 4, int16_t(i + 1));
      e.seeds = static_cast<int16_t>(typed);
      ASSERT_TRUE(event_save_draw(e, d));

      e = event(number);
      ASSERT_TRUE(event_load_draw(e, d));
      EntryListBuild list = build_entry_list(e, d);
      ASSERT_TRUE(list.ok);
      ScriptedRandom source(script_for(static_cast<uint32_t>(number)));
      DrawRandom rng(source);
      const DrawOutcome out = round_robin_engine({e, list.list, nullptr, size, 0, rng});
      ASSERT_EQ(out.status, DrawStatus::kDrawn);
      EventRecord stored = out.event;
      // Saves the draw together with its change in match counts; the tournament totals checked
      // after the loops depend on that change.
      ASSERT_TRUE(event_save_draw_counted(stored, out.data(), out.change));
      expected_matches += stored.main_matches;
    }
  }
  EXPECT_EQ(tourn_working().matches, expected_matches);
  EXPECT_EQ(tourn_working().unplayed, expected_matches);
  data_files_close();
  const CheckResult r = check_data_folder(dir_.str());
  // A check that did not run could also show no findings, so this must hold before the empty list
  // means anything.
  ASSERT_TRUE(r.ran);
  EXPECT_EQ(r.events, number);
  for (const CheckFinding& f : r.findings) ADD_FAILURE() << check_finding_line(f);
}

// Groups laid out by hand from the schedule, sound but for their sizes:
// 6 and 4 players where ten entries in two groups make 5 and 5.
TEST_F(RoundRobinFolderTest, GroupsMoreThanOneApartAreFound) {
  open_data();
  add_current(1);
  add_event(1, "S", "M");
  std::vector<int16_t> players;
  for (int i = 0; i < 10; ++i) {
    const std::string name = "PLAYER" + std::to_string(100 + i);
    players.push_back(static_cast<int16_t>(add_player(name.c_str(), "M")));
    ASSERT_EQ(event_add_entry(1, players.back(), 0), AppError::kOk);
  }
  DrawData d;
  d.main.resize(2 * kGroupRecordSize);
  d.main_count = 2;
  d.draw_kind = 5;
  int next_match = 1;
  size_t at = 0;
  for (int j = 0; j < 2; ++j) {
    GroupRecord g;
    g.number = static_cast<uint16_t>(j + 1);
    g.players = static_cast<int16_t>(j == 0 ? 6 : 4);
    // The index runs on across both groups, so the first takes players 0 to 5 of the list and the
    // second 6 to 9, with nobody placed twice.
    for (int k = 0; k < g.players; ++k) g.slots[size_t(k)].player = players[at++];
    const auto schedule = group_schedule(g.players);
    g.matches = static_cast<int16_t>(schedule.size());
    for (size_t m = 0; m < schedule.size(); ++m)
      g.match[m] = {schedule[m].a, schedule[m].b, static_cast<uint8_t>(m + 1), 0,
                    static_cast<int16_t>(next_match++)};
    group_record_encode(
        g,
        std::span<uint8_t>(d.main).subspan(size_t(j) * kGroupRecordSize).first<kGroupRecordSize>());
  }
  EventRecord e = event(1);
  MatchCountChange change;
  // Nothing has been played, so the same number comes in as matches and as unplayed matches.
  change.come.main_matches = change.come.main_unplayed = next_match - 1;
  // The header has to agree with the groups built by hand, or the checker could report more than
  // the sizes. A group size of 8 fits both: it leaves room for 6 players and still makes 2 groups
  // of ten entries.
  e.status = kStatusDrawn;
  e.draw_kind = 5;
  e.draw_size = 2;
  e.group_size = 8;
  e.main_count = 2;
  e.main_size = kGroupRecordSize;
  ASSERT_TRUE(event_save_draw_counted(e, d, change));
  data_files_close();
  const CheckResult r = check_data_folder(dir_.str());
  // Exactly one finding shows that the rest of the layout passes; stopping here otherwise also
  // protects the index 0 below.
  ASSERT_EQ(r.findings.size(), 1u);
  EXPECT_EQ(check_finding_line(r.findings[0]),
            "T01/E01.DTA event record: groups of 4 to 6 players (at most one apart)");
}

}  // namespace
}  // namespace kv

// Selections answered from the player columns against the plain evaluation
// of each record: random registers and random queries from a fixed seed,
// before and after changes to the register (updates, deletes, additions,
// a change given up), and the same queries with the columns switched off.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "data/change.h"
#include "data/file_header.h"
#include "data/player_columns.h"
#include "data/player_file.h"
#include "query/query.h"
#include "query/select_players.h"
#include "support/capture.h"
#include "support/session.h"

namespace kv {
namespace {

// Values near those the queries compare with, and odd ones: lower case
// states and letters, empty fields, dates and postcodes at the ends of
// their 16 bits, tournaments past 16.
const char* const kStates[] = {"NSW", "nsw", "VIC", "WA", "QLD", "", "N", "NS", "ACT", "vIc"};
const char* const kSexes[] = {"M", "F", "m", "f", "", "X"};
const char* const kSurnames[] = {"Abbott", "crabb", "Nabb", "Smith", "SMITH", "Zabo", "Lee"};
const int kBorns[] = {0, 1, 35873, 35874, 40993, 41504, 41505, 65535, 30000, 50000};
const int kPcodes[] = {0, 800, 2000, 2200, 3000, 4000, 9999, -1, -3, 32767};

class QueryColumnsTest : public test::HeadlessTest {
 protected:
  using Register = std::vector<std::pair<int, std::vector<uint8_t>>>;
  void SetUp() override {
    ASSERT_TRUE(player_create(dir.str()));
    ASSERT_TRUE(player_open(dir.str()));
  }
  void TearDown() override {
    player_use_columns(true);
    drop_selection();
  }

  int pick(int n) { return static_cast<int>(gen() % static_cast<uint32_t>(n)); }
  template <typename T, size_t N>
  const T& pick(const T (&values)[N]) {
    return values[pick(static_cast<int>(N))];
  }

  // A player of random fields; the given name makes every key unique.
  void randomise(PlayerRecord& r) {
    set_text(r.sname, pick(kSurnames));
    set_text(r.sex, pick(kSexes));
    r.born = static_cast<PackedDate>(pick(3) == 0 ? pick(kBorns) : pick(65536));
    set_text(r.state, pick(kStates));
    r.pcode = static_cast<int16_t>(pick(3) == 0 ? pick(kPcodes) : pick(10000));
    r.player_id = static_cast<uint32_t>(pick(100));
    r.tourns = NumberSet{};
    for (int t = 1; t <= 20; ++t) {
      if (pick(4) == 0) set_add(r.tourns, t);
    }
  }
  void add_players(int n) {
    std::vector<PlayerRecord> recs(static_cast<size_t>(n));
    for (PlayerRecord& r : recs) {
      randomise(r);
      set_text(r.gname, ("G" + std::to_string(next_given++)).c_str());
    }
    ASSERT_EQ(player_add_many(recs), n);
    // The tournaments, which an addition clears.
    for (int k = 0; k < n; ++k) {
      PlayerRecord r = recs[static_cast<size_t>(k)];
      r.tourns = NumberSet{};
      for (int t = 1; t <= 20; ++t) {
        if (pick(4) == 0) set_add(r.tourns, t);
      }
      ASSERT_GT(player_update(r), 0);
    }
  }

  std::string condition(bool columns_only) {
    static const char* const kOps[] = {"=", "!=", "<", "<=", ">", ">="};
    const int field = pick(columns_only ? 5 : 7);
    const std::string op = kOps[pick(6)];
    switch (field) {
      case 0: {
        static const char* const kValues[] = {"NSW", "VIC", "\"\"", "N", "NSWX", "Q", "ACT"};
        if (pick(5) == 0) return std::string("STATE IN ") + pick(kValues);
        return "STATE " + op + " " + pick(kValues);
      }
      case 1: {
        static const char* const kValues[] = {"M", "F", "X", "A"};
        return "SEX " + op + " " + pick(kValues);
      }
      case 2: {
        static const char* const kValues[] = {"0",      "1-1-70",   "1-1-80",
                                              "1-1-81", "31-12-99", "5-3-60"};
        return "BORN " + op + " " + pick(kValues);
      }
      case 3: {
        static const char* const kValues[] = {"0", "800", "2000", "2200", "9999", "-3", "4000"};
        return "PCODE " + op + " " + pick(kValues);
      }
      case 4:
        return std::string("T ") + (pick(2) == 0 ? "=" : "!=") + " " + std::to_string(1 + pick(16));
      case 5:
        return std::string("SURNAME IN ") + (pick(2) == 0 ? "AB" : "MITH");
      default:
        return "IDNO " + op + " " + std::to_string(pick(100));
    }
  }
  // Conditions joined at random, some in brackets.
  std::string conditions(bool columns_only) {
    static const char* const kJoins[] = {" & ", " | ", " ^ "};
    std::string out;
    const int n = 1 + pick(4);
    int open = 0;
    for (int i = 0; i < n; ++i) {
      if (i > 0) out += pick(kJoins);
      if (pick(3) == 0) {
        out += "(";
        ++open;
      }
      out += condition(columns_only);
      if (open > 0 && pick(2) == 0) {
        out += ")";
        --open;
      }
    }
    out.append(static_cast<size_t>(open), ')');
    return out;
  }
  std::vector<std::string> query(bool columns_only) {
    static const char* const kKeys[] = {"BORN", "PCODE", "STATE", "SEX", "T", "IDNO"};
    std::string text;
    const int form = pick(3);
    if (form != 1) text += "SELECT " + conditions(columns_only);
    if (form != 0) text += " EXCLUDE " + conditions(columns_only);
    if (pick(2) == 0) {
      text += " SORT";
      for (int k = 0, n = 1 + pick(3); k < n; ++k) {
        text += std::string(" ") + kKeys[pick(columns_only ? 5 : 6)];
        if (pick(2) == 0) text += " DESC";
      }
    }
    return {text};
  }

  // The live players in name order with their records as the file holds
  // them (slots that do not hold their own number left out, as a pass
  // leaves them).
  Register read_register() const {
    std::ifstream in(dir.str() + "/PLAYER.DTA", std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    Register out;
    for (const IndexEntry& e : player_index()) {
      const auto at = file.begin() + slot_offset(e.number, kPlayerRecordSize);
      std::vector<uint8_t> raw(at, at + kPlayerRecordSize);
      if (record_is(raw, e.number)) out.emplace_back(e.number, std::move(raw));
    }
    return out;
  }

  // What the plain evaluation of each record gives: the players in name
  // order, kept by their records, stably sorted by the keys.
  static std::vector<int> plain(const Query& q, const Register& players) {
    Register kept;
    for (const auto& p : players) {
      if (q.has_select && !query_matches(q.select, p.second)) continue;
      if (q.has_exclude && query_matches(q.exclude, p.second)) continue;
      kept.push_back(p);
    }
    std::stable_sort(kept.begin(), kept.end(), [&](const auto& a, const auto& b) {
      return query_sort_compare(q.sort, a.second, b.second) < 0;
    });
    std::vector<int> out;
    for (const auto& k : kept) out.push_back(k.first);
    return out;
  }

  // Runs random queries (only over fields the columns hold, or not);
  // answers how many the columns answered.
  int check_queries(int n, bool columns_only) {
    const bool columns_on = columns_on_;
    const Register players = read_register();
    int on_columns = 0;
    for (int i = 0; i < n; ++i) {
      const std::vector<std::string> lines = query(columns_only);
      const ParseResult parsed = parse_query(lines);
      EXPECT_EQ(parsed.error, AppError::kOk) << lines[0];
      if (parsed.error != AppError::kOk) continue;
      const std::vector<int> expected = plain(parsed.query, players);
      const QueryRun fast = run_query(parsed.query, [] { return false; });
      EXPECT_EQ(fast.error, AppError::kOk) << lines[0];
      EXPECT_EQ(fast.players, expected) << lines[0];
      if (columns_only) {
        EXPECT_EQ(fast.on_columns, columns_on) << lines[0];
      }
      on_columns += fast.on_columns ? 1 : 0;
      if (::testing::Test::HasFailure()) return on_columns;  // one query's failures at most
    }
    return on_columns;
  }

  test::TempDir dir;
  test::MessageCapture messages;
  std::mt19937 gen{20270103};
  int next_given = 0;
  bool columns_on_ = true;
};

// More players than one span of the pass (1024) and not a whole number of
// blocks: queries over the columns give what the plain evaluation gives,
// and so do the same queries with the columns off (the record pass).
TEST_F(QueryColumnsTest, RandomQueriesGiveWhatThePlainEvaluationGives) {
  add_players(1100);
  EXPECT_EQ(check_queries(300, true), 300);
  // Mixed with fields the columns do not hold: the record pass answers.
  EXPECT_LT(check_queries(200, false), 200);
  player_use_columns(false);
  columns_on_ = false;
  EXPECT_EQ(check_queries(100, true), 0);
  EXPECT_TRUE(messages.texts.empty());
}

// The columns follow every write: updates of the fields they hold,
// deletions, additions past the slots they held, a change given up (its
// writes never reach the disk), and the pair closed and opened again.
TEST_F(QueryColumnsTest, ChangesToTheRegisterAreFollowed) {
  add_players(300);
  ASSERT_EQ(check_queries(50, true), 50);
  for (int i = 0; i < 60; ++i) {
    const std::span<const IndexEntry> index = player_index();
    PlayerRecord r =
        *player_get(index[static_cast<size_t>(pick(static_cast<int>(index.size())))].number);
    if (i % 3 == 0) {
      ASSERT_GT(player_delete(r), 0);
    } else {
      randomise(r);
      ASSERT_GT(player_rekey(r), 0);
    }
  }
  add_players(200);
  EXPECT_EQ(check_queries(100, true), 100);
  {
    DataChange given_up(dir.str());
    for (const IndexEntry& e :
         std::vector<IndexEntry>(player_index().begin(), player_index().begin() + 50)) {
      PlayerRecord r = *player_get(e.number);
      set_text(r.state, "ZZZ");
      r.born = 1;
      ASSERT_GT(player_update(r), 0);
    }
  }  // left without commit: nothing is written
  EXPECT_EQ(check_queries(100, true), 100);
  player_close();
  ASSERT_TRUE(player_open(dir.str()));
  EXPECT_EQ(check_queries(50, true), 50);
  EXPECT_TRUE(messages.texts.empty());
}

// On the columns stop is asked once, before the run: true ends it with no
// list.
TEST_F(QueryColumnsTest, StopIsAskedOnceBeforeTheRun) {
  add_players(100);
  const ParseResult parsed = parse_query(std::vector<std::string>{"SELECT SEX = F SORT BORN"});
  ASSERT_EQ(parsed.error, AppError::kOk);
  for (const bool answer : {true, false}) {
    int asked = 0;
    const QueryRun run = run_query(parsed.query, [&] {
      ++asked;
      return answer;
    });
    EXPECT_TRUE(run.on_columns);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(run.cancelled, answer);
    EXPECT_EQ(run.players.empty(), answer);
  }
}

// Fields whose bytes no form would write (no NUL, bytes behind the NUL, a
// byte above 127): the columns answer as the plain evaluation of those
// bytes does.
TEST_F(QueryColumnsTest, DamagedFieldsAnswerAsTheirBytesSay) {
  add_players(200);
  ASSERT_TRUE(player_close());
  {
    const std::string states[] = {std::string("NSWX", 4), std::string("\0NSW", 4),
                                  std::string("NS\0W", 4), std::string("nsw\xff", 4)};
    const std::string sexes[] = {std::string("F\xff", 2), std::string("\xc9\0", 2),
                                 std::string("m\0", 2)};
    std::fstream f(dir.str() + "/PLAYER.DTA", std::ios::binary | std::ios::in | std::ios::out);
    for (int k = 1; k <= 200; k += 3) {
      const std::string& state = states[static_cast<size_t>(k) % 4];
      f.seekp(slot_offset(k, kPlayerRecordSize) + player_at::kState.offset);
      f.write(state.data(), 4);
      const std::string& sex = sexes[static_cast<size_t>(k) % 3];
      f.seekp(slot_offset(k, kPlayerRecordSize) + player_at::kSex.offset);
      f.write(sex.data(), 2);
    }
  }
  ASSERT_TRUE(player_open(dir.str()));
  messages.texts.clear();
  EXPECT_EQ(check_queries(300, true), 300);
}

// Past 256 different states the state column is out of use: state
// conditions go to the record pass, the others stay on the columns.
TEST_F(QueryColumnsTest, ManyDifferentStatesLeaveStateConditionsToTheRecords) {
  std::vector<PlayerRecord> recs(300);
  for (size_t k = 0; k < recs.size(); ++k) {
    set_text(recs[k].sname, "Many");
    set_text(recs[k].gname, ("G" + std::to_string(k)).c_str());
    const char state[4] = {static_cast<char>('A' + k % 26), static_cast<char>('A' + k / 26), 0, 0};
    set_text(recs[k].state, state);
    recs[k].born = make_date(70 + static_cast<int>(k % 30), 1, 1);
  }
  ASSERT_EQ(player_add_many(recs), 300);
  for (const char* text :
       {"SELECT STATE = AA | BORN > 1-1-98", "SELECT BORN < 1-1-72 SORT STATE DESC",
        "SELECT BORN > 1-1-80 & BORN < 1-1-85 SORT BORN DESC"}) {
    const ParseResult parsed = parse_query(std::vector<std::string>{text});
    ASSERT_EQ(parsed.error, AppError::kOk);
    const QueryRun run = run_query(parsed.query, [] { return false; });
    EXPECT_EQ(run.players, plain(parsed.query, read_register())) << text;
    EXPECT_EQ(run.on_columns, std::string(text).find("STATE") == std::string::npos) << text;
  }
  ASSERT_NE(player_columns(), nullptr);
  EXPECT_FALSE(player_columns()->state_coded());
}

}  // namespace
}  // namespace kv

#include "query/select_players.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "data/player_file.h"
#include "platform/fault_files.h"
#include "platform/keys.h"
#include "query/query.h"
#include "support/capture.h"
#include "support/session.h"
#include "ui/message.h"

namespace kv {
namespace {

PackedDate date(int d, int m, int y) {
  return make_date(y, m, d);
}

struct Person {
  const char* sname;
  const char* gname;
  const char* sex;
  PackedDate born;
  const char* addr1;
  const char* addr2;
  const char* addr3;
  const char* state;
  int16_t pcode;
  uint32_t id;
  const char* phone_ah;
  const char* phone_bh;
  std::vector<int> tourns;
};

// Added in this order, so record numbers differ from name order. Given
// names are unique: the tests name the players by them.
// clang-format off
const Person kPeople[] = {
    {"Smith", "John", "M", date(1, 2, 85), "1 High St", "Carlton", "", "VIC", 3053, 1234567,
     "03 9555 1000", "03 9555 2000", {3}},
    {"Van Der Berg", "Piet", "M", date(5, 3, 60), "2 Beach Rd", "Cottesloe", "Unit 2", "WA", 6011,
     20, "08 1111", "", {}},
    {"SMITH", "Anne", "F", 0, "3 Low St", "Sydney", "", "NSW", 2000, 0, "", "02 7777", {3, 5}},
    {"smith", "Zoe", "F", date(12, 12, 99), "4 Hill Rd", "Brisbane", "", "QLD", 4000, 7, "", "",
     {}},
    {"Mitchell", "Kate", "F", date(2, 2, 1), "5 Main Rd", "Canberra", "", "NSW", 2600, 5000000,
     "", "", {1}},
    {"Abbott", "Tom", "M", date(30, 6, 70), "6 Bay St", "St Kilda", "", "VIC", 3182, 300, "9",
     "", {3}},
    {"Brown", "Lee", "F", date(1, 1, 90), "7 Park Ave", "Newtown", "", "NSW", 2042, 99, "", "",
     {16}},
    {"Zhang", "Wei", "M", 0, "", "", "", "NSW", 0, 0, "", "", {}},
};
// clang-format on

class SelectPlayersTest : public test::HeadlessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(player_create(dir.str()));
    ASSERT_TRUE(player_open(dir.str()));
    for (const Person& p : kPeople) add(p);
  }
  void TearDown() override { drop_selection(); }

  static void add(const Person& p) {
    PlayerRecord r;
    set_text(r.sname, p.sname);
    set_text(r.gname, p.gname);
    set_text(r.sex, p.sex);
    r.born = p.born;
    set_text(r.addr1, p.addr1);
    set_text(r.addr2, p.addr2);
    set_text(r.addr3, p.addr3);
    set_text(r.state, p.state);
    r.pcode = p.pcode;
    r.player_id = p.id;
    set_text(r.phone_ah, p.phone_ah);
    set_text(r.phone_bh, p.phone_bh);
    ASSERT_GT(player_add(r), 0);
    for (int t : p.tourns) {
      set_add(r.tourns, t);
      set_add(r.tourn_events[t - 1], 1);
    }
    ASSERT_GT(player_update(r), 0);
  }

  // The given names of the selection, in result order, joined by blanks.
  static std::string selected() {
    std::string out;
    for (int n : selected_players()) {
      const PlayerRecord* p = player_get(n);
      if (!out.empty()) out += ' ';
      out += p != nullptr ? p->gname : "?";
    }
    return out;
  }

  test::TempDir dir;
  test::MessageCapture messages;
};

struct SelectCase {
  std::vector<std::string> lines;
  const char* expected;  // given names in result order
};

// clang-format off
const SelectCase kSelectCases[] = {
    {{}, "Tom Lee Kate Anne John Zoe Piet Wei"},
    {{"SEL T=3"}, "Tom Anne John"},
    {{"SELECT T != 3"}, "Lee Kate Zoe Piet Wei"},
    {{"SELECT T = 16 | T = 5"}, "Lee Anne"},
    {{"SELECT SURNAME=SMITH"}, "Anne John Zoe"},
    {{"SELECT SURNAME = smith"}, "Anne John Zoe"},
    {{"SELECT SURNAME IN MIT"}, "Kate Anne John Zoe"},
    {{"SELECT SURNAME = \"VAN DER BERG\""}, "Piet"},
    {{"SELECT SURNAME < B"}, "Tom"},
    {{"SELECT SURNAME <= Brown"}, "Tom Lee"},
    {{"SELECT SURNAME > SMITH"}, "Piet Wei"},
    {{"SELECT SURNAME GE SMITH & SURNAME LT V"}, "Anne John Zoe"},
    {{"SELECT GIVNAME = \"\""}, ""},
    {{"SELECT STATE != NSW"}, "Tom John Zoe Piet"},
    // The operators apply from left to right: (F | M) & NSW.
    {{"SELECT SEX = F | SEX = M & STATE = NSW"}, "Lee Kate Anne Wei"},
    {{"SELECT SEX = F | (SEX = M & STATE = NSW)"}, "Lee Kate Anne Zoe Wei"},
    {{"SELECT SEX = F ^ STATE = NSW"}, "Zoe Wei"},
    {{"SELECT SEX = M & (STATE = VIC | STATE = WA)"}, "Tom John Piet"},
    {{"SELECT ((SEX = M) & ((STATE = VIC)) | (PCODE = 4000))"}, "Tom John Zoe"},
    {{"SELECT SEX = F AND (STATE = NSW XOR (PCODE > 2500 OR IDNO = 99))"}, "Anne Zoe"},
    {{"SELECT SEX < M"}, "Lee Kate Anne Zoe"},
    {{"SELECT BORN = 0"}, "Anne Wei"},
    {{"SELECT BORN = 5-3-60"}, "Piet"},
    // Dates compare as packed numbers: 99 is after 90, 01 before it.
    {{"SELECT BORN > 1-1-90"}, "Zoe"},
    {{"SELECT BORN >= 1-1-90"}, "Lee Zoe"},
    {{"SELECT BORN < 1-1-70 & BORN != 0"}, "Kate Piet"},
    {{"SELECT PCODE >= 3000 & PCODE < 4000"}, "Tom John"},
    {{"SELECT PCODE = 0"}, "Wei"},
    {{"SELECT IDNO = 1234567"}, "John"},
    {{"SELECT IDNO > 1000 | IDNO = 0"}, "Kate Anne John Wei"},
    {{"SELECT ADDR IN \"ST CARLTON\""}, "John"},
    {{"SELECT ADDR IN \"COTTESLOE UNIT\""}, "Piet"},
    {{"SELECT ADDR = \"  \""}, "Wei"},
    {{"SELECT ADR1 IN ST"}, "Tom Anne John"},
    {{"SELECT ADR2 = \"st kilda\""}, "Tom"},
    {{"SELECT ADR3 = \"UNIT 2\""}, "Piet"},
    {{"SELECT AHPHONE IN 9555"}, "John"},
    {{"SELECT BHPHONE != \"\""}, "Anne John"},
    {{"SELECT SURNAME IN \"\""}, "Tom Lee Kate Anne John Zoe Piet Wei"},
    {{"EXCLUDE STATE = NSW"}, "Tom John Zoe Piet"},
    {{"SELECT T=3", "EXCLUDE STATE = VIC"}, "Anne"},
    {{"SELECT STATE = NSW EXCLUDE SEX = M | BORN = 0"}, "Lee Kate"},
    {{"SORT STATE DESC SURNAME"}, "Piet Tom John Zoe Lee Kate Anne Wei"},
    // Equal keys keep name order.
    {{"SORT SURNAME DESC"}, "Wei Piet Anne John Zoe Kate Lee Tom"},
    {{"SORT PCODE DESC"}, "Piet Zoe Tom John Kate Lee Anne Wei"},
    {{"SORT PCODE"}, "Wei Anne Lee Kate John Tom Zoe Piet"},
    {{"SORT BORN"}, "Anne Wei Kate Piet Tom John Lee Zoe"},
    {{"SORT IDNO DESC"}, "Kate John Tom Lee Piet Zoe Anne Wei"},
    {{"SORT GIVNAME"}, "Anne John Kate Lee Piet Tom Wei Zoe"},
    {{"SORT ADDR DESC"}, "Lee Tom Kate Zoe Anne Piet John Wei"},
    {{"SORT ADR2"}, "Wei Zoe Kate John Piet Lee Tom Anne"},
    {{"SORT AHPHONE DESC"}, "Tom Piet John Lee Kate Anne Zoe Wei"},
    {{"SORT BHPHONE DESC"}, "John Anne Tom Lee Kate Zoe Piet Wei"},
    {{"SORT ADR3 DESC STATE"}, "Piet Lee Kate Anne Wei Zoe Tom John"},
    {{"SORT SEX TOURNAMENT"}, "Tom Lee Kate Anne John Zoe Piet Wei"},
    {{"SORT"}, "Tom Lee Kate Anne John Zoe Piet Wei"},
    {{"SELECT SEX = F", "SORT GIVNAME DESC"}, "Zoe Lee Kate Anne"},
    {{"SELECT SURNAME = NOBODY"}, ""},
};
// clang-format on

TEST_F(SelectPlayersTest, QueriesGiveTheirDataSets) {
  for (const SelectCase& c : kSelectCases) {
    const std::string text = c.lines.empty() ? "(no lines)" : c.lines[0];
    const SelectResult r = select_players(c.lines);
    ASSERT_EQ(r.status, 0) << text << ": error " << app_error_text(r.error);
    EXPECT_FALSE(r.cancelled) << text;
    EXPECT_EQ(selected(), c.expected) << text;
    EXPECT_EQ(status_count(), 0) << text;
  }
  EXPECT_TRUE(messages.texts.empty());
}

// Over more players than one batch of the pass holds, with many equal sort
// keys: the result is what the plain evaluation of each record gives, the
// players kept in name order and then ordered by their keys, equal keys
// keeping name order.
TEST_F(SelectPlayersTest, ManyPlayersGiveWhatThePlainEvaluationGives) {
  const char* const surnames[] = {"Abbott", "crabb", "Nabb", "Smith", "SMITH", "Zabo"};
  const char* const states[] = {"NSW", "VIC", "nsw", "WA"};
  for (int i = 0; i < 150; ++i) {
    const std::string given = "G" + std::to_string(i * 7 % 150);
    const int16_t pcode = static_cast<int16_t>(2000 + i % 5 * 100);
    add({surnames[i % 6],
         given.c_str(),
         i % 3 == 0 ? "F" : "M",
         date(1 + i % 28, 1 + i % 12, 60 + i % 30),
         "",
         "",
         "",
         states[i % 4],
         pcode,
         static_cast<uint32_t>(i % 9),
         "",
         "",
         {}});
  }
  const std::vector<std::vector<std::string>> queries = {
      {"SELECT SURNAME IN AB SORT SURNAME GIVNAME"},
      {"SELECT STATE = NSW & BORN >= 1-1-70 SORT PCODE DESC"},
      {"SELECT STATE = NSW | SEX = F", "EXCLUDE PCODE = 2200"},
      {"SORT STATE PCODE DESC IDNO"},
      {"EXCLUDE SURNAME < N SORT SEX"},
  };
  for (const auto& lines : queries) {
    const ParseResult parsed = parse_query(lines);
    ASSERT_EQ(parsed.error, AppError::kOk) << lines[0];
    const Query& q = parsed.query;
    std::vector<std::pair<int, std::vector<uint8_t>>> expected;
    for (const IndexEntry& e : player_index()) {
      std::vector<uint8_t> raw(kPlayerRecordSize);
      encode_player(*player_get(e.number), raw);
      if (q.has_select && !query_matches(q.select, raw)) continue;
      if (q.has_exclude && query_matches(q.exclude, raw)) continue;
      expected.emplace_back(e.number, std::move(raw));
    }
    std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
      return query_sort_compare(q.sort, a.second, b.second) < 0;
    });
    std::vector<int> numbers;
    for (const auto& e : expected) numbers.push_back(e.first);
    ASSERT_EQ(select_players(lines).status, 0) << lines[0];
    EXPECT_GT(numbers.size(), 20u) << lines[0];
    EXPECT_EQ(std::vector<int>(selected_players().begin(), selected_players().end()), numbers)
        << lines[0];
  }
}

TEST_F(SelectPlayersTest, AParseErrorDropsTheSelectionAndTellsWhere) {
  ASSERT_EQ(select_players(std::vector<std::string>{"SEL T=3"}).status, 0);
  ASSERT_EQ(selected_players().size(), 3u);
  const SelectResult r = select_players(std::vector<std::string>{"SELECT SEX = F", "SORT PCODE Q"});
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.error, AppError::kUnknownField);
  EXPECT_EQ(r.position, (QueryPosition{1, 11}));
  EXPECT_TRUE(selected_players().empty());
}

TEST_F(SelectPlayersTest, DropSelectionEmptiesTheList) {
  ASSERT_EQ(select_players(std::vector<std::string>{}).status, 0);
  ASSERT_EQ(selected_players().size(), 8u);
  drop_selection();
  EXPECT_TRUE(selected_players().empty());
}

TEST_F(SelectPlayersTest, EscBeforeTheRunEndsItWithNoListAndNoError) {
  ASSERT_EQ(select_players(std::vector<std::string>{}).status, 0);
  term.type("\x1b");
  term.wait_key(0);  // the key reaches the buffer, as if typed before the build
  const SelectResult r = select_players(std::vector<std::string>{});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.error, AppError::kOk);
  EXPECT_TRUE(r.cancelled);
  EXPECT_TRUE(selected_players().empty());
  EXPECT_EQ(status_count(), 0);
}

// A terminal on which Esc is pressed once the program has looked for a key
// a given number of times, and a clock that moves on at every reading, so
// the run looks at the keyboard at every chance it has.
class LateEsc final : public Terminal {
 public:
  explicit LateEsc(int looks) : looks_(looks) {}
  bool start() override { return true; }
  void stop() override {}
  void present(const ScreenImage&) override {}
  int peek_key() override {
    ++peeks;
    return peeks > looks_ && !taken_ ? key::Esc : 0;
  }
  int take_key() override {
    const int k = peek_key();
    taken_ = taken_ || k != 0;
    return k;
  }
  void wait_key(int) override {}
  void bell() override {}
  bool has_colour() override { return true; }
  int peeks = 0;

 private:
  int looks_;
  bool taken_ = false;
};

class RunningClock final : public Clock {
 public:
  int64_t monotonic_ms() override { return now_ += 100; }
  int64_t wall_ms() override { return 1700000000000; }
  int32_t utc_offset(int64_t) override { return 0; }
  void sleep_ms(int ms) override { now_ += ms; }

 private:
  int64_t now_ = 0;
};

TEST_F(SelectPlayersTest, EscDuringTheRunEndsItWithNoList) {
  // Enough players for the keyboard to be looked at several times.
  for (int i = 0; i < 100; ++i) {
    const std::string name = "Extra" + std::to_string(i);
    add({name.c_str(), "X", "M", 0, "", "", "", "", 0, 0, "", "", {}});
  }
  for (int looks : {2, 4}) {
    LateEsc esc_term(looks);
    RunningClock running;
    set_host(Host{&esc_term, &running, &random});
    const SelectResult r = select_players(std::vector<std::string>{"SORT SURNAME"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.cancelled) << looks;
    EXPECT_TRUE(selected_players().empty());
    EXPECT_EQ(status_count(), 0);
    // Esc came only after the run had looked at the keyboard a few times.
    EXPECT_GT(esc_term.peeks, looks);
    set_host(Host{&term, &clock, &random});
  }
  // Without a key the same run ends with every player.
  ASSERT_EQ(select_players(std::vector<std::string>{"SORT SURNAME"}).status, 0);
  EXPECT_EQ(selected_players().size(), 108u);
}

TEST_F(SelectPlayersTest, UnreadablePlayersAreSkipped) {
  // A slot that holds another number is damage: that player is left out.
  player_close();
  {
    std::FILE* f = std::fopen(test::in_dir(dir, "PLAYER.DTA").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    const uint8_t other[2] = {99, 0};
    std::fseek(f, static_cast<long>(slot_offset(3, kPlayerRecordSize)), SEEK_SET);  // Anne
    std::fwrite(other, 1, 2, f);
    std::fclose(f);
  }
  // Once over the file as the host maps it, once as it is read (the test
  // file system offers no mapping).
  ASSERT_TRUE(player_open(dir.str()));
  ASSERT_EQ(select_players(std::vector<std::string>{}).status, 0);
  EXPECT_EQ(selected(), "Tom Lee Kate John Zoe Piet Wei");
  player_close();
  FaultyFileSystem fs;
  test::FilesInPlace in_place(fs);
  ASSERT_TRUE(player_open(dir.str()));
  ASSERT_EQ(select_players(std::vector<std::string>{}).status, 0);
  EXPECT_EQ(selected(), "Tom Lee Kate John Zoe Piet Wei");

  // A failed read is reported and loses the players of that read only; a
  // short one loses none.
  messages.texts.clear();
  fs.fail_nth(FileOp::kRead, 1, dos::kReadFault, "PLAYER.DTA");
  ASSERT_EQ(select_players(std::vector<std::string>{"SORT GIVNAME"}).status, 0);
  EXPECT_EQ(selected(), "");
  EXPECT_EQ(messages.texts, std::vector<std::string>{"PLAYER.DTA: Read fault"});
  fs.short_nth(FileOp::kRead, 1, 3 * kPlayerRecordSize + 10, "PLAYER.DTA");
  ASSERT_EQ(select_players(std::vector<std::string>{}).status, 0);
  EXPECT_EQ(selected(), "Tom Lee Kate John Zoe Piet Wei");
  EXPECT_EQ(fs.pending(), 0);
}

// The view of the file a run reads through is kept for the next run: what
// changed in between is seen all the same.
TEST_F(SelectPlayersTest, ChangesBetweenTwoRunsAreSeen) {
  const std::vector<std::string> women = {"SELECT SEX = F"};
  ASSERT_EQ(select_players(women).status, 0);
  ASSERT_EQ(selected(), "Lee Kate Anne Zoe");
  PlayerRecord wei = *player_get(8);
  set_text(wei.sex, "F");
  ASSERT_GT(player_update(wei), 0);
  add({"Adams", "Amy", "F", 0, "", "", "", "", 0, 0, "", "", {}});
  PlayerRecord kate = *player_get(5);
  ASSERT_GT(player_delete(kate), 0);
  ASSERT_EQ(select_players(women).status, 0);
  EXPECT_EQ(selected(), "Amy Lee Anne Zoe Wei");
  player_close();
  ASSERT_TRUE(player_open(dir.str()));
  ASSERT_EQ(select_players(women).status, 0);
  EXPECT_EQ(selected(), "Amy Lee Anne Zoe Wei");
}

// A file that ends inside a player's slot has lost that player (every
// change reaches the disk whole or not at all): it is refused when opened,
// so no selection ever reads it.
TEST_F(SelectPlayersTest, AFileThatEndsInAPlayerIsRefused) {
  // The last slot, Wei's, is cut short: only its first bytes are there.
  player_close();
  std::filesystem::resize_file(test::in_dir(dir, "PLAYER.DTA"),
                               static_cast<uintmax_t>(slot_offset(8, kPlayerRecordSize) + 100));
  messages.texts.clear();
  EXPECT_FALSE(player_open(dir.str()));
  EXPECT_EQ(messages.texts, std::vector<std::string>{"PLAYER.DTA: file shorter than its records"});
  EXPECT_FALSE(player_is_open());
}

// The pass reads the file in blocks: a full file takes a few hundred reads,
// not one per player.
TEST_F(SelectPlayersTest, AFullPassReadsInBlocks) {
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "Extra" + std::to_string(i);
    add({name.c_str(), "X", "M", 0, "", "", "", "VIC", 0, 0, "", "", {}});
  }
  player_close();
  FaultyFileSystem fs;
  test::FilesInPlace in_place(fs);
  ASSERT_TRUE(player_open(dir.str()));
  fs.clear();
  ASSERT_EQ(select_players(std::vector<std::string>{"SELECT STATE = VIC SORT GIVNAME DESC"}).status,
            0);
  EXPECT_EQ(selected_players().size(), 1002u);
  EXPECT_LE(fs.calls(FileOp::kRead), 5);
  EXPECT_EQ(player_get(selected_players()[1000])->gname, std::string("Tom"));
  EXPECT_EQ(player_get(selected_players()[1001])->gname, std::string("John"));
}

}  // namespace
}  // namespace kv

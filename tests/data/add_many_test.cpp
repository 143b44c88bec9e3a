// Many players or localities added in one pass are what adding them one by
// one would give: the same numbers (free ones first), the same index order,
// the same records; a key that is live already or given twice, or more
// than fit, add nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/check.h"
#include "support/kill_files.h"
#include "tourn_fixture.h"

namespace kv {
namespace {

// Starts from three live players (1 MORRIS, 3 YOUNG, 5 BROWN) and two free numbers, and keeps the
// folder's bytes in image_ so that both ways of adding can begin from the same state.
class AddMany : public test::TournFixture {
 protected:
  void SetUp() override {
    open_data();
    for (const char* s : {"MORRIS", "ADAMS", "YOUNG", "KELLY", "BROWN"}) add_player(s, "M");
    // Two free numbers, 4 freed before 2.
    for (const int n : {4, 2}) {
      PlayerRecord p = player(n);
      ASSERT_EQ(player_delete(p), n);
    }
    reopen_as(image_ = test::folder_image(dir_.path()));
  }

  // The modules are reset after closing and before the old bytes are put back; otherwise what they
  // hold in memory would belong to the previous run and not to the files opened here.
  void reopen_as(const test::FolderImage& image) {
    data_files_close();
    test::reset_data_modules();
    test::put_folder_image(dir_.path(), image);
    ASSERT_TRUE(data_files_open());
  }

  static std::vector<PlayerRecord> batch() {
    std::vector<PlayerRecord> v;
    for (int k = 0; k < 40; ++k) {
      PlayerRecord p;
      char name[8];
      // Names repeat after 26 steps, so the birth date has to tell some keys apart: k = 2 and k =
      // 28 are both surname OC, given name Ann, sex F, born in different years.
      std::snprintf(name, sizeof name, "%c%c", 'A' + (k * 7) % 26, 'A' + k % 26);
      set_text(p.sname, name);
      set_text(p.gname, k % 3 ? "Ann" : "Bo");
      set_text(p.sex, k % 2 ? "M" : "F");
      p.born = test::date(1 + k % 28, 1 + k % 12, k);
      set_text(p.addr1, std::to_string(k) + " Road");
      set_test(p.tourns, 1);  // cleared by the add
      v.push_back(p);
    }
    return v;
  }

  // The index in key order, and every slot's record.
  static std::vector<std::string> state() {
    std::vector<std::string> s;
    for (const IndexEntry& e : player_index()) {
      // A number without a record shows as "?" instead of a null pointer being read; " sets!"
      // marks a player whose tournament set was not emptied.
      const PlayerRecord* p = player_get(e.number);
      s.push_back(std::to_string(e.number) + " " + (p ? p->sname : "?") + " " +
                  (p ? p->gname : "?") + " " + (p ? p->addr1 : "?") +
                  (p && set_empty(p->tourns) ? "" : " sets!"));
    }
    return s;
  }

  test::FolderImage image_;
};

TEST_F(AddMany, GivesWhatAddingOneByOneGives) {
  std::vector<PlayerRecord> one = batch();
  std::vector<int> numbers;
  for (PlayerRecord& p : one) numbers.push_back(player_add(p));
  const std::vector<std::string> by_one = state();
  EXPECT_EQ(numbers[0], 4);  // the oldest free number first
  EXPECT_EQ(numbers[1], 2);

  // Same start, now in one call. The numbers must agree entry by entry, and the lookups are made
  // with the key cache on and off.
  reopen_as(image_);
  std::vector<PlayerRecord> many = batch();
  ASSERT_EQ(player_add_many(many), 40);
  for (size_t i = 0; i < many.size(); ++i) EXPECT_EQ(many[i].rec_no, numbers[i]);
  EXPECT_EQ(state(), by_one);
  for (const PlayerRecord& p : many) EXPECT_EQ(player_find(p), p.rec_no);
  player_use_key_cache(false);
  for (const PlayerRecord& p : many) EXPECT_EQ(player_find(p), p.rec_no);
  player_use_key_cache(true);
  data_files_close();
  test::reset_data_modules();
  const CheckResult r = check_data_folder(dir_.str());
  EXPECT_TRUE(r.sound()) << (r.findings.empty() ? r.failure : check_finding_line(r.findings[0]));
}

TEST_F(AddMany, AKeyLiveOrGivenTwiceAddsNothing) {
  std::vector<PlayerRecord> twice = batch();
  // The copy of entry 3 makes 41 records with one key twice, and none of the other 40 may be added
  // either.
  twice.push_back(twice[3]);
  EXPECT_EQ(player_add_many(twice), 0);
  std::vector<PlayerRecord> live = batch();
  live[5].born = 0;
  set_text(live[5].sname, "young");  // YOUNG Pat M is live (case aside)
  set_text(live[5].gname, "PAT");
  set_text(live[5].sex, "M");
  EXPECT_EQ(player_add_many(live), 0);
  EXPECT_EQ(test::folder_image(dir_.path()), image_);
  EXPECT_EQ(player_index().size(), 3u);
}

TEST_F(AddMany, MoreThanFitAddNothing) {
  // Three players are live, so capacity - 2 more would make capacity + 1. That gives -1, where a
  // key given twice gives 0; after pop_back the batch fills the file exactly.
  std::vector<PlayerRecord> v(static_cast<size_t>(kPlayerCapacity) - 2);
  for (size_t i = 0; i < v.size(); ++i) {
    char name[8];
    // i written in base 26, lowest digit first, so the surnames differ: 27 gives BBAA.
    std::snprintf(name, sizeof name, "%c%c%c%c", 'A' + int(i % 26), 'A' + int(i / 26 % 26),
                  'A' + int(i / 676 % 26), 'A' + int(i / 17576));
    set_text(v[i].sname, name);
    set_text(v[i].gname, "Zed");
    set_text(v[i].sex, "F");
  }
  EXPECT_EQ(player_add_many(v), -1);
  EXPECT_EQ(test::folder_image(dir_.path()), image_);
  v.pop_back();
  EXPECT_EQ(player_add_many(v), static_cast<int>(v.size()));
  EXPECT_EQ(player_index().size(), size_t{kPlayerCapacity});
}

TEST_F(AddMany, LocalitiesCarryTheirPostcodesInTheIndex) {
  std::vector<PostcodeRecord> v(3);
  const char* names[] = {"KINGSTON", "DICKSON", "AINSLIE"};
  for (int i = 0; i < 3; ++i) {
    set_text(v[size_t(i)].locality, names[i]);
    set_text(v[size_t(i)].state, "ACT");
    // The postcodes run against the key order: AINSLIE gets 2602 but sorts first, so index[0] must
    // be v[2].
    v[size_t(i)].postcode = static_cast<int16_t>(2600 + i);
  }
  ASSERT_EQ(postcode_add_many(v), 3);
  EXPECT_EQ(postcode_find_code(2602), v[2].number);
  const auto index = postcode_index();
  ASSERT_EQ(index.size(), 3u);
  EXPECT_EQ(index[0].number, v[2].number);  // AINSLIE first
  EXPECT_EQ(index[0].extra, 2602);
  EXPECT_EQ(postcode_add_many(v), 0);  // all live already
}

}  // namespace
}  // namespace kv

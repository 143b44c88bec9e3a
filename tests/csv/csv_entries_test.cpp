// The entries import refuses what the entry screen refuses, for the same
// reasons: one table of cases, each run through the singles list of the
// player screen and through kvimport's import, from the same folder.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "admin/player_session.h"
#include "csv/csv_import.h"
#include "data/app_error.h"
#include "support/draws.h"
#include "support/kill_files.h"

namespace kv {
namespace {

using test::players::dmy;

// One row feeds both routes: the screen gets the surname, given name, typed date and sex, while
// the import file gets the surname, given name and ISO date but no sex. The two date fields must
// therefore name the same day, and every row needs a matching player in fill(), or the lookup in
// entries_of() finds nobody.
struct EntryCase {
  const char* name;
  const char* surname;  // as typed on the player screen
  const char* given;
  const char* born;  // typed digits ("" none), and the file's ISO date
  const char* born_iso;
  const char* sex;
  int event;
  AppError code;  // what the entry rules answer
};

// clang-format off
const EntryCase kCases[] = {
    {"wrong_sex", "baker", "Sue", "", "", "F", 1, AppError::kNotEligible},
    {"too_old_for_the_age_limit", "cook", "Tim", "010170", "1970-01-01", "M", 5, AppError::kNotEligible},
    {"no_birth_date_with_an_age_limit", "adams", "Tom", "", "", "M", 5, AppError::kNotEligible},
    {"already_entered", "evans", "Kim", "", "", "M", 1, AppError::kAlreadyEntered},
    {"full_event", "adams", "Tom", "", "", "M", 6, AppError::kTooManyEntries},
    {"drawn_event", "adams", "Tom", "", "", "M", 3, AppError::kEventDrawn},
    {"young_enough", "dunn", "Ray", "150690", "1990-06-15", "M", 5, AppError::kOk},
    {"open_event", "adams", "Tom", "", "", "M", 1, AppError::kOk},
};
// clang-format on

class EntryRules : public test::players::PlayerSession,
                   public ::testing::WithParamInterface<EntryCase> {
 protected:
  // Sets up one event per outcome, so that each refusal has a single cause: 1 is open, 3 is drawn,
  // 5 has an age limit and 6 is full. A new case must use one of these events or add its own here.
  void fill() {
    build([] {
      add_player("ADAMS", "Tom", "M");
      add_player("BAKER", "Sue", "F");
      add_player("COOK", "Tim", "M", dmy(1, 1, 70));
      add_player("DUNN", "Ray", "M", dmy(15, 6, 90));
      const int evans = add_player("EVANS", "Kim", "M");
      add_event(1, "S", "M", "Men's Singles");
      add_event(3, "S", "M", "Men's Plate");
      add_event(5, "S", "M", "Boys 12", 12);
      // Filled in by hand because this event needs an entry limit. FOX and GRAY use up its two
      // places below, so a third entry is answered with kTooManyEntries.
      EventRecord full;
      full.number = 6;
      std::strcpy(full.type, "S");
      std::strcpy(full.sex, "M");
      std::strcpy(full.name1, "Full");
      full.max_entries = 2;
      ASSERT_TRUE(event_add(full));
      enter(1, evans);
      enter(3, add_player("BROWN", "Pat", "M"));
      enter(3, add_player("CLARK", "Joe", "M"));
      // The draw must follow the two entries above, since a drawn event takes no more.
      test::draw_event_ta(3);
      enter(6, add_player("FOX", "Ed", "M"));
      enter(6, add_player("GRAY", "Al", "M"));
    });
  }

  // The case's player and the entries of its event as the files hold them.
  std::vector<EntryRecord> entries_of(const EntryCase& c, int* number = nullptr) {
    std::vector<EntryRecord> list;
    inspect([&] {
      PlayerRecord key;
      std::string s = c.surname;
      // The cases are typed in lower case but the players are stored in capitals, so the key is
      // raised before the lookup. The cast keeps toupper within the range it is defined for.
      for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      std::strcpy(key.sname, s.c_str());
      std::strcpy(key.gname, c.given);
      // atoi stops at the hyphen, so each part is read from its own offset: "1990-06-15" gives 15,
      // 6 and 1990 % 100 = 90, the date DUNN was added with. An empty date becomes 0.
      key.born = c.born_iso[0] ? dmy(std::atoi(c.born_iso + 8), std::atoi(c.born_iso + 5),
                                     std::atoi(c.born_iso) % 100)
                               : 0;
      std::strcpy(key.sex, c.sex);
      if (number != nullptr) *number = player_find(key);
      list = entries(c.event);
    });
    return list;
  }

  // Refused: the event's entries as they were; taken: one more, the player's.
  void expect_entries(const EntryCase& c, const std::vector<EntryRecord>& before) {
    int n = 0;
    const std::vector<EntryRecord> now = entries_of(c, &n);
    // Without this check, a player missing from the register could pass unnoticed in the refused
    // cases, which compare only the entry lists.
    ASSERT_GT(n, 0) << c.surname;
    if (c.code != AppError::kOk) {
      EXPECT_EQ(now, before);
      return;
    }
    ASSERT_EQ(now.size(), before.size() + 1);
    EXPECT_EQ(now.back().player, n);
  }
};

TEST_P(EntryRules, TheImportRefusesWhatTheScreenRefusesForTheSameReason) {
  const EntryCase& c = GetParam();
  fill();
  const std::vector<EntryRecord> before = entries_of(c);
  const std::filesystem::path folder = dir.path();
  // Taken before the import writes anything. The screen half starts from this image, otherwise a
  // player the import had just entered would be refused there as already entered.
  const test::FolderImage start = test::folder_image(folder);

  // The import.
  std::string file = "Surname,Given Name,Date of Birth\n";
  file += std::string(c.surname) + "," + c.given + "," + c.born_iso + "\n";
  ImportOptions o;
  o.kind = CsvKind::kEntries;
  o.event = c.event;
  ImportReport r;
  test::players::reset_data_modules();
  ASSERT_TRUE(data_files_open());
  // The options set above give an event number but no tournament, so tournament 1 is made current
  // first.
  make_current(1);
  r = csv_import(file, o);
  data_files_close();
  ASSERT_TRUE(r.ran) << (r.problems.empty() ? "" : r.problems[0]);
  if (c.code == AppError::kOk) {
    EXPECT_EQ(r.added, 1);
    EXPECT_TRUE(r.refusals.empty()) << import_refusal_line(r.refusals[0]);
  } else {
    ASSERT_EQ(r.refusals.size(), 1u);
    EXPECT_EQ(r.refusals[0].line, 2);
    EXPECT_EQ(r.refusals[0].reason, app_error_text(c.code));
  }
  expect_entries(c, before);
  test::expect_sound_data_folder(folder);

  // The screen, from the same folder.
  test::players::reset_data_modules();
  test::put_folder_image(folder, start);
  open_player_details();
  type_key(c.surname, c.given, c.born, c.sex);
  term.key(key::End).key(key::Enter);
  // The step runs later, inside run_kv(), so it takes its own copy of the case.
  term.type(std::to_string(c.event) + "\r").then([this, c] {
    if (c.code == AppError::kOk) {
      EXPECT_TRUE(messages.empty()) << messages[0];
    } else {
      EXPECT_EQ(messages, std::vector<std::string>{app_error_text(c.code)});
    }
  });
  EXPECT_EQ(run_kv(), 0);
  // The same earlier list serves again because the folder was put back to its state before the
  // import.
  expect_entries(c, before);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(OneTable, EntryRules, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

class EntriesImport : public test::players::PlayerSession {};

TEST_F(EntriesImport, PairsBySeedsAndIdsWithEveryRowJudged) {
  int adams = 0;
  int baker = 0;
  int clark = 0;
  int dunn = 0;
  build([&] {
    add_event(2, "D", "X", "Mixed Doubles");
    // Reads the stored record back and changes only its ID. The update must return the same
    // number, as the variables set from add_player() are used later to check the entries.
    const auto with_id = [](int n, uint32_t id) {
      PlayerRecord p = player(n);
      p.player_id = id;
      EXPECT_EQ(player_update(p), n);
    };
    adams = add_player("ADAMS", "Tom", "M");
    baker = add_player("BAKER", "Sue", "F");
    clark = add_player("CLARK", "Amy", "F");
    dunn = add_player("DUNN", "Ray", "M");
    with_id(adams, 11);
    with_id(baker, 12);
    with_id(clark, 13);
    with_id(dunn, 14);
    with_id(add_player("EAST", "Eve", "F"), 15);
    with_id(add_player("FORD", "Fay", "F"), 16);
  });
  const std::string file =
      "ID;Partner ID;Seed\n"
      "11;12;2\n"   // entered, seed 2
      "14;13;1\n"   // entered, seed 1
      "11;13;\n"    // Adams is entered already
      "15;16;\n"    // a mixed pair of two women
      "14;;\n"      // no partner
      "99;12;\n"    // no such player
      "14;12;3\n";  // already entered (Dunn)
  ImportOptions o;
  o.kind = CsvKind::kEntries;
  o.event = 2;
  for (const bool dry : {true, false}) {
    o.dry_run = dry;
    test::players::reset_data_modules();
    ASSERT_TRUE(data_files_open());
    make_current(1);
    const ImportReport r = csv_import(file, o);
    EXPECT_EQ(r.added, 2);
    std::vector<std::string> lines;
    for (const ImportRefusal& x : r.refusals) lines.push_back(import_refusal_line(x));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "line 4: Already entered in event",
                         "line 5: Not eligible to enter Event",
                         "line 6: a doubles entry needs a partner",
                         "line 7, column 1 (ID): no player of the register has ID 0000099",
                         "line 8: Already entered in event",
                     }));
    // The status is 1 although two pairs were added, because other rows were refused.
    EXPECT_EQ(import_exit_status(r), 1);
    const auto list = entries(2);
    if (dry) {
      EXPECT_TRUE(list.empty());
    } else {
      ASSERT_EQ(list.size(), 2u);
      // The row reads 11;12, with ADAMS first, yet BAKER is stored as the player and ADAMS as the
      // partner.
      EXPECT_EQ(list[0].player, baker);  // women first
      EXPECT_EQ(list[0].partner, adams);
      EXPECT_EQ(list[0].seed, 2);
      EXPECT_EQ(list[1].player, clark);
      EXPECT_EQ(list[1].seed, 1);
      EXPECT_EQ(event(2).seeds, 2);
      // DUNN came in through the row 14;13 and is the partner there, so this shows that the
      // partner's own record is marked with the event too.
      EXPECT_TRUE(set_test(player(dunn).tourn_events[0], 2));
    }
    data_files_close();
  }
  test::expect_sound_data_folder(std::filesystem::current_path());
}

}  // namespace
}  // namespace kv

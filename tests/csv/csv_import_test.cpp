// Players imported from the small files people really have, each showing
// one trouble; localities the same way; and an export imported again.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "csv/csv_export.h"
#include "csv/csv_fixture.h"
#include "data/player_file.h"
#include "data/postcode_file.h"
#include "support/kill_files.h"

namespace kv {
namespace {

using test::date;

// Each 16-bit unit is written low byte first after the mark FF FE, so U+00FA becomes FA 00. A
// plain ASCII letter gets a zero byte too, which is why the result is built as a std::string and
// not as a C string.
std::string utf16le_bom(const std::u16string& s) {
  std::string out = "\xFF\xFE";
  for (const char16_t c : s) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// What a player found after the import holds (empty texts: not checked).
struct Expect {
  const char* surname;  // code page 437, as stored
  const char* given;
  PackedDate born;
  const char* sex;
  const char* addr1 = "";
  const char* addr2 = "";
  const char* state = "";
  // 0 is within the range of postcodes the import accepts, so it cannot stand for "not checked".
  int pcode = -1;  // -1: not checked
  // Compared even when left empty: a case that gives no phone expects the stored player to have
  // none.
  const char* phone_ah = "";
  // 0 leaves the ID number unchecked.
  uint32_t id = 0;
};

// One file and the report it must give. Where the import ran, the four counts add up to the data
// rows of the file: duplicate_rows has three rows, one added and two refused. Each refused row has
// its own entry in refusals, so a new case must keep refused and the length of that list equal.
struct FileCase {
  const char* name;
  std::string bytes;
  bool update = false;
  bool ran = true;
  int added = 0;
  int updated = 0;
  int unchanged = 0;
  int refused = 0;
  std::vector<std::string> refusals;  // the starts of the report's lines, in order
  std::vector<Expect> players;        // found with these fields afterwards
};

// The register every case starts from: SMITH John (ID 1234567) and two
// players BROWN Pat born 01-01-1985, one of each sex.
// clang-format off
const FileCase kFiles[] = {
    {"excel_semicolons_and_byte_order_mark",
     "\xEF\xBB\xBFLast Name;First Name;DOB;Gender;Address;Suburb;State;Postcode;Mobile\r\n"
     "Jones;mary;3/04/1988;F;12 High St;Dickson;ACT;2602;0412 345 678\r\n"
     "O'Neil;Sean;17/11/1979;male;\"4; The Mews\";Ainslie;;2602;\r\n",
     false, true, 2, 0, 0, 0, {},
     {{"JONES", "Mary", date(3, 4, 88), "F", "12 High St", "Dickson", "ACT", 2602, "0412 345 678"},
      {"O'NEIL", "Sean", date(17, 11, 79), "M", "4; The Mews", "Ainslie", "ACT", 2602}}},
    {"windows_1252_accents",
     "Surname,Given name,Sex,Born\r\nM\xFCller,J\xE9r\xF4me,M,1975-05-06\r\n"
     "\xC5ngstr\xF6m,Bj\xF6rn,M,06.07.1981\r\n",
     false, true, 2, 0, 0, 0, {},
     {{"M\x9aLLER", "J\x82r\x93me", date(6, 5, 75), "M"},
      {"\x8fNGSTR\x99M", "Bj\x94rn", date(6, 7, 81), "M"}}},
    {"utf16_with_tabs_as_excel_saves_unicode_text",
     utf16le_bom(u"Surname\tFirst name\tSex\tDate of birth\r\nN\u00FA\u00F1ez\tIn\u00E9s\tF\t"
                 u"28/02/1992\r\n"),
     false, true, 1, 0, 0, 0, {}, {{"N\xa3\xa5" "EZ", "In\x82s", date(28, 2, 92), "F"}}},
    {"quoted_separators_and_line_breaks",
     "surname,given_name,sex,address_1,address_2\r\n"
     "Lee,Ann,F,\"Unit 3, 9 Long Rd\",\"Flat \"\"B\"\"\"\r\n"
     "Kim,Joe,M,\"12 Short St\r\nKingston\",\r\n"
     "Roe,Amy,F,1 Main Rd,\r\n",
     false, true, 2, 0, 0, 1,
     {"line 3, column 4 (address_1): a line break inside the cell"},
     {{"LEE", "Ann", 0, "F", "Unit 3, 9 Long Rd", "Flat \"B\""}, {"ROE", "Amy", 0, "F", "1 Main Rd"}}},
    {"day_first_and_iso_dates",
     "surname,given_name,sex,born\n"
     "Day,Ann,F,31/12/90\nIso,Ben,M,1990-12-31\nDot,Cy,M,31.12.1990\nDash,Di,F,5-3-2012\n",
     false, true, 4, 0, 0, 0, {},
     {{"DAY", "Ann", date(31, 12, 90), "F"}, {"ISO", "Ben", date(31, 12, 90), "M"},
      {"DOT", "Cy", date(31, 12, 90), "M"}, {"DASH", "Di", date(5, 3, 12), "F"}}},
    {"ambiguous_two_digit_year_and_month_first_dates",
     "surname,given_name,sex,DOB\nOld,Al,M,01/02/15\nUs,Bo,M,12/31/1990\nOk,Cy,M,01/02/2015\n",
     false, true, 1, 0, 0, 2,
     {"line 2, column 4 (DOB): \"01/02/15\" has a two-digit year that could be in two centuries",
      "line 3, column 4 (DOB): \"12/31/1990\" has the month first"},
     {{"OK", "Cy", date(1, 2, 15), "M"}}},
    {"missing_column", "surname,given_name,born\nNew,Al,1990-01-01\n", false, false, 0, 0, 0, 0, {},
     {}},
    {"duplicate_rows",
     "surname,given_name,sex,born\nTwin,Al,M,1990-01-01\nOther,Bo,M,\ntwin,AL,M,01-01-1990\n",
     false, true, 1, 0, 0, 2,
     {"line 2: the same player as a later line", "line 4: the same player as line 2"},
     {{"OTHER", "Bo", 0, "M"}}},
    {"row_that_matches_two_players",
     "surname,given_name,born,sex,id\nBrown,Pat,1985-01-01,,\n"
     "Twin,Ann,,F,5555555\n", false, true, 0, 0, 0, 2,
     {"line 2: matches players 2 and 3 (one name and birth date)",
      "line 3, column 5 (id): matches players 4 and 5 (one ID number)"}, {}},
    {"an_id_of_two_players_is_told_apart_by_the_name",
     "surname,given_name,sex,id,born\nTwin,Ida,F,5555555,\nBrown,Pat,F,,1985-01-01\n", false,
     true, 0, 0, 2, 0,
     {}, {}},
    {"letter_the_code_page_lacks",
     "surname,given_name,sex\nWa\xC5\x82\xC4\x99sa,Lech,M\nNowak,Ewa,F\n", false, true, 1, 0, 0, 1,
     {"line 2, column 1 (surname): \"\xC5\x82\" (character 3) is not in the register's character set"},
     {{"NOWAK", "Ewa", 0, "F"}}},
    {"a_match_is_left_alone_without_update",
     "id,surname,given_name,sex,phone\n1234567,Smith,John,M,0400 111 222\n", false, true, 0, 0, 1, 0,
     {}, {{"SMITH", "John", date(31, 12, 90), "M", "", "", "", -1, "", 1234567}}},
    {"update_changes_a_match_field_by_field",
     "id,surname,given_name,sex,born,phone\n1234567,Smith,John,M,,0400 111 222\n", true, true, 0, 1,
     0, 0, {}, {{"SMITH", "John", date(31, 12, 90), "M", "", "", "", -1, "0400 111 222", 1234567}}},
    {"update_by_id_changes_the_name",
     "id,surname,given_name,sex\n1234567,Smythe,John,M\n", true, true, 0, 1, 0, 0, {},
     {{"SMYTHE", "John", date(31, 12, 90), "M", "", "", "", -1, "", 1234567}}},
    {"a_new_id_with_the_name_of_another_player",
     "id,surname,given_name,born,sex\n7654321,SMITH,John,31-12-1990,M\n", false, true, 0, 0, 0, 1,
     {"line 2: player 1 (ID 1234567) has this name, birth date and sex"}, {}},
    {"cells_the_player_screen_refuses",
     "surname,given_name,sex,postcode,rank,id\nA1,Al,M,,,\nBee,Bo,X,,,\nCee,Cy,M,12345,,\n"
     "Dee,Di,F,,N21,\nEe,Ed,M,,,12345678\nA very long surname indeed,Fi,F,,,\nOk,Jo,M,0800,n7,42\n",
     false, true, 1, 0, 0, 6,
     {"line 2, column 1 (surname): \"1\" is not allowed in a surname",
      "line 3, column 3 (sex): \"X\" is neither M nor F",
      "line 4, column 4 (postcode): a postcode is a number from 0 to 9999",
      "line 5, column 5 (rank): a rank is I1, I2 or N1 to N20",
      "line 6, column 6 (id): an ID number is a number from 0 to 9999999",
      "line 7, column 1 (surname): longer than the 20 characters a surname holds"},
     {{"OK", "Jo", 0, "M", "", "", "NT", 800, "", 42}}},
};
// clang-format on

class PlayerFiles : public test::CsvFixture, public ::testing::WithParamInterface<FileCase> {
 protected:
  void SetUp() override {
    CsvFixture::SetUp();
    // The order matters: the expected report lines name players by number, with SMITH as 1, the
    // BROWNs as 2 and 3 and the TWINs as 4 and 5. A player put in between would shift those
    // numbers, and one more at the end would break the count of 5 that the tests use.
    add("SMITH", "John", "M", date(31, 12, 90), 1234567);
    add("BROWN", "Pat", "M", date(1, 1, 85));
    add("BROWN", "Pat", "F", date(1, 1, 85));
    // Two players share one ID number on purpose. A row with that ID and no fitting given name
    // matches both and is refused; with "Ida" it matches one.
    add("TWIN", "Ida", "F", 0, 5555555);
    add("TWIN", "Ivy", "F", 0, 5555555);
  }
};

TEST_P(PlayerFiles, ImportAsTheFileSays) {
  const FileCase& c = GetParam();
  const ImportReport r = import(c.bytes, players(c.update));
  // A file that lacks a needed column is expected not to run at all, so ran is compared with the
  // case and not just tested for true.
  ASSERT_EQ(r.ran, c.ran) << (r.problems.empty() ? "" : r.problems[0]);
  EXPECT_FALSE(r.write_failed) << r.failure;
  EXPECT_EQ(r.added, c.added);
  EXPECT_EQ(r.updated, c.updated);
  EXPECT_EQ(r.unchanged, c.unchanged);
  EXPECT_EQ(r.refused, c.refused);
  const std::vector<std::string> lines = refusal_lines(r);
  // The sizes must agree before the loop, which uses one index for both lists.
  ASSERT_EQ(lines.size(), c.refusals.size()) << (lines.empty() ? "" : lines[0]);
  // rfind with position 0 can match only at the start, so this is a prefix test: a case may give
  // the beginning of a line and leave out its tail.
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].rfind(c.refusals[i], 0), 0u) << lines[i];
  // Five players come from SetUp. Updated, unchanged and refused rows must not alter the number of
  // players, not even when an update changes a name.
  EXPECT_EQ(static_cast<int>(player_index().size()), 5 + r.added);
  for (const Expect& e : c.players) {
    // The lookup uses the key the player should have afterwards. For update_by_id_changes_the_name
    // that is SMYTHE, so the index must have followed the change of name.
    const int n = find(e.surname, e.given, e.born, e.sex);
    ASSERT_GT(n, 0) << e.surname;
    const PlayerRecord p = player(n);
    // The stored spelling is compared exactly, capitals included: "Jones;mary" in the file must be
    // held as JONES and Mary.
    EXPECT_STREQ(p.sname, e.surname);
    EXPECT_STREQ(p.gname, e.given);
    if (*e.addr1) {
      EXPECT_STREQ(p.addr1, e.addr1);
    }
    if (*e.addr2) {
      EXPECT_STREQ(p.addr2, e.addr2);
    }
    if (*e.state) {
      EXPECT_STREQ(p.state, e.state);
    }
    if (e.pcode >= 0) {
      EXPECT_EQ(p.pcode, e.pcode);
    }
    // a_match_is_left_alone_without_update rests on this: its file brings 0400 111 222, and the
    // player must still have no phone.
    EXPECT_STREQ(p.phone_ah, e.phone_ah);
    if (e.id != 0) {
      EXPECT_EQ(p.player_id, e.id);
    }
  }
  // Run after every case, also those where nothing was added, since a refused file or row must
  // leave the index and the folder sound as well.
  expect_register_exact();
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(RealWorld, PlayerFiles, ::testing::ValuesIn(kFiles),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A TEST_F on the parameterised fixture gets the five players of SetUp but no parameter:
// GetParam() must not be called here.
TEST_F(PlayerFiles, AMissingColumnIsNamedAndNothingIsImported) {
  const ImportReport r = import("Surname,First Name,Born\nNew,Al,1990-01-01\n");
  EXPECT_FALSE(r.ran);
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_NE(r.problems[0].find("no column for sex"), std::string::npos) << r.problems[0];
  EXPECT_EQ(import_exit_status(r), 1);
}

TEST_F(PlayerFiles, ADryRunReportsTheSameAndWritesNothing) {
  // One row for each outcome: New is added, Smith gets a phone and is updated, and the Brown row
  // has birth date and sex swapped, so "1985-01-01" lands in the sex column and is refused.
  const std::string file =
      "surname,given_name,sex,born,phone\nNew,Al,M,1990-01-01,1\nBrown,Pat,1985-01-01,M,\n"
      "Smith,John,M,31/12/1990,0400\n";
  // The image is taken with the files closed and the modules reset, so it holds the five players
  // as they lie on disk. Reopening comes after it, and must not change the folder either.
  data_files_close();
  test::reset_data_modules();
  const test::FolderImage before = test::folder_image(dir_.path());
  ASSERT_TRUE(data_files_open());
  const ImportReport dry = import(file, players(true, true));
  EXPECT_EQ(test::folder_image(dir_.path()), before);
  EXPECT_EQ(player_index().size(), 5u);
  // The same file for real. Its report can equal the dry one only if the dry run left nothing in
  // memory: otherwise New would already be there and count as unchanged.
  const ImportReport real = import(file, players(true));
  EXPECT_EQ(refusal_lines(dry), refusal_lines(real));
  EXPECT_EQ(dry.added, 1);
  EXPECT_EQ(dry.updated, 1);
  EXPECT_EQ(dry.refused, 1);
  EXPECT_EQ(std::make_tuple(dry.added, dry.updated, dry.unchanged, dry.refused),
            std::make_tuple(real.added, real.updated, real.unchanged, real.refused));
  EXPECT_EQ(player_index().size(), 6u);
  // The real import does change the image, which shows that the comparison after the dry run could
  // have noticed a write.
  EXPECT_NE(test::folder_image(dir_.path()), before);
}

// Starts from an empty register, unlike PlayerFiles, so the row counts below are just the players
// added in the test.
class RoundTrip : public test::CsvFixture {};

TEST_F(RoundTrip, AnExportImportedAgainLeavesEveryRowUnchanged) {
  add("SMITH", "John", "M", date(31, 12, 90), 1234567);
  add("BROWN", "Pat", "M", date(1, 1, 85));  // one name and birth date, two sexes
  add("BROWN", "Pat", "F", date(1, 1, 85));
  add("Mixed", "case", "F");  // typed before names were capitalised
  PlayerRecord p;
  // The literal is split because a hex escape takes in every hex digit that follows: the B and E
  // of BERG would become part of it.
  set_text(p.sname,
           "\x8f"
           "BERG");  // ÅBERG
  set_text(p.gname, "Ren\x82");
  // A leap day in year 0 of the packed date: 2000 had a 29 February, 1900 had none.
  p.born = date(29, 2, 0);
  set_text(p.sex, "F");
  // Quotes and a comma here, and a semicolon in contact1, are characters that the export has to
  // protect for the cells to come back whole.
  set_text(p.addr1, "\"The Oaks\", 3 Elm Rd");
  set_text(p.addr2, "Ainslie");
  set_text(p.state, "ACT");
  p.pcode = 2602;
  p.player_id = 42;
  set_text(p.rank, "N7");
  set_text(p.phone_ah, "(02) 6201 0100");
  set_text(p.contact1, "Parent; Mary");
  set_text(p.phone_bh, "0412 000 000");
  set_text(p.contact2, "Work");
  ASSERT_GT(player_add(p), 0);
  // The two sit on either side of the change of century: with today in June 2026, year 26 can
  // still be a birth year of this century and 27 cannot. Both must survive the trip through text.
  add("OLD", "Timer", "M", date(1, 1, 27));  // 1927
  add("NT", "Kid", "M", date(1, 1, 26));     // 2026
  PostcodeRecord pc;
  set_text(pc.locality, "DARWIN");
  set_text(pc.state, "NT");
  pc.postcode = 800;
  ASSERT_GT(postcode_add(pc), 0);
  // The record is used again, so all three fields are set anew.
  set_text(pc.locality, "O'CONNOR, CANBERRA");
  set_text(pc.state, "ACT");
  pc.postcode = 2602;
  ASSERT_GT(postcode_add(pc), 0);

  const CsvExport made = csv_export(CsvKind::kPlayers);
  EXPECT_EQ(made.rows, 7);
  const std::string& exported = made.text;
  // With update on, any field that came back different would turn its row into an updated one, so
  // seven unchanged rows mean that nothing was lost.
  const ImportReport r = import(exported, players(true));
  EXPECT_TRUE(r.ran);
  EXPECT_EQ(r.rows, 7);
  EXPECT_EQ(r.unchanged, 7) << (r.refusals.empty() ? "" : import_refusal_line(r.refusals[0]));
  EXPECT_EQ(r.differing, 0);
  EXPECT_EQ(r.added + r.updated + r.refused, 0);
  // A second export must give the same text byte for byte, so the import has not altered the
  // register in passing.
  EXPECT_EQ(csv_export(CsvKind::kPlayers).text, exported);

  ImportOptions o;
  o.kind = CsvKind::kPostcodes;
  o.update = true;
  const ImportReport pr = import(csv_export(CsvKind::kPostcodes).text, o);
  EXPECT_EQ(pr.rows, 2);
  EXPECT_EQ(pr.unchanged, 2);
  EXPECT_EQ(pr.added + pr.updated + pr.refused, 0);
}

TEST_F(PlayerFiles, LocalitiesAreAddedOnceAndCheckedAsTheScreenChecksThem) {
  ImportOptions o;
  o.kind = CsvKind::kPostcodes;
  const std::string file =
      "Suburb;State;Postcode\nDickson;ACT;2602\nKingston;act;2604\nDarwin;NT;0800\n"
      "Nowhere;XX;1234\nTiny;VIC;12\ndickson;ACT;2602\n";
  const ImportReport r = import(file, o);
  // Kingston and Darwin. Both Dickson rows are refused, though they differ in letter case, and so
  // are the unknown state XX and the postcode 12, which is below 800.
  EXPECT_EQ(r.added, 2);
  EXPECT_EQ(r.refused, 4);
  const std::vector<std::string> lines = refusal_lines(r);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "line 2: the same locality as a later line of the file; neither is taken");
  EXPECT_EQ(lines[1].rfind("line 5, column 2 (State): a state is one of", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "line 6, column 3 (Postcode): a postcode is a number from 800 to 9999");
  EXPECT_EQ(lines[3], "line 7: the same locality as line 2; neither is taken");
  PostcodeRecord key;
  // The file has "Kingston" and "act"; the locality must be found under the key in capitals.
  set_text(key.locality, "KINGSTON");
  set_text(key.state, "ACT");
  key.postcode = 2604;
  EXPECT_GT(postcode_find(key), 0);
  // Darwin's "0800" is read as the number 800, and its state is then known by the postcode.
  EXPECT_EQ(postcode_state(800), "NT");
  // Again: nothing new.
  const ImportReport again = import("Suburb;State;Postcode\nKingston;ACT;2604\n", o);
  // Kingston is in the register from the first import, so the row counts as unchanged and not as a
  // refused duplicate: that refusal is for rows repeated within one file.
  EXPECT_EQ(again.unchanged, 1);
  EXPECT_EQ(again.added, 0);
  expect_register_exact();
}

}  // namespace
}  // namespace kv

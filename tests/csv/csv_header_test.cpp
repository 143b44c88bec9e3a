// The header row: the usual names of each field in any letter case, --map
// for the rest, and every column that cannot be placed listed.
#include "csv/csv_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

using F = CsvField;

// fields[i] is what header[i] must be placed as, so both lists of a case have the same length:
// "Zip" is the fifth header of the third case and kPostcode its fifth field.
struct HeaderCase {
  std::vector<std::string> header;
  std::vector<F> fields;
};

// clang-format off
const HeaderCase kHeaderCases[] = {
    {{"Last Name", "First Name", "DOB", "Gender"}, {F::kSurname, F::kGivenName, F::kBorn, F::kSex}},
    {{"FAMILY NAME", "given name", "Birth Date", "sex"}, {F::kSurname, F::kGivenName, F::kBorn, F::kSex}},
    {{"surname", "given_name", "born", "Sex", "Zip", "Mobile", "Member Number"},
     {F::kSurname, F::kGivenName, F::kBorn, F::kSex, F::kPostcode, F::kPhoneAh, F::kPlayerId}},
    {{"Surname", "Firstname", "Sex", "Post Code", "Cell", "ID"},
     {F::kSurname, F::kGivenName, F::kSex, F::kPostcode, F::kPhoneAh, F::kPlayerId}},
    {{"surname", "given_name", "sex", "Address", "Suburb", "State", "postcode", "Phone BH"},
     {F::kSurname, F::kGivenName, F::kSex, F::kAddress1, F::kLocality, F::kState, F::kPostcode,
      F::kPhoneBh}},
    {{"last-name", "first.name", "Born", "sex", "phone"},
     {F::kSurname, F::kGivenName, F::kBorn, F::kSex, F::kPhoneAh}},
};
// clang-format on

TEST(PlaceColumns, RecognisesTheUsualNamesInAnyCase) {
  for (const HeaderCase& c : kHeaderCases) {
    const CsvColumns cols = csv_place_columns(c.header, CsvKind::kPlayers, {});
    // The message is built only when the expectation fails, so problems[0] is read only when there
    // is a problem to read.
    EXPECT_TRUE(cols.problems.empty()) << c.header[0] << ": " << cols.problems[0];
    // The whole lists are compared, so a column that is missing, extra or out of order fails too.
    EXPECT_EQ(cols.of_column, c.fields) << c.header[0];
  }
}

TEST(PlaceColumns, ListsEveryColumnItCannotPlaceAndNeverGuesses) {
  const CsvColumns cols =
      csv_place_columns({"Surname", "First name", "Sex", "Paid", "Phone", "Mobile", "Nickname"},
                        CsvKind::kPlayers, {});
  // An assertion, not an expectation: the lines below index the list up to problems[2].
  ASSERT_EQ(cols.problems.size(), 3u);
  // Problems count columns from 1 and of_column from 0, so column 4 "Paid" is of_column[3] below.
  EXPECT_NE(cols.problems[0].find("column 4 \"Paid\": not a field"), std::string::npos)
      << cols.problems[0];
  // Phone and Mobile both name the after-hours phone: the second is not
  // put anywhere else.
  EXPECT_NE(cols.problems[1].find("column 6 \"Mobile\": column 5 holds phone_ah"),
            std::string::npos)
      << cols.problems[1];
  EXPECT_NE(cols.problems[2].find("column 7 \"Nickname\""), std::string::npos);
  EXPECT_EQ(cols.of_column[3], F::kNone);
}

TEST(PlaceColumns, MapPlacesALeavesOutAndOverridesColumns) {
  std::vector<CsvMapping> maps;
  std::string error;
  // One string carries three mappings. The space before "paid" and its letter case must not
  // matter, as the header has "PAID"; "phone bh" names the field phone_bh, and "-" leaves a column
  // out.
  ASSERT_TRUE(csv_parse_map("Mobile=phone bh, paid=-,Nickname=-", CsvKind::kPlayers, maps, error))
      << error;
  const CsvColumns cols =
      csv_place_columns({"Surname", "First name", "Sex", "PAID", "Phone", "Mobile", "Nickname"},
                        CsvKind::kPlayers, maps);
  EXPECT_TRUE(cols.problems.empty()) << cols.problems[0];
  // Places count from 0. Without the map Mobile would claim the after-hours phone that Phone
  // already holds, as in the test above; mapped to phone_bh, both columns have a place.
  EXPECT_EQ(cols.column_of(F::kPhoneAh), 4);
  EXPECT_EQ(cols.column_of(F::kPhoneBh), 5);
  EXPECT_EQ(cols.of_column[3], F::kNone);
}

TEST(PlaceColumns, AMissingFieldAndAMapOfNoColumnAreProblems) {
  std::vector<CsvMapping> maps;
  std::string error;
  ASSERT_TRUE(csv_parse_map("Telefon=phone_ah", CsvKind::kPlayers, maps, error));
  const CsvColumns cols = csv_place_columns({"Surname", "Given name"}, CsvKind::kPlayers, maps);
  // Just two problems: the mapping that met no column comes first, then the missing sex. A header
  // without a birth date is not a problem.
  ASSERT_EQ(cols.problems.size(), 2u);
  EXPECT_NE(cols.problems[0].find("--map \"Telefon\": the file has no such column"),
            std::string::npos);
  EXPECT_NE(cols.problems[1].find("no column for sex"), std::string::npos);
}

TEST(ParseMap, RefusesWhatIsNoMapping) {
  std::vector<CsvMapping> maps;
  std::string error;
  // No "=" at all, then a field name that does not exist, then one that belongs to another kind.
  EXPECT_FALSE(csv_parse_map("Telefon", CsvKind::kPlayers, maps, error));
  EXPECT_FALSE(csv_parse_map("Telefon=fax", CsvKind::kPlayers, maps, error));
  EXPECT_NE(error.find("\"fax\" is no field"), std::string::npos) << error;
  // A field of another kind is no field here.
  EXPECT_FALSE(csv_parse_map("Seed=seed", CsvKind::kPlayers, maps, error));
  // The same text as the line above is accepted once the kind is kEntries, so the refusal hangs on
  // the kind and not on the wording.
  EXPECT_TRUE(csv_parse_map("Seed=seed", CsvKind::kEntries, maps, error));
  // A mapping needs a column name before the "=".
  EXPECT_FALSE(csv_parse_map("=surname", CsvKind::kPlayers, maps, error));
}

TEST(PlaceColumns, EachKindKnowsOnlyItsOwnFields) {
  const CsvColumns postcodes =
      csv_place_columns({"Suburb", "State", "Postcode", "Surname"}, CsvKind::kPostcodes, {});
  // "Surname" is a good header for players, yet here it is the one problem; the other three fill
  // all that a postcode file needs.
  ASSERT_EQ(postcodes.problems.size(), 1u);
  EXPECT_NE(postcodes.problems[0].find("\"Surname\""), std::string::npos);
  const CsvColumns entries =
      csv_place_columns({"Member No", "Partner ID", "Seed"}, CsvKind::kEntries, {});
  EXPECT_TRUE(entries.problems.empty());
  // An entries file is complete with ID numbers and a seed: no name or sex column is asked for.
  EXPECT_EQ(entries.of_column, (std::vector<F>{F::kPlayerId, F::kPartnerId, F::kSeed}));
}

}  // namespace
}  // namespace kv

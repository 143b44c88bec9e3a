// The header row of a spreadsheet: which column holds which field.
//
// A column's name is recognised by the field's own name (as kvexport
// writes it) and the usual other names, in any letter case, with blanks,
// dots, hyphens and underscores ignored ("Last Name", "last_name" and
// "LASTNAME" are one name). --map COLUMN=FIELD places a column by its name
// ("-" for FIELD leaves it out). A column placed nowhere, or a second
// column for a field, is listed and never guessed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class CsvField {
  kNone,
  kPlayerId,
  kSurname,
  kGivenName,
  kBorn,
  kSex,
  kAddress1,
  kAddress2,
  kAddress3,
  kLocality,
  kState,
  kPostcode,
  kRank,
  kPhoneAh,
  kContact1,
  kPhoneBh,
  kContact2,
  kSeed,
  kPartnerId,
  kPartnerSurname,
  kPartnerGivenName,
  kPartnerBorn,
  kCount,
};

// What is imported: each kind has its own fields.
enum class CsvKind { kPlayers, kPostcodes, kEntries };

// The field's own name ("given_name"), as kvexport writes it.
const char* csv_field_name(CsvField f);
// The fields of a kind, in the order kvexport writes them.
std::vector<CsvField> csv_fields_of(CsvKind kind);

// One --map COLUMN=FIELD.
struct CsvMapping {
  std::string column;
  CsvField field = CsvField::kNone;  // kNone: leave the column out
};
// Parses "COLUMN=FIELD,COLUMN=FIELD" into maps; false with the reason.
[[nodiscard]] bool csv_parse_map(std::string_view text, CsvKind kind, std::vector<CsvMapping>& maps,
                                 std::string& error);

struct CsvColumns {
  std::vector<CsvField> of_column;  // by column index; kNone: left out
  // One line per column that could not be placed, per mapping that names
  // no column, and per field the kind needs that no column holds.
  std::vector<std::string> problems;
  int column_of(CsvField f) const;  // -1 when no column holds it
  bool has(CsvField f) const { return column_of(f) >= 0; }
};
// Places the columns of a header row.
CsvColumns csv_place_columns(const std::vector<std::string>& header, CsvKind kind,
                             const std::vector<CsvMapping>& maps);

// A name reduced for comparison: ASCII letters in lower case and digits,
// everything else dropped.
std::string csv_name_key(std::string_view name);

}  // namespace kv

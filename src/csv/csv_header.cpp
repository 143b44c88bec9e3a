/*
 * Decides which column of a spreadsheet holds which field. The table kNames gives each field its
 * own name and its other names, and names are compared through csv_name_key. csv_parse_map turns
 * the user's text into mappings; csv_place_columns then takes the header row with those mappings
 * and gives each column a field or notes a problem in words. A caller must look at the problems
 * before it uses the placement, since the columns that did fit are filled in either way.
 */
#include "csv/csv_header.h"

#include <algorithm>
#include <initializer_list>

namespace kv {

namespace {

struct FieldNames {
  CsvField field;
  const char* name;
  // Other names, as csv_name_key makes them.
  std::initializer_list<const char*> aliases;
};

// clang-format off
const FieldNames kNames[] = {
    {CsvField::kPlayerId, "id", {"id", "idnumber", "idno", "playerid", "memberid", "membernumber",
                                 "memberno", "membershipnumber", "membershipno"}},
    {CsvField::kSurname, "surname", {"surname", "lastname", "familyname", "sname", "last"}},
    {CsvField::kGivenName, "given_name", {"givenname", "firstname", "forename", "gname", "first",
                                          "given", "christianname"}},
    {CsvField::kBorn, "born", {"born", "dob", "dateofbirth", "birthdate", "birthday", "birth"}},
    {CsvField::kSex, "sex", {"sex", "gender"}},
    {CsvField::kAddress1, "address_1", {"address1", "address", "addressline1", "street",
                                        "streetaddress", "addr1"}},
    {CsvField::kAddress2, "address_2", {"address2", "addressline2", "addr2"}},
    {CsvField::kAddress3, "address_3", {"address3", "addressline3", "addr3"}},
    {CsvField::kLocality, "locality", {"locality", "suburb", "town", "city"}},
    {CsvField::kState, "state", {"state"}},
    {CsvField::kPostcode, "postcode", {"postcode", "postalcode", "zip", "zipcode", "pcode"}},
    {CsvField::kRank, "rank", {"rank", "ranking"}},
    {CsvField::kPhoneAh, "phone_ah", {"phoneah", "phone", "mobile", "cell", "mobilephone",
                                      "cellphone", "homephone", "telephone", "tel"}},
    {CsvField::kContact1, "contact_1", {"contact1", "contact"}},
    {CsvField::kPhoneBh, "phone_bh", {"phonebh", "workphone", "businessphone", "phonework"}},
    {CsvField::kContact2, "contact_2", {"contact2"}},
    {CsvField::kSeed, "seed", {"seed", "seeding"}},
    {CsvField::kPartnerId, "partner_id", {"partnerid", "partneridnumber", "partnermembernumber",
                                          "partnermemberno"}},
    {CsvField::kPartnerSurname, "partner_surname", {"partnersurname", "partnerlastname",
                                                    "partnerfamilyname"}},
    {CsvField::kPartnerGivenName, "partner_given_name", {"partnergivenname", "partnerfirstname"}},
    {CsvField::kPartnerBorn, "partner_born", {"partnerborn", "partnerdob", "partnerdateofbirth",
                                              "partnerbirthdate"}},
};
// clang-format on

const FieldNames* names_of(CsvField f) {
  for (const FieldNames& n : kNames)
    if (n.field == f) return &n;
  return nullptr;
}

// The field of a column name among the kind's fields, or kNone.
CsvField recognise(std::string_view name, CsvKind kind) {
  const std::string key = csv_name_key(name);
  if (key.empty()) return CsvField::kNone;
  for (const CsvField f : csv_fields_of(kind)) {
    // Only the fields of the kind are tried, so a seed column in a players' file is not
    // recognised. The field's own name is reduced before it is compared (address_1 becomes
    // address1), but the aliases are compared as they stand: one written with a capital or a blank
    // would not match.
    const FieldNames* n = names_of(f);
    if (n == nullptr) continue;
    if (csv_name_key(n->name) == key) return f;
    for (const char* alias : n->aliases)
      if (key == alias) return f;
  }
  return CsvField::kNone;
}

std::string trim(std::string_view s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  const size_t b = s.find_last_not_of(" \t");
  return std::string(s.substr(a, b - a + 1));
}

std::string shown(std::string_view name) {
  std::string s(1, '"');
  s.append(name);
  s += '"';
  return s;
}

}  // namespace

// Bytes outside ASCII are dropped as well, so a name without an ASCII letter or digit gives an
// empty key. Both recognise and csv_place_columns test for that case.
std::string csv_name_key(std::string_view name) {
  std::string key;
  for (const char c : name) {
    if (c >= 'A' && c <= 'Z') {
      key += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      key += c;
    }
  }
  return key;
}

// Gives a dash for kNone and kCount, which have no entry in kNames.
const char* csv_field_name(CsvField f) {
  const FieldNames* n = names_of(f);
  return n != nullptr ? n->name : "-";
}

// The order counts: csv_export writes its cells by position under these names, and the error text
// of csv_parse_map lists them in this order.
std::vector<CsvField> csv_fields_of(CsvKind kind) {
  using F = CsvField;
  switch (kind) {
    case CsvKind::kPlayers:
      return {F::kPlayerId, F::kSurname,  F::kGivenName, F::kBorn,    F::kSex,      F::kAddress1,
              F::kAddress2, F::kAddress3, F::kLocality,  F::kState,   F::kPostcode, F::kRank,
              F::kPhoneAh,  F::kContact1, F::kPhoneBh,   F::kContact2};
    case CsvKind::kPostcodes:
      return {F::kLocality, F::kState, F::kPostcode};
    case CsvKind::kEntries:
      return {F::kPlayerId,       F::kSurname,          F::kGivenName,   F::kBorn, F::kPartnerId,
              F::kPartnerSurname, F::kPartnerGivenName, F::kPartnerBorn, F::kSeed};
  }
  return {};
}

// Walks the text comma by comma and appends one mapping per item. Blank items, such as a trailing
// comma leaves, are skipped, so an empty text succeeds without mappings. When the result is false,
// the items before the bad one are already in maps.
bool csv_parse_map(std::string_view text, CsvKind kind, std::vector<CsvMapping>& maps,
                   std::string& error) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view item = text.substr(start, end - start);
    start = end + 1;
    if (trim(item).empty()) {
      if (end == text.size()) break;
      continue;
    }
    // The last equals sign divides the item, so a column name may hold one itself: a=b=surname
    // maps the column "a=b" to surname.
    const size_t eq = item.rfind('=');
    if (eq == std::string_view::npos) {
      error = "--map " + shown(item) + ": give COLUMN=FIELD";
      return false;
    }
    CsvMapping m;
    m.column = trim(item.substr(0, eq));
    const std::string field = trim(item.substr(eq + 1));
    if (m.column.empty()) {
      error = "--map " + shown(item) + ": no column named";
      return false;
    }
    // A dash leaves m.field at kNone, which csv_place_columns reads as a wish to leave the column
    // out. An unknown field name must therefore be refused here, or it would drop its column
    // silently.
    if (field != "-") {
      for (const CsvField f : csv_fields_of(kind)) {
        if (csv_name_key(csv_field_name(f)) == csv_name_key(field)) m.field = f;
      }
      if (m.field == CsvField::kNone) {
        std::string names;
        for (const CsvField f : csv_fields_of(kind)) names += std::string(" ") + csv_field_name(f);
        error = "--map " + shown(item) + ": " + shown(field) + " is no field; the fields are" +
                names + ", and - to leave a column out";
        return false;
      }
    }
    maps.push_back(m);
    if (end == text.size()) break;
  }
  return true;
}

int CsvColumns::column_of(CsvField f) const {
  for (size_t i = 0; i < of_column.size(); ++i)
    if (of_column[i] == f) return static_cast<int>(i);
  return -1;
}

// Gives each column at most one field and each field at most one column. A mapping goes before
// recognition by name, and the first column to claim a field keeps it.
CsvColumns csv_place_columns(const std::vector<std::string>& header, CsvKind kind,
                             const std::vector<CsvMapping>& maps) {
  CsvColumns c;
  c.of_column.assign(header.size(), CsvField::kNone);
  std::vector<bool> mapped_used(maps.size(), false);
  for (size_t i = 0; i < header.size(); ++i) {
    const std::string name = trim(header[i]);
    const std::string label = "column " + std::to_string(i + 1) + " " + shown(name);
    // A mapping names the column by its name, letter case and blanks aside.
    const CsvMapping* map = nullptr;
    for (size_t k = 0; k < maps.size(); ++k) {
      // Names without ASCII letters or digits all reduce to the empty key, so for them the trimmed
      // texts must be equal: a mapping for "#" does not catch a column "%". When several mappings
      // fit one column the last is taken, and all of them count as used.
      if (csv_name_key(maps[k].column) == csv_name_key(name) &&
          (!csv_name_key(name).empty() || trim(maps[k].column) == name)) {
        map = &maps[k];
        mapped_used[k] = true;
      }
    }
    CsvField f = CsvField::kNone;
    if (map != nullptr) {
      if (map->field == CsvField::kNone) continue;  // left out on request
      f = map->field;
    } else {
      f = recognise(name, kind);
      if (f == CsvField::kNone) {
        c.problems.push_back(label + ": not a field; name it with --map " + shown(name + "=FIELD") +
                             " or leave it out with --map " + shown(name + "=-"));
        continue;
      }
    }
    // Must run before the column is entered, or it would find itself. With "Phone" and "Mobile" in
    // one header both mean phone_ah: the first keeps the field and the second becomes a problem.
    const int before = c.column_of(f);
    if (before >= 0) {
      c.problems.push_back(label + ": column " + std::to_string(before + 1) + " holds " +
                           csv_field_name(f) + " already; place one of them with --map");
      continue;
    }
    c.of_column[i] = f;
  }
  for (size_t k = 0; k < maps.size(); ++k) {
    if (!mapped_used[k])
      c.problems.push_back("--map " + shown(maps[k].column) + ": the file has no such column");
  }
  const auto need = [&](CsvField f) {
    if (!c.has(f))
      c.problems.push_back(std::string("no column for ") + csv_field_name(f) +
                           " (name it with --map COLUMN=" + csv_field_name(f) + ")");
  };
  switch (kind) {
    case CsvKind::kPlayers:
      need(CsvField::kSurname);
      need(CsvField::kGivenName);
      need(CsvField::kSex);
      break;
    case CsvKind::kPostcodes:
      need(CsvField::kLocality);
      need(CsvField::kState);
      need(CsvField::kPostcode);
      break;
    case CsvKind::kEntries:
      // Entries may name the player by ID or by surname and given name, so the name columns are
      // needed only when there is no ID column. Partner columns are checked by import_entries,
      // which knows whether the event is doubles.
      if (!c.has(CsvField::kPlayerId)) {
        need(CsvField::kSurname);
        need(CsvField::kGivenName);
      }
      break;
  }
  return c;
}

}  // namespace kv

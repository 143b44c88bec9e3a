/*
 * Takes a CSV file into the player register, the postcode file or the entries of an event.
 * csv_import decodes the text, places the columns and reads all rows before one of three importers
 * runs. Each importer turns a row into register text with read_cells, checks it, and either plans
 * a write or adds a refusal with its line, so a bad row does not stop the others. The writes of a
 * run sit in a single DataChange, which takes effect only through its commit. The finished report
 * is then put into words and an exit status by the last three functions.
 */
#include "csv/csv_import.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>

#include "csv/csv_values.h"
#include "data/app_error.h"
#include "data/change.h"
#include "data/entry_record.h"
#include "data/event_file.h"
#include "data/file_error.h"
#include "data/player_file.h"
#include "data/postcode_file.h"
#include "data/text_compare.h"
#include "data/tourn_file.h"
#include "platform/cp437.h"

namespace kv {

namespace {

// The refusal texts for seeds spell this limit out as 16, so they must change with it.
constexpr int kMaxSeed = 16;
// Sizes the arrays that are indexed by field, which relies on kCount staying the last enumerator.
constexpr size_t kFieldCount = static_cast<size_t>(CsvField::kCount);

// ---------------------------------------------------------------- cells

// The rows of a file with the columns placed.
struct Sheet {
  // Trimmed names as the file gives them, used to name the column in a refusal. Place i here
  // belongs to place i of columns.of_column.
  std::vector<std::string> header;
  CsvColumns columns;
  std::vector<CsvRow> rows;
};

// What a row gives: the register's text of each non-empty cell.
struct Cells {
  int line = 0;
  std::array<std::string, kFieldCount> text;  // code page 437, trimmed
  std::array<bool, kFieldCount> given{};
  bool has(CsvField f) const { return given[static_cast<size_t>(f)]; }
  const std::string& of(CsvField f) const { return text[static_cast<size_t>(f)]; }
};

// Turns a field into the column the user sees, counted from 1. A field that no column holds gives
// column 0, which import_refusal_line leaves out, as when a new player has no sex and the file has
// no such column. With kNone the refusal concerns the whole row.
struct Refusals {
  const Sheet* sheet = nullptr;
  std::vector<ImportRefusal>* out = nullptr;
  void add(int line, CsvField f, std::string reason) const {
    ImportRefusal r;
    r.line = line;
    r.reason = std::move(reason);
    if (f != CsvField::kNone) {
      const int c = sheet->columns.column_of(f);
      r.column = c + 1;
      if (c >= 0 && static_cast<size_t>(c) < sheet->header.size())
        r.column_name = sheet->header[static_cast<size_t>(c)];
    }
    out->push_back(std::move(r));
  }
};

// Strips spaces only, where the function of this name in the header code strips tabs as well.
std::string trim(std::string_view s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  const size_t b = s.find_last_not_of(' ');
  return std::string(s.substr(a, b - a + 1));
}

// Shortens each run of blanks to one, so that names typed with two blanks between words get the
// same key as names with one.
std::string collapse_blanks(std::string_view s) {
  std::string out;
  for (const char c : s) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

// The register's text of each cell of a row; a character the code page
// lacks refuses the row.
bool read_cells(const Sheet& sheet, const CsvRow& row, Cells& cells, const Refusals& refuse) {
  // Fills cells field by field and stops at the first cell that cannot be taken. After a false
  // result cells is only partly filled, and the callers drop the row. A row shorter than the
  // header simply leaves its last fields not given.
  cells.line = row.line;
  for (size_t i = 0; i < row.fields.size(); ++i) {
    // Blank cells beyond the header are passed over, but text there refuses the row, since no
    // field could receive it. The refusal is built by hand because Refusals::add finds its column
    // through a field.
    if (i >= sheet.columns.of_column.size()) {
      if (!trim(row.fields[i]).empty()) {
        ImportRefusal r;
        r.line = row.line;
        r.column = static_cast<int>(i) + 1;
        r.reason = "a cell beyond the columns of the header";
        refuse.out->push_back(std::move(r));
        return false;
      }
      continue;
    }
    const CsvField f = sheet.columns.of_column[i];
    // Tested before the conversion, so a character that code page 437 lacks does no harm in a
    // column that is left out.
    if (f == CsvField::kNone) continue;
    std::string text;
    TextRefusal why;
    if (!utf8_to_register(row.fields[i], text, why)) {
      std::string reason;
      // The line break is tested before the control flag so that it gets its own wording whether
      // or not it is flagged as a control character too.
      if (why.character == "\n" || why.character == "\r") {
        reason = "a line break inside the cell; a field holds one line";
      } else if (why.control) {
        reason = "a control character at character " + std::to_string(why.position) +
                 "; a field holds none";
      } else {
        reason = "\"" + why.character + "\" (character " + std::to_string(why.position) +
                 ") is not in the register's character set (code page 437)";
      }
      refuse.add(row.line, f, reason);
      return false;
    }
    text = trim(text);
    cells.text[static_cast<size_t>(f)] = text;
    // A blank cell counts as not given. In an update such a field keeps its stored value, so an
    // empty cell does not erase anything.
    cells.given[static_cast<size_t>(f)] = !text.empty();
  }
  return true;
}

bool is_name_letter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || cp437_is_accented_letter(c);
}

// Changes one code page 437 byte into one byte, so the length of a text stays the same. An
// accented letter for which the table has no other case is returned as it is.
unsigned char upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  if (cp437_is_accented_letter(c) && !cp437_is_upper(c)) {
    const uint8_t other = cp437_other_case(c);
    if (other != 0) return other;
  }
  return c;
}

// Selects the checks in take_text: surnames, given names and states have limited characters and
// change case, localities only have their blanks collapsed, and kAny text is checked for length
// alone.
enum class TextKind { kSurname, kGivenName, kAny, kState, kLocality };

// The cell as a field of the register holds it, or false with the reason.
template <size_t N>
bool take_text(const std::string& cell, TextKind kind, const char* what, char (&dst)[N],
               std::string& reason) {
  // Works on a copy and fills dst as the last step, so a refused cell leaves the destination
  // untouched. The text is in code page 437, where a byte is a character, so the sizes compared
  // below are character counts.
  std::string t = cell;
  if (kind == TextKind::kSurname || kind == TextKind::kGivenName || kind == TextKind::kLocality)
    t = collapse_blanks(t);
  for (size_t i = 0; i < t.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    switch (kind) {
      case TextKind::kSurname:
      case TextKind::kGivenName:
        if (!is_name_letter(c) && c != ' ' && c != '\'' && c != '-' && c != '.' && c != '`') {
          reason = std::string("\"") + register_to_utf8(t.substr(i, 1)) +
                   "\" is not allowed in a " + what + " (letters, blanks and ' - . `)";
          return false;
        }
        // A surname goes to upper case throughout, a given name only in its first letter:
        // "o'brien" becomes "O'BRIEN", "mary ann" becomes "Mary ann". The character was checked
        // before this, so the refusal shows it as typed.
        if (kind == TextKind::kSurname || i == 0) c = upper(c);
        break;
      case TextKind::kState:
        c = upper(c);
        // The letter is raised first, so "vic" passes as "VIC", while digits, blanks and accented
        // letters are refused.
        if (c < 'A' || c > 'Z') {
          reason = "a state is written in letters (VIC, NSW, ...)";
          return false;
        }
        break;
      case TextKind::kAny:
      case TextKind::kLocality:
        break;
    }
    t[i] = static_cast<char>(c);
  }
  // N counts the terminating zero, so a field of 26 bytes takes 25 characters. The length is
  // tested after the blanks are collapsed, which can make a text fit.
  if (t.size() > N - 1) {
    reason = std::string("longer than the ") + std::to_string(N - 1) + " characters a " + what +
             " holds";
    return false;
  }
  set_text(dst, t);
  return true;
}

// Digits only, at most `max`: the value, or -1.
long digits_value(const std::string& s, long max) {
  // Nine digits give at most 999999999, which fits a 32-bit long, so the sum cannot overflow.
  // Leading zeros are allowed ("0042" is 42); a sign, a blank or a decimal point gives -1, so
  // callers can test for one failure value.
  if (s.empty() || s.size() > 9) return -1;
  long v = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v <= max ? v : -1;
}

// ---------------------------------------------------------------- players

std::string folded(const char* s) {
  // Gives the form used inside the lookup keys; s must end in a zero byte. Both sides of a lookup
  // go through here, so letter case does not separate them.
  std::string out(std::strlen(s), '\0');
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(fold_ascii(s[i]));
  return out;
}

// Surname, given name and birth date, as the register compares them.
std::string name_key(const PlayerRecord& p) {
  // The \x01 bytes keep the parts apart, so that "AB" with "C" and "A" with "BC" give different
  // keys. The birth date goes in as two raw bytes, which may be zero; the key is therefore
  // compared as a std::string and not as a C string. Players of one name without a birth date
  // share a key.
  std::string k = folded(p.sname);
  k += '\x01';
  k += folded(p.gname);
  k += '\x01';
  k += static_cast<char>(p.born & 0xFF);
  k += static_cast<char>(p.born >> 8);
  return k;
}
// With the sex: the register's whole key.
std::string full_key(const PlayerRecord& p) {
  return name_key(p) + '\x01' + folded(p.sex);
}

// Compares exactly, letter case included, where the keys above fold it. The list must cover the
// fields that merged copies: with one missing, a row that changes only that field would count as
// unchanged.
bool same_fields(const PlayerRecord& a, const PlayerRecord& b) {
  return text_of(a.sname) == text_of(b.sname) && text_of(a.gname) == text_of(b.gname) &&
         a.born == b.born && text_of(a.sex) == text_of(b.sex) &&
         text_of(a.addr1) == text_of(b.addr1) && text_of(a.addr2) == text_of(b.addr2) &&
         text_of(a.addr3) == text_of(b.addr3) && text_of(a.state) == text_of(b.state) &&
         a.pcode == b.pcode && a.player_id == b.player_id && text_of(a.rank) == text_of(b.rank) &&
         text_of(a.phone_ah) == text_of(b.phone_ah) && text_of(a.contact1) == text_of(b.contact1) &&
         text_of(a.phone_bh) == text_of(b.phone_bh) && text_of(a.contact2) == text_of(b.contact2);
}

std::string player_name(const PlayerRecord& p) {
  return register_to_utf8(p.sname) + " " + register_to_utf8(p.gname);
}

// Pads to seven digits, so 42 reads 0000042.
std::string id_text(uint32_t id) {
  char b[16];
  std::snprintf(b, sizeof b, "%07u", id);
  return b;
}

// A row of the players' file, its fields as the record holds them.
struct PlayerRow {
  // The record holds a field's default where the row gives nothing, so given must be asked before
  // a value is used: the record alone cannot tell postcode 0 from no postcode.
  int line = 0;
  PlayerRecord rec;
  std::array<bool, kFieldCount> given{};
  bool has(CsvField f) const { return given[static_cast<size_t>(f)]; }
};

// Expects upper case and gives the rank back without leading zeros: "N07" becomes "N7", while "I3"
// and "N21" are refused.
bool valid_rank(const std::string& r, std::string& out) {
  if (r.empty()) {
    out.clear();
    return true;
  }
  const char kind = r[0];
  const long n = digits_value(r.substr(1), 99);
  if ((kind == 'I' && n >= 1 && n <= 2) || (kind == 'N' && n >= 1 && n <= 20)) {
    out = std::string(1, kind) + std::to_string(n);
    return true;
  }
  return false;
}

// The fields of a row; false (refused) when a cell cannot be a field.
bool parse_player(const Cells& c, const CivilDate& today, const Refusals& refuse, PlayerRow& row) {
  using F = CsvField;
  // Checks the cells in a fixed order and stops at the first bad one, so a row gets one refusal
  // from here. A field that passes is marked in row.given, which later steps rely on to tell what
  // the file supplies.
  row.line = c.line;
  PlayerRecord& p = row.rec;
  std::string why;
  // Returns false so that a refusal and the return can stand in one statement.
  const auto fail = [&](F f, std::string reason) {
    refuse.add(c.line, f, std::move(reason));
    return false;
  };
  // A cell that is not given is a success and leaves the field unmarked. The field is marked only
  // after take_text has stored it.
  const auto text = [&](F f, TextKind kind, const char* what, auto& dst) {
    if (!c.has(f)) return true;
    if (!take_text(c.of(f), kind, what, dst, why)) return fail(f, why);
    row.given[static_cast<size_t>(f)] = true;
    return true;
  };
  if (!text(F::kSurname, TextKind::kSurname, "surname", p.sname)) return false;
  if (!text(F::kGivenName, TextKind::kGivenName, "given name", p.gname)) return false;
  if (c.has(F::kBorn)) {
    // The cells are in code page 437, so the text is turned back into UTF-8 for the date reader
    // and for the message. The caller passes one value of today, so all rows are judged by the
    // same day.
    const DateRefusal r = parse_birth_date(register_to_utf8(c.of(F::kBorn)), today, p.born);
    if (r != DateRefusal::kNone)
      return fail(F::kBorn, date_refusal_text(r, register_to_utf8(c.of(F::kBorn))));
    row.given[static_cast<size_t>(F::kBorn)] = true;
  }
  if (c.has(F::kSex)) {
    std::string s = c.of(F::kSex);
    // Raised to upper case first, so "female", "Female" and "f" all end as "F".
    for (char& ch : s) ch = static_cast<char>(upper(static_cast<unsigned char>(ch)));
    if (s == "MALE") s = "M";
    if (s == "FEMALE") s = "F";
    if (s != "M" && s != "F")
      return fail(F::kSex, "\"" + register_to_utf8(c.of(F::kSex)) + "\" is neither M nor F");
    set_text(p.sex, s);
    row.given[static_cast<size_t>(F::kSex)] = true;
  }
  // Address lines, and a locality in the first line after them that the
  // row leaves empty.
  if (!text(F::kAddress1, TextKind::kAny, "address line", p.addr1)) return false;
  if (!text(F::kAddress2, TextKind::kAny, "address line", p.addr2)) return false;
  if (!text(F::kAddress3, TextKind::kAny, "address line", p.addr3)) return false;
  if (c.has(F::kLocality)) {
    char* lines[] = {p.addr1, p.addr2, p.addr3};
    const F fields[] = {F::kAddress1, F::kAddress2, F::kAddress3};
    int last = -1;
    for (int i = 0; i < 3; ++i)
      if (row.has(fields[i])) last = i;
    if (last == 2) return fail(F::kLocality, "the three address lines are taken already");
    // The size sets the length limit in take_text, here 25 characters, and the number of bytes
    // copied below. It must not exceed the size of an address field, or memcpy would write past
    // it.
    char line[26];
    if (!take_text(c.of(F::kLocality), TextKind::kLocality, "address line", line, why))
      return fail(F::kLocality, why);
    std::memcpy(lines[last + 1], line, sizeof line);
    row.given[static_cast<size_t>(fields[last + 1])] = true;
  }
  if (!text(F::kState, TextKind::kState, "state", p.state)) return false;
  if (c.has(F::kPostcode)) {
    const long v = digits_value(c.of(F::kPostcode), 9999);
    if (v < 0) return fail(F::kPostcode, "a postcode is a number from 0 to 9999");
    // The limit of 9999 keeps the value within 16 bits. A postcode of 0 counts as given, so in an
    // update it replaces the stored postcode by none.
    p.pcode = static_cast<int16_t>(v);
    row.given[static_cast<size_t>(F::kPostcode)] = true;
  }
  if (c.has(F::kPlayerId)) {
    const long v = digits_value(c.of(F::kPlayerId), 9999999);
    if (v < 0) return fail(F::kPlayerId, "an ID number is a number from 0 to 9999999");
    p.player_id = static_cast<uint32_t>(v);
    // ID 0 means no ID and is treated as an empty cell: the row is matched by name, and a stored
    // ID stays as it is.
    row.given[static_cast<size_t>(F::kPlayerId)] = v != 0;
  }
  if (c.has(F::kRank)) {
    std::string r = c.of(F::kRank);
    for (char& ch : r) ch = static_cast<char>(upper(static_cast<unsigned char>(ch)));
    std::string rank;
    if (!valid_rank(r, rank)) return fail(F::kRank, "a rank is I1, I2 or N1 to N20");
    set_text(p.rank, rank);
    row.given[static_cast<size_t>(F::kRank)] = true;
  }
  if (!text(F::kPhoneAh, TextKind::kAny, "phone number", p.phone_ah)) return false;
  if (!text(F::kContact1, TextKind::kAny, "contact", p.contact1)) return false;
  if (!text(F::kPhoneBh, TextKind::kAny, "phone number", p.phone_bh)) return false;
  if (!text(F::kContact2, TextKind::kAny, "contact", p.contact2)) return false;
  return true;
}

// The record with the row's given fields put in.
PlayerRecord merged(const PlayerRecord& base, const PlayerRow& row) {
  using F = CsvField;
  // Starts from the base so that fields the row does not give, and those the import does not
  // handle such as rec_no, keep their values. For a new player the base is an empty record.
  PlayerRecord p = base;
  const PlayerRecord& r = row.rec;
  // Source and destination are the same member of two PlayerRecords, so sizeof dst fits both.
  // Passing two different members would break that.
  const auto put = [&](F f, auto& dst, const auto& src) {
    if (row.has(f)) std::memcpy(&dst, &src, sizeof dst);
  };
  put(F::kSurname, p.sname, r.sname);
  put(F::kGivenName, p.gname, r.gname);
  put(F::kBorn, p.born, r.born);
  put(F::kSex, p.sex, r.sex);
  put(F::kAddress1, p.addr1, r.addr1);
  put(F::kAddress2, p.addr2, r.addr2);
  put(F::kAddress3, p.addr3, r.addr3);
  put(F::kState, p.state, r.state);
  put(F::kPostcode, p.pcode, r.pcode);
  put(F::kPlayerId, p.player_id, r.player_id);
  put(F::kRank, p.rank, r.rank);
  put(F::kPhoneAh, p.phone_ah, r.phone_ah);
  put(F::kContact1, p.contact1, r.contact1);
  put(F::kPhoneBh, p.phone_bh, r.phone_bh);
  put(F::kContact2, p.contact2, r.contact2);
  return p;
}

// Takes the list by value because it sorts it: 7, 3 and 5 read "3, 5 and 7".
std::string numbers_text(std::vector<int> numbers) {
  std::sort(numbers.begin(), numbers.end());
  std::string s;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) s += i + 1 == numbers.size() ? " and " : ", ";
    s += std::to_string(numbers[i]);
  }
  return s;
}

// The register's players as the import sees them.
struct Register {
  // Together with the maps below this follows the plan as rows are matched, so a later row sees
  // the changes of the earlier ones before anything is written. A positive number is a player of
  // the register and indexes players; a negative one is a planned addition and has no place there.
  std::vector<PlayerRecord> players;  // by number; rec_no 0 where none
  std::unordered_map<uint32_t, std::vector<int>> by_id;
  std::unordered_map<std::string, std::vector<int>> by_name;
  std::unordered_map<std::string, int> by_key;  // whole key -> number (negative: a planned add)
  // The count at load time. Planned additions are not in it, so the capacity check adds them
  // itself.
  int live = 0;

  bool load() {
    int last = 0;
    for (const IndexEntry& e : player_index()) last = std::max(last, int{e.number});
    // One place more than the highest number, so that a player's number is its index and place 0
    // stays empty.
    players.assign(static_cast<size_t>(last) + 1, PlayerRecord{});
    by_id.reserve(static_cast<size_t>(last));
    by_name.reserve(static_cast<size_t>(last));
    by_key.reserve(static_cast<size_t>(last) * 2);
    const bool ok = player_scan(last, [&](int number, ConstBytes bytes) {
      // Numbers outside the range have no place in players and are passed over.
      if (number < 1 || number > last) return true;
      players[static_cast<size_t>(number)] = decode_player(bytes);
      return true;
    });
    // Only the players the index holds are live.
    for (const IndexEntry& e : player_index()) {
      const PlayerRecord& p = players[e.number];
      // A record whose own number differs from its index entry means that the index and the file
      // disagree. Loading then fails, and the import stops before it matches any row.
      if (p.rec_no != e.number) return false;
      add(p, e.number);
    }
    live = static_cast<int>(player_index().size());
    return ok;
  }
  // Enters a record into the maps only. The caller sets its place in players, and for a planned
  // addition there is none.
  void add(const PlayerRecord& p, int number) {
    if (p.player_id != 0) by_id[p.player_id].push_back(number);
    by_name[name_key(p)].push_back(number);
    by_key[full_key(p)] = number;
  }
  // The record must have the values it was added with, because the keys are worked out from it
  // again. A list that becomes empty stays in its map, so a lookup must treat an empty list as no
  // match.
  void remove(const PlayerRecord& p, int number) {
    const auto drop = [number](std::vector<int>& v) {
      v.erase(std::remove(v.begin(), v.end(), number), v.end());
    };
    if (p.player_id != 0) drop(by_id[p.player_id]);
    drop(by_name[name_key(p)]);
    by_key.erase(full_key(p));
  }
};

struct PlannedUpdate {
  PlayerRecord rec;
  // True when the surname, given name, birth date or sex changes the player's place in the key
  // order; the write then goes through player_rekey instead of player_update.
  bool rekey = false;
};

// Works in four steps: parse the rows, refuse those that are one player twice in the file, match
// the rest against the register, and write the planned changes. Matching changes only the copy in
// Register, so a dry run can stop after it with the same counts and refusals.
void import_players(const Sheet& sheet, const ImportOptions& opt, const ImportProgress& progress,
                    ImportReport& report) {
  using F = CsvField;
  const Refusals refuse{&sheet, &report.refusals};
  const CivilDate today = civil_today();
  std::vector<PlayerRow> rows;
  rows.reserve(sheet.rows.size());
  for (const CsvRow& raw : sheet.rows) {
    Cells cells;
    PlayerRow row;
    // A row that cannot be parsed is dropped here and takes no part in the search for doubles, so
    // it does not cause the refusal of a good row.
    if (read_cells(sheet, raw, cells, refuse) && parse_player(cells, today, refuse, row))
      rows.push_back(row);
  }
  // Two rows of the file that are the same player: every one of them is
  // refused, naming the first.
  std::vector<bool> refused(rows.size(), false);
  {
    std::unordered_map<uint32_t, size_t> first_id;
    std::unordered_map<std::string, std::vector<size_t>> first_name;
    std::vector<int> same_as(rows.size(), 0);
    for (size_t i = 0; i < rows.size(); ++i) {
      const PlayerRow& r = rows[i];
      if (r.rec.player_id != 0) {
        // emplace keeps the first row of an ID, so later ones are compared with that row.
        const auto [it, fresh] = first_id.emplace(r.rec.player_id, i);
        if (!fresh) {
          same_as[i] = rows[it->second].line;
          if (same_as[it->second] == 0) same_as[it->second] = -1;
        }
      }
      if (r.has(F::kSurname) && r.has(F::kGivenName) && same_as[i] <= 0) {
        // One name and birth date, and one sex where both rows give it.
        std::vector<size_t>& earlier = first_name[name_key(r.rec)];
        for (const size_t j : earlier) {
          if (r.has(F::kSex) && rows[j].has(F::kSex) && r.rec.sex[0] != rows[j].rec.sex[0])
            continue;
          same_as[i] = rows[j].line;
          if (same_as[j] == 0) same_as[j] = -1;
          break;
        }
        // A name can have several rows here, one for each sex, so a further row is compared with
        // each of them.
        earlier.push_back(i);
      }
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      if (same_as[i] == 0) continue;
      refused[i] = true;
      if (same_as[i] > 0) {
        refuse.add(rows[i].line, F::kNone,
                   "the same player as line " + std::to_string(same_as[i]) +
                       " (one ID, or one name and birth date); neither is taken");
      } else {
        refuse.add(rows[i].line, F::kNone,
                   "the same player as a later line of the file; neither is taken");
      }
    }
  }

  Register reg;
  if (!reg.load()) {
    report.write_failed = true;
    report.failure = "the player file cannot be read whole";
    return;
  }
  const bool state_column = sheet.columns.has(F::kState);
  std::vector<PlannedUpdate> updates;
  std::vector<PlayerRecord> adds;
  std::unordered_map<int, int> matched_by;  // player -> line of the row matched to it
  for (size_t i = 0; i < rows.size(); ++i) {
    // The callback may be empty. It is called for the first row and each 1024th after it, and the
    // call after the loop reports the end.
    if (progress && i % 1024 == 0) progress("matching", i, rows.size());
    if (refused[i]) continue;
    PlayerRow& row = rows[i];
    const int line = row.line;
    // The state of the postcode, as the player screen fills it in: where
    // the file has no state column, and for a new player whose state cell
    // is empty.
    const bool state_of_postcode = row.has(F::kPostcode) && !row.has(F::kState);
    // Where the file has a state column but the cell is empty, nothing is filled in here, so an
    // update keeps the stored state. The flag keeps its value after given is set, and the adding
    // step below uses it.
    if (state_of_postcode && !state_column) {
      set_text(row.rec.state, postcode_state(row.rec.pcode));
      row.given[static_cast<size_t>(F::kState)] = true;
    }
    const std::vector<int>* candidates = nullptr;
    // An ID decides alone: when the register lacks it, the name is not tried and the row goes on
    // as a new player. If that name, birth date and sex exist under another ID, the key check
    // before the addition refuses the row and shows that ID.
    if (row.rec.player_id != 0) {
      const auto it = reg.by_id.find(row.rec.player_id);
      if (it != reg.by_id.end()) candidates = &it->second;
    } else if (row.has(F::kSurname) && row.has(F::kGivenName)) {
      const auto it = reg.by_name.find(name_key(row.rec));
      if (it != reg.by_name.end()) candidates = &it->second;
    }
    std::vector<int> found;
    // Copied so that the steps below can narrow the list without changing the register's own.
    if (candidates != nullptr) found = *candidates;
    if (found.size() > 1 && row.rec.player_id != 0 && row.has(F::kSurname) &&
        row.has(F::kGivenName)) {
      // An ID the register gives to several players: the one of them with
      // the row's name and birth date, if there is exactly one.
      std::vector<int> named;
      const std::string key = name_key(row.rec);
      for (const int n : found) {
        // Planned additions have negative numbers and no place in players, so they must be passed
        // over before indexing.
        if (n > 0 && name_key(reg.players[static_cast<size_t>(n)]) == key) named.push_back(n);
      }
      // With no such player, or with several, the whole list stays and the row is refused below
      // with all the numbers.
      if (named.size() == 1) found = named;
    }
    if (found.size() > 1 && row.rec.player_id == 0 && row.has(F::kSex)) {
      // Players of one name and birth date differ in sex: the row's sex
      // tells them apart.
      std::vector<int> same_sex;
      for (const int n : found) {
        if (n > 0 && reg.players[static_cast<size_t>(n)].sex[0] == row.rec.sex[0])
          same_sex.push_back(n);
      }
      // Taken even when it is empty, in which case the row goes on as a new player. A single
      // candidate does not come through here: its sex is not compared, and a different one in the
      // row counts as a change to that player.
      found = same_sex;
    }
    if (found.size() > 1) {
      refuse.add(line, row.rec.player_id != 0 ? F::kPlayerId : F::kNone,
                 std::string("matches players ") + numbers_text(found) +
                     (row.rec.player_id != 0 ? " (one ID number)" : " (one name and birth date)"));
      continue;
    }
    if (found.size() == 1 && found[0] < 0) {
      // Only a planned addition: the same player twice, caught above.
      refuse.add(line, F::kNone, "the same player as an earlier line of the file");
      continue;
    }
    if (found.size() == 1) {
      const int n = found[0];
      // Two rows can reach one player by different ways, one by ID and one by name, which the
      // search within the file does not see. The first keeps the player and the later one is
      // refused.
      if (const auto [it, fresh] = matched_by.emplace(n, line); !fresh) {
        refuse.add(line, F::kNone,
                   "matches player " + std::to_string(n) + ", whom line " +
                       std::to_string(it->second) + " matched already");
        continue;
      }
      const PlayerRecord& base = reg.players[static_cast<size_t>(n)];
      // Names are compared as the register compares them: a cell that
      // differs from the stored name in letter case only leaves it.
      if (row.has(F::kSurname) && compare_folded(row.rec.sname, base.sname) == 0)
        std::memcpy(row.rec.sname, base.sname, sizeof row.rec.sname);
      if (row.has(F::kGivenName) && compare_folded(row.rec.gname, base.gname) == 0)
        std::memcpy(row.rec.gname, base.gname, sizeof row.rec.gname);
      // A separate copy, because base refers into reg.players and must stay as it was for the
      // comparisons below.
      const PlayerRecord next = merged(base, row);
      if (same_fields(next, base)) {
        ++report.unchanged;
        continue;
      }
      if (!opt.update) {
        // A row that differs counts in both numbers, so differing is a part of unchanged, as the
        // summary line words it.
        ++report.unchanged;
        ++report.differing;
        continue;
      }
      PlannedUpdate u{next, player_key_compare(next, base) != 0};
      if (u.rekey) {
        // The map holds the planned state, so a key that an earlier row gave up is free here, and
        // one that an earlier row took is not.
        const auto holder = reg.by_key.find(full_key(next));
        if (holder != reg.by_key.end() && holder->second != n) {
          refuse.add(line, F::kNone,
                     holder->second > 0
                         ? "the new name, birth date and sex are those of player " +
                               std::to_string(holder->second)
                         : "the new name, birth date and sex are those of a player this file adds");
          continue;
        }
      }
      // The order matters: base refers to the place that is overwritten two lines below, and
      // remove needs the old values to find the old keys.
      reg.remove(base, n);
      reg.add(next, n);
      reg.players[static_cast<size_t>(n)] = next;
      updates.push_back(u);
      ++report.updated;
      continue;
    }
    // A new player.
    const F needed[] = {F::kSurname, F::kGivenName, F::kSex};
    bool whole = true;
    // Stops at the first missing field, so the row gets one refusal even when several are missing.
    for (const F f : needed) {
      if (!row.has(f)) {
        refuse.add(line, f, std::string("no ") + csv_field_name(f) + " to add the player with");
        whole = false;
        break;
      }
    }
    if (!whole) continue;
    // Built on an empty record, so fields that the file does not give start at their defaults.
    PlayerRecord rec = merged(PlayerRecord{}, row);
    if (state_of_postcode) set_text(rec.state, postcode_state(rec.pcode));
    const auto holder = reg.by_key.find(full_key(rec));
    if (holder != reg.by_key.end()) {
      const int n = holder->second;
      std::string who = n > 0 ? "player " + std::to_string(n) : "a player this file adds";
      if (n > 0 && reg.players[static_cast<size_t>(n)].player_id != 0)
        who += " (ID " + id_text(reg.players[static_cast<size_t>(n)].player_id) + ")";
      refuse.add(line, F::kNone, who + " has this name, birth date and sex");
      continue;
    }
    // Additions planned so far count as taken places. The message spells the capacity out, so it
    // must change with kPlayerCapacity.
    if (reg.live + static_cast<int>(adds.size()) >= kPlayerCapacity) {
      refuse.add(line, F::kNone, "the register is full (30000 players)");
      continue;
    }
    // Worked out before the record is appended, so the first addition is -1 and the second -2.
    // Zero is not used, because the tests above take only negative numbers for additions.
    reg.add(rec, -static_cast<int>(adds.size()) - 1);
    adds.push_back(rec);
    ++report.added;
  }
  if (progress) progress("matching", rows.size(), rows.size());
  // No change is opened for a dry run or an empty plan. The counts in the report then tell what
  // would be done.
  if (opt.dry_run || (updates.empty() && adds.empty())) return;

  DataChange change;
  bool ok = true;
  // Updates go in the order of planning and before the additions, because a later row may use a
  // name that an earlier update gave up. The loop ends at the first failure.
  for (size_t i = 0; i < updates.size() && ok; ++i) {
    if (progress && i % 1024 == 0) progress("writing", i, updates.size() + adds.size());
    const PlannedUpdate& u = updates[i];
    ok = (u.rekey ? player_rekey(u.rec) : player_update(u.rec)) != 0;
  }
  // Fewer records added than asked for counts as a failure of the whole run.
  if (ok && !adds.empty()) ok = player_add_many(adds) == static_cast<int>(adds.size());
  if (progress) progress("writing", updates.size() + adds.size(), updates.size() + adds.size());
  // After a failed write commit is not called, and the change ends without it.
  if (!ok || !change.commit()) {
    report.write_failed = true;
    report.failure = "the register could not be written; nothing was changed";
  }
}

// ---------------------------------------------------------------- localities

void import_postcodes(const Sheet& sheet, const ImportOptions& opt, const ImportProgress& progress,
                      ImportReport& report) {
  using F = CsvField;
  // Follows the steps of the players' import in a simpler form: all three cells are required, and
  // a locality has no ID. Rows are checked first, doubles within the file are refused, and the
  // rest become additions or updates.
  const Refusals refuse{&sheet, &report.refusals};
  struct Row {
    int line;
    PostcodeRecord rec;
  };
  std::vector<Row> rows;
  for (const CsvRow& raw : sheet.rows) {
    Cells c;
    if (!read_cells(sheet, raw, c, refuse)) continue;
    Row row{raw.line, {}};
    std::string why;
    bool whole = true;
    for (const F f : {F::kLocality, F::kState, F::kPostcode}) {
      if (!c.has(f)) {
        refuse.add(raw.line, f, std::string("no ") + csv_field_name(f));
        whole = false;
        break;
      }
    }
    if (!whole) continue;
    if (!take_text(c.of(F::kLocality), TextKind::kLocality, "locality", row.rec.locality, why)) {
      refuse.add(raw.line, F::kLocality, why);
      continue;
    }
    if (!take_text(c.of(F::kState), TextKind::kState, "state", row.rec.state, why) ||
        !is_state_code(text_of(row.rec.state))) {
      refuse.add(raw.line, F::kState, "a state is one of ACT, NSW, NT, QLD, SA, TAS, VIC, WA");
      continue;
    }
    const long code = digits_value(c.of(F::kPostcode), 9999);
    // Malformed cells come back as -1, so this one test covers them as well as numbers that are
    // too low.
    if (code < 800) {
      refuse.add(raw.line, F::kPostcode, "a postcode is a number from 800 to 9999");
      continue;
    }
    row.rec.postcode = static_cast<int16_t>(code);
    rows.push_back(row);
  }
  std::map<std::string, size_t> first;
  // The same marks as for players: 0 for no double, the earlier line for a later row, and -1 for
  // the first of them.
  std::vector<int> same_as(rows.size(), 0);
  // Letter case is folded, so "Carlton" and "CARLTON" with one state and postcode are the same
  // locality. One name with two postcodes gives two keys.
  const auto key_of = [](const PostcodeRecord& r) {
    return folded(r.locality) + '\x01' + folded(r.state) + '\x01' + std::to_string(r.postcode);
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto [it, fresh] = first.emplace(key_of(rows[i].rec), i);
    if (!fresh) {
      same_as[i] = rows[it->second].line;
      if (same_as[it->second] == 0) same_as[it->second] = -1;
    }
  }
  std::vector<PostcodeRecord> adds;
  std::vector<PostcodeRecord> updates;
  const int live = static_cast<int>(postcode_index().size());
  for (size_t i = 0; i < rows.size(); ++i) {
    if (progress && i % 1024 == 0) progress("matching", i, rows.size());
    const Row& row = rows[i];
    if (same_as[i] != 0) {
      refuse.add(
          row.line, F::kNone,
          same_as[i] > 0
              ? "the same locality as line " + std::to_string(same_as[i]) + "; neither is taken"
              : "the same locality as a later line of the file; neither is taken");
      continue;
    }
    const int n = postcode_find(row.rec);
    if (n > 0) {
      const PostcodeRecord* old = postcode_get(n);
      // The texts are compared exactly, so even a difference in letter case counts as differing
      // and is written only with the update option.
      if (old != nullptr && text_of(old->locality) == text_of(row.rec.locality) &&
          text_of(old->state) == text_of(row.rec.state)) {
        ++report.unchanged;
      } else if (!opt.update) {
        ++report.unchanged;
        ++report.differing;
      } else {
        PostcodeRecord u = row.rec;
        // The row's record has no number of its own; the one found tells postcode_update which
        // record to replace.
        u.number = static_cast<int16_t>(n);
        updates.push_back(u);
        ++report.updated;
      }
      continue;
    }
    // Planned additions count as taken places. The message spells the capacity out and must change
    // with kPostcodeCapacity.
    if (live + static_cast<int>(adds.size()) >= kPostcodeCapacity) {
      refuse.add(row.line, F::kNone, "the postcode file is full (10000 localities)");
      continue;
    }
    adds.push_back(row.rec);
    ++report.added;
  }
  if (progress) progress("matching", rows.size(), rows.size());
  if (opt.dry_run || (adds.empty() && updates.empty())) return;
  DataChange change;
  bool ok = true;
  // After the first failure the remaining updates are not tried, because ok stands before the
  // call.
  for (const PostcodeRecord& u : updates) ok = ok && postcode_update(u) != 0;
  if (ok && !adds.empty()) ok = postcode_add_many(adds) == static_cast<int>(adds.size());
  if (!ok || !change.commit()) {
    report.write_failed = true;
    report.failure = "the postcode file could not be written; nothing was changed";
  }
}

// ---------------------------------------------------------------- entries

// Finds a player of the register by ID, or by name and birth date.
struct PlayerFinder {
  // Must be loaded before find is called. No additions are planned here, so all numbers in it are
  // those of stored players.
  Register reg;
  // The player's number; 0 with the reason when there is none or more.
  int find(uint32_t id, const PlayerRecord* name, std::string& why) const {
    // With an ID the name is not looked at; without one, name must not be null. The reason is set
    // only when the result is 0.
    const std::vector<int>* found = nullptr;
    if (id != 0) {
      const auto it = reg.by_id.find(id);
      if (it != reg.by_id.end()) found = &it->second;
    } else {
      const auto it = reg.by_name.find(name_key(*name));
      if (it != reg.by_name.end()) found = &it->second;
    }
    if (found == nullptr || found->empty()) {
      why = id != 0 ? "no player of the register has ID " + id_text(id)
                    : "no player of the register is " + player_name(*name) +
                          (name->born != 0 ? ", born " + std::string(date_text(name->born))
                                           : ", without a birth date");
      return 0;
    }
    // Entry rows have no sex column to tell two players of one name and birth date apart, so such
    // a row has to give the ID.
    if (found->size() > 1) {
      why = "matches players " + numbers_text(*found);
      return 0;
    }
    return found->front();
  }
};

// Adds entries row by row as it reads them, instead of planning first, and gives out the seeds in
// a second pass when all rows are in. Both passes belong to one change, so a failure in the seeds
// also drops the entries.
void import_entries(const Sheet& sheet, const ImportOptions& opt, const ImportProgress& progress,
                    ImportReport& report) {
  using F = CsvField;
  const Refusals refuse{&sheet, &report.refusals};
  const CivilDate today = civil_today();
  EventRecord event;
  event.number = static_cast<int16_t>(opt.event);
  if (!event_get(event)) {
    // csv_import has set this to true already; taking it back makes the exit status 1 and lets the
    // problems stand as the result.
    report.ran = false;
    report.problems.push_back(app_error_text(AppError::kNoSuchEvent));
    return;
  }
  const bool doubles = event.type[0] == 'D';
  // Checked here and not with the header, because only the event tells whether partners are
  // needed. A partner ID column is enough, as are both name columns together.
  if (doubles && !sheet.columns.has(F::kPartnerId) &&
      !(sheet.columns.has(F::kPartnerSurname) && sheet.columns.has(F::kPartnerGivenName))) {
    report.ran = false;
    report.problems.push_back(
        "event " + std::to_string(opt.event) +
        " is a doubles event: the file needs partner_id, or partner_surname and "
        "partner_given_name");
    return;
  }
  PlayerFinder finder;
  if (!finder.reg.load()) {
    report.write_failed = true;
    report.failure = "the player file cannot be read whole";
    return;
  }
  struct Entered {
    int line;
    int player;
    int seed;
  };
  // Holds only rows that were entered and have a seed, so a refused row does not keep its seed
  // from a later one.
  std::vector<Entered> seeded;
  // Every row goes through the entry rules in turn, inside one change; a
  // dry run abandons it.
  DataChange change;
  for (size_t i = 0; i < sheet.rows.size(); ++i) {
    if (progress && i % 256 == 0) progress("entering", i, sheet.rows.size());
    const CsvRow& raw = sheet.rows[i];
    Cells c;
    if (!read_cells(sheet, raw, c, refuse)) continue;
    // The player and the partner, each by ID or by name and birth date.
    struct Side {
      F id, surname, given, born;
    };
    const Side sides[] = {
        {F::kPlayerId, F::kSurname, F::kGivenName, F::kBorn},
        {F::kPartnerId, F::kPartnerSurname, F::kPartnerGivenName, F::kPartnerBorn}};
    // The second number stays 0 for singles, where no partner is looked up.
    int numbers[2] = {0, 0};
    bool whole = true;
    for (int s = 0; s < 2 && whole; ++s) {
      const Side& side = sides[s];
      // A birth date alone does not count as naming somebody. For the first side an empty answer
      // is not handled here but falls to the name check below, which refuses the row.
      const bool any = c.has(side.id) || c.has(side.surname) || c.has(side.given);
      if (s == 1 && !any) {
        if (doubles) {
          refuse.add(raw.line, F::kNone, "a doubles entry needs a partner");
          whole = false;
        }
        break;
      }
      if (s == 1 && !doubles) {
        refuse.add(raw.line, side.id, "a singles event takes no partner");
        whole = false;
        break;
      }
      uint32_t id = 0;
      if (c.has(side.id)) {
        const long v = digits_value(c.of(side.id), 9999999);
        if (v < 0) {
          refuse.add(raw.line, side.id, "an ID number is a number from 0 to 9999999");
          whole = false;
          break;
        }
        id = static_cast<uint32_t>(v);
      }
      PlayerRecord name;
      std::string why;
      // An ID cell of 0 is treated like an empty one, so the player is then looked for by name.
      if (id == 0) {
        if (!c.has(side.surname) || !c.has(side.given)) {
          // Points at the cell that is missing: the surname if it is not there, else the given
          // name.
          refuse.add(raw.line, c.has(side.surname) ? side.given : side.surname,
                     "no ID number, and no surname and given name to find the player by");
          whole = false;
          break;
        }
        if (!take_text(c.of(side.surname), TextKind::kSurname, "surname", name.sname, why)) {
          refuse.add(raw.line, side.surname, why);
          whole = false;
          break;
        }
        if (!take_text(c.of(side.given), TextKind::kGivenName, "given name", name.gname, why)) {
          refuse.add(raw.line, side.given, why);
          whole = false;
          break;
        }
        if (c.has(side.born)) {
          const std::string b = register_to_utf8(c.of(side.born));
          const DateRefusal r = parse_birth_date(b, today, name.born);
          if (r != DateRefusal::kNone) {
            refuse.add(raw.line, side.born, date_refusal_text(r, b));
            whole = false;
            break;
          }
        }
      }
      numbers[s] = finder.find(id, &name, why);
      if (numbers[s] == 0) {
        refuse.add(raw.line, id != 0 ? side.id : F::kNone, why);
        whole = false;
      }
    }
    if (!whole) continue;
    int seed = 0;
    if (c.has(F::kSeed)) {
      const long v = digits_value(c.of(F::kSeed), kMaxSeed);
      // Malformed cells and numbers above 16 come back as -1, so this test covers them along with
      // 0.
      if (v < 1) {
        refuse.add(raw.line, F::kSeed, "a seed is a number from 1 to 16");
        continue;
      }
      seed = static_cast<int>(v);
      const auto taken = std::find_if(seeded.begin(), seeded.end(),
                                      [seed](const Entered& e) { return e.seed == seed; });
      if (taken != seeded.end()) {
        refuse.add(
            raw.line, F::kSeed,
            "seed " + std::to_string(seed) + " is line " + std::to_string(taken->line) + "'s");
        continue;
      }
    }
    const AppError rc = event_add_entry(opt.event, numbers[0], numbers[1]);
    if (rc != AppError::kOk) {
      refuse.add(raw.line, F::kNone, app_error_text(rc));
      continue;
    }
    ++report.added;
    // Stored after the entry was accepted, with the first player's number, by which the second
    // pass finds the entry again.
    if (seed != 0) seeded.push_back({raw.line, numbers[0], seed});
  }
  if (progress) progress("entering", sheet.rows.size(), sheet.rows.size());
  if (!seeded.empty()) {
    // Seeds, as the seeding screen gives them: each to its entry, none
    // held twice, none above the number of entries.
    EventRecord e;
    // The event is read afresh because the additions above have changed it; the number of entries
    // tested below must include them.
    e.number = static_cast<int16_t>(opt.event);
    DrawData d;
    bool ok = event_get(e) && event_load_draw(e, d);
    std::vector<EntryRecord> list;
    // The draw holds its entries as packed records of kEntryRecordSize bytes. They are decoded in
    // order, and place i of the list is written back to record i below.
    for (int i = 0; ok && i < d.main_count; ++i)
      list.push_back(decode_entry(
          ConstBytes(d.main).subspan(size_t(i) * kEntryRecordSize).first<kEntryRecordSize>()));
    for (const Entered& s : seeded) {
      // The entry itself stays, only its seed is dropped. Such a row counts both as entered and as
      // refused.
      if (s.seed > e.entries) {
        refuse.add(s.line, F::kSeed,
                   "seed " + std::to_string(s.seed) + " is above the event's " +
                       std::to_string(e.entries) + " entries; entered without it");
        continue;
      }
      for (EntryRecord& en : list) {
        if (en.seed == s.seed) en.seed = 0;  // the seed moves to this entry
      }
      for (EntryRecord& en : list) {
        if (en.player == s.player || en.partner == s.player) en.seed = static_cast<int16_t>(s.seed);
      }
    }
    // Counted again from the whole list, since seeds may have been set before this run and some
    // may have moved to another entry.
    int count = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].seed != 0) ++count;
      encode_entry(list[i], Bytes(d.main).subspan(i * kEntryRecordSize).first<kEntryRecordSize>());
    }
    e.seeds = static_cast<int16_t>(count);
    // Returning here leaves the change without a commit, so the entries added above are not
    // written either.
    if (!ok || !event_save_draw(e, d)) {
      report.write_failed = true;
      report.failure = "the seeds could not be written; nothing was changed";
      return;
    }
  }
  if (opt.dry_run) return;  // the change ends unwritten
  if (!change.commit()) {
    report.write_failed = true;
    report.failure = "the entries could not be written; nothing was changed";
  }
}

}  // namespace

// Reads the whole file before an importer starts, so a malformed line near the end is reported
// with nothing written. A fault in the encoding, the header or the row structure ends the run with
// a problem; a fault in a single row becomes a refusal.
ImportReport csv_import(std::string_view file_bytes, const ImportOptions& options,
                        const ImportProgress& progress) {
  ImportReport report;
  CsvText text;
  std::string error;
  if (!csv_decode(file_bytes, text, error)) {
    report.problems.push_back(error);
    return report;
  }
  report.encoding = text.encoding;
  Sheet sheet;
  CsvReader reader(text.utf8);
  report.separator = reader.separator();
  CsvRow row;
  // next gives false both at the end of the text and on an error, and failed tells the two apart.
  if (!reader.next(row)) {
    report.problems.push_back(reader.failed() ? "line " + std::to_string(reader.error().line) +
                                                    ": " + reader.error().text
                                              : std::string("the file holds no header row"));
    return report;
  }
  sheet.header = row.fields;
  for (std::string& h : sheet.header) h = trim(h);
  sheet.columns = csv_place_columns(sheet.header, options.kind, options.maps);
  if (!sheet.columns.problems.empty()) {
    report.problems = sheet.columns.problems;
    return report;
  }
  size_t since = 0;
  while (reader.next(row)) {
    sheet.rows.push_back(row);
    if (progress && ++since == 1024) {
      since = 0;
      progress("reading", reader.position(), reader.size());
    }
  }
  // Needed after the loop, because an error ends it just as the end of the file does; without this
  // test a file broken halfway would be imported up to that line.
  if (reader.failed()) {
    report.problems.push_back("line " + std::to_string(reader.error().line) + ", column " +
                              std::to_string(reader.error().column) + ": " + reader.error().text);
    return report;
  }
  if (progress) progress("reading", reader.size(), reader.size());
  report.ran = true;
  report.rows = static_cast<int>(sheet.rows.size());
  switch (options.kind) {
    case CsvKind::kPlayers:
      import_players(sheet, options, progress, report);
      break;
    case CsvKind::kPostcodes:
      import_postcodes(sheet, options, progress, report);
      break;
    case CsvKind::kEntries:
      import_entries(sheet, options, progress, report);
      break;
  }
  if (report.write_failed) {
    // Clears what did not reach the files. The refusals stay, since they describe the rows and not
    // the writing.
    report.added = report.updated = 0;
  }
  // Refusals come from separate passes over the rows and are not in line order. The stable sort
  // keeps several for one line in the order they were found.
  std::stable_sort(report.refusals.begin(), report.refusals.end(),
                   [](const ImportRefusal& a, const ImportRefusal& b) { return a.line < b.line; });
  // One row refused once, whatever the count of its reasons.
  int last = -1;
  for (const ImportRefusal& r : report.refusals) {
    if (r.line != last) ++report.refused;
    last = r.line;
  }
  return report;
}

std::string import_refusal_line(const ImportRefusal& r) {
  std::string s = "line " + std::to_string(r.line);
  if (r.column > 0) {
    s += ", column " + std::to_string(r.column);
    if (!r.column_name.empty()) s += " (" + r.column_name + ")";
  }
  return s + ": " + r.reason;
}

// For players it gives, for example, "3 rows: 1 added, 0 updated, 1 unchanged, 1 refused". Entries
// have no updates, so that part is left out for them.
std::string import_summary_line(const ImportReport& r, const ImportOptions& options) {
  const char* what = options.kind == CsvKind::kEntries ? " entered, " : " added, ";
  std::string s = std::to_string(r.rows) + (r.rows == 1 ? " row: " : " rows: ") +
                  std::to_string(r.added) + what;
  if (options.kind != CsvKind::kEntries) {
    s += std::to_string(r.updated) + " updated, " + std::to_string(r.unchanged) + " unchanged";
    if (r.differing > 0)
      s += " (" + std::to_string(r.differing) +
           " of them differ from the file: --update takes them)";
    s += ", ";
  }
  s += std::to_string(r.refused) + " refused";
  if (options.dry_run) s += " (dry run: nothing written)";
  if (r.write_failed) s += " (nothing written)";
  return s;
}

// A failed write is tested first, so it gives 2 even when rows were refused as well. A run that
// did not take place or refused a row gives 1, in a dry run too.
int import_exit_status(const ImportReport& r) {
  if (r.write_failed) return 2;
  if (!r.ran || r.refused > 0) return 1;
  return 0;
}

}  // namespace kv

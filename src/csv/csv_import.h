// Importing spreadsheets into the register: players, localities, and the
// entries of an event.
//
// Players: each row is matched to the register by its ID number where it
// has one, else by surname, given name and birth date (letter case aside).
// A matched player is left as he is, or with `update` given the row's
// non-empty cells field by field (an empty cell never clears a field); an
// unmatched row is added. Two rows that are the same player (one ID, or
// one name and birth date), a row that matches two players, and a row
// whose player would take the name, birth date and sex of another are
// refused. Every cell is checked as the player screen checks what is typed
// (letters of names, lengths, sex M or F, postcode 0 to 9999, ID up to
// 9999999, rank I1, I2 or N1 to N20); a refused cell refuses its row.
//
// Localities: matched by their key (locality, state and postcode, letter
// case aside); a new one is added.
//
// Entries: each row names a player of the register (and for doubles the
// partner) by ID, or by surname, given name and birth date; each is entered
// into the event through the entry rules of the entry screen, which refuse
// a row with their reason. A seed column gives seeds 1 to 16.
//
// The whole import is one change: every row that is taken reaches the disk,
// or none does. A dry run judges every row the same way and writes nothing.
// The data files must be open (for entries, with the tournament current).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "csv/csv_header.h"
#include "csv/csv_reader.h"

namespace kv {

struct ImportOptions {
  CsvKind kind = CsvKind::kPlayers;
  bool dry_run = false;
  bool update = false;
  std::vector<CsvMapping> maps;
  int event = 0;  // entries: the event of the current tournament
};

// One refused row: its line, the column at fault (0 for the row as a
// whole) and why.
struct ImportRefusal {
  int line = 0;
  int column = 0;
  std::string column_name;  // the header's name of that column
  std::string reason;
};

struct ImportReport {
  // False when the file could not be taken at all (unreadable text, a
  // quoting error, columns that cannot be placed): `problems` says why,
  // and nothing was written.
  bool ran = false;
  std::vector<std::string> problems;
  // True when the rows were judged but the change could not be written:
  // `failure` says why, and nothing was written.
  bool write_failed = false;
  std::string failure;
  CsvEncoding encoding = CsvEncoding::kUtf8;
  char separator = ',';
  int rows = 0;
  int added = 0;  // players, localities or entries
  int updated = 0;
  int unchanged = 0;
  int differing = 0;  // of the unchanged: matched, but the row differs (no update asked)
  int refused = 0;
  std::vector<ImportRefusal> refusals;  // in line order
};

// Told how far the import is: the stage ("reading", "matching", "writing"),
// how much of it is done and how much there is.
using ImportProgress = std::function<void(const char* stage, size_t done, size_t total)>;

ImportReport csv_import(std::string_view file_bytes, const ImportOptions& options,
                        const ImportProgress& progress = {});

// "line 7, column 4 (born): ..." or "line 7: ...".
std::string import_refusal_line(const ImportRefusal& r);
// "120 rows: 100 added, 3 updated, 14 unchanged, 3 refused" (with the
// differing among the unchanged, and "(dry run: nothing written)").
std::string import_summary_line(const ImportReport& r, const ImportOptions& options);
// 0 every row taken, 1 rows refused or the file refused, 2 nothing written
// because the change failed.
int import_exit_status(const ImportReport& r);

}  // namespace kv

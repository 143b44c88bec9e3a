// Writing the register out as a spreadsheet: the players in name order, or
// the localities in key order, as CSV in UTF-8 (with a byte order mark, so
// that spreadsheets read its accents right), lines ending in CR LF, and a
// header of the fields' own names, which the import recognises. Birth
// dates are ISO (1990-12-31), ID numbers seven digits, postcodes four.
// What the export writes, imported again, leaves every row unchanged.
#pragma once

#include <string>

#include "csv/csv_header.h"

namespace kv {

// The open player or postcode file as CSV, and how many records it holds
// (the header row aside); kEntries gives nothing.
struct CsvExport {
  std::string text;
  int rows = 0;
};
CsvExport csv_export(CsvKind kind);

}  // namespace kv

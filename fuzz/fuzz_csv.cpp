// Feeds arbitrary bytes to the spreadsheet reader: the encoding found and
// converted, the rows read, the header placed for each kind of import, and
// the cells turned into the register's text and dates. What comes out
// must keep the reader's promises: rows in line order, a quoted field
// written back read again the same, refusals that name a real position.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "csv/csv_header.h"
#include "csv/csv_reader.h"
#include "csv/csv_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kv::CsvText text;
  std::string error;
  if (!kv::csv_decode(bytes, text, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (!kv::is_utf8(text.utf8)) __builtin_trap();
  kv::CsvReader reader(text.utf8);
  kv::CsvRow row;
  int last_line = 0;
  bool header = true;
  while (reader.next(row)) {
    if (row.line < last_line || row.fields.empty()) __builtin_trap();
    last_line = row.line;
    if (header) {
      header = false;
      for (const kv::CsvKind kind :
           {kv::CsvKind::kPlayers, kv::CsvKind::kPostcodes, kv::CsvKind::kEntries}) {
        std::vector<kv::CsvMapping> maps;
        (void)kv::csv_parse_map(row.fields[0], kind, maps, error);
        const kv::CsvColumns c = kv::csv_place_columns(row.fields, kind, maps);
        if (c.of_column.size() != row.fields.size()) __builtin_trap();
        // A field is held by one column at most.
        for (size_t i = 0; i < c.of_column.size(); ++i)
          for (size_t j = i + 1; j < c.of_column.size(); ++j)
            if (c.of_column[i] != kv::CsvField::kNone && c.of_column[i] == c.of_column[j])
              __builtin_trap();
      }
    }
    // Every field, quoted by the writer, reads back as itself.
    std::string line;
    for (size_t i = 0; i < row.fields.size(); ++i)
      line += (i ? std::string(1, reader.separator()) : std::string()) +
              kv::csv_quote(row.fields[i], reader.separator());
    std::vector<kv::CsvRow> back;
    kv::CsvError back_error;
    if (!kv::csv_read_all(line + "\r\n", reader.separator(), back, back_error)) __builtin_trap();
    const bool all_empty = [&] {
      for (const std::string& f : row.fields)
        if (!f.empty()) return false;
      return true;
    }();
    if (!all_empty && (back.size() != 1 || back[0].fields != row.fields)) __builtin_trap();
    for (const std::string& f : row.fields) {
      std::string cp437;
      kv::TextRefusal why;
      if (!kv::utf8_to_register(f, cp437, why) && (why.position < 1 || why.character.empty()))
        __builtin_trap();
      kv::PackedDate d = 0;
      const kv::DateRefusal r = kv::parse_birth_date(f, kv::CivilDate{2026, 6, 15}, d);
      if ((r == kv::DateRefusal::kNone) != (d != 0 || f.empty())) __builtin_trap();
    }
  }
  if (reader.failed() && reader.error().line < 1) __builtin_trap();
  return 0;
}

/*
 * Builds a CSV text from the open register: a header row, then one row for each record reached
 * through the index. The cells of a row are listed by hand in the order in which csv_fields_of
 * gives the names, so the two lists must change together. Text fields are held in code page 437
 * and become UTF-8 before put_row quotes them.
 */
#include "csv/csv_export.h"

#include <cstdio>

#include "csv/csv_reader.h"
#include "csv/csv_values.h"
#include "data/player_file.h"
#include "data/postcode_file.h"

namespace kv {

namespace {

void put_row(std::string& out, const std::vector<std::string>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += csv_quote(fields[i]);
  }
  out += "\r\n";
}

std::string text(std::string_view cp437) {
  return register_to_utf8(cp437);
}

std::string number(const char* format, long v) {
  char b[16];
  std::snprintf(b, sizeof b, format, v);
  return b;
}

}  // namespace

CsvExport csv_export(CsvKind kind) {
  CsvExport made;
  std::string& out = made.text;
  out = "\xEF\xBB\xBF";
  std::vector<std::string> header;
  for (const CsvField f : csv_fields_of(kind)) {
    // Player records have no locality field and their rows hold no cell for it, so a heading here
    // would shift the later cells by one column.
    if (f != CsvField::kLocality || kind == CsvKind::kPostcodes)
      header.push_back(csv_field_name(f));
  }
  // A fresh result is returned because out already holds the byte order mark.
  if (kind == CsvKind::kEntries) return {};
  put_row(out, header);
  if (kind == CsvKind::kPostcodes) {
    for (const IndexEntry& e : postcode_index()) {
      const PostcodeRecord* r = postcode_get(e.number);
      if (r == nullptr) continue;
      put_row(out,
              {text(text_of(r->locality)), text(text_of(r->state)), number("%04ld", r->postcode)});
      ++made.rows;
    }
    return made;
  }
  const CivilDate today = civil_today();
  out.reserve(player_index().size() * 160);
  for (const IndexEntry& e : player_index()) {
    const PlayerRecord* p = player_get(e.number);
    if (p == nullptr) continue;
    // ID 0 and postcode 0 stand for none and give empty cells; ID 42 gives 0000042.
    put_row(out, {p->player_id != 0 ? number("%07ld", long{p->player_id}) : std::string(),
                  text(text_of(p->sname)), text(text_of(p->gname)), birth_date_text(p->born, today),
                  text(text_of(p->sex)), text(text_of(p->addr1)), text(text_of(p->addr2)),
                  text(text_of(p->addr3)), text(text_of(p->state)),
                  p->pcode != 0 ? number("%04ld", p->pcode) : std::string(), text(text_of(p->rank)),
                  text(text_of(p->phone_ah)), text(text_of(p->contact1)),
                  text(text_of(p->phone_bh)), text(text_of(p->contact2))});
    ++made.rows;
  }
  return made;
}

}  // namespace kv

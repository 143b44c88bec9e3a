// A kv tournament as one TODS tournament record.
#pragma once

#include <string>

#include "tods/tods_json.h"

namespace kv {

// Writes tournament t (1..16) of the open data files into doc: the
// tournament, its venues and courts, the players and pairs of its entries,
// its events with entries, seeds and draws, results and schedule. The
// tournament becomes current. False with the reason when it cannot be read.
[[nodiscard]] bool tods_export(int t, Json& doc, std::string& failure);

// The text of a document as kvtods writes it: two-space indents, a line end
// at the end.
std::string tods_text(const Json& doc);

}  // namespace kv

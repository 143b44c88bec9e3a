// Selecting and sorting players with a query: the selection, the list of
// player numbers in result order, lives here from one select_players call to
// the next or to drop_selection.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "data/app_error.h"
#include "query/query.h"

namespace kv {

struct SelectResult {
  int status = 0;  // 0, or -1 with an error
  AppError error = AppError::kOk;
  QueryPosition position;  // where parsing stopped; none for other errors
  bool cancelled = false;  // Esc ended the run (status 0, no list)
};

// Drops any earlier selection, parses the non-empty query lines (none: every
// player in name order) and runs the query over the player file with the
// status box up; Esc pressed during the run ends it with no list.
[[nodiscard]] SelectResult select_players(std::span<const std::string> lines);
// The players of the selection in result order; empty when there is none.
std::span<const int> selected_players();
void drop_selection();

struct QueryRun {
  std::vector<int> players;  // player numbers in result order
  bool cancelled = false;
  AppError error = AppError::kOk;  // kNoMemory when the result cannot be held
  bool on_columns = false;         // answered from the player columns
};
// Runs a parsed query over the open player file: each live player whose
// record can be read is kept when it passes SELECT and fails EXCLUDE; the
// kept players come in name order, then ordered by the SORT keys (equal keys
// keep name order). A query with conditions whose conditions and keys read
// only the fields the player columns hold (data/player_columns.h: state,
// sex, born, pcode, tournaments 1-16) is answered from them, no record
// read, and stop is asked once before it. Otherwise the file is read in
// large blocks, and stop is asked at the first player read and at every
// 20th after it. true from stop ends the run.
[[nodiscard]] QueryRun run_query(const Query& query, const std::function<bool()>& stop);

}  // namespace kv

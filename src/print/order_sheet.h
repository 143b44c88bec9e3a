// The order of play on paper: the day's table of logic/order_of_play.h,
// the courts as columns (as many side by side as the page takes, the rest
// in further blocks) and the times as rows, every cell as the screen shows
// it: the event, round and match, both sides (the winner first, "d" before
// the loser, once played), the score or the clashes the checker warns of.
#pragma once

#include <string>
#include <vector>

#include "logic/order_of_play.h"
#include "print/list_page.h"

namespace kv {

// The lines of a cell.
constexpr int kOrderCellLines = 4;
std::vector<std::string> order_cell_lines(const PlayMatch& m);
// The head of a court's column: "NTH Ct 3", "NTH no court".
std::string order_court_text(const PlayCourt& c);
// The text of a row's time: "10:00", or "then" for matches following on.
std::string order_time_text(const OrderOfPlay& o, const OrderRow& row);

// Prints the order of play of day `day` as one job: 1 when a job ran.
int print_order_of_play(const OrderOfPlay& o, int day, PrintJobStart start = nullptr);

}  // namespace kv

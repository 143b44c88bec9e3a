// Score sheets: for a day of play and a venue (or every venue), every
// unplayed match allocated there that day, in order of time, with room to
// circle the winner and write the court and the score. A side not known
// yet lists every entry that can still arrive there. The "Score Sheets"
// screen chooses the day and the venue.
#pragma once

#include <cstdint>

#include "print/list_page.h"

namespace kv {

// The main-menu entry "Print Score Sheets": 0 at once (with "No Tournament
// selected") when none is current, else 1 when the user leaves with Esc.
int score_sheet_screen();

// Prints the sheets of day `day` (1..99) of the current tournament for
// venue v (0: every stored venue) as one job. Answers 1 when a job ran.
int print_score_sheets(int day, int venue, PrintJobStart start = nullptr);

// Where one match of a sheet stands.
struct SheetItem {
  uint8_t event = 0;
  uint8_t kind = 0;    // 0 main draw, 1 FIC, 2 round robin
  uint16_t where = 0;  // node index; FIC node; group index * 256 + match index
  uint16_t match = 0;  // match number
  uint16_t time = 0;   // PackedTime
  uint16_t court = 0;  // the court allocated, 0 when none
};
// The order the sheet lists its matches in: by time, event and kind; round
// robin matches by number upwards, knockout matches by number downwards.
bool sheet_item_before(const SheetItem& a, const SheetItem& b);

}  // namespace kv

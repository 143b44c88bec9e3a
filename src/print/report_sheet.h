// "Report Sheets": the event report sheets the national points are awarded
// from. For each knockout-style event whose final has a winner, a boxed form
// with the tournament, its date and points category, the event and its age
// group, and one row per player who finished in a counted place (winner,
// runner-up, semi-finalist ...) with the player's particulars; a second
// sheet does the same for the event's FIC once its final has a winner.
#pragma once

#include <span>
#include <string>

#include "data/draw_node.h"
#include "data/event_file.h"
#include "print/list_page.h"

namespace kv {

// Prints the report sheets of event n (0: of every event), main and FIC;
// with fic, the FIC sheet of event n alone. Events not drawn, round robin
// events, draws that cannot be read and draws whose final is undecided are
// passed over. Answers 0 when no job started or the job was stopped, else 1.
int print_report_sheets(int n, bool fic, PrintJobStart start = nullptr);

// Prints the sheet of one tree of event e (its main tree, or with fic its
// FIC tree) through the job in progress, on as many pages as it needs.
// Nodes in heap order, the final's winner at index 0.
void print_report_sheet(const EventRecord& e, bool fic, std::span<const DrawNode> tree);

// The width of every line of the sheet's table, and where its frame
// characters stand.
inline constexpr int kSheetWidth = 117;
inline constexpr int kSheetSeparators[] = {36, 46, 83, 105};

// A line of the table's frame: fill everywhere, left at the left edge,
// separator between the columns, right at the right edge (code page 437).
std::string frame_line(char fill, char left, char separator, char right);

}  // namespace kv

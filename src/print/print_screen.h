// The "Print Event Data" screen: the print options remembered with the
// tournament, the choice of one event, its FIC, or all events, and the menu
// of the per-event reports; and the printing of event draws.
#pragma once

#include <cstdint>

namespace kv {

// The main-menu entry: shows the screen and runs it until Esc. Answers 1
// (the main screen is to be drawn again).
int print_event_data();

// Prints the draws of event n (0: of every drawn event, each with its FIC)
// as one print job; with fic the FIC draw of event n alone. Answers 1 when
// a job ran.
int print_event_draws(int n, bool fic);

// The event pick list the screen's F2 opens: answers the chosen event
// number, plus kPickedFic for its FIC line, or 0. F1 shows the event list
// for looking only. The shell puts the shared lists here.
constexpr int kPickedFic = 256;
using PrintEventPicker = int (*)(const char* typed);
using PrintEventHelp = void (*)();
void set_print_event_lists(PrintEventPicker picker, PrintEventHelp help);

}  // namespace kv

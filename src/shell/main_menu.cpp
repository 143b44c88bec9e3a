/*
 * Runs the main screen: a table of menu lines, each with a handler whose answer steers the loop.
 * run_main_loop lets run_menu choose a line, calls that line's handler and reads the number it
 * gives back: negative ends the loop, zero leaves the screen as it stands, positive has the main
 * screen drawn again. The handlers share one signature so that the tables can point at them, and
 * most pass on the answer of the screen they open. Undo and Redo are no lines of the menu but keys
 * handed to run_menu, and both go through undo_or_redo.
 */
#include "shell/main_menu.h"

#include <string>

#include "admin/event_screen.h"
#include "admin/player_screen.h"
#include "admin/postcode_screen.h"
#include "admin/seeding_screen.h"
#include "admin/tourn_screen.h"
#include "admin/venue_screen.h"
#include "data/change.h"
#include "data/data_files.h"
#include "data/tourn_file.h"
#include "draw/draw_menu.h"
#include "match/advice_labels.h"
#include "match/allocation.h"
#include "match/order_of_play_screen.h"
#include "match/results_screen.h"
#include "match/score_sheet.h"
#include "platform/keys.h"
#include "print/print_screen.h"
#include "query/player_list_screen.h"
#include "ui/help.h"
#include "ui/message.h"
#include "ui/screen.h"

namespace kv {

namespace {

int quit(const FieldEntry&, int) {
  // A negative answer makes run_main_loop return, the same way out as a shut-down request from
  // run_menu.
  return -1;
}

int tournament_details(const FieldEntry&, int) {
  return tournament_screen();
}
int event_details(const FieldEntry&, int) {
  return event_screen();
}
int venue_details(const FieldEntry&, int) {
  return venue_screen();
}
int player_details(const FieldEntry&, int) {
  player_screen(nullptr, nullptr);
  // Answers 1 whatever was done in the player screen, so the main screen is always drawn again
  // after it.
  return 1;
}
int player_seeding(const FieldEntry&, int) {
  return seeding_screen();
}
int match_allocation(const FieldEntry&, int) {
  return allocation_screen();
}
int match_results(const FieldEntry&, int) {
  return results_screen();
}
int order_of_play(const FieldEntry&, int) {
  return order_of_play_screen();
}
int player_mailing_list(const FieldEntry&, int) {
  return player_list_screen();
}
int draw_events(const FieldEntry&, int) {
  return run_draw_menu();
}
int print_event_data(const FieldEntry&, int) {
  // The kv:: is needed: this handler has the same name as the print screen's function, and without
  // it the name would find the handler itself, which takes two arguments.
  return kv::print_event_data();
}
int print_advice_labels(const FieldEntry&, int) {
  return advice_label_screen();
}
int print_score_sheets(const FieldEntry&, int) {
  return score_sheet_screen();
}
int postcodes(const FieldEntry&, int) {
  return postcodes_screen();
}

// Undo and Redo: the change's line is shown and asked about first. An
// undo is the data files' own change; what the screens hold is read again.
int undo_or_redo(bool undo) {
  // An empty line means that there is no change to go back or forward to, so the question is not
  // asked.
  const std::string line = undo ? history_next_undo(data_dir()) : history_next_redo(data_dir());
  if (line.empty()) {
    show_message(undo ? "No change to undo" : "No change to redo");
    return 0;
  }
  const std::string question = std::string(undo ? "Undo " : "Redo ") + line + " (Y/N) ?";
  // The answer is the place of the key in the string, counted from 0: Esc 0, N 1, Y 2. Only Y goes
  // on.
  if (ask(question, "\33NY") != 2) return 0;
  std::string done, reason;
  switch (undo ? data_undo(done, reason) : data_redo(done, reason)) {
    case UndoResult::kDone:
      // The change may have altered the tournament named in the header, so the title is taken
      // afresh from the working record, or cleared when no tournament is current.
      set_header_title(tourn_current() != 0 ? tourn_working().title : "", tourn_current() != 0);
      show_message(std::string(undo ? "Undone: " : "Redone: ") + done);
      return 1;
    case UndoResult::kNothing:
      show_message(undo ? "No change to undo" : "No change to redo");
      return 0;
    case UndoResult::kNotKept:
      // done names the change here too, although nothing was undone or redone.
      show_message("Too large to undo: " + done);
      return 0;
    case UndoResult::kChanged:
      show_message("Can't " + std::string(undo ? "undo" : "redo") + ": " + reason);
      return 0;
    case UndoResult::kFailed:
      return 1;  // the file error has been shown
  }
  return 0;
}
int undo_change(const FieldEntry&, int) {
  return undo_or_redo(true);
}
int redo_change(const FieldEntry&, int) {
  return undo_or_redo(false);
}

// The keys the main menu handles itself, named in its help (Esc ?, F1) and
// on its bottom line.
constexpr ScreenKey kMainKeys[] = {
    {key::Undo, undo_change, "Undo the last change: the files as they were before it"},
    {key::Redo, redo_change, "Redo the change last undone"},
    {0, nullptr, nullptr},
};

// clang-format off
constexpr BoxEntry kMainBoxes[] = {
    {12, 8, 58, 12 | kFrame},
    {0, 0, 0, 0},
};

// Column, row and text. The places of the menu lines are repeated in kMainMenu, so a line that
// moves must move in both tables: "Quit" stands at 42, 17 here and there.
constexpr LabelEntry kMainLabels[] = {
    {8, 1, "Main Menu "},
    {16, 9, "Tournament Details"},
    {16, 10, "Event      Details"},
    {16, 11, "Venue      Details"},
    {16, 13, "Player Details"},
    {16, 14, "Player Seeding"},
    {16, 16, "Match Allocation"},
    {16, 17, "Match Results"},
    {16, 18, "Order of Play"},
    {42, 9, "Player/Mailing List"},
    {42, 10, "Draw  Events"},
    {42, 11, "Print Event Data"},
    {42, 12, "Print Advice Labels"},
    {42, 13, "Print Score Sheets"},
    {42, 14, "Postcodes"},
    {42, 17, "Quit"},
    {14, 22, "Ctrl-Z Undo last change   Ctrl-Y Redo   Esc ? Help"},
    {0, 0, nullptr},
};
// clang-format on

}  // namespace

// Const objects are private to their source file by default; the extern declarations in the header
// are what make this one and kMainMenu visible elsewhere.
const ScreenLayout kMainScreen{kMainLabels, kMainBoxes};

// clang-format off
const FieldEntry kMainMenu[] = {
    {tournament_details,  nullptr, 16, 9,  20, 0, "Choose the tournament, add or change one"},
    {event_details,       nullptr, 16, 10, 20, 0, "The tournament's events"},
    {venue_details,       nullptr, 16, 11, 20, 0, "The tournament's venues"},
    {player_details,      nullptr, 16, 13, 20, 0, "The player register, and the entries into events"},
    {player_seeding,      nullptr, 16, 14, 20, 0, "Seeds 1 to 16 of an event"},
    {match_allocation,    nullptr, 16, 16, 20, 0, "Give matches a venue, day, time and court"},
    {match_results,       nullptr, 16, 17, 20, 0, "Enter the results of matches"},
    {order_of_play,       nullptr, 16, 18, 20, 0, "A day's matches by venue, court and time"},
    {player_mailing_list, nullptr, 42, 9,  20, 0, "Select players and print lists, labels and the export file"},
    {draw_events,         nullptr, 42, 10, 20, 0, "Make and undo draws, and change them by hand"},
    {print_event_data,    nullptr, 42, 11, 20, 0, "Print draw sheets, entry lists, results and report sheets"},
    {print_advice_labels, nullptr, 42, 12, 20, 0, "Print the labels that tell players when they play next"},
    {print_score_sheets,  nullptr, 42, 13, 20, 0, "Print the score sheets of a day's matches at a venue"},
    {postcodes,           nullptr, 42, 14, 20, 0, "The localities and their postcodes"},
    {quit,                nullptr, 42, 17, 20, 0, "Leave the program"},
    {nullptr,             nullptr, 0,  0,  0,  0},
};

const FormTableRegistration k_help_kMainMenu("main_menu kMainMenu", kMainMenu);  // clang-format on

void run_main_loop() {
  // A named object, so that it lives until the loop returns and the help can name the Undo and
  // Redo keys all that time.
  const ScreenKeysInHelp in_help(kMainKeys);
  int index = 0;
  for (;;) {
    const int chosen = run_menu(kMainMenu, index, false, kMainKeys, &kMainScreen);
    if (chosen < 0) return;  // shut-down requested
    // Kept for the next round, so the menu opens again on the line last chosen and not on the
    // first.
    index = chosen;
    const FieldEntry& item = kMainMenu[chosen];
    const int result = item.handler(item, 0);
    if (result < 0) return;
    // Zero skips this: a handler may answer it only when the main screen is still intact.
    if (result > 0) draw_screen(kMainScreen);
  }
}

}  // namespace kv

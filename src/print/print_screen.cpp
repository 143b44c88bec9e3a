/*
 * Runs the screen on which the user chooses one event, its feed-in consolation or all events, and
 * prints draws, lists, results or report sheets for that choice. print_event_data alternates
 * between the event form and the menu, and their handlers share the open PrintScreen through s().
 * The option items flip bits in the working tournament's print_flags, which sheet_event reads for
 * each draw sheet and which are stored when the screen closes. print_event_draws chooses the
 * printer of a main draw from a table by draw kind, whose order and completeness are checked at
 * compile time.
 */
#include "print/print_screen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "data/app_error.h"
#include "data/data_files.h"
#include "data/draw.h"
#include "data/draw_kind.h"
#include "data/draw_node.h"
#include "data/event_file.h"
#include "data/group_record.h"
#include "data/tourn_file.h"
#include "logic/draw_verify.h"
#include "print/draw_sheet.h"
#include "print/entry_list.h"
#include "print/event_listing.h"
#include "print/event_walk.h"
#include "print/group_sheet.h"
#include "print/printer.h"
#include "print/report_sheet.h"
#include "print/result_report.h"
#include "print/section_sheet.h"
#include "ui/field.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/message.h"
#include "ui/open_screen.h"
#include "ui/screen.h"

namespace kv {

namespace {

// ------------------------------------------------------------ how each kind prints

// Prints the main draw of an event through the job in progress: 0, or -1
// when the draw could not be printed.
using MainDrawPrinter = int (*)(DrawSheets& sheets, const EventRecord& e, const Draw& d);

int print_tree(DrawSheets& sheets, const EventRecord&, const Draw& d) {
  if (d.main.empty()) return -1;
  return sheets.print_knockout_draw(d.main);
}

// Passes the draw kind along, because the compass and KEL draws share this printer and the tree
// alone does not carry the kind as an argument.
int print_sections(DrawSheets& sheets, const EventRecord& e, const Draw& d) {
  if (d.main.empty()) return -1;
  return print_sectioned_draw(sheets, d.main, static_cast<DrawKind>(e.draw_kind));
}

int print_groups(DrawSheets& sheets, const EventRecord&, const Draw& d) {
  return print_round_robin_draw(sheets, d.group);
}

// One row per draw kind, in kind order; a kind that is never a main draw
// prints none (the FIC's tree prints as a knockout draw of its own).
struct SheetKind {
  DrawKind kind;
  // Null for a kind without a main draw sheet; main_printer hands that null on, so its callers
  // must test for it.
  MainDrawPrinter print;
};
// clang-format off
constexpr SheetKind kSheetKinds[] = {
    {DrawKind::kNotDrawn,   nullptr},
    {DrawKind::kTa,         print_tree},
    {DrawKind::kFic,        nullptr},
    {DrawKind::kMasters,    print_tree},
    {DrawKind::kCompass,    print_sections},
    {DrawKind::kRoundRobin, print_groups},
    {DrawKind::kKel,        print_sections},
};
// clang-format on
static_assert(draw_kind_rows_in_order(kSheetKinds), "a sheet row for each kind, in kind order");

// Fails in both directions: for a main draw kind without a printer, and for an entry list or FIC
// tree that has one. A new draw kind therefore cannot compile until its row here agrees with its
// shape.
constexpr bool every_main_kind_prints() {
  for (const SheetKind& k : kSheetKinds) {
    const DrawShape shape = kDrawKinds[static_cast<size_t>(k.kind)].shape;
    const bool main = shape != DrawShape::kEntryList && shape != DrawShape::kFicTree;
    if ((k.print != nullptr) != main) return false;
  }
  return true;
}
static_assert(every_main_kind_prints(), "each main draw kind has its sheet printer");

// kind comes as a plain number from the event record and becomes an index only once
// draw_kind_facts has found it.
MainDrawPrinter main_printer(int kind) {
  const DrawKindFacts* f = draw_kind_facts(kind);
  return f != nullptr ? kSheetKinds[static_cast<size_t>(kind)].print : nullptr;
}

// ------------------------------------------------------------ state

constexpr std::string_view kAllEvents = "** ALL EVENTS **";

// Both stay null until set_print_event_lists is called; without a picker the two lookups choose
// nothing and return 0.
PrintEventPicker g_picker = nullptr;
PrintEventHelp g_help = nullptr;

int event_field(const FieldEntry& e, int);

// The chosen event, its names, the options as shown and the result word of
// the event form; made when the screen opens.
struct PrintScreen {
  PrintScreen() = default;
  PrintScreen(const PrintScreen&) = delete;  // the tables point into it
  PrintScreen& operator=(const PrintScreen&) = delete;

  // Three characters and the closing zero: an event number, or F and a number.
  char event_text[4] = {};
  char name1[26] = {};
  char name2[26] = {};
  char seeds_value[2] = "N";
  char state_value[2] = "N";
  char prune_value[2] = "N";
  int event = 0;  // 0: all events
  bool fic = false;
  int chosen = 0;
  bool looked_up = false;  // set when F2 while typing chose an event

  // clang-format off
  FieldEntry event_fields[4] = {
      {event_field, event_text, 13, 6, 3,  ff::Upper | ff::Digits, "The event's number, F and the number for its feed-in consolation, or empty for every event; F2 lists them"},
      {nullptr,     name1,      20, 6, 25, 0},
      {nullptr,     name2,      20, 7, 25, 0},
      {nullptr,     nullptr,    0,  0, 0,  0},
  };
  FieldEntry option_values[4] = {
      {nullptr, seeds_value, 10, 10, 1, 0},
      {nullptr, state_value, 10, 11, 1, 0},
      {nullptr, prune_value, 10, 12, 1, 0},
      {nullptr, nullptr,     0,  0,  0, 0},
  };
  // clang-format on
};

PrintScreen& s() {
  return OpenScreen<PrintScreen>::state();
}

// Cuts a name to 25 characters so that it fits with its closing zero. from must be a C string or
// hold at least 25 characters.
void copy_name(char (&to)[26], const char* from) {
  std::snprintf(to, sizeof to, "%.25s", from);
}

// Puts the state back to all events: event 0, no FIC and an empty number field. kAllEvents views a
// string literal, so its data() ends in the zero that copy_name needs.
void reset_event() {
  s().event_text[0] = 0;
  s().event = 0;
  s().fic = false;
  copy_name(s().name1, kAllEvents.data());
  s().name2[0] = 0;
}

// The letters are derived from print_flags and not read back, so this must run after each change
// of the flags for the screen to agree.
void show_options() {
  const uint16_t f = tourn_working().print_flags;
  s().seeds_value[0] = (f & kPrintIndicateSeeds) ? 'Y' : 'N';
  s().state_value[0] = (f & kPrintIndicateState) ? 'Y' : 'N';
  s().prune_value[0] = (f & kPrintPruneDraws) ? 'Y' : 'N';
}

// Takes event n (its FIC with fic): 1, or an AppError shown (0).
int accept_event(int n, bool fic) {
  // Zero stands for all events whatever fic says, so an F typed without a number also ends up
  // here.
  if (n == 0) {
    reset_event();
    return 1;
  }
  // A number out of range leaves the previous choice standing, whereas an event that cannot be
  // read or has no FIC sets the choice back to all events.
  if (n < 1 || n > kEventCount) {
    show_error(AppError::kBadEventNumber);
    return 0;
  }
  EventRecord e;
  e.number = static_cast<int16_t>(n);
  if (!event_get(e)) {
    show_error(AppError::kNoSuchEvent);
    reset_event();
    return 0;
  }
  if (fic && (e.status & kStatusFic) == 0) {
    show_error(AppError::kNoFic);
    reset_event();
    return 0;
  }
  // The choice is set only after the checks have passed, so number, FIC flag and names change
  // together.
  s().event = n;
  s().fic = fic;
  // Event 7 is shown as two blanks and 7, its FIC as F, a blank and 7. atoi skips leading blanks,
  // so event_field reads either text back as 7.
  std::snprintf(s().event_text, sizeof s().event_text, fic ? "F%2u" : "%3u", unsigned(n));
  copy_name(s().name1, fic ? e.fic_name1 : e.name1);
  copy_name(s().name2, fic ? e.fic_name2 : e.name2);
  return 1;
}

// The picker returns one number: 0 for no choice, n for an event, kPickedFic + n for its FIC. The
// remainder gives n back, which needs event numbers below kPickedFic.
int picked(int item) {
  if (item == 0) return 0;
  return accept_event(item % kPickedFic, item >= kPickedFic);
}

int event_text_lookup(const FieldEntry&, const char* typed) {
  if (g_picker == nullptr) return 0;
  // The outcome is kept in the state because edit_text gives event_field a null both for a choice
  // from the list and for Esc.
  s().looked_up = picked(g_picker(typed)) != 0;
  return s().looked_up ? 1 : 0;
}

int event_lookup(const FieldEntry&, int) {
  if (g_picker == nullptr) return 0;
  return picked(g_picker(""));
}

int event_field(const FieldEntry& e, int) {
  // Cleared before editing; a flag left from an earlier choice would make Esc count as a new one.
  s().looked_up = false;
  const char* text = edit_text(e, event_text_lookup);
  if (text == nullptr) return s().looked_up ? 1 : 0;  // chosen from the list, or Esc
  // 12 gives event 12 and F12 its FIC. An empty field makes atoi return 0, which accept_event
  // takes as all events.
  const bool fic = text[0] == 'F';
  return accept_event(std::atoi(fic ? text + 1 : text), fic);
}

// Every accepted field ends the form.
int field_done(const FieldEntry&) {
  s().chosen = 1;
  return 1;
}

// ------------------------------------------------------------ menu

int toggle(uint16_t bit) {
  // The exclusive or turns the option on or off in the working record alone; print_event_data
  // stores it on leaving. Returning 1 makes the menu loop redraw the screen.
  tourn_working().print_flags ^= bit;
  show_options();
  return 1;
}
int seeds_item(const FieldEntry&, int) {
  return toggle(kPrintIndicateSeeds);
}
int state_item(const FieldEntry&, int) {
  return toggle(kPrintIndicateState);
}
int prune_item(const FieldEntry&, int) {
  return toggle(kPrintPruneDraws);
}
int draws_item(const FieldEntry&, int) {
  return print_event_draws(s().event, s().fic);
}
// Only the event number goes along, so choosing an event or its FIC prints the same entry lists.
int entries_item(const FieldEntry&, int) {
  return print_event_entries(s().event);
}
int listing_item(const FieldEntry&, int) {
  return print_event_listing(s().event, s().fic);
}
int results_item(const FieldEntry&, int) {
  return print_event_results(s().event, s().fic);
}
// A round robin event has no report sheet: nothing is started for it.
int sheets_item(const FieldEntry&, int) {
  // The kind is checked for a single event only; for all events the choice goes on to
  // print_report_sheets as it is. An event that cannot be read goes on as well.
  if (s().event != 0) {
    EventRecord e;
    e.number = static_cast<int16_t>(s().event);
    if (event_get(e) && e.draw_kind == to_int(DrawKind::kRoundRobin)) return 0;
  }
  return print_report_sheets(s().event, s().fic);
}

// clang-format off
constexpr BoxEntry kBoxes[] = {
    {2, 5, 46, 4 | kFrame},
    {8, 9, 26, 10 | kFrame},
    {0, 0, 0, 0},
};

// The labels in column 15, rows 10 to 17, name the items of kMenu, which has the same positions;
// move a row in both tables together.
constexpr LabelEntry kLabels[] = {
    {6,  1, "Print Event Data"},
    {4,  6, "Event"},
    {18, 9, " Print"},
    {15, 10, "Indicate Seeds"},
    {15, 11, "Indicate State"},
    {15, 12, "Prune Draws"},
    {15, 13, "Event Draws"},
    {15, 14, "Event Entries"},
    {15, 15, "Event Listing"},
    {15, 16, "Event Results"},
    {15, 17, "Report Sheets"},
    {0, 0, nullptr},
};

const ScreenLayout kScreen{kLabels, kBoxes};

// The field table is part of PrintScreen, which exists only while the screen is open, so a copy
// taken from a temporary one is registered.
const FormTableRegistration k_help_kEventFields("print_screen kEventFields", table_copy(PrintScreen{}.event_fields));

const FieldEntry kMenu[] = {
    {seeds_item, nullptr, 15, 10, 16, 0, "Show the seeds on the draw sheets: Y or N"},
    {state_item, nullptr, 15, 11, 16, 0, "Show a visitor's state before the name: Y or N"},
    {prune_item, nullptr, 15, 12, 16, 0, "Leave decided matches out of the draw sheets: Y or N"},
    {draws_item, nullptr, 15, 13, 16, 0, "Print the draw sheets"},
    {entries_item, nullptr, 15, 14, 16, 0, "Print the entry lists"},
    {listing_item, nullptr, 15, 15, 16, 0, "Print a line per event"},
    {results_item, nullptr, 15, 16, 16, 0, "Print the result report of the decided draws"},
    {sheets_item, nullptr, 15, 17, 16, 0, "Print the event report sheets"},
    {nullptr,    nullptr, 0,  0,  0,  0},
};

const FormTableRegistration k_help_kMenu("print_screen kMenu", kMenu);  // clang-format on

void show_all() {
  // Comes first so that the option letters match the flags before the fields are drawn.
  show_options();
  show_fields(s().event_fields);
  show_fields(s().option_values);
}

// The draws' notes of the folder's history, read once per print job (at
// its first sheet) for the "Seed ..., drawn ..." line of every sheet.
struct DrawNotes {
  bool read = false;
  HistoryList history;
  std::string text(const EventRecord& e, bool fic) {
    if (!read) {
      // Set before the attempt, so a history that cannot be read is not tried again for every
      // sheet. On failure the list is emptied, and the remaining sheets work from that empty list.
      read = true;
      if (!history_read_draw_notes(data_dir(), history)) history = HistoryList{};
    }
    return recorded_draw_text(history, event_file_name(tourn_current(), e.number), fic);
  }
};

// Gathers what one sheet needs from the event and the tournament's print flags, not from the
// screen, so it works with no PrintScreen open. A FIC sheet takes the consolation's names and
// entry count and has no seeds. The local s hides the s() accessor in here.
SheetEvent sheet_event(const EventRecord& e, bool fic, DrawNotes& notes) {
  const uint16_t flags = tourn_working().print_flags;
  SheetEvent s;
  s.tournament = tourn_working().title;
  s.number = e.number;
  s.fic = fic;
  s.doubles = e.type[0] == 'D';
  s.name1 = fic ? e.fic_name1 : e.name1;
  s.name2 = fic ? e.fic_name2 : e.name2;
  s.entries = fic ? e.fic_entries : e.entries;
  s.seeds = fic ? 0 : e.seeds;
  s.indicate_state = (flags & kPrintIndicateState) != 0;
  s.indicate_seeds = (flags & kPrintIndicateSeeds) != 0;
  s.prune = (flags & kPrintPruneDraws) != 0;
  s.recorded = notes.text(e, fic);
  return s;
}

}  // namespace

int print_event_draws(int n, bool fic) {
  // What the sheets could not lay out is told once the job has ended, each
  // text once: the layout itself asks nothing.
  std::vector<SheetNotice> notices;
  const auto keep = [&notices](const DrawSheets& sheets) {
    for (const SheetNotice& k : sheets.notices())
      if (std::find(notices.begin(), notices.end(), k) == notices.end()) notices.push_back(k);
  };
  DrawNotes draw_notes;
  // The callback gets an event's main draw and its FIC as separate parts, told apart by part_fic.
  // Each part has a DrawSheets of its own, whose notices must be kept before it goes out of scope.
  // A kind without a main printer produces no sheet.
  const int r = print_drawn_events(
      n, fic, nullptr, [&keep, &draw_notes](const EventRecord& e, const Draw& d, bool part_fic) {
        if (part_fic) {
          DrawSheets sheets(sheet_event(e, true, draw_notes));
          if (!d.fic.empty()) sheets.print_knockout_draw(d.fic);
          keep(sheets);
        } else if (const MainDrawPrinter print = main_printer(e.draw_kind)) {
          DrawSheets sheets(sheet_event(e, false, draw_notes));
          print(sheets, e, d);
          keep(sheets);
        }
      });
  for (const SheetNotice& k : notices) {
    if (k.asks)
      ask(k.text);
    else
      show_message(k.text);
  }
  return r;
}

void set_print_event_lists(PrintEventPicker picker, PrintEventHelp help) {
  g_picker = picker;
  g_help = help;
}

int print_event_data() {
  if (tourn_current() == 0) {
    show_error(AppError::kNoTournament);
    return 0;
  }
  // Compared on leaving, so an option switched on and off again causes no write.
  const uint16_t remembered = tourn_working().print_flags;
  PrintScreen screen;
  // Must come before reset_event and the drawing calls, which reach screen through s(); screen is
  // declared first so that it outlives open.
  const OpenScreen<PrintScreen> open(screen);
  reset_event();
  draw_screen(kScreen);
  show_all();
  // The outer loop chooses an event, the inner one runs the menu for it. Leaving the menu goes
  // back to the form with all events chosen again; leaving the form ends the screen.
  for (;;) {
    if (select_form(s().event_fields, &s().chosen, nullptr, event_lookup, field_done, g_help) == 0)
      break;
    show_all();
    int index = 0;
    for (;;) {
      const int chosen = run_menu(kMenu, index, true);
      if (chosen < 0) {
        reset_event();
        show_all();
        break;
      }
      // Remembers the item just used, so the menu opens on it again after the handler returns.
      index = chosen;
      // The menu's result is a row of kMenu, whose handler runs here; a result other than 0 has
      // the fields drawn again.
      if (kMenu[chosen].handler(kMenu[chosen], 0) != 0) show_all();
    }
  }
  if (tourn_working().print_flags != remembered)
    static_cast<void>(tourn_store_print_flags(tourn_working().print_flags));
  return 1;
}

}  // namespace kv

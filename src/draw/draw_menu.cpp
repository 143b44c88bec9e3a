// The "Draw Events" screen: its layout, the event number field, the menu of
// draw operations and their handlers, the entry-list builder and the
// bookkeeping of undraw.
//
// Each draw kind's limits and FIC answers come from its row in
// data/draw_kind.h and its engine from draw/draw_engines.h; a kind whose
// engine is not part of the program yet has a null engine, and choosing it
// returns to the menu once its own checks and questions have passed.

#include "draw/draw_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "admin/pick_lists.h"
#include "config/settings.h"
#include "data/app_error.h"
#include "data/bytes.h"
#include "data/draw.h"
#include "data/draw_kind.h"
#include "data/draw_node.h"
#include "data/group_record.h"
#include "data/group_schedule.h"
#include "data/match_counts.h"
#include "data/tourn_file.h"
#include "draw/edit_draw.h"
#include "draw/view_draw.h"
#include "logic/draw_engines.h"
#include "logic/draw_random.h"
#include "logic/draw_store.h"
#include "logic/knockout.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "ui/field.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/message.h"
#include "ui/open_screen.h"
#include "ui/screen.h"

namespace kv {

namespace {

constexpr std::string_view kLessThanTwoEntries = "Event has less than 2 entries";
constexpr std::string_view kTooFewEntries = "Too few entries";
constexpr std::string_view kSectionsPrompt = "Number of Sections: ";
constexpr std::string_view kSectionsTooLow = "Number of Sections too Low";
constexpr std::string_view kSectionsTooHigh = "Number of Sections too High";
constexpr std::string_view kGroupsPrompt = "Number of Groups: ";
constexpr std::string_view kGroupsTooHigh = "Number of Groups too High";
constexpr std::string_view kGroupsTooLow = "Number of Groups too Low";
constexpr std::string_view kEventHasFic = "Event has FIC";
constexpr std::string_view kTooSmallForFic = "Event too small for FIC";
constexpr std::string_view kDeleteFicQuestion = "Delete FIC (Y/N) ?";
constexpr std::string_view kResultsExistQuestion = "Results Exist! Continue (Y/N)";
constexpr std::string_view kConfirmUndrawQuestion = "Confirm UNDRAW Event (Y/N)";
constexpr std::string_view kCantEditDraw = "Can't edit this Draw";
constexpr const char* kBadListBuildFormat = "ERROR Bad list build %d,%d";

constexpr std::string_view kEscNoYes = "\33NY";
constexpr int kAnswerYes = 2;
// An engine's question: Y goes on, N and Esc do not.
constexpr std::string_view kYesNoEsc = "YN\33";

// The pick list's line format with entries and draw kind.
constexpr int kEventListKind = 3;
// Bits of a pick list item above the event number (its FIC line flag).
constexpr int kEventItemMask = 0x7F;

// ------------------------------------------------------------ state

int event_number_field(const FieldEntry&, int);

// The current event; all zero while none is chosen.
struct DrawMenu {
  DrawMenu() = default;
  DrawMenu(const DrawMenu&) = delete;  // the tables point into it
  DrawMenu& operator=(const DrawMenu&) = delete;

  EventRecord event;
  int chosen = 0;  // select_form's result word: non-zero once an event is chosen

  // clang-format off
  FieldEntry event_fields[4] = {
      {event_number_field, &event.number, 13, 5, 3,  ff::Digits | ff::U16 | ff::Required, "The event's number; F2 lists the events"},
      {nullptr,            event.name1,   20, 5, 25, 0},
      {nullptr,            event.name2,   20, 6, 25, 0},
      {nullptr,            nullptr,         0,  0, 0,  0},
  };
  FieldEntry status_values[8] = {
      {nullptr, &event.draw_size,     42, 10, 5, ff::U16},
      {nullptr, &event.group_size,    42, 11, 5, ff::U8},
      {nullptr, &event.entries,       42, 12, 5, ff::U16},
      {nullptr, &event.seeds,         42, 13, 5, ff::U16},
      {nullptr, &event.main_matches,  42, 14, 5, ff::U16},
      {nullptr, &event.fic_draw_size, 42, 15, 5, ff::U16},
      {nullptr, &event.fic_matches,   42, 16, 5, ff::U16},
      {nullptr, nullptr,                0,  0,  0, 0},
  };
  // clang-format on
};

DrawMenu& s() {
  return OpenScreen<DrawMenu>::state();
}

void clear_current() {
  s().event = EventRecord{};
}

bool load_event(int number, EventRecord& out) {
  EventRecord r;
  r.number = static_cast<int16_t>(number);
  if (!event_get(r)) return false;
  out = r;
  return true;
}

// ------------------------------------------------------------ the event field

// The event list (the typed text, even an empty one, lets the user choose);
// the chosen event becomes current.
int choose_listed_event(const char* typed, EventFilter filter) {
  const int item = pick_event(typed, filter, kEventListKind);
  if (item == 0) return 0;
  EventRecord r;
  if (!load_event(item & kEventItemMask, r)) {
    show_error(AppError::kNoSuchEvent);
    return 0;
  }
  s().event = r;
  s().chosen = 1;
  return 1;
}

// F2 while typing the number: the list of drawable events.
int event_text_lookup(const FieldEntry&, const char* typed) {
  return choose_listed_event(typed, list_drawable_event);
}

// select_form's lookup: F2 lists every drawable event, Enter on the empty
// field only those not drawn yet.
int event_lookup(const FieldEntry&, int key) {
  return choose_listed_event("", key == key::Enter ? list_undrawn_event : list_drawable_event);
}

int event_number_field(const FieldEntry& e, int) {
  const char* text = edit_text(e, event_text_lookup);
  if (text == nullptr) return 0;
  const int number = std::atoi(text);
  clear_current();
  if (number < 1 || number > kEventCount) {
    show_error(AppError::kBadEventNumber);
    return 0;
  }
  EventRecord r;
  if (!load_event(number, r)) {
    show_error(AppError::kNoSuchEvent);
    return 0;
  }
  if (r.entries < 2) {
    show_message(kLessThanTwoEntries);
    return 0;
  }
  s().event = r;
  s().chosen = 1;
  return 1;
}

// ------------------------------------------------------------ shared steps

// The stored draw area of the current event; false when it cannot be read
// (the file layer has said why).
bool load_current_draw(DrawData& d) {
  return event_load_draw(s().event, d);
}

// The message of a stored draw that does not hold the event's entries;
// answers false.
bool show_bad_list(const EntryListBuild& b) {
  char text[80];
  std::snprintf(text, sizeof text, kBadListBuildFormat, b.places_left, b.unexamined);
  show_message(text);
  return false;
}

// The entry list of the current event, or false (with the damage message
// when the stored draw does not hold exactly the event's entries).
bool current_entry_list(std::vector<EntryRecord>& list) {
  DrawData d;
  if (!load_current_draw(d)) return false;
  EntryListBuild b = build_entry_list(s().event, d);
  if (!b.ok) return show_bad_list(b);
  list = std::move(b.list);
  return true;
}

// Runs the engine of a kind on the current event and stores what it made:
// the event file first, then the counters (event_save_draw_counted). The
// FIC engine gets the stored draw, the others the entry list. Answers 1
// when the event changed.
int run_draw_engine(DrawKind kind, int extra) {
  const DrawEngine engine = draw_engine(kind);
  if (engine == nullptr || host().random == nullptr) return 0;
  std::vector<EntryRecord> list;
  DrawData stored;
  const bool fic = kind == DrawKind::kFic;
  if (fic ? !load_current_draw(stored) : !current_entry_list(list)) return 0;
  // The draw's randomness comes from a fresh seed alone, which its history
  // entry keeps with the digest of its inputs: anyone can make it again.
  DrawNote note;
  note.file = event_file_name(tourn_current(), s().event.number);
  note.recipe = {
      kind, extra, static_cast<int>(settings().seed_mode), draw_seed_from(*host().random), {}};
  const DrawData* base = fic ? &stored : nullptr;
  note.digest = draw_inputs_digest(s().event, list, base, note.recipe);
  const auto confirm = [](std::string_view question) { return ask(question, kYesNoEsc) == 0; };
  const DrawOutcome out = draw_from_seed(s().event, list, base, note.recipe, confirm);
  for (std::string_view m : out.messages) show_message(m);
  if (out.status != DrawStatus::kDrawn) return 0;
  EventRecord ev = s().event;
  const ReportMark mark;
  if (!store_made_draw(ev, out, note)) {
    show_unreported_error(AppError::kUndefinedError, mark);
    return 0;
  }
  s().event = ev;
  return 1;
}

// The checks every main draw makes before its own: not drawn yet, and as
// many entries as the kind needs and takes.
bool may_draw(DrawKind kind) {
  const DrawKindFacts& f = draw_kind_facts(kind);
  if (event_is_drawn(s().event)) {
    show_error(AppError::kEventDrawn);
    return false;
  }
  if (s().event.entries < f.min_entries) {
    show_message(kTooFewEntries);
    return false;
  }
  if (f.max_entries != 0 && s().event.entries > f.max_entries) {
    show_error(AppError::kTooManyEntries);
    return false;
  }
  return true;
}

// A three-digit number asked in the message line. Answers -1 for Esc, 0
// for an empty answer, else the number.
int ask_number(std::string_view prompt) {
  static constexpr FieldEntry kAnswer{nullptr, nullptr, 0, 0, 3, ff::Digits};
  bool cancelled = false;
  const char* text = ask_text(prompt, kAnswer, cancelled);
  if (cancelled) return -1;
  return text != nullptr ? std::atoi(text) : 0;
}

// ------------------------------------------------------------ operations

int knockout_item(DrawKind kind) {
  if (!may_draw(kind)) return 0;
  return run_draw_engine(kind, draw_engine_extra(kind));
}

int ta_item(const FieldEntry&, int) {
  return knockout_item(DrawKind::kTa);
}

int masters_item(const FieldEntry&, int) {
  return knockout_item(DrawKind::kMasters);
}

int compass_item(const FieldEntry&, int) {
  return knockout_item(DrawKind::kCompass);
}

int kel_item(const FieldEntry&, int) {
  if (!may_draw(DrawKind::kKel)) return 0;
  for (;;) {
    const int sections = ask_number(kSectionsPrompt);
    if (sections < 0) return 0;
    if (sections != 0 && sections < 2) {
      show_message(kSectionsTooLow);
    } else if (sections > s().event.entries / 2) {
      show_message(kSectionsTooHigh);
    } else {
      return run_draw_engine(DrawKind::kKel, sections);
    }
  }
}

int rrobin_item(const FieldEntry&, int) {
  if (!may_draw(DrawKind::kRoundRobin)) return 0;
  const int entries = s().event.entries;
  int group_size = 0;
  for (;;) {
    const int groups = ask_number(kGroupsPrompt);
    if (groups < 0) return 0;
    if (groups == 0) continue;
    group_size = entries / groups;
    if (group_size > 1 && entries % groups != 0) ++group_size;
    if (group_size < 2) {
      show_message(kGroupsTooHigh);
    } else if (group_size > kLargestGroup) {
      show_message(kGroupsTooLow);
    } else {
      break;
    }
  }
  return run_draw_engine(DrawKind::kRoundRobin, group_size);
}

int add_fic_item(const FieldEntry&, int) {
  if (!event_is_drawn(s().event)) {
    show_error(AppError::kNotDrawn);
    return 0;
  }
  const DrawKindFacts* kind = draw_kind_facts(s().event.draw_kind);
  std::string_view refusal;
  if (s().event.status & kStatusFic) {
    refusal = kEventHasFic;
  } else if (kind != nullptr && !kind->fic_refusal.empty()) {
    refusal = kind->fic_refusal;
  } else if (s().event.entries < draw_kind_facts(DrawKind::kFic).min_entries) {
    refusal = kTooSmallForFic;
  }
  if (!refusal.empty()) {
    show_message(refusal);
    return 0;
  }
  // A kind that takes no FIC (KEL) has nothing to feed one from.
  if (kind == nullptr || !kind->takes_fic) return 0;
  return run_draw_engine(DrawKind::kFic, 0);
}

int delete_fic_item(const FieldEntry&, int) {
  if ((s().event.status & kStatusFic) == 0) {
    show_error(AppError::kNoFic);
    return 0;
  }
  if (ask(kDeleteFicQuestion, kEscNoYes) != kAnswerYes) return 0;
  EventRecord ev = s().event;
  const ReportMark mark;
  const AppError code = event_delete_fic(ev);
  if (code != AppError::kOk) {
    show_unreported_error(code, mark);
    return 0;
  }
  s().event = ev;
  return 1;
}

int undraw_item(const FieldEntry&, int) {
  if (!event_is_drawn(s().event)) {
    show_error(AppError::kNotDrawn);
    return 0;
  }
  if ((s().event.status & kStatusMainResults) &&
      ask(kResultsExistQuestion, kEscNoYes) != kAnswerYes) {
    return 0;
  }
  if (ask(kConfirmUndrawQuestion, kEscNoYes) != kAnswerYes) return 0;
  DrawData stored;
  if (!load_current_draw(stored)) return 0;
  EntryListBuild b = build_entry_list(s().event, stored);
  if (!b.ok) return show_bad_list(b);
  // Every match of the draw leaves the event, the tournament and the venues.
  MatchCountChange change;
  change.gone = event_match_counts(s().event);
  change.venues_gone = count_venue_matches(s().event, stored);

  // The entry list takes the draw's place; seeds stay as the draw gave them.
  EventRecord ev = s().event;
  Draw list;
  list.entries = b.list;
  DrawData data;
  draw_encode(list, data);
  data.main_count = static_cast<int>(b.list.size());
  data.draw_kind = to_int(DrawKind::kNotDrawn);
  ev.main_count = static_cast<uint16_t>(b.list.size());
  ev.main_size = b.list.empty() ? 0 : kEntryRecordSize;
  ev.draw_size = 0;
  ev.group_size = 0;
  ev.draw_kind = to_int(DrawKind::kNotDrawn);
  event_clear_fic(ev);
  ev.status = 0;
  ev.reserved1 = 0;
  // The undraw and the venues' counts are one change.
  if (!store_undraw(ev, data, change)) return 0;
  s().event = ev;
  return 1;
}

int edit_item(const FieldEntry&, int) {
  if (s().event.draw_kind == to_int(DrawKind::kNotDrawn)) {
    show_error(AppError::kNotDrawn);
    return 0;
  }
  if (main_record_size(s().event.draw_kind) == 0) {
    show_message(kCantEditDraw);
    return 0;
  }
  DrawData d;
  if (!load_current_draw(d)) return 0;
  EventRecord ev = s().event;
  if (edit_draw_grid(ev, d) != 1) return 0;
  ev.status |= kStatusHandEdited;
  const ReportMark mark;
  if (!event_save_edited_draw(ev, d)) {
    show_unreported_error(AppError::kUndefinedError, mark);
    return 0;
  }
  s().event = ev;
  return 1;
}

int view_item(const FieldEntry&, int);

// ------------------------------------------------------------ tables

// clang-format off
constexpr BoxEntry kDrawBoxes[] = {
    {2,  4, 46, 4 | kFrame},
    {13, 9, 56, 12 | kFrame},
    {0, 0, 0, 0},
};

constexpr LabelEntry kDrawLabels[] = {
    {6,  1,  "Draw Events"},
    {4,  5,  "Event #"},
    {15, 10, "TA         Draw  A"},
    {15, 11, "Masters    Draw  M"},
    {15, 12, "Compass    Draw  C"},
    {15, 13, "RRobin     Draw  R"},
    {15, 14, "KEL        Draw  K"},
    {15, 15, "Add FIC    Event"},
    {15, 16, "Delete FIC Event"},
    {15, 17, "Undraw     Event"},
    {15, 18, "Edit       Draw"},
    {15, 19, "View       Draw"},
    {50, 10, "Main Draw/Groups"},
    {50, 11, "Main Group Size"},
    {50, 12, "Main Entries"},
    {50, 13, "Main Seeds"},
    {50, 14, "Main Matches"},
    {50, 15, "FIC  Draw"},
    {50, 16, "FIC  Matches"},
    {0, 0, nullptr},
};

const ScreenLayout kDrawScreen{kDrawLabels, kDrawBoxes};

const FormTableRegistration k_help_kEventFields("draw_menu kEventFields", table_copy(DrawMenu{}.event_fields));




// The menu line of each kind, in kind order: its handler asks what the user
// gives (KEL's sections, the round robin's groups) and runs the kind's
// engine; the FIC's line adds one to the drawn event.
struct KindItem {
  DrawKind kind;
  FieldHandler handler;
  uint8_t row;
  const char* help;  // what the line does, for the help pop-up
};
constexpr KindItem kKindItems[] = {
    {DrawKind::kNotDrawn,   nullptr,      0,  nullptr},
    {DrawKind::kTa,         ta_item,      10, "Make a TA knockout draw of the entries"},
    {DrawKind::kFic,        add_fic_item, 15, "Add a feed-in consolation to a TA or Masters draw of 32 lines or more"},
    {DrawKind::kMasters,    masters_item, 11, "Make a Masters draw: the best entries placed into a later round"},
    {DrawKind::kCompass,    compass_item, 12, "Make a Compass draw: a main draw and seven consolation sections"},
    {DrawKind::kRoundRobin, rrobin_item,  13, "Make round robin groups"},
    {DrawKind::kKel,        kel_item,     14, "Make a KEL draw with the sections chosen"},
};
// clang-format on
static_assert(draw_kind_rows_in_order(kKindItems), "a menu row for each kind, in kind order");

constexpr bool every_drawn_kind_has_a_line() {
  for (const KindItem& k : kKindItems)
    if ((k.handler != nullptr) !=
        (kDrawKinds[static_cast<size_t>(k.kind)].shape != DrawShape::kEntryList))
      return false;
  return true;
}
static_assert(every_drawn_kind_has_a_line(), "each kind that is drawn has its menu line");

constexpr FieldEntry kind_line(DrawKind kind) {
  const KindItem& k = kKindItems[static_cast<size_t>(kind)];
  return {k.handler, nullptr, 15, k.row, 19, 0, k.help};
}

// clang-format off
const FieldEntry kOperations[] = {
    kind_line(DrawKind::kTa),
    kind_line(DrawKind::kMasters),
    kind_line(DrawKind::kCompass),
    kind_line(DrawKind::kRoundRobin),
    kind_line(DrawKind::kKel),
    kind_line(DrawKind::kFic),
    {delete_fic_item, nullptr, 15, 16, 19, 0, "Delete the feed-in consolation while it has no results"},
    {undraw_item,     nullptr, 15, 17, 19, 0, "Undo the draw: the entries come back"},
    {edit_item,       nullptr, 15, 18, 19, 0, "Move entries in the drawn event by hand"},
    {view_item,       nullptr, 15, 19, 19, 0, "See the draw as a bracket, with its results and schedule"},
    {nullptr,         nullptr, 0,  0,  0,  0},
};

const FormTableRegistration k_help_kOperations("draw_menu kOperations", kOperations);  // clang-format on

void show_current() {
  show_fields(s().event_fields);
  show_fields(s().status_values);
}

// The operations on the chosen event, until Esc.
void run_operations() {
  int index = 0;
  for (;;) {
    const int chosen = run_menu(kOperations, index, true);
    if (chosen < 0) return;
    index = chosen;
    const FieldEntry& item = kOperations[chosen];
    if (item.handler(item, key::Enter) != 0) show_current();
  }
}

int view_item(const FieldEntry&, int) {
  if (s().event.draw_kind == to_int(DrawKind::kNotDrawn)) {
    show_error(AppError::kNotDrawn);
    return 0;
  }
  view_draw_screen(s().event.number);
  // The matches opened from the view may have changed the event.
  EventRecord r = s().event;
  if (event_get(r)) s().event = r;
  draw_screen(kDrawScreen);
  return 1;
}

}  // namespace

// ------------------------------------------------------------ public

EntryListBuild build_entry_list(const EventRecord& event, const DrawData& draw) {
  EntryListBuild b;
  const int capacity = event.entries + 1;
  Draw stored;
  (void)draw_decode_stored(draw, stored);
  int examined = 0;
  b.list = draw_entries(stored, capacity, &examined);
  b.places_left = capacity - static_cast<int>(b.list.size());
  b.unexamined = stored.records() - examined;
  b.ok = static_cast<int>(b.list.size()) == event.entries;
  return b;
}

int list_drawable_event(const EventRecord& event, int which) {
  return which == 0 && event.entries >= 2;
}

int list_undrawn_event(const EventRecord& event, int which) {
  return list_drawable_event(event, which) && !event_is_drawn(event);
}

int run_draw_menu() {
  if (tourn_current() == 0) {
    show_error(AppError::kNoTournament);
    return 0;
  }
  DrawMenu screen;
  const OpenScreen<DrawMenu> open(screen);
  draw_screen(kDrawScreen);
  for (;;) {
    clear_current();
    show_current();
    if (select_form(s().event_fields, &s().chosen, nullptr, event_lookup, nullptr,
                    event_list_help) == 0)
      break;
    show_current();
    run_operations();
  }
  return 1;
}

}  // namespace kv

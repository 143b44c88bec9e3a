// The seeding screen: its layout, the event, seed and player forms with
// their handlers, and the list of an event's entries to choose from.

#include "admin/seeding_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "admin/field_values.h"
#include "admin/pick_lists.h"
#include "data/app_error.h"
#include "data/draw.h"
#include "data/event_file.h"
#include "data/player_file.h"
#include "data/text_compare.h"
#include "data/tourn_file.h"
#include "platform/keys.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/list.h"
#include "ui/message.h"
#include "ui/open_screen.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {

namespace {

constexpr int kMaxSeed = 16;
// The event list of this screen shows seeds and entries.
constexpr int kEventListKind = 2;

// ---------------------------------------------------------------- state

int event_handler(const FieldEntry& e, int);
int seed_handler(const FieldEntry& e, int);
int surname_handler(const FieldEntry& e, int);
int text_handler(const FieldEntry& e, int);
int born_handler(const FieldEntry& e, int);

// The open screen. The chosen event (all zero while none is) and its entry
// list; changed once a seed has been completed, so that leaving the event
// writes it back. The seed being edited, the entry that held it when it was
// chosen, the entry chosen for it (indexes into the list, -1 for none), and
// the candidate's player as shown. Which entries the list offers: the seeded
// ones, or those whose player's surname starts with a prefix (case ignored).
struct SeedingScreen {
  SeedingScreen() = default;
  SeedingScreen(const SeedingScreen&) = delete;  // the tables point into it
  SeedingScreen& operator=(const SeedingScreen&) = delete;

  EventRecord event;
  std::vector<EntryRecord> entries;
  bool changed = false;
  int event_found = 0;
  uint16_t seed = 0;
  int seed_found = 0;
  int holder = -1;
  int candidate = -1;
  PlayerRecord shown;
  bool only_seeded = false;
  const char* prefix = "";

  // clang-format off
  FieldEntry event_form[6] = {
      {event_handler, &event.number,  13, 6, 3,  0x4404, "The event's number; F2 lists the events"},
      {nullptr,       event.name1,    20, 6, 25, 0},
      {nullptr,       event.name2,    20, 7, 25, 0},
      {nullptr,       &event.entries, 47, 6, 3,  0x0404},
      {nullptr,       &event.seeds,   47, 7, 3,  0x0404},
      {nullptr,       nullptr,          0,  0, 0,  0},
};
  FieldEntry seed_form[2] = {
    {seed_handler, &seed, 13, 7, 3, 0x4404, "The seed, 1 to 16; F2 lists the seeds given"},
    {nullptr,      nullptr, 0,  0, 0, 0},
};
  FieldEntry player_form[5] = {
    {surname_handler, shown.sname, 13, 10, 20, 0x0029, "The seeded player's last name; F2 lists the event's entries"},
    {text_handler,    shown.gname, 35, 10, 12, 0x002B, "First name"},
    {born_handler,    &shown.born, 49, 10, 8,  0x0105, "Date of birth, DD-MM-YY"},
    {text_handler,    shown.sex,   59, 10, 2,  0x0001, "M or F"},
    {nullptr,         nullptr,       0,  0,  0,  0},
};
  // clang-format on
};

SeedingScreen& s() {
  return OpenScreen<SeedingScreen>::state();
}

bool is_doubles() {
  return s().event.type[0] == 'D';
}

EntryRecord& entry(int i) {
  return s().entries[static_cast<size_t>(i)];
}

void show_candidate(int i) {
  s().candidate = i;
  s().shown = PlayerRecord{};
  if (i < 0) return;
  if (const PlayerRecord* p = player_get(entry(i).player)) s().shown = *p;
}

void clear_seed() {
  s().seed = 0;
  s().holder = -1;
  s().candidate = -1;
  s().shown = PlayerRecord{};
}

void clear_event() {
  s().event = EventRecord{};
  s().entries.clear();
  s().changed = false;
  clear_seed();
}

int seeded_count() {
  return static_cast<int>(std::count_if(s().entries.begin(), s().entries.end(),
                                        [](const EntryRecord& e) { return e.seed != 0; }));
}

// ---------------------------------------------------------------- entry list

bool load_entries(ListDescriptor& d) {
  for (int i = 0; i < static_cast<int>(s().entries.size()); ++i) {
    const EntryRecord& e = entry(i);
    if (s().only_seeded) {
      if (e.seed == 0) continue;
    } else {
      const PlayerRecord* p = player_get(e.player);
      if (p == nullptr || compare_prefix_folded(s().prefix, p->sname) != 0) continue;
    }
    d.add(static_cast<int16_t>(i));
  }
  return d.count > 0;
}

// Seeded entries first by seed, then the others in name order.
int compare_entries(const void* a, const void* b) {
  const EntryRecord& x = entry(list_item<int16_t>(a));
  const EntryRecord& y = entry(list_item<int16_t>(b));
  if (x.seed != 0 && y.seed != 0) return x.seed - y.seed;
  if (x.seed != 0) return -1;
  if (y.seed != 0) return 1;
  return player_order(x.player, y.player);
}

const char* format_entry(ListDescriptor&, char* line, const void* item) {
  if (item == nullptr) {
    std::strcpy(line, is_doubles() ? " Seed  Name                  Partner " : " Seed  Name  ");
    return line;
  }
  const EntryRecord& e = entry(list_item<int16_t>(item));
  int n = e.seed != 0 ? std::snprintf(line, kListLineSize, " %3u  ", static_cast<unsigned>(e.seed))
                      : std::snprintf(line, kListLineSize, "      ");
  PlayerRecord first;
  if (const PlayerRecord* p = player_get(e.player)) first = *p;
  if (is_doubles()) {
    const PlayerRecord* q = player_get(e.partner);
    std::snprintf(line + n, static_cast<size_t>(kListLineSize - n), "%-20s  %s", first.sname,
                  q != nullptr ? q->sname : "");
  } else {
    std::snprintf(line + n, static_cast<size_t>(kListLineSize - n), "%s %s", first.sname,
                  first.gname);
  }
  return line;
}

constexpr BoxEntry kEntryBox{13, 11, 52, 12 | kFrame};

// The index of the chosen entry, or -1.
int pick_entry(bool only_seeded, const char* prefix) {
  s().only_seeded = only_seeded;
  s().prefix = prefix != nullptr ? prefix : "";
  ListDescriptor d;
  d.colour = palette().fields;
  d.box = kEntryBox;
  d.load = load_entries;
  d.format = format_entry;
  d.compare = compare_entries;
  const int r = run_list(d);
  s().prefix = "";
  return r == 1 ? list_item<int16_t>(d.chosen) : -1;
}

// ---------------------------------------------------------------- event field

// Events whose seeds can be given: with entries, not drawn.
int seedable(const EventRecord& e, int fic) {
  return fic == 0 && e.entries != 0 && !event_is_drawn(e) ? 1 : 0;
}

// Takes event n with its entry list; a refusal is shown and leaves no event.
int choose_event(long n) {
  clear_event();
  if (n < 1 || n > kEventCount) {
    show_error(AppError::kBadEventNumber);
    return 0;
  }
  EventRecord e;
  e.number = static_cast<int16_t>(n);
  if (!event_get(e)) {
    show_error(AppError::kNoSuchEvent);
    return 0;
  }
  if (e.entries == 0) {
    show_error(AppError::kNoEntries);
    return 0;
  }
  if (event_is_drawn(e)) {
    show_error(AppError::kEventDrawn);
    return 0;
  }
  DrawData d;
  if (!event_load_draw(e, d) || e.main_size != kEntryRecordSize) return 0;
  Draw m;
  if (!draw_decode_stored(d, m)) return 0;
  s().event = e;
  s().entries = std::move(m.entries);
  s().event_found = 1;
  return 1;
}

int event_in_edit(const FieldEntry&, const char* typed) {
  const int item = pick_event(typed, seedable, kEventListKind);
  return item != 0 && choose_event(item % kFicItem) ? 1 : 0;
}

int event_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e, event_in_edit);
  if (text == nullptr) return 0;
  return choose_event(decimal_value(text));
}

int event_lookup(const FieldEntry&, int) {
  const int item = pick_event("", seedable, kEventListKind);
  return item != 0 && choose_event(item % kFicItem) ? 1 : 0;
}

int event_reset() {
  const int held = s().event.number;
  clear_event();
  return held;
}

void help() {
  event_list_help();
}

// ---------------------------------------------------------------- seed field

// The seed and its holder, with the holder shown as the candidate.
void take_seed(int seed) {
  s().seed = static_cast<uint16_t>(seed);
  s().holder = -1;
  for (int i = 0; i < static_cast<int>(s().entries.size()); ++i) {
    if (entry(i).seed == seed) s().holder = i;
  }
  show_candidate(s().holder);
  s().seed_found = 1;
}

int seed_from_list() {
  const int i = pick_entry(true, nullptr);
  if (i < 0) return 0;
  take_seed(entry(i).seed);
  return 1;
}

int seed_in_edit(const FieldEntry&, const char*) {
  return seed_from_list();
}

int seed_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e, seed_in_edit);
  if (text == nullptr) return 0;
  const long seed = decimal_value(text);
  if (seed < 1 || seed > kMaxSeed || seed > s().event.entries) {
    show_error(AppError::kBadSeed);
    return 0;
  }
  take_seed(static_cast<int>(seed));
  return 1;
}

int seed_lookup(const FieldEntry&, int) {
  return seed_from_list();
}

// ---------------------------------------------------------------- player fields

// The candidate from the entries whose surname starts with the text.
int candidate_from_list(const char* prefix) {
  const int i = pick_entry(false, prefix);
  if (i < 0) return 0;
  show_candidate(i);
  return 1;
}

int surname_in_edit(const FieldEntry&, const char* typed) {
  return candidate_from_list(typed);
}

int surname_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e, surname_in_edit);
  if (text == nullptr) return 0;
  store_field_text(e.data, e.width, text);
  return 1;
}

// The other player fields only change what is shown.
int text_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  store_field_text(e.data, e.width, text);
  return 1;
}

int born_handler(const FieldEntry& e, int) {
  const PackedDate d = edit_date(e);
  if (d == 0) return 0;
  s().shown.born = d == kUnknownValue ? 0 : d;
  return 1;
}

int player_lookup(const FieldEntry& e, int key) {
  if (e.data == s().shown.sname) {
    candidate_from_list(s().shown.sname);
  } else if (key == key::F2) {
    show_error(AppError::kInvalidKey);
  }
  return 1;
}

// Ctrl-F10 takes the seed from its holder; without one it does nothing.
int remove_seed(const FieldEntry&, int) {
  if (s().holder < 0 || entry(s().holder).seed == 0) return 0;
  entry(s().holder).seed = 0;
  return 1;
}

constexpr ScreenKey kPlayerKeys[] = {
    {key::CtrlF10, remove_seed, "take the seed away"},
    {},
};

// ---------------------------------------------------------------- tables

// clang-format off
const LabelEntry kLabels[] = {
    {6, 1, "Player Seeding"},
    {4, 6, "Event"},
    {4, 7, "Seed"},
    {52, 6, "Entries"},
    {52, 7, "Seeds"},
    {15, 9, "Last Name"},
    {35, 9, "First Name"},
    {51, 9, "Born"},
    {58, 9, "Sex"},
    {0, 0, nullptr},
};

constexpr BoxEntry kBoxes[] = {
    {13, 6, 3, 2},
    {20, 6, 25, 2},
    {47, 6, 3, 2},
    {13, 10, 20, 1},
    {35, 10, 12, 1},
    {49, 10, 8, 1},
    {59, 10, 2, 1},
    {0, 0, 0, 0},
};

const ScreenLayout kLayout{kLabels, kBoxes};

const FormTableRegistration k_help_kEventForm("seeding_screen kEventForm", table_copy(SeedingScreen{}.event_form));
const FormTableRegistration k_help_kSeedForm("seeding_screen kSeedForm", table_copy(SeedingScreen{}.seed_form));
const FormTableRegistration k_help_kPlayerForm("seeding_screen kPlayerForm", table_copy(SeedingScreen{}.player_form));
// clang-format on

void show_all() {
  show_fields(s().event_form);
  show_fields(s().seed_form);
  show_fields(s().player_form);
}

// The seed is given (Esc) or taken away (Ctrl-F10) as the player fields end.
void edit_candidate() {
  show_fields(s().player_form);
  const ScreenKeysInHelp keys(kPlayerKeys);
  if (edit_form(s().player_form, screen_keys<kPlayerKeys>, player_lookup) == 1) {
    if (s().holder >= 0 && s().holder != s().candidate) entry(s().holder).seed = 0;
    if (s().candidate >= 0 && entry(s().candidate).seed != s().seed) {
      entry(s().candidate).seed = static_cast<int16_t>(s().seed);
    }
  }
  s().changed = true;
  s().event.seeds = static_cast<int16_t>(seeded_count());
}

bool save_event() {
  Draw m;
  m.entries = s().entries;
  DrawData d;
  draw_encode(m, d);
  d.main_count = static_cast<int>(s().entries.size());
  return event_save_seeds(s().event, d);
}

// The seeds of the chosen event, until Esc in the seed field.
void seed_event() {
  s().changed = false;
  for (;;) {
    clear_seed();
    show_all();
    if (select_form(s().seed_form, &s().seed_found, nullptr, seed_lookup, nullptr, help) == 0)
      break;
    show_all();
    edit_candidate();
  }
  if (s().changed) save_event();
  clear_event();
  show_all();
}

}  // namespace

int seeding_screen() {
  if (tourn_current() == 0) {
    show_error(AppError::kNoTournament);
    return 0;
  }
  SeedingScreen screen;
  const OpenScreen<SeedingScreen> open(screen);
  draw_screen(kLayout);
  while (select_form(s().event_form, &s().event_found, event_reset, event_lookup, nullptr, help) ==
         1) {
    seed_event();
  }
  return 1;
}

}  // namespace kv

// The "Draw Events" screen: its layout, the event number field, the menu of
// draw operations and their handlers, the entry-list builder and the
// bookkeeping of undraw.
//
// Each draw kind reaches its engine through the tables below; a kind whose
// engine is not part of the program yet has a null entry, and choosing it
// returns to the menu once its own checks and questions have passed.

#include "draw/draw_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "data/app_error.h"
#include "data/bytes.h"
#include "data/change.h"
#include "data/tourn_file.h"
#include "draw/draw_node.h"
#include "draw/draw_random.h"
#include "draw/knockout.h"
#include "platform/host.h"
#include "shell/random_coin.h"
#include "shell/settings.h"
#include "ui/field.h"
#include "ui/form.h"
#include "ui/keys.h"
#include "ui/message.h"
#include "ui/pick_lists.h"
#include "ui/screen.h"

namespace kv {

namespace {

// Draw kinds as the event record stores them.
constexpr int kKindNotDrawn = 0;
constexpr int kKindTa = 1;
constexpr int kKindMasters = 3;
constexpr int kKindCompass = 4;
constexpr int kKindRoundRobin = 5;
constexpr int kKindKel = 6;

constexpr std::string_view kLessThanTwoEntries = "Event has less than 2 entries";
constexpr std::string_view kTooFewEntries = "Too few entries";
constexpr std::string_view kSectionsPrompt = "Number of Sections: ";
constexpr std::string_view kSectionsTooLow = "Number of Sections too Low";
constexpr std::string_view kSectionsTooHigh = "Number of Sections too High";
constexpr std::string_view kGroupsPrompt = "Number of Groups: ";
constexpr std::string_view kGroupsTooHigh = "Number of Groups too High";
constexpr std::string_view kGroupsTooLow = "Number of Groups too Low";
constexpr std::string_view kEventHasFic = "Event has FIC";
constexpr std::string_view kNoFicForRoundRobin = "Can't add FIC to RR Draw";
constexpr std::string_view kNoFicForCompass = "Can't add FIC to Compass Draw";
constexpr std::string_view kTooSmallForFic = "Event too small for FIC";
constexpr std::string_view kDeleteFicQuestion = "Delete FIC (Y/N) ?";
constexpr std::string_view kResultsExistQuestion = "Results Exist! Continue (Y/N)";
constexpr std::string_view kConfirmUndrawQuestion = "Confirm UNDRAW Event (Y/N)";
constexpr std::string_view kCantEditDraw = "Can't edit this Draw";
constexpr const char* kBadListBuildFormat = "ERROR Bad list build %d,%d";

constexpr std::string_view kEscNoYes = "\33NY";
constexpr int kAnswerYes = 2;

constexpr int kFewestKelEntries = 4;
constexpr int kMostKelEntries = 64;
constexpr int kSmallestFicEvent = 17;  // entries an event needs for a FIC
constexpr int kLargestGroup = 8;
// The pick list's line format with entries and draw kind.
constexpr int kEventListKind = 3;
// Bits of a pick list item above the event number (its FIC line flag).
constexpr int kEventItemMask = 0x7F;

// Round robin group records, as far as this screen reads them.
constexpr size_t kGroupPlayerCount = 4;
constexpr size_t kGroupMatchCount = 6;
constexpr size_t kGroupPlayers = 10;  // 8 slots of player, partner, seed
constexpr size_t kGroupMatches = 58;  // 28 match records
constexpr size_t kGroupMatchSize = 26;
constexpr size_t kMatchWinner = 3;  // slot of the winner, 0 while unplayed
constexpr size_t kMatchVenue = 6;
constexpr int kGroupSlots = 8;
constexpr int kGroupMatchSlots = 28;

// ------------------------------------------------------------ engines

// The knockout family: a tree built from the list. extra is the kind's
// argument: 8 sections for Compass, the sections asked for (0 = no limit)
// for KEL, 1 otherwise.
using KnockoutEngine = KnockoutDraw (*)(std::span<EntryRecord> list, int extra, int seed_mode,
                                        DrawRandom& rng);
// Round robin: makes the groups of the given size and writes the event.
using GroupsEngine = int (*)(std::span<EntryRecord> list, EventRecord& event, int group_size);
// Feed-in consolation: builds it on the loaded draw and writes the event.
using FicEngine = int (*)(EventRecord& event, DrawData& draw);
// The grid editor: 1 when the user saved changes to the draw.
using DrawEditor = int (*)(EventRecord& event, DrawData& draw);

KnockoutDraw ta_engine(std::span<EntryRecord> list, int, int seed_mode, DrawRandom& rng) {
  return draw_ta(list, seed_mode, rng);
}

struct KnockoutKind {
  int kind;
  int extra;
  KnockoutEngine engine;
};

// clang-format off
constexpr KnockoutKind kKnockoutKinds[] = {
    {kKindTa,      1, ta_engine},
    {kKindMasters, 1, nullptr},
    {kKindCompass, 8, nullptr},
    {kKindKel,     0, nullptr},
};
// clang-format on
constexpr GroupsEngine kGroupsEngine = nullptr;
constexpr FicEngine kFicEngine = nullptr;
constexpr DrawEditor kDrawEditor = nullptr;

const KnockoutKind& knockout_kind(int kind) {
  for (const KnockoutKind& k : kKnockoutKinds)
    if (k.kind == kind) return k;
  return kKnockoutKinds[0];
}

// ------------------------------------------------------------ state

// The current event; all zero while none is chosen.
EventRecord g_event;
// select_form's result word: non-zero once an event is chosen.
int g_chosen = 0;

void clear_current() {
  g_event = EventRecord{};
}

bool drawn(const EventRecord& e) {
  return (e.status & kStatusDrawn) != 0;
}

// A counter less a count, not below 0.
uint16_t reduced(uint16_t total, int by) {
  return static_cast<uint16_t>(total > by ? total - by : 0);
}

bool load_event(int number, EventRecord& out) {
  EventRecord r;
  r.number = static_cast<int16_t>(number);
  if (event_get(r) == 0) return false;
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
    show_error(kNoSuchEvent);
    return 0;
  }
  g_event = r;
  g_chosen = 1;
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
    show_error(kBadEventNumber);
    return 0;
  }
  EventRecord r;
  if (!load_event(number, r)) {
    show_error(kNoSuchEvent);
    return 0;
  }
  if (r.entries < 2) {
    show_message(kLessThanTwoEntries);
    return 0;
  }
  g_event = r;
  g_chosen = 1;
  return 1;
}

// ------------------------------------------------------------ shared steps

// The stored draw area of the current event; false when it cannot be read
// (the file layer has said why).
bool load_current_draw(DrawData& d) {
  return event_load_draw(g_event, d) != 0;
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
  EntryListBuild b = build_entry_list(g_event, d);
  if (!b.ok) return show_bad_list(b);
  list = std::move(b.list);
  return true;
}

// Stores a made knockout draw: the event takes the draw's values, the
// tournament totals move with it and the event file is written. When the
// write fails the event and the totals stay as they were.
int store_knockout_draw(const KnockoutDraw& d) {
  EventRecord ev = g_event;
  TournamentRecord& t = tourn_working();
  const uint16_t old_matches = t.matches;
  const uint16_t old_unplayed = t.unplayed;
  apply_draw_to_event(d, ev, t.matches, t.unplayed);
  DrawData data;
  data.main.resize(d.nodes.size() * kDrawNodeSize);
  data.main_count = static_cast<int>(d.nodes.size());
  data.draw_kind = d.draw_kind;
  if (!draw_nodes_encode(d.nodes, data.main) || event_save_draw(ev, data) == 0) {
    t.matches = old_matches;
    t.unplayed = old_unplayed;
    return 0;
  }
  g_event = ev;
  return 1;
}

int run_knockout_engine(int kind, int extra) {
  const KnockoutKind& k = knockout_kind(kind);
  if (k.engine == nullptr || host().random == nullptr) return 0;
  std::vector<EntryRecord> list;
  if (!current_entry_list(list)) return 0;
  DrawRandom rng(*host().random, read_timer_counter, random_coin);
  const KnockoutDraw d = k.engine(list, extra, static_cast<int>(settings().seed_mode), rng);
  for (std::string_view m : d.messages) show_message(m);
  if (d.status != DrawStatus::kDrawn) return 0;
  return store_knockout_draw(d);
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

int knockout_item(int kind) {
  if (drawn(g_event)) {
    show_error(kEventDrawn);
    return 0;
  }
  if (g_event.entries < 2) {
    show_message(kTooFewEntries);
    return 0;
  }
  return run_knockout_engine(kind, knockout_kind(kind).extra);
}

int ta_item(const FieldEntry&, int) {
  return knockout_item(kKindTa);
}

int masters_item(const FieldEntry&, int) {
  return knockout_item(kKindMasters);
}

int compass_item(const FieldEntry&, int) {
  return knockout_item(kKindCompass);
}

int kel_item(const FieldEntry&, int) {
  if (drawn(g_event)) {
    show_error(kEventDrawn);
    return 0;
  }
  if (g_event.entries < kFewestKelEntries) {
    show_message(kTooFewEntries);
    return 0;
  }
  if (g_event.entries > kMostKelEntries) {
    show_error(kTooManyEntries);
    return 0;
  }
  for (;;) {
    const int sections = ask_number(kSectionsPrompt);
    if (sections < 0) return 0;
    if (sections != 0 && sections < 2) {
      show_message(kSectionsTooLow);
    } else if (sections > g_event.entries / 2) {
      show_message(kSectionsTooHigh);
    } else {
      return run_knockout_engine(kKindKel, sections);
    }
  }
}

int rrobin_item(const FieldEntry&, int) {
  if (drawn(g_event)) {
    show_error(kEventDrawn);
    return 0;
  }
  if (g_event.entries < 2) {
    show_message(kTooFewEntries);
    return 0;
  }
  const int entries = g_event.entries;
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
  if (kGroupsEngine == nullptr) return 0;
  std::vector<EntryRecord> list;
  if (!current_entry_list(list)) return 0;
  EventRecord ev = g_event;
  kGroupsEngine(list, ev, group_size);
  if (load_event(ev.number, ev)) g_event = ev;
  return 1;
}

int add_fic_item(const FieldEntry&, int) {
  if (!drawn(g_event)) {
    show_error(kNotDrawn);
    return 0;
  }
  std::string_view refusal;
  if (g_event.status & kStatusFic) {
    refusal = kEventHasFic;
  } else if (g_event.draw_kind == kKindRoundRobin) {
    refusal = kNoFicForRoundRobin;
  } else if (g_event.draw_kind == kKindCompass) {
    refusal = kNoFicForCompass;
  } else if (g_event.entries < kSmallestFicEvent) {
    refusal = kTooSmallForFic;
  }
  if (!refusal.empty()) {
    show_message(refusal);
    return 0;
  }
  if (kFicEngine == nullptr) return 0;
  DrawData d;
  if (!load_current_draw(d)) return 0;
  EventRecord ev = g_event;
  kFicEngine(ev, d);
  if (load_event(ev.number, ev)) g_event = ev;
  return 1;
}

int delete_fic_item(const FieldEntry&, int) {
  if ((g_event.status & kStatusFic) == 0) {
    show_error(kNoFic);
    return 0;
  }
  if (ask(kDeleteFicQuestion, kEscNoYes) != kAnswerYes) return 0;
  EventRecord ev = g_event;
  const int code = event_delete_fic(ev);
  if (code != kOk) {
    show_error(code);
    return 0;
  }
  g_event = ev;
  return 1;
}

// Takes the counts of a removed draw off the venues that had its matches.
void give_back_venue_counts(const VenueMatchCounts& counts) {
  for (int v = 1; v <= kVenueCount; ++v) {
    if (counts.matches[v] == 0 && counts.unplayed[v] == 0) continue;
    VenueRecord r;
    r.number = static_cast<int16_t>(v);
    if (venue_get(r) == 0) continue;
    r.matches = reduced(r.matches, counts.matches[v]);
    r.remaining = reduced(r.remaining, counts.unplayed[v]);
    venue_update(r);
  }
}

int undraw_item(const FieldEntry&, int) {
  if (!drawn(g_event)) {
    show_error(kNotDrawn);
    return 0;
  }
  if ((g_event.status & kStatusMainResults) &&
      ask(kResultsExistQuestion, kEscNoYes) != kAnswerYes) {
    return 0;
  }
  if (ask(kConfirmUndrawQuestion, kEscNoYes) != kAnswerYes) return 0;
  DrawData stored;
  if (!load_current_draw(stored)) return 0;
  EntryListBuild b = build_entry_list(g_event, stored);
  if (!b.ok) return show_bad_list(b);
  const VenueMatchCounts venues = count_venue_matches(g_event, stored);

  EventRecord ev = g_event;
  TournamentRecord& t = tourn_working();
  const uint16_t old_matches = t.matches;
  const uint16_t old_unplayed = t.unplayed;
  t.matches = reduced(t.matches, ev.main_matches + ev.fic_matches);
  t.unplayed = reduced(t.unplayed, ev.main_unplayed + ev.fic_unplayed);

  // The entry list takes the draw's place; seeds stay as the draw gave them.
  DrawData data;
  data.main.resize(b.list.size() * kEntryRecordSize);
  for (size_t i = 0; i < b.list.size(); ++i)
    encode_entry(
        b.list[i],
        std::span<uint8_t>(data.main).subspan(i * kEntryRecordSize).first<kEntryRecordSize>());
  data.main_count = static_cast<int>(b.list.size());
  data.draw_kind = kKindNotDrawn;
  ev.main_count = static_cast<uint16_t>(b.list.size());
  ev.main_size = b.list.empty() ? 0 : kEntryRecordSize;
  ev.draw_size = 0;
  ev.main_matches = 0;
  ev.main_unplayed = 0;
  ev.group_size = 0;
  ev.draw_kind = kKindNotDrawn;
  ev.fic_count = 0;
  ev.fic_size = 0;
  ev.fic_entries = 0;
  ev.fic_draw_size = 0;
  ev.fic_matches = 0;
  ev.fic_unplayed = 0;
  ev.fic_reserved = 0;
  ev.fic_kind = 0;
  ev.status = 0;
  ev.reserved1 = 0;
  // The venues give their counts back only once the event is written, so a
  // failed write leaves every counter as it was.
  DataChange change;
  if (event_save_draw(ev, data) == 0) {
    t.matches = old_matches;
    t.unplayed = old_unplayed;
    return 0;
  }
  give_back_venue_counts(venues);
  if (!change.commit()) return 0;
  g_event = ev;
  return 1;
}

int edit_item(const FieldEntry&, int) {
  switch (g_event.draw_kind) {
    case kKindNotDrawn:
      show_error(kNotDrawn);
      return 0;
    case kKindTa:
    case kKindMasters:
    case kKindCompass:
    case kKindRoundRobin:
    case kKindKel:
      break;
    default:
      show_message(kCantEditDraw);
      return 0;
  }
  if (kDrawEditor == nullptr) return 0;
  DrawData d;
  if (!load_current_draw(d)) return 0;
  EventRecord ev = g_event;
  if (kDrawEditor(ev, d) != 1) return 0;
  ev.status |= kStatusHandEdited;
  if (event_save_draw(ev, d) == 0) return 0;
  g_event = ev;
  return 1;
}

// ------------------------------------------------------------ tables

// clang-format off
constexpr BoxEntry kDrawBoxes[] = {
    {2,  4, 46, 4 | kFrame},
    {13, 9, 56, 11 | kFrame},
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

const FieldEntry kEventFields[] = {
    {event_number_field, &g_event.number, 13, 5, 3,  ff::Digits | ff::U16 | ff::Required},
    {nullptr,            g_event.name1,   20, 5, 25, 0},
    {nullptr,            g_event.name2,   20, 6, 25, 0},
    {nullptr,            nullptr,         0,  0, 0,  0},
};

const FieldEntry kStatusValues[] = {
    {nullptr, &g_event.draw_size,     42, 10, 5, ff::U16},
    {nullptr, &g_event.group_size,    42, 11, 5, ff::U8},
    {nullptr, &g_event.entries,       42, 12, 5, ff::U16},
    {nullptr, &g_event.seeds,         42, 13, 5, ff::U16},
    {nullptr, &g_event.main_matches,  42, 14, 5, ff::U16},
    {nullptr, &g_event.fic_draw_size, 42, 15, 5, ff::U16},
    {nullptr, &g_event.fic_matches,   42, 16, 5, ff::U16},
    {nullptr, nullptr,                0,  0,  0, 0},
};

const FieldEntry kOperations[] = {
    {ta_item,         nullptr, 15, 10, 19, 0},
    {masters_item,    nullptr, 15, 11, 19, 0},
    {compass_item,    nullptr, 15, 12, 19, 0},
    {rrobin_item,     nullptr, 15, 13, 19, 0},
    {kel_item,        nullptr, 15, 14, 19, 0},
    {add_fic_item,    nullptr, 15, 15, 19, 0},
    {delete_fic_item, nullptr, 15, 16, 19, 0},
    {undraw_item,     nullptr, 15, 17, 19, 0},
    {edit_item,       nullptr, 15, 18, 19, 0},
    {nullptr,         nullptr, 0,  0,  0,  0},
};
// clang-format on

void show_current() {
  show_fields(kEventFields);
  show_fields(kStatusValues);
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

}  // namespace

// ------------------------------------------------------------ public

EntryListBuild build_entry_list(const EventRecord& event, const DrawData& draw) {
  EntryListBuild b;
  const int capacity = event.entries + 1;
  const int kind = draw.draw_kind;
  const int size = main_record_size(kind);
  const int stored =
      size == 0 ? 0 : std::min<int>(draw.main_count, static_cast<int>(draw.main.size()) / size);
  const ConstBytes bytes(draw.main);
  auto room = [&] { return static_cast<int>(b.list.size()) < capacity; };
  int i = 0;
  for (; i < stored && room(); ++i) {
    const ConstBytes rec = bytes.subspan(static_cast<size_t>(i) * size, size);
    if (kind == kKindNotDrawn) {
      b.list.push_back(decode_entry(rec.first<kEntryRecordSize>()));
    } else if (kind == kKindRoundRobin) {
      const int players = std::clamp<int>(get_i16le(rec, kGroupPlayerCount), 0, kGroupSlots);
      for (int k = 0; k < players && room(); ++k) {
        const size_t at = kGroupPlayers + static_cast<size_t>(k) * kEntryRecordSize;
        b.list.push_back({get_i16le(rec, at), get_i16le(rec, at + 2), get_i16le(rec, at + 4)});
      }
    } else {
      const DrawNode n = draw_node_decode(rec.first<kDrawNodeSize>());
      if ((n.state & kNodePlaced) && n.player > 0) b.list.push_back({n.player, n.partner, n.seed});
    }
  }
  b.places_left = capacity - static_cast<int>(b.list.size());
  b.unexamined = stored - i;
  b.ok = static_cast<int>(b.list.size()) == event.entries;
  return b;
}

VenueMatchCounts count_venue_matches(const EventRecord& event, const DrawData& draw) {
  VenueMatchCounts c;
  auto count = [&](int venue, bool unplayed) {
    if (venue < 1 || venue > kVenueCount) return;
    ++c.matches[venue];
    if (unplayed) ++c.unplayed[venue];
  };
  auto count_nodes = [&](const std::vector<uint8_t>& bytes, int records) {
    const int stored = std::min<int>(records, static_cast<int>(bytes.size()) / kDrawNodeSize);
    for (int i = 0; i < stored; ++i) {
      const DrawNode n = draw_node_decode(
          ConstBytes(bytes).subspan(static_cast<size_t>(i) * kDrawNodeSize).first<kDrawNodeSize>());
      if (n.match != 0) count(n.venue, n.player == 0);
    }
  };
  if (event.draw_kind == kKindRoundRobin) {
    const int stored =
        std::min<int>(draw.main_count, static_cast<int>(draw.main.size()) / kGroupRecordBytes);
    for (int g = 0; g < stored; ++g) {
      const ConstBytes group = ConstBytes(draw.main).subspan(
          static_cast<size_t>(g) * kGroupRecordBytes, kGroupRecordBytes);
      const int matches = std::clamp<int>(get_i16le(group, kGroupMatchCount), 0, kGroupMatchSlots);
      for (int m = 0; m < matches; ++m) {
        const size_t at = kGroupMatches + static_cast<size_t>(m) * kGroupMatchSize;
        count(get_i16le(group, at + kMatchVenue), group[at + kMatchWinner] == 0);
      }
    }
  } else if (main_record_size(event.draw_kind) == kDrawNodeSize) {
    count_nodes(draw.main, draw.main_count);
  }
  count_nodes(draw.fic, draw.fic_count);
  return c;
}

int list_drawable_event(const EventRecord& event, int which) {
  return which == 0 && event.entries >= 2;
}

int list_undrawn_event(const EventRecord& event, int which) {
  return list_drawable_event(event, which) && !drawn(event);
}

int run_draw_menu() {
  if (tourn_current() == 0) {
    show_error(kNoTournament);
    return 0;
  }
  draw_screen(kDrawScreen);
  for (;;) {
    clear_current();
    show_current();
    if (select_form(kEventFields, &g_chosen, nullptr, event_lookup, nullptr, event_list_help) == 0)
      break;
    show_current();
    run_operations();
  }
  clear_current();
  return 1;
}

void draw_menu_reset() {
  clear_current();
  g_chosen = 0;
}

}  // namespace kv

// The player details screen: its layout, the player form with its field
// handlers, the callbacks of the key and detail loops, pick mode and the
// match list.

#include "admin/player_screen.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "admin/entries.h"
#include "admin/field_values.h"
#include "admin/pick_lists.h"
#include "admin/player_matches.h"
#include "admin/postcode_lookup.h"
#include "data/app_error.h"
#include "data/bytes.h"
#include "data/change.h"
#include "data/event_file.h"
#include "data/player_file.h"
#include "data/postcode_file.h"
#include "data/text_compare.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "logic/next_match.h"
#include "platform/cp437.h"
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

// ---------------------------------------------------------------- state

// Pick mode: the event served and the other player (the one who wants a
// partner, or the one being replaced).
struct PickMode {
  bool active = false;
  bool with_partner = false;  // doubles: the other player is the partner
  EventRecord event;
  PlayerRecord other;
};

int surname_handler(const FieldEntry& e, int);
int given_name_handler(const FieldEntry& e, int);
int born_handler(const FieldEntry& e, int);
int sex_handler(const FieldEntry& e, int);
int address_handler(const FieldEntry& e, int);
int code_handler(const FieldEntry& e, int);
int text_handler(const FieldEntry& e, int);
int id_handler(const FieldEntry& e, int);
int rank_handler(const FieldEntry& e, int);
int entries_handler(const FieldEntry&, int);

// The open screen: the edit copy, the player's doubles and singles events
// in the current tournament, the found flag (the result word of
// select_form: 1 a player was chosen, 2 a player was added), pick mode with
// the two lines shown for it, and the field tables that edit them.
struct PlayerScreen {
  PlayerScreen() = default;
  PlayerScreen(const PlayerScreen&) = delete;  // the tables point into it
  PlayerScreen& operator=(const PlayerScreen&) = delete;

  PlayerRecord edit;
  NumberSet doubles;
  NumberSet singles;
  int found = 0;
  PickMode pick;
  char event_line[40] = {};
  char other_line[40] = {};
  bool rekeying = false;  // Ctrl-Home has the key fields open again

  // select_form runs from the surname, edit_form from address line 1.
  // clang-format off
  FieldEntry form[19] = {
    {surname_handler,    edit.sname,      13, 8,  20, 0x4029, "Last name (required); F2 lists the players from what is typed, F4 finds by any part of a name, an ID or a phone"},
    {given_name_handler, edit.gname,      35, 8,  12, 0x402B, "First name (required): j r becomes J.R."},
    {born_handler,       &edit.born,      49, 8,  8,  0x0105, "Date of birth, DD-MM-YY; A when not known"},
    {sex_handler,        edit.sex,        59, 8,  1,  0x4001, "M or F (required); leaving it finds the player, or adds a new one"},
    {address_handler,    edit.addr1,      13, 10, 25, 0x001F, "Address, first line; F2 (or Enter on an empty line) looks the locality up"},
    {address_handler,    edit.addr2,      13, 11, 25, 0x001F, "Address, second line; F2 looks the locality up"},
    {address_handler,    edit.addr3,      13, 12, 25, 0x001F, "Address, third line; F2 looks the locality up"},
    {code_handler,       &edit.pcode,     40, 12, 4,  0x0404, "The postcode, 4 digits; it sets the state"},
    {text_handler,       edit.state,      46, 12, 3,  0x0001, "The state (ACT, NSW, NT, QLD, SA, TAS, VIC, WA)"},
    {id_handler,         &edit.player_id, 51, 12, 7,  0x1004, "The player's ID number, up to 7 digits; 0 for none"},
    {rank_handler,       edit.rank,       60, 12, 3,  0x000D, "The rank: I1 or I2 (international), N1 to N20 (national); empty for none"},
    {text_handler,       edit.phone_ah,   13, 14, 15, 0x001F, "The phone after hours"},
    {text_handler,       edit.contact1,   40, 14, 15, 0x001F, "Who to ask for after hours"},
    {text_handler,       edit.phone_bh,   13, 15, 15, 0x001F, "The phone in business hours"},
    {text_handler,       edit.contact2,   40, 15, 15, 0x001F, "Who to ask for in business hours"},
    {entries_handler,    &doubles,        13, 17, 42, 0x2080, "The doubles events the player is entered in: Enter to enter or withdraw"},
    {entries_handler,    &singles,        13, 18, 42, 0x2080, "The singles events the player is entered in: Enter to enter or withdraw"},
    {nullptr,            &edit.tourns,    13, 20, 42, 0x0080},
    {nullptr,            nullptr,         0,  0,  0,  0},
  };
  // The key fields alone, for changing the key with Ctrl-Home.
  FieldEntry key_form[5] = {
    form[0], form[1], form[2], form[3],
    {nullptr, nullptr, 0, 0, 0, 0},
  };
  // Pick mode: the event served and the other player, over the key fields.
  FieldEntry pick_fields[3] = {
    {nullptr, event_line, 13, 5, 29, 0},
    {nullptr, other_line, 13, 6, 33, 0},
    {nullptr, nullptr,    0,  0, 0,  0},
  };
  // clang-format on
};

PlayerScreen& s() {
  return OpenScreen<PlayerScreen>::state();
}

uint8_t fields_colour() {
  return palette().fields;
}

void clear_edit() {
  s().edit = PlayerRecord{};
  set_clear(s().doubles);
  set_clear(s().singles);
}

// The edit copy's events in the current tournament, split by type.
void compute_sets() {
  set_clear(s().doubles);
  set_clear(s().singles);
  const int t = tourn_current();
  if (t < 1 || t > kTournamentCount) return;
  const NumberSet& events = s().edit.tourn_events[t - 1];
  s().doubles = events;
  set_intersect(s().doubles, tourn_working().doubles_set);
  s().singles = events;
  set_intersect(s().singles, tourn_working().singles_set);
}

// Fills the edit copy from player number; true when the player exists.
bool choose_player(int number) {
  const PlayerRecord* p = number > 0 ? player_get(number) : nullptr;
  if (p == nullptr) return false;
  s().edit = *p;
  compute_sets();
  s().found = 1;
  return true;
}

// The entry rules of the pick-mode event for a candidate.
AppError pick_check(const PlayerRecord& candidate) {
  return event_check_entry(candidate, s().pick.with_partner ? &s().pick.other : nullptr,
                           s().pick.event.number);
}

// ---------------------------------------------------------------- player list

// One line of the player pick list: the number of events in the current
// tournament, name, birth date, sex and ID. In pick mode players who could
// not be taken for the event are left out.
int player_line(const char* prefix, char* line, const PlayerRecord& p, int) {
  if (compare_prefix_folded(prefix, p.sname) != 0) return -1;
  if (s().pick.active && pick_check(p) != AppError::kOk) return 1;
  const int t = tourn_current();
  const int events = t >= 1 && t <= kTournamentCount ? set_count(p.tourn_events[t - 1]) : 0;
  int n = events != 0 ? std::snprintf(line, kListLineSize, "%2d ", events)
                      : std::snprintf(line, kListLineSize, "   ");
  const int pad = std::max(0, 32 - static_cast<int>(std::strlen(p.sname)));
  n += std::snprintf(line + n, static_cast<size_t>(kListLineSize - n), "%s %-*s %s %c", p.sname,
                     pad, p.gname, date_text(p.born), p.sex[0] != 0 ? p.sex[0] : ' ');
  if (p.player_id != 0 && n < kListLineSize) {
    std::snprintf(line + n, static_cast<size_t>(kListLineSize - n), " %07lu",
                  static_cast<unsigned long>(p.player_id));
  }
  return 0;
}

int pick_from_list(const char* prefix) {
  return choose_player(pick_player(prefix, player_line)) ? 1 : 0;
}

// ---------------------------------------------------------------- postcodes

bool is_address(const FieldEntry& e) {
  return e.data == s().edit.addr1 || e.data == s().edit.addr2 || e.data == s().edit.addr3;
}

// The postcode lookup from an address line: the chosen locality (without
// any bracketed note) replaces the line, and its state and postcode go into
// the record. Answers 1 when a locality was chosen.
int fill_from_postcode(const FieldEntry& e, const char* text) {
  const int number = postcode_lookup(text);
  const PostcodeRecord* r = number > 0 ? postcode_get(number) : nullptr;
  if (r == nullptr) return 0;
  std::string locality(r->locality, strnlen(r->locality, sizeof r->locality));
  if (const size_t bracket = locality.find('('); bracket != std::string::npos) {
    locality.erase(bracket);
  }
  while (!locality.empty() && locality.back() == ' ') locality.pop_back();
  store_field_text(e.data, e.width, locality);
  store_text(s().edit.state, std::string_view(r->state, strnlen(r->state, sizeof r->state)));
  s().edit.pcode = r->postcode;
  return 1;
}

// ---------------------------------------------------------------- field handlers

int surname_in_edit(const FieldEntry&, const char* typed) {
  return pick_from_list(typed);
}

int surname_handler(const FieldEntry& e, int) {
  // While the key is changed the lookup would swap the player being edited.
  const char* text = edit_text(e, s().rekeying ? nullptr : surname_in_edit);
  if (text == nullptr) return 0;
  store_text(s().edit.sname, tidy_surname(text));
  return 1;
}

int given_name_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  const std::string name = tidy_given_name(text, e.width);
  if (name.empty()) return 0;
  store_text(s().edit.gname, name);
  return 1;
}

int born_handler(const FieldEntry& e, int) {
  const PackedDate d = edit_date(e);
  if (d == 0) return 0;
  s().edit.born = d == kUnknownValue ? 0 : d;
  return 1;
}

int sex_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  if (std::strcmp(text, "M") != 0 && std::strcmp(text, "F") != 0) {
    show_message("Entry must be M or F");
    return 0;
  }
  store_field_text(e.data, e.width, text);
  return 1;
}

int address_in_edit(const FieldEntry& e, const char* typed) {
  return fill_from_postcode(e, typed);
}

int address_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e, address_in_edit);
  if (text == nullptr) return 0;
  store_field_text(e.data, e.width, text);
  return 1;
}

int code_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  const long code = decimal_value(text);
  s().edit.pcode = static_cast<int16_t>(std::min<long>(code, 9999));
  store_text(s().edit.state, postcode_state(s().edit.pcode));
  return 1;
}

int text_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  store_field_text(e.data, e.width, text);
  return 1;
}

constexpr long kMaxPlayerId = 9999999;

int id_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  const long id = decimal_value(text);
  if (id > kMaxPlayerId) {
    show_error(AppError::kOutOfRange);
    return 0;
  }
  s().edit.player_id = static_cast<uint32_t>(id);
  return 1;
}

// A rank is empty, I1 or I2 (international), or N1 to N20 (national).
bool valid_rank(char kind, long value) {
  return (kind == 'I' && value >= 1 && value <= 2) || (kind == 'N' && value >= 1 && value <= 20);
}

int rank_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  if (text[0] == 0) {
    std::memset(s().edit.rank, 0, sizeof s().edit.rank);
    return 1;
  }
  const char* digits = text + 1;
  const bool all_digits = *digits != 0 && std::all_of(digits, digits + std::strlen(digits),
                                                      [](char c) { return c >= '0' && c <= '9'; });
  const long value = all_digits ? decimal_value(digits) : 0;
  if (!all_digits || !valid_rank(text[0], value)) {
    show_error(AppError::kFieldInvalid);
    return 0;
  }
  char rank[16];
  std::snprintf(rank, sizeof rank, "%c%ld", text[0], value);
  store_text(s().edit.rank, rank);
  return 1;
}

// The doubles and singles lines act on Enter only (through the other-key
// callback); nothing can be typed into them.
int entries_handler(const FieldEntry&, int) {
  return 0;
}

// ---------------------------------------------------------------- tables

// clang-format off
const LabelEntry kLabels[] = {
    {6, 1, "Player Details"},
    {15, 7, "Last Name"},
    {35, 7, "First Name"},
    {51, 7, "Born"},
    {58, 7, "Sex"},
    {4, 10, "Address"},
    {40, 11, "Code State  ID No   Rank"},
    {4, 14, "Phone AH"},
    {31, 14, "Contact"},
    {10, 15, "BH"},
    {4, 17, "Doubles"},
    {4, 18, "Singles"},
    {4, 20, "Tourn."},
    {0, 0, nullptr},
};

constexpr BoxEntry kBoxes[] = {
    {13, 8, 20, 1},
    {35, 8, 12, 1},
    {49, 8, 8, 1},
    {59, 8, 2, 1},
    {13, 10, 25, 3},
    {40, 12, 4, 1},
    {46, 12, 3, 1},
    {51, 12, 7, 1},
    {60, 12, 3, 1},
    {13, 14, 15, 2},
    {40, 14, 15, 2},
    {13, 17, 42, 2},
    {13, 20, 42, 1},
    {0, 0, 0, 0},
};

const ScreenLayout kLayout{kLabels, kBoxes};

const FormTableRegistration k_help_kPlayerForm("player_screen kPlayerForm",
                                                table_copy(PlayerScreen{}.form));
constexpr int kDetailStart = 4;

// Pick mode's box, over the key fields.
constexpr BoxEntry kPickBox{13, 5, 34, 2};
// clang-format on

void draw_player_screen() {
  draw_screen(kLayout);
  if (s().pick.active) {
    draw_box(kPickBox, fields_colour());
    const bool doubles = s().pick.event.type[0] == 'D';
    put_text(6, 1, doubles ? "Partner Details" : "Replace Player");
    put_text(4, 5, "Event");
    put_text(4, 6, doubles ? "Partner" : "Player");
    show_fields(s().pick_fields);
  }
  show_fields(s().form);
}

// ---------------------------------------------------------------- key loop callbacks

int key_reset() {
  const int held = static_cast<unsigned char>(s().edit.sname[0]);
  clear_edit();
  return held;
}

int key_lookup(const FieldEntry&, int) {
  return pick_from_list(s().edit.sname);
}

// A key that would make a new record while players of that surname and
// given name exist (born another day, or of the other sex): they are
// offered first. kNew when a new record is wanted (N), kChosen when one of
// them was chosen, kStay when the list was left without a choice.
enum class SameName { kNew, kChosen, kStay };
SameName offer_same_name() {
  const int count = count_same_name(s().edit);
  if (count == 0) return SameName::kNew;
  const std::string question =
      (count == 1 ? std::string("A player named ") : std::to_string(count) + " players named ") +
      std::string(text_of(s().edit.sname)) + " " + std::string(text_of(s().edit.gname)) +
      (count == 1 ? " exists" : " exist") + ": list (Y/N) ?";
  const int answer = ask(question, "\33NY");
  if (answer == 1) return SameName::kNew;
  if (answer == 0) return SameName::kStay;
  const int chosen = pick_same_name(s().edit, player_line);
  if (chosen == 0) return SameName::kStay;
  const PlayerRecord* p = player_get(chosen);
  if (p == nullptr) return SameName::kStay;
  if (s().pick.active) {
    if (const AppError rc = pick_check(*p); rc != AppError::kOk) {
      show_error(rc);
      return SameName::kStay;
    }
  }
  return choose_player(chosen) ? SameName::kChosen : SameName::kStay;
}

// F4: the find pop-up; a player chosen there is the one shown.
int key_other(const FieldEntry&, int key) {
  if (key != key::F4) return -1;
  static_cast<void>(choose_player(find_player(player_line)));
  return 0;
}

// Leaving the sex field finds the player with the typed key, or adds one.
int key_done(const FieldEntry& e) {
  if (e.data != s().edit.sex) return 1;
  const ReportMark mark;
  const int number = player_find(s().edit);
  if (number > 0) {
    const PlayerRecord* p = player_get(number);
    if (p == nullptr) {
      show_unreported_error(AppError::kUndefinedError, mark);
      return 0;
    }
    const PlayerRecord found = *p;
    if (s().pick.active) {
      if (const AppError rc = pick_check(found); rc != AppError::kOk) {
        show_error(rc);
        return 0;
      }
    }
    s().edit = found;
    compute_sets();
    s().found = 1;
    return 1;
  }
  switch (offer_same_name()) {
    case SameName::kChosen:
      return 1;
    case SameName::kStay:
      return 0;
    case SameName::kNew:
      break;
  }
  if (s().pick.active) {
    if (const AppError rc = pick_check(s().edit); rc != AppError::kOk) {
      show_error(rc);
      return 0;
    }
  }
  const int added = player_add(s().edit);
  if (added < 0) {
    show_error(AppError::kRecordLimit);
    return 0;
  }
  if (added == 0) {
    show_unreported_error(AppError::kUndefinedError, mark);
    return 0;
  }
  compute_sets();
  s().found = 2;
  return 1;
}

void key_help() {
  event_list_help();
}

// Leaving sex in the Ctrl-Home form moves the player to the new key.
int rekey_done(const FieldEntry& e) {
  if (e.data != s().edit.sex) return 1;
  show_fields(s().key_form);
  if (player_rekey(s().edit) == 0) {
    show_message("Duplicate Record");
    return 0;
  }
  s().found = 1;
  return 1;
}

// ---------------------------------------------------------------- match list

const char* kMatchHeading = "  Event     Match  Date          Time    Venue ";
constexpr BoxEntry kMatchBox{13, 10, 52, 12 | kFrame};

bool load_matches(ListDescriptor& d) {
  const int t = tourn_current();
  if (t < 1 || t > kTournamentCount) return false;
  const NumberSet events = s().edit.tourn_events[t - 1];
  for (int n = 1; n <= kEventCount; ++n) {
    if (!set_test(events, n)) continue;
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    if (!event_get(e)) continue;
    NextMatchItem item;
    item.event = static_cast<uint8_t>(n);
    item.drawn = event_is_drawn(e);
    if (item.drawn && !next_match_item(e, s().edit.rec_no, item)) {
      item = NextMatchItem{};
      item.event = static_cast<uint8_t>(n);
      item.drawn = 1;
    }
    d.add(item);
  }
  return d.count > 0;
}

// Undrawn events first by number; then the matches of drawn events by
// date, time, event, and match from the last round played backwards. The
// sort is stable, so equal items keep the order they were loaded in.
int compare_matches(const void* a, const void* b) {
  const auto x = list_item<NextMatchItem>(a);
  const auto y = list_item<NextMatchItem>(b);
  if (x.drawn && y.drawn) {
    if (x.date != y.date) return x.date < y.date ? -1 : 1;
    if (x.time != y.time) return x.time < y.time ? -1 : 1;
    if (x.event != y.event) return x.event < y.event ? -1 : 1;
    return y.match - x.match;
  }
  if ((x.drawn != 0) != (y.drawn != 0)) return x.drawn ? 1 : -1;
  return (x.event & 0x7F) - (y.event & 0x7F);
}

// Appends to a list line of kListLineSize characters, n holding its length.
__attribute__((format(printf, 3, 4))) void append_line(char* line, int& n, const char* format,
                                                       ...) {
  if (n < 0 || n >= kListLineSize) return;
  va_list args;
  va_start(args, format);
  n += std::vsnprintf(line + n, static_cast<size_t>(kListLineSize - n), format, args);
  va_end(args);
}

const char* format_match(ListDescriptor&, char* line, const void* p) {
  if (p == nullptr) return std::strcpy(line, kMatchHeading);
  const auto item = list_item<NextMatchItem>(p);
  const bool fic = (item.event & kFicEventFlag) != 0;
  EventRecord e;
  e.number = static_cast<int16_t>(item.event & 0x7F);
  (void)event_get(e);  // an event missing from the cache shows its number alone
  int n = std::snprintf(line, kListLineSize, fic ? "F%2d %-6s " : " %2d %-6s ", e.number,
                        fic ? e.fic_abbrev : e.abbrev);
  if (!item.drawn) {
    append_line(line, n, "       EVENT NOT DRAWN");
  } else if (item.match != 0) {
    append_line(line, n, "%3d %2d", item.match, item.round);
    append_line(line, n, "  %s %s %s", day_name(item.date), date_text(item.date),
                time_text_12(item.time));
    VenueRecord v;
    v.number = item.venue;
    if (item.venue != 0 && venue_get(v) != 0) append_line(line, n, "  %s", v.abbrev);
  } else {
    append_line(line, n, "       No more Matches");
  }
  return line;
}

void match_list() {
  // Enter on the list: every match of the player, played and to play; Esc
  // there comes back to the list.
  for (;;) {
    ListDescriptor d;
    d.colour = palette().browse;
    d.box = kMatchBox;
    d.load = load_matches;
    d.format = format_match;
    d.compare = compare_matches;
    if (run_list(d) != 1 || shutdown_requested()) return;
    show_player_matches(s().edit.rec_no);
  }
}

// ---------------------------------------------------------------- detail loop callbacks

// F2 on an address line, or Enter on an empty one while no postcode is set:
// the postcode lookup. Enter on any other empty field just moves on.
int detail_lookup(const FieldEntry& e, int key) {
  if (is_address(e)) {
    if (key != key::Enter || s().edit.pcode == 0) {
      fill_from_postcode(e, static_cast<const char*>(e.data));
    }
    return 1;
  }
  return 1;  // no lookup on the other fields: nothing happens
}

int change_key() {
  const PlayerRecord kept = s().edit;
  s().rekeying = true;
  const int r = select_form(s().key_form, &s().found, nullptr, nullptr, rekey_done, key_help);
  s().rekeying = false;
  if (r == 0) {
    s().edit = kept;
    show_fields(s().key_form);
  }
  return 0;
}

int open_entries(const FieldEntry& e) {
  if (tourn_current() == 0) {
    show_error(AppError::kNoTournament);
    return 0;
  }
  const ReportMark mark;
  if (s().edit.rec_no != 0 && player_update(s().edit) == 0) {
    show_unreported_error(AppError::kUndefinedError, mark);
    return 0;
  }
  const int number = s().edit.rec_no;
  if (e.data == &s().doubles) {
    doubles_entries(s().edit, player_screen_redraw);
  } else {
    singles_entries(s().edit, player_screen_redraw);
  }
  if (const PlayerRecord* p = player_get(number)) s().edit = *p;
  compute_sets();
  draw_player_screen();
  return 0;
}

int delete_player() {
  const int t = tourn_current();
  for (int k = 1; k <= kTournamentCount; ++k) {
    if (k != t && !set_empty(s().edit.tourn_events[k - 1])) {
      show_message(t != 0 ? "Player entered in other Tournaments"
                          : "Player entered in Tournaments");
      return 0;
    }
  }
  if (ask("Delete record (Y/N) ?", "\33NY") != 2) return 0;
  // The withdrawals and the deletion reach the disk together.
  const int number = s().edit.rec_no;
  DataChange change;
  const ReportMark mark;
  if (t != 0) {
    if (const AppError rc = tourn_withdraw_player(s().edit); rc != AppError::kOk) {
      // Withdrawals made before the refusal stand: show the events left.
      if (!change.commit()) {
        if (const PlayerRecord* p = player_get(number)) s().edit = *p;
      }
      compute_sets();
      show_fields(s().form);
      show_unreported_error(rc, mark);
      return 0;
    }
  }
  if (player_delete(s().edit) == 0 || !change.commit()) {
    if (const PlayerRecord* p = player_get(number)) s().edit = *p;
    return 0;
  }
  clear_edit();
  return 1;
}

constexpr ScreenKey kDetailKeys[] = {
    {key::CtrlHome, [](const FieldEntry&, int) { return change_key(); },
     "change the last name, first name, birth date or sex"},
    {key::Enter,
     [](const FieldEntry& e, int) {
       if (!s().pick.active && (e.data == &s().doubles || e.data == &s().singles))
         return open_entries(e);
       return -1;
     },
     "on Doubles or Singles: the entries of the player"},
    {key::CtrlF10, [](const FieldEntry&, int) { return s().pick.active ? -1 : delete_player(); },
     "delete the player (withdrawn from this tournament's events)"},
    {key::F3,
     [](const FieldEntry&, int) {
       if (tourn_current() != 0) {
         match_list();
       } else {
         show_error(AppError::kNoTournament);
       }
       return 0;
     },
     "the player's next match in each event"},
    {},
};

// The key form's own keys.
constexpr ScreenKey kKeyFormKeys[] = {
    {key::F4, [](const FieldEntry& e, int k) { return key_other(e, k); },
     "find a player by any part of the name, the ID number or a phone"},
    {},
};

void enter_pick_mode(const EventRecord* event, const PlayerRecord* other) {
  if (event == nullptr) return;
  s().pick.active = true;
  s().pick.event = *event;
  if (other != nullptr) s().pick.other = *other;
  s().pick.with_partner = event->type[0] == 'D' && other != nullptr && other->rec_no != 0;
  std::snprintf(s().event_line, sizeof s().event_line, "%2u  %.29s",
                static_cast<unsigned>(event->number), event->name1);
  if (other != nullptr) {
    std::snprintf(s().other_line, sizeof s().other_line, "%s %s", other->sname, other->gname);
  }
}

}  // namespace

// ---------------------------------------------------------------- the screen

std::optional<PlayerRecord> player_screen(const EventRecord* event, const PlayerRecord* other) {
  PlayerScreen screen;
  const OpenScreen<PlayerScreen> open(screen);
  enter_pick_mode(event, other);
  draw_player_screen();
  for (;;) {
    clear_edit();
    {
      const ScreenKeysInHelp keys(kKeyFormKeys);
      if (select_form(s().form, &s().found, key_reset, key_lookup, key_done, key_help,
                      screen_keys<kKeyFormKeys>) == 0)
        break;
    }
    const ScreenKeysInHelp keys(kDetailKeys);
    const ReportMark mark;
    if (edit_form(&s().form[kDetailStart], screen_keys<kDetailKeys>, detail_lookup) == 1 &&
        player_update(s().edit) == 0)
      show_unreported_error(AppError::kUndefinedError, mark);
    if (s().pick.active) break;
  }
  std::optional<PlayerRecord> chosen;
  if (screen.edit.rec_no != 0) chosen = screen.edit;
  return chosen;
}

void player_screen_redraw(const PlayerRecord& p) {
  s().edit = p;
  compute_sets();
  draw_player_screen();
}

std::string tidy_surname(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

std::string tidy_given_name(std::string_view text, int width) {
  const std::string_view s = text;
  const auto separator = [](char c) { return c == ' ' || c == '.'; };
  const auto upper = [](char c) {
    const auto u = static_cast<uint8_t>(c);
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
    // A small accented letter whose capital the code page holds.
    if (cp437_is_accented_letter(u) && !cp437_is_upper(u) && cp437_other_case(u) != 0)
      return static_cast<char>(cp437_other_case(u));
    return c;
  };
  const size_t room = static_cast<size_t>(std::max(width, 0));
  std::string out;
  bool after_initial = false;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && separator(s[i])) ++i;  // dots and blanks before a word
    if (i >= s.size()) break;
    const size_t start = i;
    while (i < s.size() && !separator(s[i])) ++i;
    // The name starts with a capital, and so does an initial after another.
    const bool initial = i - start == 1;
    const char first = out.empty() || (initial && after_initial) ? upper(s[start]) : s[start];
    if (initial) {
      // An initial: a capital when it follows another one, then a dot in
      // place of the separator after it.
      out += first;
      if (out.size() < room) out += '.';
      if (i < s.size()) ++i;
      after_initial = true;
    } else {
      out += first;
      out.append(s.substr(start + 1, i - start - 1));
      if (i < s.size()) out += s[i++];
      after_initial = false;
    }
  }
  if (out.size() > room) out.resize(room);
  return out;
}

}  // namespace kv

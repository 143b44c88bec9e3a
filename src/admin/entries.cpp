// The singles and doubles entries lists of a player: the list box, its
// items and cursor, the keys of each list and the entry changes behind them.

#include "admin/entries.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "admin/field_values.h"
#include "admin/pick_lists.h"
#include "admin/player_screen.h"
#include "data/app_error.h"
#include "data/event_file.h"
#include "data/player_file.h"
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

// What tells the two lists apart.
struct ListKind {
  char type;  // the event type listed: 'S' or 'D'
  const char* heading;
  const char* wrong_type;
  int limit;
};

// clang-format off
constexpr ListKind kSingles{'S', " #  Singles Event                      #  Singles Event ",
                            "Not a Singles Event", kMaxSinglesItems};
constexpr ListKind kDoubles{'D', " #  Doubles Event             Partner ",
                            "Not a Doubles Event", kMaxDoublesItems};
// clang-format on

constexpr BoxEntry kListBox{5, 10, 70, 12 | kFrame};
constexpr int kHeadingColumn = 7;
constexpr int kFirstRow = 11;
constexpr int kRowsPerColumn = 10;
constexpr int kColumnStep = 38;
// The event list of the entries lists (number and name, sex, type, age).
constexpr int kEventListKind = 1;

uint8_t fields_colour() {
  return palette().fields;
}

// One line of a list: the event and, for doubles, the partner.
struct Item {
  int event = 0;
  int partner = 0;
};

// The state of the open list.
struct EntriesList {
  const ListKind* kind = nullptr;
  PlayerRecord player;  // the copy, kept as the file has it
  PlayerRedraw redraw = nullptr;
  std::vector<Item> items;
  int c = 0;  // cursor index: an item, or the empty line after the last
  // While an event for the player is being chosen: the event list offers
  // those the player could enter; the event the F2 list gave a typed number.
  bool choosing = false;
  int lookup_choice = 0;

  int count() const { return static_cast<int>(items.size()); }
  bool full() const { return count() >= kind->limit; }
  bool on_item() const { return c < count(); }
};

// The player's events in the current tournament.
NumberSet& events_of(PlayerRecord& p) {
  return p.tourn_events[tourn_current() - 1];
}

void refresh(EntriesList& l) {
  if (const PlayerRecord* p = player_get(l.player.rec_no)) l.player = *p;
}

void build_items(EntriesList& l) {
  l.items.clear();
  const TournamentRecord& t = tourn_working();
  const NumberSet& listed = l.kind->type == 'S' ? t.singles_set : t.doubles_set;
  const NumberSet& mine = events_of(l.player);
  for (int n = 1; n <= kEventCount && !l.full(); ++n) {
    if (!set_test(listed, n) || !set_test(mine, n)) continue;
    if (l.kind->type == 'S') {
      l.items.push_back({n, 0});
    } else if (const int partner = event_find_partner(n, l.player.rec_no); partner != 0) {
      l.items.push_back({n, partner});
    }
  }
}

// The cursor of index c. A full list has no empty line, so the cursor
// stops on its last item.
FieldEntry cursor_entry(const EntriesList& l) {
  const int c = std::min(l.c, l.kind->limit - 1);
  const bool singles = l.kind->type == 'S';
  const int row = kFirstRow + (singles ? c % kRowsPerColumn : c);
  const int col = kHeadingColumn + (singles ? kColumnStep * (c / kRowsPerColumn) : 0);
  FieldEntry f;
  f.column = static_cast<uint8_t>(col);
  f.row = static_cast<uint8_t>(row);
  f.width = 2;
  f.flags = 0x0404;  // digits, a 16-bit number
  f.help = l.on_item() ? "An event the player is entered in: Ctrl-F10 withdraws, Enter changes "
                         "the partner (doubles) or puts another player in (singles)"
                       : "The number of an event to enter the player in (F2 lists the events "
                         "the player may enter)";
  return f;
}

void clamp_cursor(EntriesList& l) {
  l.c = std::clamp(l.c, 0, std::min(l.count(), l.kind->limit - 1));
}

std::string item_line(const EntriesList& l, const Item& it) {
  EventRecord e;
  e.number = static_cast<int16_t>(it.event);
  (void)event_get(e);  // an event missing from the cache shows its number alone
  char line[kListLineSize];
  if (l.kind->type == 'S') {
    std::snprintf(line, sizeof line, "%2d  %s", it.event, e.name1);
  } else {
    std::string sname;
    std::string gname;
    if (const PlayerRecord* p = player_get(it.partner)) {
      sname = p->sname;
      gname = p->gname;
    }
    const int pad = std::max(0, 32 - static_cast<int>(sname.size()));
    std::snprintf(line, sizeof line, "%2d %-25s %s %-*s", it.event, e.name1, sname.c_str(), pad,
                  gname.c_str());
  }
  return line;
}

void draw_list(const EntriesList& l) {
  draw_frame(kListBox);
  for (int r = kListBox.row + 1; r < kListBox.row + kListBox.height() - 1; ++r) {
    fill_attr(kListBox.column + 1, r, kListBox.width - 2, fields_colour());
  }
  put_text(kHeadingColumn, kListBox.row, l.kind->heading);
  const int inner_end = kListBox.column + kListBox.width - 1;
  for (int i = 0; i < l.count(); ++i) {
    EntriesList at = l;
    at.c = i;
    const FieldEntry pos = cursor_entry(at);
    const std::string text = item_line(l, l.items[static_cast<size_t>(i)]);
    put_text(pos.column, pos.row, std::string_view(text).substr(0, inner_end - pos.column));
  }
}

void draw_all(const EntriesList& l) {
  draw_box(kListBox, fields_colour());
  draw_list(l);
}

// After the player screen was drawn over the list in pick mode.
void redraw_over_player(EntriesList& l) {
  refresh(l);
  if (l.redraw != nullptr) l.redraw(l.player);
  draw_all(l);
}

// ---------------------------------------------------------------- choosing an event

// The open list; the event list's filter and the edit's lookup reach it.
EntriesList& open_list() {
  return OpenScreen<EntriesList>::state();
}

// Events the player alone could still enter: undrawn, of the list's type,
// and allowed by the entry rules. FIC lines are never offered.
int entry_filter(const EventRecord& e, int fic) {
  const EntriesList& l = open_list();
  if (fic != 0 || !l.choosing || event_is_drawn(e)) return 0;
  if (e.type[0] != l.kind->type) return 0;
  return event_check_entry(l.player, nullptr, e.number) == AppError::kOk ? 1 : 0;
}

int choose_from_list(EntriesList& l) {
  l.choosing = true;
  const int item = pick_event("", entry_filter, kEventListKind);
  l.choosing = false;
  return item > 0 && item < kFicItem ? item : 0;
}

int typed_lookup(const FieldEntry&, const char*) {
  // The list may be opened again in the same edit (after an Esc), so the
  // list stays in choosing.
  EntriesList& l = open_list();
  const bool choosing = l.choosing;
  l.lookup_choice = choosing ? choose_from_list(l) : 0;
  l.choosing = choosing;
  return l.lookup_choice != 0 ? 1 : 0;
}

// An event number typed on the empty line (F2 there opens the event list):
// the event, or 0 when nothing usable was given (the reason is shown).
int typed_event(EntriesList& l) {
  l.lookup_choice = 0;
  l.choosing = true;
  const char* text = edit_text(cursor_entry(l), typed_lookup);
  l.choosing = false;
  long n = 0;
  if (text != nullptr) {
    n = decimal_value(text);
  } else if (l.lookup_choice != 0) {
    n = l.lookup_choice;
  } else {
    return 0;
  }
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
  if (e.type[0] != l.kind->type) {
    show_message(l.kind->wrong_type);
    return 0;
  }
  if (event_is_drawn(e)) {
    show_error(AppError::kEventDrawn);
    return 0;
  }
  if (const AppError rc = event_check_entry(l.player, nullptr, e.number); rc != AppError::kOk) {
    show_error(rc);
    return 0;
  }
  return static_cast<int>(n);
}

// ---------------------------------------------------------------- entry changes

bool read_event(int n, EventRecord& e) {
  e = EventRecord{};
  e.number = static_cast<int16_t>(n);
  if (event_get(e)) return true;
  show_error(AppError::kNoSuchEvent);
  return false;
}

void add_singles(EntriesList& l, int n) {
  const ReportMark mark;
  if (const AppError rc = event_add_entry(n, l.player.rec_no, 0); rc != AppError::kOk) {
    show_unreported_error(rc, mark);
    return;
  }
  refresh(l);
  l.items.push_back({n, 0});
  l.c = l.count();
  clamp_cursor(l);
  draw_list(l);
}

void add_doubles(EntriesList& l, int n) {
  l.c = l.count();
  clamp_cursor(l);
  EventRecord e;
  if (!read_event(n, e)) return;
  if (const auto partner = player_screen(&e, &l.player)) {
    const ReportMark mark;
    if (const AppError rc = event_add_entry(n, l.player.rec_no, partner->rec_no);
        rc != AppError::kOk) {
      show_unreported_error(rc, mark);
    } else {
      l.items.push_back({n, partner->rec_no});
      l.c = l.count();
      clamp_cursor(l);
    }
  }
  redraw_over_player(l);
}

void add_entry(EntriesList& l, int n) {
  if (n == 0) return;
  if (l.kind->type == 'S') {
    add_singles(l, n);
  } else {
    add_doubles(l, n);
  }
}

void withdraw(EntriesList& l) {
  if (ask("Withdraw entry (Y/N) ?", "\33NY") != 2) return;
  const Item it = l.items[static_cast<size_t>(l.c)];
  const ReportMark mark;
  if (const AppError rc = event_withdraw_entry(it.event, l.player.rec_no); rc != AppError::kOk) {
    show_unreported_error(rc, mark);
    return;
  }
  refresh(l);
  l.items.erase(l.items.begin() + l.c);
  clamp_cursor(l);
  draw_list(l);
}

void replace_singles(EntriesList& l) {
  if (ask("Replace Entry (Y/N) ?", "\33NY") != 2) return;
  const Item it = l.items[static_cast<size_t>(l.c)];
  EventRecord e;
  if (!read_event(it.event, e)) return;
  if (const auto chosen = player_screen(&e, &l.player)) {
    // The choice was checked in the player screen, but a key change made
    // there (Ctrl-Home) could have made the player ineligible since.
    if (const AppError rc = event_check_entry(*chosen, nullptr, it.event); rc != AppError::kOk) {
      show_error(rc);
    } else if (event_replace_player(it.event, chosen->rec_no, l.player.rec_no, 0)) {
      l.items.erase(l.items.begin() + l.c);
      clamp_cursor(l);
    }
  }
  redraw_over_player(l);
}

// Which of the pair comes first: sex letter, then name order; negative when
// a does.
int pair_order(const PlayerRecord& a, const PlayerRecord& b) {
  if (a.sex[0] != b.sex[0]) {
    return static_cast<uint8_t>(a.sex[0]) < static_cast<uint8_t>(b.sex[0]) ? -1 : 1;
  }
  return player_order(a.rec_no, b.rec_no);
}

void alter_partner(EntriesList& l) {
  if (ask("Alter Partner (Y/N) ?", "\33NY") != 2) return;
  Item& it = l.items[static_cast<size_t>(l.c)];
  EventRecord e;
  if (!read_event(it.event, e)) return;
  // Out of the event for the moment, so the player does not count as
  // entered already when the new pair is checked.
  PlayerRecord self = l.player;
  set_remove(events_of(self), it.event);
  if (const auto chosen = player_screen(&e, &self)) {
    if (const AppError rc = event_check_entry(self, &*chosen, it.event); rc != AppError::kOk) {
      show_error(rc);
    } else if (event_replace_player(it.event, chosen->rec_no, it.partner,
                                    pair_order(l.player, *chosen))) {
      it.partner = chosen->rec_no;
    }
  }
  redraw_over_player(l);
}

// ---------------------------------------------------------------- keys

enum class Next { Stay, Leave };

Next on_enter(EntriesList& l, int) {
  if (l.on_item()) {
    if (l.kind->type == 'S') {
      replace_singles(l);
    } else {
      alter_partner(l);
    }
  } else if (!l.full()) {
    add_entry(l, choose_from_list(l));
  }
  return Next::Stay;
}

Next on_f2(EntriesList& l, int) {
  if (!l.full()) add_entry(l, choose_from_list(l));
  return Next::Stay;
}

Next on_up(EntriesList& l, int) {
  if (l.c > 0) --l.c;
  return Next::Stay;
}

Next on_down(EntriesList& l, int) {
  if (l.c < l.count()) ++l.c;
  clamp_cursor(l);
  return Next::Stay;
}

Next on_withdraw(EntriesList& l, int) {
  if (l.on_item()) {
    withdraw(l);
  } else {
    show_error(AppError::kInvalidKey);
  }
  return Next::Stay;
}

Next on_help(EntriesList&, int) {
  event_list_help();
  return Next::Stay;
}

Next on_esc(EntriesList&, int) {
  return Next::Leave;
}

// A digit on the empty line starts a typed event number.
Next on_other(EntriesList& l, int key) {
  if (key >= '0' && key <= '9' && !l.on_item() && !l.full()) {
    push_key(key);
    add_entry(l, typed_event(l));
    draw_list(l);
  } else {
    show_error(AppError::kInvalidKey);
  }
  return Next::Stay;
}

struct ListKey {
  int key;  // 0 ends the table
  Next (*handler)(EntriesList& l, int key);
  const char* help;
};

Next on_keys_help(EntriesList& l, int);

// clang-format off
constexpr ListKey kListKeys[] = {
    {key::Enter,   on_enter,     "on an entry: another partner (doubles) or player (singles); on the empty line: the list"},
    {key::F2,      on_f2,        "the events the player may enter"},
    {key::Up,      on_up,        "entry above (Down: below)"},
    {key::Down,    on_down,      "entry below"},
    {key::CtrlF10, on_withdraw,  "withdraw the player from the entry's event"},
    {key::F1,      on_help,      "the tournament's events"},
    {key::Esc,     on_esc,       "back to the player"},
    {key::Help,    on_keys_help, "this help (Esc then ?)"},
    {0,            on_other,     "a digit on the empty line: an event number"},
};
// clang-format on

// The help names the keys of the table above and what the line under the
// cursor takes.
Next on_keys_help(EntriesList& l, int) {
  std::vector<LoopKey> keys;
  for (const ListKey* k = kListKeys; k->key != 0; ++k) keys.push_back({k->key, k->help});
  keys.push_back({});
  const FieldEntry cursor = cursor_entry(l);
  show_help(keys.data(), &cursor);
  draw_all(l);
  return Next::Stay;
}

int run_entries(const ListKind& kind, PlayerRecord player, PlayerRedraw redraw) {
  if (tourn_current() == 0) {
    show_error(AppError::kNoTournament);
    return 0;
  }
  EntriesList l;
  const OpenScreen<EntriesList> open(l);
  l.kind = &kind;
  l.player = player;
  l.redraw = redraw;
  refresh(l);
  build_items(l);
  l.c = l.count();
  clamp_cursor(l);
  draw_all(l);
  for (;;) {
    const FieldEntry cursor = cursor_entry(l);
    highlight(cursor);
    const int key = get_key();
    unhighlight(cursor);
    const ListKey* k = kListKeys;
    while (k->key != 0 && k->key != key) ++k;
    if (k->handler(l, key) == Next::Leave) return 0;
  }
}

}  // namespace

int singles_entries(PlayerRecord player, PlayerRedraw redraw) {
  return run_entries(kSingles, player, redraw);
}

int doubles_entries(PlayerRecord player, PlayerRedraw redraw) {
  return run_entries(kDoubles, player, redraw);
}

}  // namespace kv

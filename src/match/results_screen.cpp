/*
 * Runs the results screen: an event is chosen, then its matches one after another, and each result
 * is edited, stored and followed by a fresh decode of the draw. The form handlers share their
 * state through the open screen, whose text buffers the field tables point into; changing a buffer
 * reaches the display only when the fields are shown again. The handlers set a chosen flag and the
 * value, and the loops around select_form act on them. The screen can also start directly on a
 * given match and then carry on as usual.
 */
#include "match/results_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "admin/field_values.h"
#include "admin/pick_lists.h"
#include "config/settings.h"
#include "data/app_error.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "data/venue_file.h"
#include "draw/view_draw.h"
#include "logic/progression.h"
#include "logic/scoring.h"
#include "match/event_choice.h"
#include "match/result_editor.h"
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

constexpr int kSideWidth = 35;
constexpr int kResultRow = 9;
constexpr BoxEntry kMatchListBox{13, 9, 54, 12 | kFrame};
constexpr std::string_view kCantErase = "Can't Erase! Subsequent results exist";

// Declared ahead because the field tables inside the struct name these handlers.
int event_handler(const FieldEntry&, int);
int match_handler(const FieldEntry&, int);

// The open screen.
struct ResultsScreen {
  ResultsScreen() = default;
  ResultsScreen(const ResultsScreen&) = delete;  // the tables point into it
  ResultsScreen& operator=(const ResultsScreen&) = delete;

  // The event being worked on.
  std::optional<EventChoice> event;
  // Decoded from the event's draw data, so it has to be decoded again after a result is stored.
  Draw draw;

  char event_text[4] = {};
  char name1[kEventNameWidth + 1] = {};
  char name2[kEventNameWidth + 1] = {};
  uint16_t match = 0;
  uint16_t round = 0;
  // The handlers set these two flags when a choice succeeds; select_form is given their addresses.
  int event_chosen = 0;
  int match_chosen = 0;
  // Lets the match list open on the match last worked on. It is kept when the event is left.
  int last_match = 0;
  bool only_unplayed = false;  // what the match list offers
  ViewDrawPlace view;          // where View Draw stood on the event
  // Winner lines (player, partner), then the loser lines.
  char side[4][kSideWidth + 1] = {};
  char venue_name[kEventNameWidth + 1] = {};
  char weekday[4] = {};
  char date[9] = {};
  char time[6] = {};

  // clang-format off
  FieldEntry event_form[2] = {
      {event_handler, event_text, 13, 6, 3, 0x4005, "The event's number, or F and the number for its feed-in consolation; F2 lists them"},
      {nullptr,       nullptr,      0,  0, 0, 0},
  };
  FieldEntry match_form[2] = {
      {match_handler, &match, 13, 7, 3, 0x4404, "The match number; F2 lists the matches ready, Enter on the empty field those without a result"},
      {nullptr,       nullptr,  0,  0, 0, 0},
  };
  FieldEntry shown[12] = {
      {nullptr, name1,      21, 6,  kEventNameWidth, 0},
      {nullptr, name2,      21, 7,  kEventNameWidth, 0},
      {nullptr, &round,     50, 7,  3,               0x0404},
      {nullptr, side[0],    14, 12, kSideWidth,      0},
      {nullptr, side[1],    14, 13, kSideWidth,      0},
      {nullptr, side[2],    14, 15, kSideWidth,      0},
      {nullptr, side[3],    14, 16, kSideWidth,      0},
      {nullptr, venue_name, 14, 18, kEventNameWidth, 0},
      {nullptr, weekday,    14, 19, 3,               0},
      {nullptr, date,       18, 19, 8,               0},
      {nullptr, time,       28, 19, 5,               0},
      {nullptr, nullptr,      0,  0,  0,               0},
  };
  // clang-format on
};

// The entry functions construct the OpenScreen before they call anything that comes here.
ResultsScreen& s() {
  return OpenScreen<ResultsScreen>::state();
}

// True only for the main draw of a group event; its FIC is treated as an ordinary draw with
// rounds.
bool groups() {
  return s().draw.groups && s().event && !s().event->fic;
}

// ---------------------------------------------------------------- texts

std::string side_text(const char* prefix, int number) {
  const PlayerRecord* p = number > 0 ? player_get(number) : nullptr;
  // No player in the slot, or a number without a record, gives an empty line rather than an error.
  if (p == nullptr) return {};
  return std::string(prefix) + p->sname + " " + p->gname;
}

// Side top, 0 or 1, fills the winner lines and the other side the loser lines. Before a result
// exists this is only the order on the screen. The partner lines are written for singles too, as
// empty text, so that nothing stays from before.
void fill_sides(const MatchView& v, int top) {
  const bool doubles = s().event && s().event->event.type[0] == 'D';
  for (int line = 0; line < 2; ++line) {
    const int k = line == 0 ? top : 1 - top;
    char prefix[8] = {};
    if (groups()) std::snprintf(prefix, sizeof prefix, "%d ", v.slot[k]);
    store_text(s().side[2 * line], side_text(prefix, v.side[k].player));
    // In a group the player's line starts with the slot, as in \"3 \", and two blanks bring the
    // partner's name under the player's.
    store_text(s().side[2 * line + 1],
               doubles ? side_text(groups() ? "  " : "", v.side[k].partner) : std::string());
  }
}

// A zero venue, date or time means not set and shows as blank. The venue name is emptied first, so
// a venue that cannot be read does not leave the previous match's name standing.
void fill_schedule(const MatchView& v) {
  VenueRecord r;
  r.number = v.venue;
  s().venue_name[0] = '\0';
  if (v.venue != 0 && venue_get(r) != 0)
    store_text(s().venue_name, std::string_view(r.name, strnlen(r.name, kEventNameWidth)));
  store_text(s().weekday, v.date != 0 ? std::string_view(day_name(v.date)) : "");
  store_text(s().date, v.date != 0 ? std::string_view(date_text(v.date)) : "");
  store_text(s().time, v.time != 0 ? std::string_view(time_text(v.time)) : "");
}

void clear_match_texts() {
  std::memset(s().side, 0, sizeof s().side);
  s().venue_name[0] = s().weekday[0] = s().date[0] = s().time[0] = '\0';
  s().round = 0;
}

// ---------------------------------------------------------------- field tables

int event_handler(const FieldEntry& e, int key);
int match_handler(const FieldEntry& e, int key);

// clang-format off
const LabelEntry kLabels[] = {
    {6, 1, "Match Results"},
    {4, 6, "Event"},
    {4, 7, "Match"},
    {4, 9, "Results"},
    {4, 12, "Winner"},
    {54, 12, "Use Page Up or Dn"},
    {54, 13, "to select Winner"},
    {4, 15, "Loser"},
    {4, 18, "Venue"},
    {4, 19, "Date"},
    {4, 21, "F3 View Draw"},
    {0, 0, nullptr},
};

constexpr BoxEntry kBoxes[] = {
    {13, 6, 3, 1},
    {13, 7, 3, 1},
    {0, 0, 0, 0},
};

const ScreenLayout kLayout{kLabels, kBoxes};

const FormTableRegistration k_help_kEventForm("results_screen kEventForm", table_copy(ResultsScreen{}.event_form));
const FormTableRegistration k_help_kMatchForm("results_screen kMatchForm", table_copy(ResultsScreen{}.match_form));

// clang-format on

void show_all() {
  show_fields(s().event_form);
  show_fields(s().match_form);
  show_fields(s().shown);
}

// Field f of the result row: set k's winner games at 13 + 7k (2 wide),
// its loser games at 16 + 7k (3 wide).
FieldEntry result_field(int f) {
  FieldEntry e;
  const int set = f / 2;
  // Field 5 is the loser's games of set 2, counted from 0: column 16 + 7 * 2 = 30. The loser's
  // third column leaves room for a letter after two digits.
  e.column = static_cast<uint8_t>((f % 2 == 0 ? 13 : 16) + 7 * set);
  e.row = kResultRow;
  e.width = f % 2 == 0 ? 2 : 3;
  return e;
}

void show_result(const ResultEditor& ed) {
  for (int f = 0; f < kResultFields; ++f) {
    const FieldEntry e = result_field(f);
    put_text(e.column, e.row, ed.field_text(f));
  }
}

void clear_result_row() {
  // Five sets of 7 columns, 13 to 47, cover the last loser field, which ends at column 46.
  fill_chars(13, kResultRow, 7 * kResultSets, ' ');
}

// ---------------------------------------------------------------- standings

void show_standings(int group_index) {
  // Also catches the -1 that group_of returns for a match found in no group.
  if (group_index < 0 || group_index >= static_cast<int>(s().draw.group.size())) return;
  const GroupRecord& g = s().draw.group[size_t(group_index)];
  std::vector<StandingRow> rows;
  const uint32_t method = settings().score_method;
  const int played =
      standings(rows, g, method, [](int a, int b) { return player_order(a, b) < 0; });
  // Without a played match there is nothing to rank, and no popup opens.
  if (played == 0) return;
  if (played >= 2) message_printf("", "score_mode '%u'", static_cast<unsigned>(method));
  constexpr std::string_view heading = " #   Sets   won  Games  won ";
  // The height counts two frame lines, the heading and one line for each row: 4 rows need 7.
  const BoxEntry box{24, 6, static_cast<uint8_t>(heading.size() + 6),
                     static_cast<uint8_t>((played + 3) | kFrame)};
  if (open_popup(box) == 0) return;
  put_text(box.column + 2, box.row + 1, heading);
  for (int i = 0; i < played; ++i) {
    const StandingRow& r = rows[size_t(i)];
    char line[48];
    int n =
        std::snprintf(line, sizeof line, "(%d) %5u %5u %5u %5u", r.slot,
                      static_cast<unsigned>(r.sets_played), static_cast<unsigned>(r.sets_won),
                      static_cast<unsigned>(r.games_played), static_cast<unsigned>(r.games_won));
    // The mark is added only when the blank, the mark and the terminator fit behind the figures.
    if (r.tie_mark != 0 && n > 0 && n + 3 < static_cast<int>(sizeof line))
      std::snprintf(line + n, sizeof line - size_t(n), " %c", r.tie_mark);
    put_text(box.column + 2, box.row + 2 + i, line);
  }
  (void)get_key();
  close_popup();
}

// The group of a round robin match, by its event-wide number.
int group_of(int number) {
  // Matches are held per group, so the event-wide number is looked for in each group in turn; -1
  // when none carries it.
  for (size_t g = 0; g < s().draw.group.size(); ++g)
    for (int i = 0; i < group_match_count(s().draw.group[g]); ++i)
      if (s().draw.group[g].match[size_t(i)].event_match == number) return static_cast<int>(g);
  return -1;
}

// ---------------------------------------------------------------- one match

bool reload_draw() {
  // Needs a chosen event. It decodes from the draw data held in memory, the same data store_result
  // is given.
  return draw_decode(s().event->event, s().event->draw, s().draw);
}

// The keys of the result editor, for its help.
const LoopKey kResultKeys[] = {
    {key::Tab, "next game field (Enter, Right too; Shift-Tab, Left: back)"},
    {key::PgUp, "the other side becomes the winner (Page Down too)"},
    {'F', "after the loser's games: a retirement"},
    {'W', "on the loser's field: a walk-over"},
    {key::CtrlF10, "clear the result (Esc then erases it)"},
    {key::Esc, "store the result and leave"},
    {key::Help, "this help (Esc then ?)"},
    {},
};

// A changed winner is carried into the later matches already played: the
// user names them and agrees first (Y). True when there are none.
bool later_changes_agreed(const std::vector<MatchKey>& later) {
  // Up to six matches are named: three read as \"4, 5 and F6\", while seven give six numbers and
  // then \", ...\", without an \"and\".
  if (later.empty()) return true;
  constexpr size_t kNamed = 6;
  std::string names;
  for (size_t i = 0; i < later.size() && i < kNamed; ++i) {
    if (i > 0) names += i + 1 == later.size() ? " and " : ", ";
    if (later[i].fic) names += 'F';
    names += std::to_string(later[i].number);
  }
  if (later.size() > kNamed) names += ", ...";
  const std::string question =
      std::string(later.size() == 1 ? "Changes played match " : "Changes played matches ") + names +
      " (Y/N) ?";
  // Y is the key at index 2, so Esc and N both refuse the change.
  return ask(question, "\33NY") == 2;
}

// Edits and stores the result of match number until it is stored, erased,
// left as it was, or the user gives up on a refused erase.
void run_result(int number) {
  const MatchKey k{s().event->fic, number};
  MatchView v;
  // A key that matches nothing in the draw returns before any state is touched.
  if (!match_view(s().draw, k, v)) return;
  s().last_match = number;
  s().round = static_cast<uint16_t>(v.round);
  fill_schedule(v);
  // The stored winner on top.
  int top = v.played ? v.winner : 0;
  ResultEditor ed(v.result);
  // Each pass shows the match and edits it until the editor is done. A refused change of later
  // matches or a refused erase puts the stored result back and goes round again; a stored result
  // or a failed write leaves the loop.
  for (;;) {
    fill_sides(v, top);
    show_all();
    show_result(ed);
    for (;;) {
      highlight(result_field(ed.field()));
      const int key = get_key();
      // Help is taken before the editor sees the key, so neither the field nor its message
      // changes.
      if (key == key::Help) {
        show_help(kResultKeys, nullptr);
        continue;
      }
      unhighlight(result_field(ed.field()));
      const ResultEditor::Step step = ed.key(key);
      if (!ed.message().empty()) show_message(ed.message());
      if (step == ResultEditor::Step::kSwap) {
        // The editor holds only the games and not which side they belong to, so the winner is
        // tracked here and must flip with each swap it reports.
        top = 1 - top;
        fill_sides(v, top);
        show_fields(s().shown);
      }
      show_result(ed);
      if (step == ResultEditor::Step::kDone) break;
      // Shutting down, a result that cannot be stored is given up: the
      // stored one stays.
      if (shutdown_requested()) return;
    }
    // Asked before anything is written, with the winner and games as edited, so a refusal needs
    // nothing undone.
    if (!later_changes_agreed(played_matches_changed_by(s().draw, k, top, ed.result()))) {
      // The match as it was, to be edited again.
      ed = ResultEditor(v.result);
      top = v.played ? v.winner : 0;
      continue;
    }
    // Taken before the store, so that show_unreported_error can tell whether the store has already
    // reported its failure.
    const ReportMark mark;
    const ResultWrite w = store_result(s().event->event, s().event->draw, k, top, ed.result());
    if (!w.written) {
      show_unreported_error(AppError::kUndefinedError, mark);
    } else if (w.answer == ResultAnswer::kCantErase) {
      // The match as it was, to be edited again.
      show_message(kCantErase);
      ed = ResultEditor(v.result);
      top = v.played ? v.winner : 0;
      continue;
    }
    break;
  }
  (void)reload_draw();
  // Must come after the reload, as the standings are worked out from the decoded groups and would
  // otherwise lack this result.
  if (groups()) show_standings(group_of(number));
}

// ---------------------------------------------------------------- match field

struct ListItem {
  int16_t number = 0;
};

// The list gets its choice of matches from only_unplayed in the screen state, since the callback
// receives nothing but the descriptor. False tells it that there is nothing to offer.
bool load_matches(ListDescriptor& d) {
  for (int n : ready_matches(s().draw, s().event->fic, s().only_unplayed))
    d.add(ListItem{static_cast<int16_t>(n)});
  return d.count > 0;
}

std::string last_name(int player) {
  const PlayerRecord* p = player > 0 ? player_get(player) : nullptr;
  return p != nullptr ? p->sname : "";
}

// Called with a null item for the heading and with a list item for a line. A match that cannot be
// viewed gives an empty line.
const char* format_match(ListDescriptor&, char* line, const void* item) {
  if (item == nullptr) {
    std::snprintf(line, kListLineSize, "%s",
                  groups() ? " #  Grp           Name        Versus     Name "
                           : " #  Rnd       Name        Versus     Name ");
    return line;
  }
  const int number = list_item<ListItem>(item).number;
  MatchView v;
  if (!match_view(s().draw, {s().event->fic, number}, v)) {
    line[0] = '\0';
    return line;
  }
  const std::string a = last_name(v.side[0].player);
  const std::string b = last_name(v.side[1].player);
  // The two layouts keep to their headings: a group line has the slots, as in \"1v3\", where the
  // other has only the round.
  int n = groups()
              ? std::snprintf(line, kListLineSize, "%3u %3u %dv%d ", static_cast<unsigned>(number),
                              static_cast<unsigned>(v.round), v.slot[0], v.slot[1])
              : std::snprintf(line, kListLineSize, "%3u %2u  ", static_cast<unsigned>(number),
                              static_cast<unsigned>(v.round));
  // Guards the subtraction below: the rest of the line must have a positive size.
  if (n < 0 || n >= kListLineSize) return line;
  // The first name is padded and cut to 20 characters, so the \"v\" stands in the same column on
  // each line of a layout.
  std::snprintf(line + n, size_t(kListLineSize - n), "%-*.*s v %.*s", 20, 20, a.c_str(), 20,
                b.c_str());
  return line;
}

// Puts the bar on the match last edited; -1 when the list does not hold it, as when it now has a
// result and only unplayed ones are listed.
int initial_match(ListDescriptor& d) {
  for (int i = 0; i < d.count; ++i)
    if (list_item<ListItem>(d.item(i)).number == s().last_match) return i;
  return -1;
}

int pick_match(bool only_unplayed) {
  // Has to be set before run_list, whose load callback reads it.
  s().only_unplayed = only_unplayed;
  ListDescriptor d;
  d.colour = palette().fields;
  d.box = kMatchListBox;
  d.load = load_matches;
  d.format = format_match;
  d.initial = initial_match;
  if (run_list(d) != 1) return 0;
  return list_item<ListItem>(d.chosen).number;
}

// Takes the 0 of a list left without a choice as a refusal and leaves the field and the flag
// alone.
bool choose_match(int number) {
  if (number <= 0) return false;
  s().match = static_cast<uint16_t>(number);
  s().match_chosen = 1;
  return true;
}

int match_lookup_in_edit(const FieldEntry&, const char*) {
  return choose_match(pick_match(false)) ? 1 : 0;
}

// Checks a typed number in two steps: against the match count of the part worked on, main draw or
// FIC, and then against the draw itself, since a number in range may still belong to no match or
// to one that is not ready. Returning 0 keeps the field open.
int match_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e, match_lookup_in_edit);
  if (text == nullptr) return 0;
  const long n = decimal_value(text);
  const int count = s().event->fic ? s().event->event.fic_matches : s().event->event.main_matches;
  if (n < 1 || n > count) {
    show_error(AppError::kBadMatch);
    return 0;
  }
  const AppError ready = match_ready(s().draw, {s().event->fic, static_cast<int>(n)});
  if (ready == AppError::kBadMatch) return 0;  // no match carries the number: edit again
  if (ready != AppError::kOk) {
    show_error(ready);
    return 0;
  }
  return choose_match(static_cast<int>(n)) ? 1 : 0;
}

int match_lookup(const FieldEntry&, int key) {
  // Enter lists the matches without a result; any other lookup key lists the played ones as well.
  return choose_match(pick_match(key == key::Enter)) ? 1 : 0;
}

// Empties the field and returns what it held, so 0 means that it was empty already.
int match_reset() {
  const int held = s().match;
  s().match = 0;
  return held;
}

// ---------------------------------------------------------------- event field

AppError choose_event(int n, bool fic) {
  // Event and draw are built in locals and moved into the screen only when both have succeeded, so
  // a failed choice leaves the event already open untouched.
  EventChoice c;
  if (const AppError r = choose_match_event(n, fic, c); r != AppError::kOk) return r;
  Draw m;
  if (!draw_decode(c.event, c.draw, m)) return AppError::kUndefinedError;
  s().draw = std::move(m);
  s().event = std::move(c);
  // The texts are copied because the field tables point at the screen's own buffers and not into
  // the optional event.
  std::memcpy(s().event_text, s().event->text, sizeof s().event_text);
  std::memcpy(s().name1, s().event->name1, sizeof s().name1);
  std::memcpy(s().name2, s().event->name2, sizeof s().name2);
  s().event_chosen = 1;
  return AppError::kOk;
}

int event_lookup_in_edit(const FieldEntry&, const char* typed) {
  return pick_event_for(choose_event, typed);
}

int event_handler(const FieldEntry& e, int) {
  return edit_event_for(choose_event, e, event_lookup_in_edit);
}

int event_lookup(const FieldEntry&, int) {
  return pick_event_for(choose_event, "");
}

int event_reset_field() {
  // Only the first character is needed to tell whether there was something to clear.
  const int held = s().event_text[0];
  std::memset(s().event_text, 0, sizeof s().event_text);
  return held;
}

// Drops the event with everything derived from it. Afterwards the event is empty, so code that
// dereferences it must not run until choose_event has succeeded again. The screen still shows the
// old texts until show_all.
void leave_event() {
  s().view = ViewDrawPlace{};
  s().event.reset();
  s().draw = Draw{};
  s().match = 0;
  std::memset(s().event_text, 0, sizeof s().event_text);
  s().name1[0] = s().name2[0] = '\0';
  clear_match_texts();
}

void show_event() {
  put_text(49, 6, groups() ? "Group" : "Round");
  show_all();
}

// F3 on the match field: the event's draw; a match chosen there is the one
// to enter (the FIC's makes the FIC the part worked on).
int match_other_key(const FieldEntry&, int key) {
  // Returns -1 for a key it does not handle, 1 for one it has dealt with.
  if (key != key::F3 || !s().event) return -1;
  const int event = s().event->event.number;
  const ViewDrawChoice c = view_draw(event, s().event->fic, &s().view);
  draw_screen(kLayout);
  // The decoded draw covers one part at a time, so a match picked in the other part needs the
  // event loaded again before it can be checked.
  if (c.chosen && c.key.fic != s().event->fic) {
    const ViewDrawPlace view = s().view;
    if (choose_event(event, c.key.fic) != AppError::kOk) {
      leave_event();
      show_all();
      return 1;
    }
    s().view = view;
  }
  show_event();
  if (!c.chosen) return 1;
  // Tested against the draw as it is now, after a possible change between main draw and FIC.
  const AppError ready = match_ready(s().draw, c.key);
  if (ready != AppError::kOk) {
    show_error(ready);
    return 1;
  }
  (void)choose_match(c.key.number);
  return 1;
}

// Stays on one event, editing match after match, until the match form ends without a choice. Needs
// an event chosen beforehand.
void run_event() {
  show_event();
  while (select_form(s().match_form, &s().match_chosen, match_reset, match_lookup, nullptr,
                     event_list_help, match_other_key) == 1) {
    run_result(s().match);
    // Clearing the number and texts before the fields are shown leaves an empty match field for
    // the next choice.
    s().match = 0;
    clear_match_texts();
    clear_result_row();
    show_all();
  }
  // The buffers must be emptied first, because the show_all below is what wipes them from the
  // screen.
  leave_event();
  clear_result_row();
  // Blanks the five columns of \"Group\" or \"Round\", which is not part of the fixed labels.
  fill_chars(49, 6, 5, ' ');
  show_all();
}

}  // namespace

int results_screen_at(int event, const MatchKey& k) {
  if (tourn_current() == 0) {
    show_error(AppError::kNoTournament);
    return 0;
  }
  ResultsScreen screen;
  // Declared after the screen, so it is destroyed first and does not outlive the state it opens.
  const OpenScreen<ResultsScreen> open(screen);
  draw_screen(kLayout);
  // When the event cannot be loaded, the user starts at the event field instead.
  if (choose_event(event, k.fic) == AppError::kOk) {
    show_event();
    // A match that is not ready is passed over, and the match field opens for this event.
    if (match_ready(s().draw, k) == AppError::kOk && choose_match(k.number)) {
      run_result(k.number);
      // This match ran outside run_event's loop, so the same clearing is done here before the
      // match field opens.
      s().match = 0;
      clear_match_texts();
      clear_result_row();
    }
    run_event();
  }
  // After the given event is left, the screen goes on like one opened from the start.
  while (select_form(s().event_form, &s().event_chosen, event_reset_field, event_lookup, nullptr,
                     event_list_help) == 1) {
    run_event();
  }
  leave_event();
  return 1;
}

int results_screen() {
  if (tourn_current() == 0) {
    show_error(AppError::kNoTournament);
    return 0;
  }
  ResultsScreen screen;
  const OpenScreen<ResultsScreen> open(screen);
  draw_screen(kLayout);
  // Each chosen event runs until its match form is left; the screen ends when the event form
  // returns without a choice.
  while (select_form(s().event_form, &s().event_chosen, event_reset_field, event_lookup, nullptr,
                     event_list_help) == 1) {
    run_event();
  }
  leave_event();
  return 1;
}

}  // namespace kv

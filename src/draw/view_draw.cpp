#include "draw/view_draw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "admin/player_matches.h"
#include "config/settings.h"
#include "data/app_error.h"
#include "data/draw.h"
#include "data/event_file.h"
#include "data/player_file.h"
#include "data/values.h"
#include "logic/bracket_layout.h"
#include "logic/match_texts.h"
#include "platform/keys.h"
#include "ui/field.h"
#include "ui/form.h"
#include "ui/message.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {

namespace {

// Code page 437 line-drawing characters of the bracket.
constexpr uint8_t kHorizontal = 0xC4;
constexpr uint8_t kVertical = 0xB3;
constexpr uint8_t kUpperCorner = 0xBF;  // the upper place of a match: ┐
constexpr uint8_t kLowerCorner = 0xD9;  // the lower place: ┘
constexpr uint8_t kTee = 0xC3;          // the match: ├

// The view: a framed box below the header band across the whole screen,
// the help line under its shadow; a round of a bracket takes 26 columns
// (three rounds across 80 columns, more on a wider terminal).
constexpr int kBoxTop = 4;
constexpr int kFirstRow = kBoxTop + 1;
constexpr int kLeft = 1;
constexpr int kRegion = 26;  // one round of a bracket
constexpr std::string_view kHelp =
    " \x18\x19 PgUp PgDn Home End move  \x1b\x1a round  Tab part  F find  F3 matches  Enter match";

// clang-format off
const LabelEntry kLabels[] = {
    {6, 1, "View Draw"},
    {0, 0, nullptr},
};
// clang-format on
const ScreenLayout kLayout{kLabels, nullptr};

ViewDrawOpener g_opener = nullptr;

bool name_before(int a, int b) {
  return player_order(a, b) < 0;
}

// Upper-case A-Z of a text, for finding a name.
std::string folded(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A line of a group part: its text, and the match it stands for.
struct TextLine {
  std::string text;
  int match = -1;
  int player = 0;  // a player's row of the cross table
};

// The view of one event's draw, from its opening to Esc or Enter on a
// match: the laid-out draw, where the cursor stands, and the screen's size.
class View {
 public:
  View(const EventRecord& e, BracketLayout layout, ViewDrawPlace place)
      : event_(e), layout_(std::move(layout)), at_(place) {
    fit_screen();
    at_.part = std::clamp(at_.part, 0, std::max(0, parts() - 1));
    enter_part(false);
  }

  ViewDrawChoice run();
  const ViewDrawPlace& place() const { return at_; }

 private:
  int parts() const { return static_cast<int>(layout_.parts.size()); }
  const BracketPart& part() const { return layout_.parts[size_t(at_.part)]; }
  bool groups() const { return parts() > 0 && part().kind == BracketPartKind::kGroup; }
  int rows() const {
    if (parts() == 0) return 0;
    return groups() ? static_cast<int>(lines_.size()) : part().rows;
  }

  // Takes the screen's size now: the rows and rounds shown.
  void fit_screen();
  void resized() {
    fit_screen();
    clamp();
    draw_all();
  }
  void enter_part(bool reset);
  void build_group_lines();
  void clamp();
  void draw_all();
  void draw_title();
  void draw_rows();
  void draw_knockout_row(int screen_row, int r);
  void put_region_text(int x, int row, const std::string& text, int room);
  int selected() const;
  int parent_row(int r, int c) const;
  bool find_player();
  void move_to(int part, int row, int column);
  const std::string& name(const BracketSide& s);

  EventRecord event_;
  BracketLayout layout_;
  ViewDrawPlace at_;
  ScreenArea box_;
  int rows_shown_ = 0;  // rows of the draw in the box
  int width_ = 0;       // inside the frame
  int rounds_ = 0;      // a knockout's rounds across
  int help_row_ = 0;
  // The screen is the terminal's size from when the view is made until it
  // is gone, and a resize lays the view out again.
  TerminalScreen screen_{[this] { resized(); }};
  std::vector<TextLine> lines_;
  std::unordered_map<uint32_t, std::string> names_;
  std::string find_text_;
};

const std::string& View::name(const BracketSide& s) {
  const uint32_t key = (uint32_t(uint16_t(s.player)) << 16) | uint16_t(s.loser_of);
  auto [it, added] = names_.try_emplace(key);
  if (added) it->second = side_text(s, layout_.doubles);
  return it->second;
}

void View::fit_screen() {
  const int rows = screen_rows_shown();
  box_ = {0, kBoxTop, screen_cols(), rows - 2 - kBoxTop};
  rows_shown_ = box_.height - 2;
  width_ = box_.width - 2;
  rounds_ = std::max(1, width_ / kRegion);
  help_row_ = rows - 1;
}

void View::enter_part(bool reset) {
  if (parts() == 0) return;
  if (reset) {
    at_.top = at_.cursor = 0;
    at_.first_column = 0;
    at_.column = 1;
  }
  lines_.clear();
  if (groups()) {
    build_group_lines();
    if (at_.cursor == 0) at_.cursor = 1;  // the first player's line, under the heads
  }
  clamp();
}

void View::clamp() {
  if (parts() == 0) return;
  const int n = rows();
  at_.cursor = std::clamp(at_.cursor, 0, std::max(0, n - 1));
  if (!groups()) {
    const int last = std::max(1, part().columns - 1);
    at_.column = std::clamp(at_.column, 1, last);
    const int shown = std::min(rounds_, part().columns);
    at_.first_column = std::clamp(at_.first_column, std::max(0, at_.column - shown + 1),
                                  std::min(at_.column, std::max(0, part().columns - shown)));
  }
  if (at_.cursor < at_.top) at_.top = at_.cursor;
  if (at_.cursor >= at_.top + rows_shown_) at_.top = at_.cursor - rows_shown_ + 1;
  at_.top = std::clamp(at_.top, 0, std::max(0, n - rows_shown_));
}

void View::build_group_lines() {
  const BracketPart& p = part();
  const int n = static_cast<int>(p.players.size());
  constexpr int kName = 18, kCell = 7;
  std::string head = " #  " + std::string(kName, ' ');
  for (int j = 0; j < n; ++j) {
    char b[16];
    std::snprintf(b, sizeof b, "%-*d", kCell, j + 1);
    head += b;
  }
  lines_.push_back({head});
  for (int i = 0; i < n; ++i) {
    char b[96];
    std::snprintf(b, sizeof b, " %d  %-*.*s", i + 1, kName, kName,
                  name(p.players[size_t(i)]).c_str());
    std::string line = b;
    for (int j = 0; j < n; ++j) {
      const GroupCell& c = p.cells[size_t(i)][size_t(j)];
      std::snprintf(b, sizeof b, "%-*.*s", kCell, kCell - 1, i == j ? "" : c.games.c_str());
      line += b;
    }
    lines_.push_back({line, -1, p.players[size_t(i)].player});
  }
  lines_.push_back({});
  lines_.push_back({" Standings            Matches     Sets    Games"});
  if (p.standings_played == 0) lines_.push_back({" No results yet"});
  for (int i = 0; i < p.standings_played && i < static_cast<int>(p.standings.size()); ++i) {
    const StandingRow& r = p.standings[size_t(i)];
    BracketSide s;
    s.player = r.player;
    s.partner = r.partner;
    if (r.slot >= 1 && r.slot <= n) s = p.players[size_t(r.slot - 1)];
    char b[96];
    std::snprintf(b, sizeof b, " %d  %-18.18s %3d of %-3d %2d of %-3d %3d of %-3d %c", i + 1,
                  name(s).c_str(), r.matches_won, r.matches_played, r.sets_won, r.sets_played,
                  r.games_won, r.games_played, r.tie_mark != 0 ? r.tie_mark : ' ');
    lines_.push_back({b, -1, r.player});
  }
  lines_.push_back({});
  lines_.push_back({" Matches"});
  for (int k = 0; k < static_cast<int>(p.matches.size()); ++k) {
    const BracketMatch& m = p.matches[size_t(k)];
    std::string what;
    if (m.played) {
      what = (m.winner == 0 ? "won by first  " : "won by second ") + m.score;
    } else {
      what = when_text(m.date, m.time);
      if (m.venue != 0) what += "  " + venue_text(m.venue);
      if (m.court != 0) what += " Ct " + std::to_string(m.court);
    }
    char b[160];
    std::snprintf(b, sizeof b, " #%-3d %-18.18s v %-18.18s  %.30s", m.number,
                  name(m.side[0]).c_str(), name(m.side[1]).c_str(), what.c_str());
    lines_.push_back({b, k});
  }
}

// The row of the column c + 1 place that the column c place (or line) at
// row r belongs to.
int View::parent_row(int r, int c) const {
  return ((r + 1) >> (c + 2) << (c + 2)) + (1 << (c + 1)) - 1;
}

// The match the cursor is on: knockout, the match of the cursor's round
// whose rows hold the cursor; groups, the match of the cursor's line.
int View::selected() const {
  if (parts() == 0) return -1;
  if (groups()) {
    if (at_.cursor < 0 || at_.cursor >= static_cast<int>(lines_.size())) return -1;
    return lines_[size_t(at_.cursor)].match;
  }
  const BracketPart& p = part();
  const int c = at_.column;
  const int r = ((at_.cursor >> (c + 1)) << (c + 1)) + (1 << c) - 1;
  if (r < 0 || r >= p.rows || p.places[size_t(r)].column != c) return -1;
  return p.places[size_t(r)].match;
}

void View::put_region_text(int x, int row, const std::string& text, int room) {
  const int n = std::min(static_cast<int>(text.size()), room);
  if (n > 0) put_text(x, row, std::string_view(text).substr(0, size_t(n)));
}

void View::draw_knockout_row(int screen_row, int r) {
  const BracketPart& p = part();
  const int shown = std::min(rounds_, p.columns - at_.first_column);
  for (int i = 0; i < shown; ++i) {
    const int c = at_.first_column + i;
    const int x = kLeft + i * kRegion;
    const int edge = x + kRegion - 1;
    const BracketPlace& here = p.places[size_t(r)];
    const bool has_parent = c + 1 < p.columns;
    const int pr = has_parent ? parent_row(r, c) : -1;
    const bool parent_match = has_parent && pr < p.rows && p.places[size_t(pr)].column == c + 1 &&
                              p.places[size_t(pr)].match >= 0 && !p.places[size_t(pr)].empty;
    if (here.column == c) {
      if (here.empty) continue;
      std::string text = name(here.side);
      if (here.bye) text += " bye";
      if (!text.empty()) text += ' ';
      // A match's winner stands a blank after the match's tee.
      const int from = c >= 1 ? x + 1 : x;
      const int room = kRegion - 1 - (from - x);
      put_region_text(from, screen_row, text, room);
      if (!parent_match) continue;
      const int used = std::min(static_cast<int>(text.size()), room);
      fill_chars(from + used, screen_row, room - used, kHorizontal);
      put_char(edge, screen_row, r < pr ? kUpperCorner : kLowerCorner);
      continue;
    }
    // The lines above and below a match: its number and schedule, and its
    // score or venue and court.
    if (c >= 1) {
      const BracketMatch* m = nullptr;
      bool above = false;
      if (r + 1 < p.rows && p.places[size_t(r + 1)].column == c &&
          p.places[size_t(r + 1)].match >= 0) {
        m = &p.matches[size_t(p.places[size_t(r + 1)].match)];
        above = true;
      } else if (r >= 1 && p.places[size_t(r - 1)].column == c &&
                 p.places[size_t(r - 1)].match >= 0) {
        m = &p.matches[size_t(p.places[size_t(r - 1)].match)];
      }
      if (m != nullptr) {
        std::string text;
        if (above) {
          text = text_printf("#%d", m->number);
          if (!m->played && (m->date != 0 || m->time != 0)) {
            text += ' ';
            text += when_text(m->date, m->time);
          }
        } else if (m->played) {
          text = m->score;
        } else if (m->venue != 0) {
          text = venue_text(m->venue);
          if (m->court != 0) text += text_printf(" Ct %d", m->court);
        }
        put_region_text(x + 1, screen_row, text, kRegion - 2);
      }
    }
    if (parent_match && std::abs(r - pr) < (1 << c))
      put_char(edge, screen_row, r == pr ? kTee : kVertical);
  }
}

void View::draw_title() {
  fill_chars(box_.column + 1, box_.row, box_.width - 2, 0xCD);
  if (parts() == 0) return;
  char b[96];
  std::string name1(event_.name1, strnlen(event_.name1, sizeof event_.name1));
  name1.erase(name1.find_last_not_of(' ') + 1);
  const std::string& title = part().title;
  // A TA or Masters draw's one part is the event itself.
  if (part().kind == BracketPartKind::kMain && !name1.empty() && title.rfind(name1, 0) == 0)
    std::snprintf(b, sizeof b, " Event %d %.40s ", event_.number, name1.c_str());
  else
    std::snprintf(b, sizeof b, " Event %d %.25s: %.50s ", event_.number, name1.c_str(),
                  title.c_str());
  b[66] = '\0';  // room for the part count
  put_text(box_.column + 2, box_.row, b);
  std::snprintf(b, sizeof b, " %d of %d ", at_.part + 1, parts());
  put_text(box_.column + box_.width - 2 - static_cast<int>(std::strlen(b)), box_.row, b);
}

void View::draw_rows() {
  const uint8_t attr = palette().fields;
  for (int i = 0; i < rows_shown_; ++i) fill_cells(kLeft, kFirstRow + i, width_, ' ', attr);
  if (parts() == 0) {
    put_text(kLeft + 1, kFirstRow, "The event is not drawn");
    return;
  }
  const int n = rows();
  for (int i = 0; i < rows_shown_ && at_.top + i < n; ++i) {
    const int r = at_.top + i;
    if (groups())
      put_region_text(kLeft, kFirstRow + i, lines_[size_t(r)].text, width_);
    else
      draw_knockout_row(kFirstRow + i, r);
  }
  // The bar: the cursor's line of a group; the match line of a knockout
  // match, or the cursor's line in its round when that is out of sight.
  const uint8_t bar = palette().csrbar;
  const int sel = selected();
  if (groups()) {
    if (at_.cursor >= at_.top && at_.cursor < at_.top + rows_shown_)
      fill_attr(kLeft, kFirstRow + at_.cursor - at_.top, width_, bar);
    return;
  }
  int row = at_.cursor;
  if (sel >= 0) {
    const int place = part().matches[size_t(sel)].row;
    if (place >= at_.top && place < at_.top + rows_shown_) row = place;
  }
  const int x = kLeft + (at_.column - at_.first_column) * kRegion;
  if (row >= at_.top && row < at_.top + rows_shown_)
    fill_attr(x, kFirstRow + row - at_.top, kRegion - 1, bar);
}

void View::draw_all() {
  draw_screen(kLayout);
  draw_area(box_, palette().fields, true);
  put_text(0, help_row_, kHelp);
  draw_title();
  draw_rows();
}

void View::move_to(int part_index, int row, int column) {
  if (part_index != at_.part) {
    at_.part = part_index;
    enter_part(true);
  }
  at_.cursor = row;
  if (!groups()) at_.column = column;
  at_.top = row - rows_shown_ / 2;
  clamp();
}

// Asks for a name and puts the cursor on the first player after the cursor
// whose name begins with it: on the match the player plays next.
bool View::find_player() {
  char text[21] = {};
  std::snprintf(text, sizeof text, "%s", find_text_.c_str());
  const FieldEntry field{nullptr, text, 0, 0, 20, ff::Upper | ff::AnyChar};
  const char* typed = ask_text("Find player: ", field);
  if (typed == nullptr || typed[0] == '\0') return false;
  find_text_ = typed;
  const std::string want = folded(find_text_);
  const auto matches = [&](int player) {
    if (player <= 0) return false;
    return folded(player_name_text(player)).rfind(want, 0) == 0;
  };
  // Parts from the current one on, rows after the cursor first.
  for (int step = 0; step <= parts(); ++step) {
    const int pi = (at_.part + step) % parts();
    const BracketPart& p = layout_.parts[size_t(pi)];
    const int from = step == 0 ? at_.cursor + 1 : 0;
    if (p.kind == BracketPartKind::kGroup) {
      for (int i = 0; i < static_cast<int>(p.players.size()); ++i) {
        const BracketSide& s = p.players[size_t(i)];
        if ((step == 0 && i + 1 < from) || !(matches(s.player) || matches(s.partner))) continue;
        if (step == 0 && pi == at_.part && i + 1 == at_.cursor) continue;
        at_.player = matches(s.player) ? s.player : s.partner;
        move_to(pi, i + 1, 1);
        return true;
      }
      continue;
    }
    // The first such player after the cursor, at the furthest place they
    // reached: the match they play next is the one above it.
    int found = 0, best = -1;
    for (int r = step > 0 ? 0 : from; r < p.rows && found == 0; ++r) {
      const BracketPlace& pl = p.places[size_t(r)];
      if (pl.empty) continue;
      for (int player : {int{pl.side.player}, int{pl.side.partner}})
        if (found == 0 && matches(player) && (step > 0 || player != at_.player)) found = player;
    }
    for (int r = 0; r < p.rows && found != 0; ++r) {
      const BracketPlace& pl = p.places[size_t(r)];
      if (pl.empty || (pl.side.player != found && pl.side.partner != found)) continue;
      if (best < 0 || pl.column > p.places[size_t(best)].column) best = r;
    }
    if (best >= 0) {
      at_.player = found;
      const BracketPlace& b = p.places[size_t(best)];
      move_to(pi, best, std::min(b.column + 1, std::max(1, p.columns - 1)));
      return true;
    }
  }
  show_message("Player not found");
  return false;
}

ViewDrawChoice View::run() {
  set_cursor_shape(2);
  draw_all();
  for (;;) {
    const int key = get_key();
    if (shutdown_requested()) return {};
    const int n = rows();
    // The player found last is the one F3 lists until the cursor moves on.
    if (key != key::F3 && key != 'F' && key != 'f') at_.player = 0;
    switch (key) {
      case key::Esc:
        return {};
      case key::Up:
        --at_.cursor;
        break;
      case key::Down:
        ++at_.cursor;
        break;
      case key::PgUp:
        at_.cursor -= rows_shown_;
        at_.top -= rows_shown_;
        break;
      case key::PgDn:
        at_.cursor += rows_shown_;
        at_.top += rows_shown_;
        break;
      case key::Home:
        at_.cursor = at_.top = 0;
        break;
      case key::End:
        at_.cursor = at_.top = std::max(0, n - 1);
        break;
      case key::Left:
      case key::Right:
        if (!groups()) {
          at_.column += key == key::Right ? 1 : -1;
          clamp();
          if (at_.column < at_.first_column + 1) at_.first_column = at_.column - 1;
          if (at_.column >= at_.first_column + rounds_) at_.first_column = at_.column - rounds_ + 1;
          // The cursor onto the round's match, in sight.
          const int sel = selected();
          if (sel >= 0) {
            at_.cursor = part().matches[size_t(sel)].row;
            if (at_.cursor < at_.top || at_.cursor >= at_.top + rows_shown_)
              at_.top = at_.cursor - rows_shown_ / 2;
          }
        }
        break;
      case key::Tab:
      case key::ShiftTab:
        if (parts() > 1) {
          at_.part = (at_.part + (key == key::Tab ? 1 : parts() - 1)) % parts();
          enter_part(true);
        }
        break;
      case 'F':
      case 'f':
        if (parts() > 0) find_player();
        draw_all();
        break;
      case key::F3: {
        const int sel = selected();
        if (at_.player > 0) {
          show_player_matches(at_.player);
        } else if (sel >= 0) {
          const BracketMatch& m = part().matches[size_t(sel)];
          show_side_players_matches(m.side[0], m.side[1]);
        } else if (groups() && at_.cursor < static_cast<int>(lines_.size()) &&
                   lines_[size_t(at_.cursor)].player > 0) {
          show_player_matches(lines_[size_t(at_.cursor)].player);
        }
        draw_all();
        break;
      }
      case key::Enter: {
        const int sel = selected();
        if (sel < 0) break;
        const BracketMatch& m = part().matches[size_t(sel)];
        return {true, MatchKey{part().fic, m.number}, m.ready};
      }
      default:
        break;
    }
    clamp();
    draw_title();
    draw_rows();
  }
}

}  // namespace

ViewDrawChoice view_draw(int event, bool fic, ViewDrawPlace* place) {
  EventRecord e;
  e.number = static_cast<int16_t>(event);
  Draw d;
  if (!event_get(e) || !event_is_drawn(e) || !event_read_draw(e, d)) {
    show_error(AppError::kNotDrawn);
    return {};
  }
  BracketLayout layout = bracket_layout(e, d, settings().score_method, name_before);
  ViewDrawPlace start = place != nullptr ? *place : ViewDrawPlace{};
  // The FIC's part first when the caller works on the FIC.
  if (fic && !start.shown)
    for (size_t i = 0; i < layout.parts.size(); ++i)
      if (layout.parts[i].fic) start.part = static_cast<int>(i);
  start.shown = true;
  const ViewDrawChoice choice = view_layout(e, std::move(layout), &start);
  if (place != nullptr) *place = start;
  return choice;
}

ViewDrawChoice view_layout(const EventRecord& e, BracketLayout layout, ViewDrawPlace* place) {
  View view(e, std::move(layout), place != nullptr ? *place : ViewDrawPlace{});
  const ViewDrawChoice choice = view.run();
  if (place != nullptr) *place = view.place();
  return choice;
}

void set_view_draw_opener(ViewDrawOpener opener) {
  g_opener = opener;
}

void view_draw_screen(int event) {
  ViewDrawPlace place;
  for (;;) {
    const ViewDrawChoice c = view_draw(event, false, &place);
    if (!c.chosen || shutdown_requested()) return;
    if (g_opener != nullptr) g_opener(event, c.key, c.ready);
  }
}

}  // namespace kv

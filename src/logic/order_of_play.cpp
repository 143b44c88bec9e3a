/*
 * Flattens laid-out draws into lists of matches and arranges one day of them as a table of times
 * by courts. order_of_play gathers the day's matches at every venue, runs the clash check over
 * them, keeps those of the wanted venue, and then files each match index in a cell or in its
 * court's list of untimed matches. order_rows and order_cell read that table back row by row.
 * load_play_events fills two parallel vectors, and the pointers that list() hands out lead into
 * them.
 */
#include "logic/order_of_play.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "data/draw.h"

namespace kv {

namespace {

std::string abbrev_of(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// A strict order, as std::sort needs: courts 2, 0 and 1 of one venue come out as 1, 2, 0.
bool court_before(const PlayCourt& a, const PlayCourt& b) {
  if (a.venue != b.venue) return a.venue < b.venue;
  // The matches given no court come after the courts of their venue.
  if ((a.court == 0) != (b.court == 0)) return b.court == 0;
  return a.court < b.court;
}

void add_players(const BracketSide& s, std::vector<int>& players) {
  if (s.player > 0) players.push_back(s.player);
  if (s.partner > 0) players.push_back(s.partner);
}

// Copies what the views need from a laid-out match. The two clash flags stay false here;
// order_of_play sets them once the whole day is known.
PlayMatch play_match(const EventRecord& e, const BracketPart& part, const BracketMatch& m) {
  PlayMatch p;
  p.event = e.number;
  p.fic = part.fic;
  p.groups = part.kind == BracketPartKind::kGroup;
  p.number = m.number;
  p.round = m.round;
  p.event_abbrev = part.fic ? abbrev_of(e.fic_abbrev, sizeof e.fic_abbrev)
                            : abbrev_of(e.abbrev, sizeof e.abbrev);
  p.side[0] = m.side[0];
  p.side[1] = m.side[1];
  p.venue = m.venue;
  p.court = m.court;
  p.time = m.time;
  p.date = m.date;
  p.played = m.played;
  p.winner = m.winner;
  p.score = m.score;
  p.ready = m.ready;
  p.doubles = e.type[0] == 'D';
  return p;
}

// An empty side has player and partner 0, so the test on player keeps a search for 0 from matching
// it.
bool plays(const BracketSide& s, int player) {
  return player > 0 && (s.player == player || s.partner == player);
}

}  // namespace

std::vector<PlayMatch> player_matches(std::span<const PlayEvent> events, int player) {
  std::vector<PlayMatch> out;
  for (const PlayEvent& pe : events) {
    if (pe.event == nullptr || pe.layout == nullptr) continue;
    for (const BracketPart& part : pe.layout->parts)
      for (const BracketMatch& m : part.matches)
        if (plays(m.side[0], player) || plays(m.side[1], player))
          out.push_back(play_match(*pe.event, part, m));
  }
  // Played first, then by day and time (what has none yet last), event and
  // match number.
  const auto when = [](const PlayMatch& m) {
    // The sort key puts played before unplayed and dated before undated, then goes by date and
    // minute of the day. 10:30 counts as 630; a missing time counts as 1440, one past 23:59, so it
    // follows the timed matches of its day.
    return std::tuple{m.played ? 0 : 1, m.date == 0 ? 1 : 0, m.date,
                      m.time == 0 ? 24 * 60 : time_hour(m.time) * 60 + time_minute(m.time)};
  };
  std::stable_sort(out.begin(), out.end(), [&](const PlayMatch& a, const PlayMatch& b) {
    if (when(a) != when(b)) return when(a) < when(b);
    if (a.event != b.event) return a.event < b.event;
    if (a.fic != b.fic) return !a.fic;
    return a.number < b.number;
  });
  return out;
}

OrderOfPlay order_of_play(std::span<const PlayEvent> events, PackedDate date, int venue) {
  OrderOfPlay out;
  out.date = date;
  out.venue = venue;
  // Date 0 stands for a match without a day, so asking for it gives an empty table and not a list
  // of all unscheduled matches.
  if (date == 0) return out;
  // Every match of the day, at any venue, for the clashes.
  std::vector<PlayMatch> day;
  for (const PlayEvent& pe : events) {
    if (pe.event == nullptr || pe.layout == nullptr) continue;
    const EventRecord& e = *pe.event;
    for (const BracketPart& part : pe.layout->parts)
      for (const BracketMatch& m : part.matches) {
        if (m.date != date) continue;
        day.push_back(play_match(e, part, m));
      }
  }
  // Everything below keeps this order: out.matches is filled from day in sequence, so the index
  // lists in cells and followed also run by event, main draw before FIC, and match number.
  std::stable_sort(day.begin(), day.end(), [](const PlayMatch& a, const PlayMatch& b) {
    if (a.event != b.event) return a.event < b.event;
    if (a.fic != b.fic) return !a.fic;
    return a.number < b.number;
  });

  std::vector<Booking> bookings;
  bookings.reserve(day.size());
  for (const PlayMatch& m : day) {
    // Bookings are built one for one from day, so the indices a clash carries can be used for
    // shown as well.
    Booking b{m.event, m.fic, m.number, m.venue, m.date, m.time, m.court, m.played, {}};
    add_players(m.side[0], b.players);
    add_players(m.side[1], b.players);
    bookings.push_back(std::move(b));
  }
  const std::vector<Clash> clashes = find_clashes(bookings);

  // The matches shown, and where each of the day's matches went.
  std::vector<int> shown(day.size(), -1);
  for (size_t i = 0; i < day.size(); ++i) {
    if (venue != 0 && day[i].venue != venue) continue;
    // shown turns an index into day into one into out.matches. With venue 1 wanted and matches at
    // venues 1, 2, 1 it becomes 0, -1, 1.
    shown[i] = static_cast<int>(out.matches.size());
    out.matches.push_back(day[i]);
  }
  for (const Clash& c : clashes) {
    const int a = shown[size_t(c.booking)], b = shown[size_t(c.earlier)];
    // A clash with one hidden match is kept, with -1 as that match's index, so a reader of
    // out.clashes must test both indices before using them.
    if (a < 0 && b < 0) continue;
    for (int i : {a, b}) {
      if (i < 0) continue;
      PlayMatch& m = out.matches[size_t(i)];
      (c.kind == ClashKind::kCourt ? m.court_clash : m.player_clash) = true;
    }
    out.clashes.push_back({c.kind, a, b, c.player});
  }

  for (const PlayMatch& m : out.matches) {
    const PlayCourt c{m.venue, m.court};
    // Each distinct pair of venue and court becomes one column, court 0 included, so untimed and
    // unassigned matches have a column too.
    if (std::find(out.courts.begin(), out.courts.end(), c) == out.courts.end())
      out.courts.push_back(c);
    if (m.time != 0 && std::find(out.times.begin(), out.times.end(), m.time) == out.times.end())
      out.times.push_back(m.time);
  }
  std::sort(out.courts.begin(), out.courts.end(), court_before);
  std::sort(out.times.begin(), out.times.end(), [](PackedTime a, PackedTime b) {
    // Times are ordered by the clock and not by their packed value; the packed value only settles
    // a tie, which keeps the order strict.
    const int ma = time_hour(a) * 60 + time_minute(a), mb = time_hour(b) * 60 + time_minute(b);
    return ma != mb ? ma < mb : a < b;
  });
  // The cells are sized and filled only after both axes are sorted, because they are addressed by
  // position in courts and times.
  out.cells.assign(out.times.size(), std::vector<std::vector<int>>(out.courts.size()));
  out.followed.assign(out.courts.size(), {});
  for (int i = 0; i < static_cast<int>(out.matches.size()); ++i) {
    const PlayMatch& m = out.matches[size_t(i)];
    // The search always succeeds, since the loop above entered the court of each shown match, and
    // likewise each time that is not 0.
    const size_t c =
        size_t(std::find(out.courts.begin(), out.courts.end(), PlayCourt{m.venue, m.court}) -
               out.courts.begin());
    if (m.time == 0) {
      out.followed[c].push_back(i);
      continue;
    }
    const size_t t =
        size_t(std::find(out.times.begin(), out.times.end(), m.time) - out.times.begin());
    out.cells[t][c].push_back(i);
  }
  return out;
}

std::vector<OrderRow> order_rows(const OrderOfPlay& o) {
  std::vector<OrderRow> rows;
  for (int t = 0; t < static_cast<int>(o.times.size()); ++t) {
    // A time whose fullest court holds two matches gives the rows {t, 0} and {t, 1}; courts with
    // fewer matches answer -1 for the second.
    size_t most = 0;
    for (const std::vector<int>& cell : o.cells[size_t(t)]) most = std::max(most, cell.size());
    for (int k = 0; k < static_cast<int>(most); ++k) rows.push_back({t, k});
  }
  size_t most = 0;
  for (const std::vector<int>& f : o.followed) most = std::max(most, f.size());
  for (int k = 0; k < static_cast<int>(most); ++k) rows.push_back({-1, k});
  return rows;
}

// court and k are checked, but row.time is used as an index directly, so the row must come from
// order_rows on the same table.
int order_cell(const OrderOfPlay& o, const OrderRow& row, int court) {
  if (court < 0 || court >= static_cast<int>(o.courts.size()) || row.k < 0) return -1;
  const std::vector<int>& list =
      row.time >= 0 ? o.cells[size_t(row.time)][size_t(court)] : o.followed[size_t(court)];
  return row.k < static_cast<int>(list.size()) ? list[size_t(row.k)] : -1;
}

std::vector<PlayEvent> PlayEvents::list() const {
  std::vector<PlayEvent> out;
  // The pointers go stale when records or layouts grow, are cleared or are destroyed, so
  // PlayEvents must outlive the list and stay unchanged meanwhile.
  for (size_t i = 0; i < records.size() && i < layouts.size(); ++i)
    out.push_back({&records[i], &layouts[i]});
  return out;
}

bool load_play_events(PlayEvents& out) {
  out.records.clear();
  out.layouts.clear();
  bool ok = true;
  for (int n = 1; n <= kEventCount; ++n) {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    if (!event_get(e) || !event_is_drawn(e)) continue;
    Draw d;
    if (!event_read_draw(e, d)) {
      ok = false;
      continue;
    }
    // Both vectors are extended only after the draw has been read, so a failed event leaves no
    // record without its layout.
    out.records.push_back(e);
    out.layouts.push_back(bracket_layout(e, d, 0));
  }
  out.records.shrink_to_fit();
  return ok;
}

}  // namespace kv

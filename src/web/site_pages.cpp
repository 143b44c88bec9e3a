/*
 * Turns a SiteData into the site's files, held in memory as path and content. build_site writes
 * the style sheet and the front page, then makes one Pages object for each tournament. Its
 * constructor lays out the draws and indexes their matches by key, day and player; build() then
 * has the page methods read those indexes. The indexes point into matches_, which points into
 * layouts_, so these must be filled in that order and left alone afterwards. Links between pages
 * hold because file names and match ids come from the same few helpers on both ends.
 */
#include "web/site_pages.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <set>
#include <tuple>

#include "logic/bracket_layout.h"
#include "logic/draw_texts.h"
#include "logic/next_match.h"
#include "logic/order_of_play.h"
#include "web/html.h"
#include "web/ical.h"
#include "web/site_style.h"

namespace kv {

namespace {

// ------------------------------------------------------------ small texts

std::string trim(std::string s) {
  // Takes off spaces alone, no tabs or line ends. The tail is cut first, which leaves the index of
  // the first character valid; a string of nothing but spaces comes back empty.
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  s.erase(s.find_last_not_of(' ') + 1);
  return s.substr(a);
}

std::string two(int n) {
  return text_printf("%02d", n);
}

// Tournament 3 lives in "t03". The front page's links and the paths from build() both come from
// here.
std::string tourn_folder(int t) {
  return "t" + two(t);
}

// Player 57 gives "0057", the stem of both the page and the calendar file.
std::string player_file(int number) {
  return text_printf("%04d", number);
}

// Gives "2027-01-03", used as the file name of a day page and as the data-day value of a match.
std::string iso_date(PackedDate d) {
  return text_printf("%04d-%02d-%02d", full_year(d), date_month(d), date_day(d));
}

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "Sun 3 Jan 2027"
std::string long_date(PackedDate d) {
  // A date of 0 means none and gives an empty text, which where_text then leaves out.
  if (d == 0) return {};
  const int m = date_month(d);
  // The month is tested before it indexes kMonths; outside 1 to 12 its name is left empty.
  return text_printf("%s %d %s %d", day_name(d), date_day(d),
                     m >= 1 && m <= 12 ? kMonths[m - 1] : "", full_year(d));
}

// A time of 0 counts as not set and prints nothing.
std::string hhmm(PackedTime t) {
  return t == 0 ? std::string() : text_printf("%02d:%02d", time_hour(t), time_minute(t));
}

// Adds the offset before splitting the time as UTC, so the fields read as local time whatever zone
// the machine is set to. At 23:30 UTC an offset of 3600 seconds gives the next day. make_date gets
// the year in two digits, 27 for 2027.
PackedDate date_of(int64_t now, int32_t offset) {
  const std::time_t t = static_cast<std::time_t>(now + offset);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return make_date((tm.tm_year + 1900) % 100, tm.tm_mon + 1, tm.tm_mday);
}

// Shifts by the offset in the same way as date_of, so the time printed and the day taken as today
// agree.
std::string stamp_text(int64_t now, int32_t offset) {
  const std::time_t t = static_cast<std::time_t>(now + offset);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return text_printf("%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour, tm.tm_min);
}

// Joins the two name fields with a space when both are filled. The result is not empty: a nameless
// event 3 becomes "Event 3", and a nameless FIC takes the event's name with a suffix. That one
// recursive call passes fic as false and so cannot recurse again.
std::string event_name(const EventRecord& e, bool fic) {
  std::string a = fic ? stored_utf8(e.fic_name1) : stored_utf8(e.name1);
  const std::string b = fic ? stored_utf8(e.fic_name2) : stored_utf8(e.name2);
  if (!b.empty()) a += a.empty() ? b : " " + b;
  if (a.empty() && !fic) a = text_printf("Event %d", e.number);
  if (fic && a.empty()) a = event_name(e, false) + ", feed-in consolation";
  return a;
}

// The "F " sets a FIC apart from its main draw in the narrow order of play boxes. Without an
// abbreviation event 3 shows as "E3", its FIC as "F E3".
std::string event_short(const EventRecord& e, bool fic) {
  std::string a = stored_utf8(fic ? e.fic_abbrev : e.abbrev);
  if (a.empty()) a = text_printf("E%d", e.number);
  return fic ? "F " + a : a;
}

// ------------------------------------------------------------ matches of a tournament

std::string round_label(int round, int rounds) {
  // Names are counted back from the final. With 5 rounds, round 5 is the final, 4 the semi-final,
  // 3 the quarter-final, and 2 is "Round 2". With 2 rounds, round 1 is already the semi-final.
  const int d = rounds - round;
  if (d == 0) return "Final";
  if (d == 1) return "Semi-final";
  if (d == 2) return "Quarter-final";
  return text_printf("Round %d", round);
}

// Anything but a group is drawn as a bracket and has rounds with names.
bool knockout(const BracketPart& part) {
  return part.kind != BracketPartKind::kGroup;
}

// One match of a laid out draw, with the texts every page names it by.
struct SiteMatch {
  // None of the three pointers owns anything. They lead into the SiteData and into
  // Pages::layouts_, so a SiteMatch must not outlive either.
  const SiteEvent* event = nullptr;
  const BracketPart* part = nullptr;
  const BracketMatch* m = nullptr;
  std::string round;  // "Final", "Round 1", "Group 2", "East, Semi-final"
  std::string id;     // "e03-m12", "e03-f4": unique within the tournament
  // Needs both a venue and a day; the time may be missing. These are the matches whose days get an
  // order of play page.
  bool scheduled() const { return m->venue != 0 && m->date != 0; }
};

using MatchKey3 = std::tuple<int, bool, int>;  // event, FIC, number

// The test for p > 0 matters because an empty place holds 0, which would otherwise match an empty
// partner.
bool holds(const BracketSide& s, int p) {
  return p > 0 && (s.player == p || s.partner == p);
}

// ------------------------------------------------------------ the page writer

class Pages {
 public:
  // Does the shared work once, before any page is written. The data, the tournament and the
  // options are kept as references and must outlive the object.
  Pages(const SiteData& data, const SiteTournament& t, const SiteOptions& o)
      : data_(data), t_(t), o_(o) {
    state_ = (t.record.print_flags & kPrintIndicateState) != 0;
    // Today is taken at the site's own offset; the index and the board both depend on it.
    today_ = date_of(o.now, o.utc_offset);
    // Hands the layout the name order that the reader worked out, as the layout itself sees just
    // player numbers.
    const PlayerBefore before = [this](int a, int b) {
      const SitePlayer* pa = data_.player(a);
      const SitePlayer* pb = data_.player(b);
      return pa && pb ? pa->order < pb->order : a < b;
    };
    layouts_.reserve(t.events.size());
    for (const SiteEvent& ev : t.events)
      layouts_.push_back(bracket_layout(ev.record, ev.draw, data.score_method, before));
    // Pointers to the layouts are taken from here on, so this waits until layouts_ has its full
    // size.
    for (size_t i = 0; i < t.events.size(); ++i) {
      const SiteEvent& ev = t.events[i];
      // An event not drawn yet adds no matches and no play event, though it keeps its place in
      // layouts_ so that both lists share one index.
      if (!ev.drawn) continue;
      play_.push_back({&ev.record, &layouts_[i]});
      for (const BracketPart& part : layouts_[i].parts) {
        // Sections repeat the round names, so the section's title goes in front: "East,
        // Semi-final". A draw without sections needs no prefix.
        const std::string prefix = part.kind == BracketPartKind::kSection ||
                                           (part.kind == BracketPartKind::kMain && ev.draw.sections)
                                       ? part.title + ", "
                                       : std::string();
        for (const BracketMatch& m : part.matches) {
          SiteMatch s;
          s.event = &ev;
          s.part = &part;
          s.m = &m;
          // The last column of a knockout is the winner's, hence one round less than columns: 6
          // columns make 5 rounds. A group has no rounds and uses its title.
          s.round = knockout(part) ? prefix + round_label(m.column, part.columns - 1) : part.title;
          // The letter keeps match 4 of the main draw, "m4", apart from match 4 of its FIC, "f4".
          s.id = text_printf("e%02d-%s%d", ev.record.number, part.fic ? "f" : "m", m.number);
          matches_.push_back(std::move(s));
        }
      }
    }
    // A loop of its own, because it stores addresses of the elements and the push_back above could
    // still have moved them.
    for (const SiteMatch& m : matches_) {
      by_key_[{m.event->record.number, m.part->fic, m.m->number}] = &m;
      if (m.scheduled()) days_.insert(m.m->date);
    }
    // The events each player stands in, and the matches each plays.
    for (size_t i = 0; i < t.events.size(); ++i) {
      // A set, since a player turns up in the entries and again in place after place of the draw,
      // yet the event must be listed once.
      std::set<int> in;
      const auto add = [&in](int p) {
        if (p > 0) in.insert(p);
      };
      for (const EntryRecord& e : t.events[i].draw.entries) add(e.player), add(e.partner);
      for (const BracketPart& part : layouts_[i].parts) {
        for (const BracketPlace& p : part.places) add(p.side.player), add(p.side.partner);
        for (const BracketSide& sd : part.players) add(sd.player), add(sd.partner);
      }
      // The outer loop runs in event order, so a player's list is in that order too.
      for (const int p : in) events_of_[p].push_back(i);
    }
    for (const SiteMatch& m : matches_) {
      // Collects the players of both sides first, so a match is added once per player even if a
      // number occurs twice in it.
      std::set<int> in;
      for (const BracketSide& sd : m.m->side)
        for (const int p : {int(sd.player), int(sd.partner)})
          if (p > 0) in.insert(p);
      for (const int p : in) matches_of_[p].push_back(&m);
    }
  }

  void build(std::vector<SiteFile>& out);

 private:
  std::string base() const { return tourn_folder(t_.record.number) + "/"; }
  // Built from the main draw's name for the FIC as well, as both stand on one page.
  std::string event_file(const SiteEvent& ev) const {
    return event_slug(ev.record.number, event_name(ev.record, false)) + ".html";
  }
  std::string title() const {
    std::string s = stored_utf8(t_.record.title);
    return s.empty() ? text_printf("Tournament %d", t_.record.number) : s;
  }
  // Null when the key is unknown. The callers then either skip the match or make up an id of their
  // own.
  const SiteMatch* find(int event, bool fic, int number) const {
    const auto it = by_key_.find({event, fic, number});
    return it == by_key_.end() ? nullptr : it->second;
  }
  const SiteEvent* event_of(int number) const {
    for (const SiteEvent& ev : t_.events)
      if (ev.record.number == number) return &ev;
    return nullptr;
  }

  // In these methods up is the way from the page back to the tournament's folder: "" for the index
  // and the board, "../" for pages in events, days and players.
  void head(Html& h, std::string_view page_title, std::string_view up, int refresh = 0);
  void foot(Html& h, std::string_view up, bool stamp = false);
  void nav(Html& h, std::string_view up);
  void person(Html& h, int player, std::string_view up);
  void side(Html& h, const BracketSide& s, std::string_view up, bool fic = false);
  std::string side_text(const BracketSide& s) const;
  std::string venue_name(int v) const;
  std::string where_text(const BracketMatch& m, bool with_day) const;
  std::string state_of(size_t event, std::string* winner) const;
  std::vector<int> players_of_tournament() const;
  // The player has a match to play with a day: a calendar file to offer.
  bool has_calendar(int player) const {
    const auto it = matches_of_.find(player);
    if (it == matches_of_.end()) return false;
    for (const SiteMatch* m : it->second)
      if (m->m->date != 0 && !m->m->played) return true;
    return false;
  }

  std::string index_page();
  std::string event_page(size_t event);
  void bracket(Html& h, const BracketPart& part, const std::string& key, const SiteEvent& ev);
  void group(Html& h, const BracketPart& part, const SiteEvent& ev);
  void match_box(Html& h, const SiteMatch& m, std::string_view up, bool followed);
  std::string days_page();
  std::string day_page(PackedDate d, bool board);
  void day_venue(Html& h, PackedDate d, const SiteVenue& v, std::string_view up);
  std::string players_page();
  std::string player_page(const SitePlayer& p);
  std::string calendar(const std::string& name, const std::vector<const SiteMatch*>& list) const;

  const SiteData& data_;
  const SiteTournament& t_;
  const SiteOptions& o_;
  std::vector<BracketLayout> layouts_;  // by index of t_.events
  std::vector<PlayEvent> play_;
  // Complete once the constructor's first pass is over; by_key_ and matches_of_ hold pointers to
  // its elements.
  std::vector<SiteMatch> matches_;
  std::map<MatchKey3, const SiteMatch*> by_key_;
  std::map<int, std::vector<size_t>> events_of_;             // player -> events
  std::map<int, std::vector<const SiteMatch*>> matches_of_;  // player -> matches
  // Holds the days of scheduled matches in ascending order. A day page exists exactly for these,
  // so a link to one needs a look here first.
  std::set<PackedDate> days_;
  PackedDate today_ = 0;
  bool state_ = false;
};

// Opens the page and its main element, which foot() closes again. The style sheet lies one level
// above the tournament folder, so a page with up "../" reaches it as "../../style.css".
void Pages::head(Html& h, std::string_view page_title, std::string_view up, int refresh) {
  h.begin_page(std::string(page_title) + " - " + title(), std::string(up) + "../style.css",
               refresh);
  nav(h, up);
  h.open("main");
}

void Pages::nav(Html& h, std::string_view up) {
  const std::string u(up);
  h.open("nav", {{"class", "site"}});
  h.link(u + "index.html", title());
  h.link(u + "days/index.html", "Order of play");
  h.link(u + "players/index.html", "Players");
  h.link(u + "board.html", "Venue board");
  h.close("nav");
}

// Only the index (and the board) say when the site was made: a page whose
// data did not change stays the same file from one publish to the next.
void Pages::foot(Html& h, std::string_view up, bool stamp) {
  // Closes the main element that head() opened, so whatever a page opened in between must be
  // closed by now.
  h.close("main");
  h.open("footer");
  if (stamp)
    h.text("Last updated " + stamp_text(o_.now, o_.utc_offset));
  else
    h.link(std::string(up) + "index.html", "Tournament, last update");
  h.close("footer");
  h.end_page();
}

// The plain text form for calendars and winner lines. A reference to another match goes before any
// names; a pair is joined as "A / B", and a side with nobody gives an empty string.
std::string Pages::side_text(const BracketSide& s) const {
  if (s.loser_of != 0) return text_printf("Loser of match %d", s.loser_of);
  if (s.winner_of != 0) return text_printf("Winner of match %d", s.winner_of);
  std::string out;
  for (const int p : {int(s.player), int(s.partner)}) {
    if (p <= 0) continue;
    const SitePlayer* pl = data_.player(p);
    if (!out.empty()) out += " / ";
    out += pl ? pl->surname + " " + pl->given : text_printf("Player %d", p);
  }
  return out;
}

// Without a record there is no page to link to, so the number stands as plain text.
// players_of_tournament leaves out the same players.
void Pages::person(Html& h, int player, std::string_view up) {
  const SitePlayer* p = data_.player(player);
  if (p == nullptr) {
    h.text(text_printf("Player %d", player));
    return;
  }
  if (state_ && !p->state.empty()) h.element("span", p->state, {{"class", "st"}});
  h.link(std::string(up) + "players/" + player_file(player) + ".html", p->surname + " " + p->given);
}

// The order of the tests decides what shows: first the match whose loser comes here, then a bye,
// then the players. With fic set, the loser's match is named as one of the main draw, since its
// number belongs there and not to the FIC.
void Pages::side(Html& h, const BracketSide& s, std::string_view up, bool fic) {
  if (s.loser_of != 0) {
    h.element("i", text_printf("Loser of %smatch %d", fic ? "main draw " : "", s.loser_of));
    return;
  }
  if (s.bye && !s.known()) {
    h.element("i", "bye");
    return;
  }
  if (!s.known()) return;
  person(h, s.player, up);
  if (s.partner > 0) {
    h.text(" / ");
    person(h, s.partner, up);
  }
  // Seed 3 shows as "[3]" behind the whole side, for a pair once after both names.
  if (s.seed > 0) h.element("span", text_printf("[%d]", s.seed), {{"class", "sd"}});
}

// Prefers the name over the abbreviation. A number without a stored venue still shows, as "Venue
// 4", while 0 gives an empty text.
std::string Pages::venue_name(int v) const {
  const SiteVenue* sv = t_.venue(v);
  if (sv == nullptr) return v > 0 ? text_printf("Venue %d", v) : std::string();
  return sv->name.empty() ? sv->abbrev : sv->name;
}

// Joins what is known with commas, such as "Park, court 3, Sun 3 Jan 2027, 09:30". Missing pieces
// are skipped without leaving a stray comma.
std::string Pages::where_text(const BracketMatch& m, bool with_day) const {
  std::string out;
  const auto add = [&out](const std::string& part) {
    if (part.empty()) return;
    if (!out.empty()) out += ", ";
    out += part;
  };
  add(venue_name(m.venue));
  if (m.court != 0) add(text_printf("court %d", m.court));
  if (with_day) add(long_date(m.date));
  add(hhmm(m.time));
  return out;
}

// Judges an event by its main part alone: FIC matches do not count, so it can be decided while the
// FIC is still going on. The winner is filled in just for a decided event with a main bracket and
// is otherwise left as the caller passed it.
std::string Pages::state_of(size_t event, std::string* winner) const {
  const SiteEvent& ev = t_.events[event];
  if (!ev.drawn) return "entries open";
  int played = 0, all = 0;
  const BracketPart* main = nullptr;
  for (const BracketPart& part : layouts_[event].parts) {
    if (part.fic) continue;
    if (part.kind == BracketPartKind::kMain) main = &part;
    for (const BracketMatch& m : part.matches) {
      ++all;
      played += m.played;
    }
  }
  // The test for all > 0 keeps a draw without matches from counting as decided, as 0 of 0 would be
  // equal.
  if (all > 0 && played == all) {
    // The winner of a knockout main draw stands in the final's place.
    if (main != nullptr && winner != nullptr && !main->places.empty()) {
      // The final's place is in column columns - 1, the last round; with 6 columns that is column
      // 5.
      const BracketPlace* root = nullptr;
      for (const BracketPlace& p : main->places)
        if (p.column == main->columns - 1) root = &p;
      if (root != nullptr) *winner = side_text(root->side);
    }
    return "decided";
  }
  return played > 0 ? "in play" : "drawn";
}

std::vector<int> Pages::players_of_tournament() const {
  std::vector<int> out;
  // Players without a record are dropped here, and the sort below relies on it when it follows
  // both pointers untested.
  for (const auto& [p, events] : events_of_)
    if (data_.player(p) != nullptr) out.push_back(p);
  std::sort(out.begin(), out.end(),
            [this](int a, int b) { return data_.player(a)->order < data_.player(b)->order; });
  return out;
}

// ------------------------------------------------------------ index

std::string Pages::index_page() {
  Html h;
  head(h, "Tournament", "");
  h.element("h1", title());
  const TournamentRecord& r = t_.record;
  h.open("p", {{"class", "dates"}});
  h.text(long_date(r.start_date));
  // A tournament of one day, or one without an end date, shows a single date.
  if (r.end_date != 0 && r.end_date != r.start_date) h.text(" to " + long_date(r.end_date));
  h.close("p");
  if (!t_.venues.empty()) {
    h.element("h2", "Venues");
    h.open("ul", {{"class", "venues"}});
    for (const SiteVenue& v : t_.venues) h.element("li", v.name.empty() ? v.abbrev : v.name);
    h.close("ul");
  }
  h.element("h2", "Order of play");
  h.open("p");
  // Links today's page just when today is among days_, since build() writes no page for other
  // days.
  if (days_.count(today_) != 0)
    h.link("days/" + iso_date(today_) + ".html", "Today, " + long_date(today_));
  else
    h.text("No matches today.");
  h.text(" ");
  h.link("days/index.html", "All days");
  h.close("p");
  h.element("h2", "Events");
  h.open("table", {{"class", "events"}});
  h.open("thead");
  h.open("tr");
  h.element("th", "Event");
  h.element("th", "State");
  h.close("tr");
  h.close("thead");
  h.open("tbody");
  for (size_t i = 0; i < t_.events.size(); ++i) {
    const SiteEvent& ev = t_.events[i];
    h.open("tr");
    h.open("td");
    h.link("events/" + event_file(ev), event_name(ev.record, false));
    h.close("td");
    // Fresh for each event, because state_of leaves it untouched when there is no winner to name.
    std::string winner;
    const std::string state = state_of(i, &winner);
    h.open("td", {{"class", "state"}});
    h.text(state);
    if (!winner.empty()) h.text(": won by " + winner);
    h.close("td");
    h.close("tr");
  }
  h.close("tbody");
  h.close("table");
  h.open("p");
  // Can be linked without a test, as build() writes this file even when it has no matches to list.
  h.link("calendar.ics", "Every scheduled match as a calendar file");
  h.close("p");
  // The index asks for the time stamp, where the other pages that use foot() link here instead.
  foot(h, "", true);
  return h.take();
}

// ------------------------------------------------------------ draws

// A knockout part as columns of rounds: the layout's rows are the first
// round's places, and the grid gives every first-round match one row of
// one height, so a match of round r spans 2^(r-1) rows and stands midway
// between the two that feed it.
void Pages::bracket(Html& h, const BracketPart& part, const std::string& key, const SiteEvent& ev) {
  const int rounds = part.columns - 1;
  // A part of one column has no rounds. Leaving here also keeps the shift below from getting a
  // negative count.
  if (rounds <= 0) return;
  const std::string up = "../";
  h.open("nav", {{"class", "tabs"}});
  for (int r = 1; r <= rounds; ++r)
    h.link("#" + key + "-r" + std::to_string(r), round_label(r, rounds));
  h.close("nav");
  // One row per first round match: 5 rounds give 16. The grid has one more row in front, sized to
  // its content, for the headings.
  const int rows = 1 << (rounds - 1);
  const std::string grid = text_printf("grid-template-rows:auto repeat(%d,1fr)", rows);
  h.open("div", {{"class", "bracket"}, {"data-tree", key}, {"style", grid}});
  for (int c = 1; c <= rounds; ++c) {
    h.open("section",
           {{"class", text_printf("round r%d", c)}, {"id", key + "-r" + std::to_string(c)}});
    h.element("h3", round_label(c, rounds));
    // Counts the places of this column alone, since part.places holds those of the whole bracket.
    int index = 0;
    for (const BracketPlace& p : part.places) {
      if (p.column != c) continue;
      const std::string row = std::to_string(p.row);
      // From 64 lines up a printed draw starts a sheet at each quarter.
      const bool quarter = c == 1 && rounds >= 6 && index > 0 && index % (rows / 4) == 0;
      // Counted up after the test above. With 64 lines there are 6 rounds and 32 rows, so the
      // cells at index 8, 16 and 24 of the first round get the mark.
      ++index;
      h.open("div", {{"class", quarter ? "cell q" : "cell"}});
      if (p.match < 0) {
        // A bye: the entry goes on without a match (or nothing comes here).
        h.open("div", {{"class", "m bye"}, {"data-row", row}});
        h.open("div", {{"class", "s"}});
        side(h, p.side, up, part.fic);
        h.close("div");
        if (p.bye) h.element("div", "bye", {{"class", "at"}});
        h.close("div");
      } else {
        const BracketMatch& m = part.matches[size_t(p.match)];
        // Fetches the SiteMatch for its id, the anchor that the order of play and the player pages
        // link to. If there is none, the part's key and the row make up an id.
        const SiteMatch* sm = find(ev.record.number, part.fic, m.number);
        const std::string id = sm ? sm->id : key + "-" + row;
        // The numbers of the two feeding matches go into the markup, next to the row, as data for
        // whatever works on the page.
        const std::string from = text_printf("%d %d", m.from[0], m.from[1]);
        if (sm != nullptr && sm->scheduled())
          h.open("div", {{"class", "m"},
                         {"data-row", row},
                         {"data-from", from},
                         {"id", id},
                         {"data-day", iso_date(m.date)},
                         {"data-court", std::to_string(m.court)}});
        else
          h.open("div", {{"class", "m"}, {"data-row", row}, {"data-from", from}, {"id", id}});
        h.element("span", std::to_string(m.number), {{"class", "no"}});
        for (int s = 0; s < 2; ++s) {
          h.open("div", {{"class", m.played && m.winner == s ? "s w" : "s"}});
          side(h, m.side[s], up, part.fic);
          h.close("div");
        }
        // A played match shows its score in the spot where one to come shows its place and time.
        if (m.played) {
          h.element("div", m.score, {{"class", "sc"}});
        } else {
          const std::string where = where_text(m, true);
          if (!where.empty()) h.element("div", where, {{"class", "at"}});
        }
        h.close("div");
      }
      h.close("div");
    }
    h.close("section");
  }
  // The winner: the side of the final's place once the final is played.
  h.open("section", {{"class", "round champ"}});
  h.element("h3", "Winner");
  // The winner's cell spans all the rows, 16 of them with 5 rounds, as this column has a single
  // cell.
  h.open("div", {{"class", "cell"}, {"style", text_printf("grid-row:span %d", rows)}});
  h.open("div", {{"class", "m"}, {"data-row", "winner"}});
  h.open("div", {{"class", "s w"}});
  // The column is written in any case but stays empty until the final has been played.
  for (const BracketPlace& p : part.places)
    if (p.column == rounds && p.match >= 0 && part.matches[size_t(p.match)].played)
      side(h, p.side, up, part.fic);
  h.close("div");
  h.close("div");
  h.close("div");
  h.close("section");
  h.close("div");
}

// Writes a group as three blocks: the cross table of results, the standings, and the matches still
// to play. Groups belong to the main draw, so the sides are written without the FIC wording.
void Pages::group(Html& h, const BracketPart& part, const SiteEvent& ev) {
  const std::string up = "../";
  const int n = static_cast<int>(part.players.size());
  h.open("section", {{"class", "group"}, {"id", text_printf("g%d", part.number)}});
  h.element("h2", part.title);
  h.open("div", {{"class", "scroll"}});
  h.open("table", {{"class", "cross"}});
  h.open("thead");
  h.open("tr");
  h.element("th", "Player");
  for (int j = 1; j <= n; ++j) h.element("th", std::to_string(j));
  h.close("tr");
  h.close("thead");
  h.open("tbody");
  for (int i = 0; i < n; ++i) {
    h.open("tr");
    h.open("th", {{"scope", "row"}});
    h.text(std::to_string(i + 1) + " ");
    side(h, part.players[size_t(i)], up);
    h.close("th");
    for (int j = 0; j < n; ++j) {
      if (i == j) {
        h.element("td", "", {{"class", "self"}});
        continue;
      }
      // Row i against column j, so a match shows up twice, in the row of either player. The
      // diagonal was dealt with above.
      const GroupCell& c = part.cells[size_t(i)][size_t(j)];
      h.element("td", c.games, {{"class", c.won ? "w" : ""}});
    }
    h.close("tr");
  }
  h.close("tbody");
  h.close("table");
  h.close("div");

  h.element("h3", "Standings");
  h.open("div", {{"class", "scroll"}});
  h.open("table", {{"class", "standings"}});
  h.open("thead");
  h.open("tr");
  for (const char* c : {"", "Player", "Matches", "Sets", "Games", "Tie"}) h.element("th", c);
  h.close("tr");
  h.close("thead");
  h.open("tbody");
  int place = 0;
  for (const StandingRow& r : part.standings) {
    // Counts rows whether or not the number is printed, so a row left blank does not shift the
    // places after it.
    ++place;
    h.open("tr");
    // The place is blank until the group has results and this player has played, as the order
    // means nothing before that.
    h.element("td", part.standings_played > 0 && r.matches_played > 0 ? std::to_string(place) : "");
    h.open("td");
    // Slots count from 1 and the players from 0. A slot outside the group leaves the cell empty.
    if (r.slot >= 1 && r.slot <= n) side(h, part.players[size_t(r.slot - 1)], up);
    h.close("td");
    if (r.matches_played > 0) {
      // Won and lost, not won and played: 2 wins in 3 matches show as "2/1". Sets and games follow
      // the same pattern.
      h.element("td", text_printf("%d/%d", r.matches_won, r.matches_played - r.matches_won));
      h.element("td", text_printf("%d/%d", r.sets_won, r.sets_played - r.sets_won));
      h.element("td", text_printf("%d/%d", r.games_won, r.games_played - r.games_won));
      h.element("td", r.tie_mark ? std::string(1, r.tie_mark) : std::string());
    } else {
      // Four empty cells keep the row as wide as the six headings: place and player are already
      // written.
      for (int k = 0; k < 4; ++k) h.element("td", "");
    }
    h.close("tr");
  }
  h.close("tbody");
  h.close("table");
  h.close("div");

  // The heading and the list are opened at the first unplayed match, so a finished group shows
  // neither; any also tells whether there is a list to close.
  bool any = false;
  for (const BracketMatch& m : part.matches) {
    if (m.played) continue;
    if (!any) {
      h.element("h3", "Matches to play");
      h.open("ul", {{"class", "toplay"}});
      any = true;
    }
    const SiteMatch* sm = find(ev.record.number, false, m.number);
    const std::string id = sm ? sm->id : text_printf("g%d-%d", part.number, m.number);
    if (sm != nullptr && sm->scheduled())
      h.open("li",
             {{"id", id}, {"data-day", iso_date(m.date)}, {"data-court", std::to_string(m.court)}});
    else
      h.open("li", {{"id", id}});
    h.text(text_printf("Match %d: ", m.number));
    side(h, m.side[0], up);
    h.text(" v ");
    side(h, m.side[1], up);
    const std::string where = where_text(m, true);
    if (!where.empty()) h.element("div", where, {{"class", "at"}});
    h.close("li");
  }
  if (any) h.close("ul");
  h.close("section");
}

// Writes the event's page from top to bottom: state, seed, the entries while there is no draw,
// then the parts of its layout. Groups go to group(), the others get a heading here and their
// rounds from bracket().
std::string Pages::event_page(size_t event) {
  const SiteEvent& ev = t_.events[event];
  Html h;
  const std::string name = event_name(ev.record, false);
  h.reserve(64 * 1024);
  head(h, name, "../");
  h.element("h1", name);
  std::string winner;
  h.element("p",
            "State: " + state_of(event, &winner) + (winner.empty() ? "" : ", won by " + winner),
            {{"class", "state"}});
  // The seed the draw was drawn with, so anyone can draw it again.
  if (!ev.recorded.empty()) h.element("p", ev.recorded, {{"class", "seed"}});
  if (!ev.drawn) {
    h.element("h2", "Entries");
    h.open("ul", {{"class", "entries"}});
    for (const EntryRecord& e : ev.draw.entries) {
      // Wraps the entry as a bracket side so that side() can print names, states and seed as it
      // does in a draw.
      BracketSide s;
      s.player = e.player;
      s.partner = e.partner;
      s.seed = e.seed;
      h.open("li");
      side(h, s, "../");
      h.close("li");
    }
    h.close("ul");
  }
  for (const BracketPart& part : layouts_[event].parts) {
    if (part.kind == BracketPartKind::kGroup) {
      group(h, part, ev);
      continue;
    }
    h.open("section", {{"class", "draw"}});
    // A section keeps its own title, a FIC takes its own event name, and a draw in one piece is
    // just called "Main draw".
    std::string heading = part.title;
    if (part.fic)
      heading = event_name(ev.record, true);
    else if (!ev.draw.sections)
      heading = "Main draw";
    h.element("h2", heading);
    // The seed the FIC was drawn with.
    if (part.fic && !ev.fic_recorded.empty()) h.element("p", ev.fic_recorded, {{"class", "seed"}});
    // The key starts the anchors of the rounds, such as "fic-r1" or "s2-r1", and so must differ
    // between the parts of one page.
    const std::string k = part.fic           ? "fic"
                          : ev.draw.sections ? text_printf("s%d", part.number)
                                             : "main";
    bracket(h, part, k, ev);
    h.close("section");
  }
  foot(h, "../");
  return h.take();
}

// ------------------------------------------------------------ order of play

void Pages::match_box(Html& h, const SiteMatch& m, std::string_view up, bool followed) {
  // One match in a cell of the order of play. The link ends in the match id, which bracket() and
  // group() set as the anchor on the event's page.
  const BracketMatch& b = *m.m;
  h.open("div", {{"class", b.played ? "om done" : "om"},
                 {"data-match", m.id},
                 {"data-court", std::to_string(b.court)}});
  if (followed) h.element("div", "followed by", {{"class", "fb"}});
  h.open("div", {{"class", "ev"}});
  h.link(std::string(up) + "events/" + event_file(*m.event) + "#" + m.id,
         event_short(m.event->record, m.part->fic) + " " + m.round);
  h.close("div");
  // Sides are numbered 0 and 1, and winner holds the same number; it is looked at just for a
  // played match.
  for (int s = 0; s < 2; ++s) {
    if (s == 1) h.element("div", "v", {{"class", "vs"}});
    h.open("div", {{"class", b.played && b.winner == s ? "s w" : "s"}});
    side(h, b.side[s], up, m.part->fic);
    h.close("div");
  }
  if (b.played) h.element("div", b.score, {{"class", "sc"}});
  h.close("div");
}

// A venue's day as a table: its courts as columns, the times as rows, and
// below them the court's matches that follow without a time.
void Pages::day_venue(Html& h, PackedDate d, const SiteVenue& v, std::string_view up) {
  // A venue without matches that day writes nothing, not even its heading.
  const OrderOfPlay oop = order_of_play(play_, d, v.number);
  if (oop.matches.empty()) return;
  // Goes from an index in the order of play back to the SiteMatch by event, FIC and number. A
  // match not found is left out of the table by the callers.
  const auto site_match = [&](int i) {
    const PlayMatch& pm = oop.matches[size_t(i)];
    return find(pm.event, pm.fic, pm.number);
  };
  h.open("section", {{"class", "venue"}});
  h.element("h2", v.name.empty() ? v.abbrev : v.name);
  h.open("div", {{"class", "scroll"}});
  h.open("table", {{"class", "oop"}});
  h.open("thead");
  h.open("tr");
  h.element("th", "Time");
  for (const PlayCourt& c : oop.courts)
    h.element("th", c.court ? text_printf("Court %d", c.court) : std::string("No court"),
              {{"data-court", std::to_string(c.court)}});
  h.close("tr");
  h.close("thead");
  h.open("tbody");
  for (size_t t = 0; t < oop.times.size(); ++t) {
    h.open("tr");
    h.element("th", hhmm(oop.times[t]), {{"scope", "row"}});
    for (size_t c = 0; c < oop.courts.size(); ++c) {
      h.open("td", {{"data-court", std::to_string(oop.courts[c].court)}});
      // A cell can hold several matches, as one court may have more than one at the same time.
      for (const int i : oop.at(static_cast<int>(t), static_cast<int>(c)))
        if (const SiteMatch* m = site_match(i)) match_box(h, *m, up, false);
      h.close("td");
    }
    h.close("tr");
  }
  // The last row is added only if some court has a match without a time.
  bool followed = false;
  for (const std::vector<int>& f : oop.followed) followed = followed || !f.empty();
  if (followed) {
    h.open("tr");
    // With no times at all the row is the whole table, and "Then" would follow nothing.
    h.element("th", oop.times.empty() ? "Not timed" : "Then", {{"scope", "row"}});
    for (size_t c = 0; c < oop.courts.size(); ++c) {
      h.open("td", {{"data-court", std::to_string(oop.courts[c].court)}});
      bool first = true;
      for (const int i : oop.followed[c]) {
        // On a court with timed matches every untimed one follows; on a
        // court with none, the first opens it.
        bool timed_court = false;
        for (size_t t = 0; t < oop.times.size(); ++t)
          timed_court = timed_court || !oop.at(static_cast<int>(t), static_cast<int>(c)).empty();
        if (const SiteMatch* m = site_match(i)) match_box(h, *m, up, timed_court || !first);
        first = false;
      }
      h.close("td");
    }
    h.close("tr");
  }
  h.close("tbody");
  h.close("table");
  h.close("div");
  h.close("section");
}

// Writes two kinds of page. The board shows one day without the site's navigation, reloads itself
// and carries the time stamp; the plain day page uses the usual head and foot.
std::string Pages::day_page(PackedDate d, bool board) {
  Html h;
  if (board) {
    // The board lies in the tournament folder itself, so the style sheet is one level up and the
    // venues below are written with an empty up.
    h.begin_page("Venue board - " + title(), "../style.css", o_.refresh_seconds);
    h.open("main", {{"class", "board"}});
    h.element("h1", title() + ": " + long_date(d));
    // The board is written for today even when nobody plays, so this case needs a text of its own.
    if (days_.count(d) == 0)
      h.element("p", "No matches to play today.");
    else
      for (const SiteVenue& v : t_.venues) day_venue(h, d, v, "");
    h.close("main");
    h.open("footer");
    h.text("Last updated " + stamp_text(o_.now, o_.utc_offset) + ". ");
    h.link("index.html", "Tournament");
    h.close("footer");
    h.end_page();
    return h.take();
  }
  head(h, long_date(d), "../");
  h.element("h1", "Order of play, " + long_date(d));
  for (const SiteVenue& v : t_.venues) day_venue(h, d, v, "../");
  foot(h, "../");
  return h.take();
}

std::string Pages::days_page() {
  Html h;
  head(h, "Order of play", "../");
  h.element("h1", "Order of play");
  if (days_.empty()) h.element("p", "No match has a day yet.");
  h.open("ul", {{"class", "days"}});
  // The set runs in ascending order, so the list needs no sorting.
  for (const PackedDate d : days_) {
    h.open("li");
    h.link(iso_date(d) + ".html", long_date(d) + (d == today_ ? " (today)" : ""));
    h.close("li");
  }
  h.close("ul");
  foot(h, "../");
  return h.take();
}

// ------------------------------------------------------------ players

std::string Pages::players_page() {
  Html h;
  head(h, "Players", "../");
  h.element("h1", "Players");
  h.open("ul", {{"class", "players"}});
  for (const int p : players_of_tournament()) {
    h.open("li");
    person(h, p, "../");
    h.close("li");
  }
  h.close("ul");
  foot(h, "../");
  return h.take();
}

// Gathers one player's events, next matches and results. The loop over the events fills next and
// mine together, and mine then feeds the list of played matches.
std::string Pages::player_page(const SitePlayer& p) {
  Html h;
  const std::string name = p.surname + " " + p.given;
  head(h, name, "../");
  h.element("h1", name);
  if (state_ && !p.state.empty()) h.element("p", p.state, {{"class", "st"}});

  // An empty list for the reference below to bind to when the player stands in no event.
  static const std::vector<size_t> kNone;
  const auto in = events_of_.find(p.number);
  const std::vector<size_t>& events = in == events_of_.end() ? kNone : in->second;
  h.element("h2", "Events");
  h.open("ul", {{"class", "pevents"}});
  for (const size_t i : events) {
    h.open("li");
    h.link("../events/" + event_file(t_.events[i]), event_name(t_.events[i].record, false));
    h.close("li");
  }
  h.close("ul");

  // The next match of each event, by the finder the player screen asks.
  h.element("h2", "Next matches");
  std::vector<const SiteMatch*> next;
  std::vector<PlayEvent> mine;
  for (const size_t i : events) {
    const SiteEvent& ev = t_.events[i];
    // An event without a draw is listed above but has no matches to search.
    if (!ev.drawn) continue;
    mine.push_back({&ev.record, &layouts_[i]});
    NextMatch nm;
    // A match number of 0 means that the event holds no further match for the player.
    if (!find_next_match(ev.record, ev.draw, p.number, nm) || nm.match == 0) continue;
    // The flag in nm.event tells a FIC match from one of the main draw; without it the key would
    // lead to the wrong match of that number.
    if (const SiteMatch* m = find(ev.record.number, (nm.event & kFicEventFlag) != 0, nm.match))
      next.push_back(m);
  }
  if (next.empty()) {
    h.element("p", "No match to play.");
  } else {
    h.open("ul", {{"class", "next"}});
    for (const SiteMatch* m : next) {
      // Finds the player's own side, as player or partner, so that 1 - own is the opponent.
      const int own = holds(m->m->side[1], p.number) ? 1 : 0;
      h.open("li", {{"data-match", m->id}});
      h.link("../events/" + event_file(*m->event) + "#" + m->id,
             event_name(m->event->record, m->part->fic) + ", " + m->round);
      h.text(" against ");
      const BracketSide& other = m->m->side[1 - own];
      if (!other.known() && other.loser_of == 0 && other.winner_of == 0)
        h.text("a player still to come");
      else
        side(h, other, "../", m->part->fic);
      const std::string where = where_text(*m->m, true);
      h.element("div", where.empty() ? std::string("Not scheduled yet") : where, {{"class", "at"}});
      h.close("li");
    }
    h.close("ul");
  }

  h.element("h2", "Matches played");
  bool any = false;
  for (const PlayMatch& pm : player_matches(mine, p.number)) {
    if (!pm.played) continue;
    const SiteMatch* m = find(pm.event, pm.fic, pm.number);
    if (m == nullptr) continue;
    // Works on the sides that player_matches returned, and the winner is compared with the same
    // numbering: own side 1 and winner 0 mean a loss.
    const int own = holds(pm.side[0], p.number) ? 0 : 1;
    if (!any) {
      h.open("ul", {{"class", "played"}});
      any = true;
    }
    const bool lost = pm.winner != own;
    h.open("li");
    h.link("../events/" + event_file(*m->event) + "#" + m->id,
           event_name(m->event->record, pm.fic) + ", " + m->round);
    h.text(lost ? " lost to " : " beat ");
    side(h, pm.side[1 - own], "../", pm.fic);
    h.text(" ");
    // The loss is passed on to the score text, and trim takes off the spaces around it.
    h.element("span", trim(result_score_text(m->m->result, lost)), {{"class", "sc"}});
    h.close("li");
  }
  if (any)
    h.close("ul");
  else
    h.element("p", "None yet.");
  if (has_calendar(p.number)) {
    h.open("p");
    h.link(player_file(p.number) + ".ics", "Matches to play as a calendar file");
    h.close("p");
  }
  foot(h, "../");
  return h.take();
}

// Lists matches with a day that are not yet played. A venue is not required, so a match can be in
// the calendar without being on a day page.
std::string Pages::calendar(const std::string& name,
                            const std::vector<const SiteMatch*>& list) const {
  std::vector<IcalEvent> events;
  for (const SiteMatch* m : list) {
    if (m->m->date == 0 || m->m->played) continue;
    IcalEvent e;
    // For example "t02-e03-m12@kv". It is made of numbers that do not depend on time or place, so
    // a rescheduled match keeps its uid and a calendar program can take it for the same entry.
    e.uid = text_printf("t%02d-%s@kv", t_.record.number, m->id.c_str());
    e.date = m->m->date;
    e.time = m->m->time;
    e.summary = event_short(m->event->record, m->part->fic) + " " + m->round + ": " +
                side_text(m->m->side[0]) + " v " + side_text(m->m->side[1]);
    e.location =
        venue_name(m->m->venue) + (m->m->court ? text_printf(", court %d", m->m->court) : "");
    e.description =
        event_name(m->event->record, m->part->fic) + ", match " + std::to_string(m->m->number);
    events.push_back(std::move(e));
  }
  return ical_calendar(name, o_.now, events);
}

// Appends the tournament's files to out. Pages that others link to conditionally, the days and the
// player calendars, are written here under the same conditions.
void Pages::build(std::vector<SiteFile>& out) {
  const std::string b = base();
  out.push_back({b + "index.html", index_page()});
  for (size_t i = 0; i < t_.events.size(); ++i) {
    const SiteEvent& ev = t_.events[i];
    out.push_back({b + "events/" + event_file(ev), event_page(i)});
    // The number alone leads to the page, whatever the event is called.
    Html r;
    // For event 3 this is "events/03.html", a small page with one link to the full name. It is two
    // levels below the style sheet and has no navigation.
    r.begin_page(event_name(ev.record, false), "../../style.css");
    r.open("p");
    r.link(event_file(ev), event_name(ev.record, false));
    r.close("p");
    r.end_page();
    out.push_back({b + "events/" + two(ev.record.number) + ".html", r.take()});
  }
  out.push_back({b + "days/index.html", days_page()});
  // Exactly the days that days_page() lists.
  for (const PackedDate d : days_)
    out.push_back({b + "days/" + iso_date(d) + ".html", day_page(d, false)});
  out.push_back({b + "board.html", day_page(today_, true)});
  out.push_back({b + "players/index.html", players_page()});
  // Takes the matches in the order of matches_, by event and part; calendar() drops those without
  // a day and those played.
  std::vector<const SiteMatch*> all;
  for (const SiteMatch& m : matches_) all.push_back(&m);
  static const std::vector<const SiteMatch*> kNone;
  for (const int number : players_of_tournament()) {
    // Can be followed untested, since players_of_tournament returns just players with a record.
    const SitePlayer& p = *data_.player(number);
    out.push_back({b + "players/" + player_file(number) + ".html", player_page(p)});
    if (!has_calendar(number)) continue;
    out.push_back({b + "players/" + player_file(number) + ".ics",
                   calendar(p.surname + " " + p.given + ": " + title(),
                            matches_of_.count(number) ? matches_of_.at(number) : kNone)});
  }
  out.push_back({b + "calendar.ics", calendar(title(), all)});
}

}  // namespace

// Makes a file name from the event's number and name: 3 and "MEN'S SINGLES 35" give
// "03-mens-singles-35". Other characters, including the bytes of accented letters, act as
// separators, and a run of them makes a single dash.
std::string event_slug(int number, std::string_view name) {
  std::string slug = two(number);
  bool dash = true;
  size_t letters = 0;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u == '\'') continue;  // "MEN'S" -> "mens"
    const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
    if (!keep) {
      dash = true;
      continue;
    }
    // Tested before a character is added. At 39 characters a dash and a letter can still follow,
    // so the longest slug has 41.
    if (slug.size() >= 40) break;
    // The dash is written just ahead of the next letter or digit, so a name that ends in a
    // separator leaves none at the end.
    if (dash) slug += '-';
    dash = false;
    slug += static_cast<char>(u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : u);
    ++letters;
  }
  return slug;
}

// Builds the whole site in memory and leaves the writing to the caller. Paths are relative to the
// site's root and use forward slashes.
std::vector<SiteFile> build_site(const SiteData& data, const SiteOptions& options) {
  std::vector<SiteFile> out;
  out.push_back({"style.css", std::string(site_style())});
  Html h;
  h.begin_page("Tournaments", "style.css");
  h.open("main");
  h.element("h1", "Tournaments");
  h.open("ul");
  for (const SiteTournament& t : data.tournaments) {
    h.open("li");
    std::string name = stored_utf8(t.record.title);
    // The same fallback as Pages::title(), so the front page and the tournament's own pages agree
    // on the name.
    if (name.empty()) name = text_printf("Tournament %d", t.record.number);
    h.link(tourn_folder(t.record.number) + "/index.html", name);
    h.close("li");
  }
  h.close("ul");
  h.close("main");
  h.open("footer");
  h.text("Last updated " + stamp_text(options.now, options.utc_offset));
  h.close("footer");
  h.end_page();
  out.push_back({"index.html", h.take()});
  // The Pages object lives just for this statement. That is enough, because the files in out hold
  // their own strings and no pointer into it.
  for (const SiteTournament& t : data.tournaments) Pages(data, t, options).build(out);
  return out;
}

}  // namespace kv

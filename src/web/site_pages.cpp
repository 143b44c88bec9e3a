#include "web/site_pages.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <set>

#include "data/section_list.h"
#include "logic/draw_matches.h"
#include "logic/next_match.h"
#include "logic/progression.h"
#include "logic/draw_texts.h"
#include "logic/scoring.h"
#include "web/html.h"
#include "web/ical.h"
#include "web/site_style.h"

namespace kv {

namespace {

// ------------------------------------------------------------ small texts

std::string trim(std::string s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  s.erase(s.find_last_not_of(' ') + 1);
  return s.substr(a);
}

std::string two(int n) {
  return text_printf("%02d", n);
}

std::string tourn_folder(int t) {
  return "t" + two(t);
}

std::string player_file(int number) {
  return text_printf("%04d", number);
}

std::string iso_date(PackedDate d) {
  return text_printf("%04d-%02d-%02d", full_year(d), date_month(d), date_day(d));
}

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "Sun 3 Jan 2027"
std::string long_date(PackedDate d) {
  if (d == 0) return {};
  const int m = date_month(d);
  return text_printf("%s %d %s %d", day_name(d), date_day(d),
                     m >= 1 && m <= 12 ? kMonths[m - 1] : "", full_year(d));
}

std::string hhmm(PackedTime t) {
  return t == 0 ? std::string() : text_printf("%02d:%02d", time_hour(t), time_minute(t));
}

PackedDate date_of(int64_t now, int32_t offset) {
  const std::time_t t = static_cast<std::time_t>(now + offset);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return make_date((tm.tm_year + 1900) % 100, tm.tm_mon + 1, tm.tm_mday);
}

std::string stamp_text(int64_t now, int32_t offset) {
  const std::time_t t = static_cast<std::time_t>(now + offset);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return text_printf("%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour, tm.tm_min);
}

std::string event_name(const EventRecord& e, bool fic) {
  std::string a = fic ? stored_utf8(e.fic_name1) : stored_utf8(e.name1);
  const std::string b = fic ? stored_utf8(e.fic_name2) : stored_utf8(e.name2);
  if (!b.empty()) a += a.empty() ? b : " " + b;
  if (a.empty() && !fic) a = text_printf("Event %d", e.number);
  if (fic && a.empty()) a = event_name(e, false) + ", feed-in consolation";
  return a;
}

std::string event_short(const EventRecord& e, bool fic) {
  std::string a = stored_utf8(fic ? e.fic_abbrev : e.abbrev);
  if (a.empty()) a = text_printf("E%d", e.number);
  return fic ? "F " + a : a;
}

// ------------------------------------------------------------ matches of a tournament

// One match of a draw, with what every page shows of it.
struct SiteMatch {
  const SiteEvent* event = nullptr;
  bool fic = false;
  int number = 0;
  int tree_node = -1;  // knockout: the node's index in its array
  MatchView view;
  MatchSchedule at;
  std::string round;  // "Final", "Round 1", "Group 2", "East, Semi-final"
  std::string id;     // "e03-m12", "e03-f4": unique within the tournament
};

std::string round_label(int round, int final_round, int first_round) {
  const int d = final_round - round;
  if (d == 0) return "Final";
  if (d == 1) return "Semi-final";
  if (d == 2) return "Quarter-final";
  return text_printf("Round %d", round - first_round + 1);
}

int levels_of(int nodes) {
  int r = 0;
  while ((2 << r) - 1 < nodes) ++r;
  return r;  // a tree of 2^(r+1) - 1 nodes has r + 1 levels, r rounds
}

// The labels of the rounds of node i of a knockout array.
std::string node_round(const Draw& d, const std::vector<DrawNode>& nodes, int i, bool fic,
                       DrawKind kind) {
  const int first = fic ? 0 : d.tree_first[size_t(i)];
  const int size = fic ? static_cast<int>(nodes.size()) : d.tree_size[size_t(i)];
  const int final_round = nodes[size_t(first)].round;
  const int rounds = levels_of(size);
  std::string label = round_label(nodes[size_t(i)].round, final_round, final_round - rounds + 1);
  if (!fic && d.sections) {
    for (const SectionInfo& s : section_list(d.main))
      if (s.first == first) return section_title(d.main, s, kind) + ", " + label;
  }
  return label;
}

std::vector<SiteMatch> tournament_matches(const SiteTournament& t) {
  std::vector<SiteMatch> out;
  for (const SiteEvent& ev : t.events) {
    if (!ev.drawn) continue;
    DrawData data = ev.data;
    for (const bool fic : {false, true}) {
      if (fic && ev.draw.fic.empty()) continue;
      DrawMatches dm(ev.record, data, fic);
      if (!dm.ok()) continue;
      const DrawKind kind = static_cast<DrawKind>(ev.record.draw_kind);
      for (const MatchPlace& p : dm.matches()) {
        SiteMatch m;
        m.event = &ev;
        m.fic = fic;
        m.number = p.number;
        if (!match_view(ev.draw, MatchKey{fic, p.number}, m.view)) continue;
        m.at = dm.schedule(p);
        if (dm.groups()) {
          m.round = text_printf("Group %d", p.round);
        } else {
          m.tree_node = p.record;
          m.round = node_round(ev.draw, fic ? ev.draw.fic : ev.draw.main, p.record, fic, kind);
        }
        m.id = text_printf("e%02d-%s%d", ev.record.number, fic ? "f" : "m", p.number);
        out.push_back(std::move(m));
      }
    }
  }
  return out;
}

// ------------------------------------------------------------ the page writer

class Pages {
 public:
  Pages(const SiteData& data, const SiteTournament& t, const SiteOptions& o)
      : data_(data), t_(t), o_(o), matches_(tournament_matches(t)) {
    state_ = (t.record.print_flags & kPrintIndicateState) != 0;
    today_ = date_of(o.now, o.utc_offset);
    for (const SiteMatch& m : matches_)
      if (m.at.date != 0 && m.at.venue != 0) days_.insert(m.at.date);
  }

  void build(std::vector<SiteFile>& out);

 private:
  std::string base() const { return tourn_folder(t_.record.number) + "/"; }
  std::string event_file(const SiteEvent& ev) const {
    return event_slug(ev.record.number, event_name(ev.record, false)) + ".html";
  }
  std::string title() const {
    std::string s = stored_utf8(t_.record.title);
    return s.empty() ? text_printf("Tournament %d", t_.record.number) : s;
  }

  void head(Html& h, std::string_view page_title, std::string_view up, int refresh = 0);
  void foot(Html& h);
  void nav(Html& h, std::string_view up);

  // A player's name as a link to the player's page.
  void person(Html& h, int player, std::string_view up);
  void side(Html& h, const EntryRecord& e, std::string_view up, bool show_seed = true);
  std::string side_text(const EntryRecord& e) const;
  std::string venue_name(int v) const;
  std::string where_text(const MatchSchedule& s, bool with_day) const;
  std::string state_of(const SiteEvent& ev, std::string* winner) const;

  std::string index_page();
  std::string event_page(const SiteEvent& ev);
  void bracket(Html& h, std::span<const DrawNode> nodes, int offset, const std::string& key,
               const SiteEvent& ev, bool fic);
  void groups(Html& h, const SiteEvent& ev);
  std::string days_page();
  std::string day_page(PackedDate d, bool board);
  void day_venue(Html& h, PackedDate d, const SiteVenue& v, bool board, std::string_view up);
  std::string players_page();
  std::string player_page(const SitePlayer& p);
  std::string calendar(const std::string& name, const std::vector<const SiteMatch*>& list) const;

  std::vector<int> players_of_tournament() const;
  const SiteMatch* find_match(const SiteEvent& ev, bool fic, int number) const;

  const SiteData& data_;
  const SiteTournament& t_;
  const SiteOptions& o_;
  std::vector<SiteMatch> matches_;
  std::set<PackedDate> days_;
  PackedDate today_ = 0;
  bool state_ = false;
};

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

void Pages::foot(Html& h) {
  h.close("main");
  h.open("footer");
  h.text("Last updated " + stamp_text(o_.now, o_.utc_offset));
  h.close("footer");
  h.end_page();
}

std::string Pages::side_text(const EntryRecord& e) const {
  if (e.player < 0) return text_printf("Loser of match %d", placeholder_match(e.player));
  std::string s;
  for (const int p : {int(e.player), int(e.partner)}) {
    if (p <= 0) continue;
    const SitePlayer* pl = data_.player(p);
    if (!s.empty()) s += " / ";
    s += pl ? pl->surname + " " + pl->given : text_printf("Player %d", p);
  }
  return s;
}

void Pages::person(Html& h, int player, std::string_view up) {
  const SitePlayer* p = data_.player(player);
  if (p == nullptr) {
    h.text(text_printf("Player %d", player));
    return;
  }
  if (state_ && !p->state.empty()) h.element("span", p->state, {{"class", "st"}});
  h.link(std::string(up) + "players/" + player_file(player) + ".html", p->surname + " " + p->given);
}

void Pages::side(Html& h, const EntryRecord& e, std::string_view up, bool show_seed) {
  if (e.player < 0) {
    h.element("i", text_printf("Loser of match %d", placeholder_match(e.player)));
    return;
  }
  if (e.player == 0) return;
  person(h, e.player, up);
  if (e.partner > 0) {
    h.text(" / ");
    person(h, e.partner, up);
  }
  if (show_seed && e.seed > 0) h.element("span", text_printf("[%d]", e.seed), {{"class", "sd"}});
}

std::string Pages::venue_name(int v) const {
  const SiteVenue* sv = t_.venue(v);
  if (sv == nullptr) return v > 0 ? text_printf("Venue %d", v) : std::string();
  return sv->name.empty() ? sv->abbrev : sv->name;
}

std::string Pages::where_text(const MatchSchedule& s, bool with_day) const {
  std::string out;
  const auto add = [&out](const std::string& part) {
    if (part.empty()) return;
    if (!out.empty()) out += ", ";
    out += part;
  };
  add(venue_name(s.venue));
  if (s.court != 0) add(text_printf("court %d", s.court));
  if (with_day) add(long_date(s.date));
  add(hhmm(s.time));
  return out;
}

std::string Pages::state_of(const SiteEvent& ev, std::string* winner) const {
  if (!ev.drawn) return "entries open";
  int played = 0, all = 0;
  for (const SiteMatch& m : matches_)
    if (m.event == &ev && !m.fic) {
      ++all;
      played += m.view.played;
    }
  if (all > 0 && played == all) {
    if (!ev.draw.groups && !ev.draw.main.empty() && winner != nullptr) {
      const DrawNode& root = ev.draw.main[0];
      *winner = side_text({root.player, root.partner, 0});
    }
    return "decided";
  }
  return played > 0 ? "in play" : "drawn";
}

std::vector<int> Pages::players_of_tournament() const {
  std::set<int> seen;
  const auto add = [&seen](int p) {
    if (p > 0) seen.insert(p);
  };
  for (const SiteEvent& ev : t_.events) {
    for (const EntryRecord& e : ev.draw.entries) add(e.player), add(e.partner);
    for (const DrawNode& n : ev.draw.main) add(n.player), add(n.partner);
    for (const GroupRecord& g : ev.draw.group)
      for (int s = 0; s < group_player_count(g); ++s)
        add(g.slots[size_t(s)].player), add(g.slots[size_t(s)].partner);
  }
  std::vector<int> out;
  for (const int p : seen)
    if (data_.player(p) != nullptr) out.push_back(p);
  std::sort(out.begin(), out.end(),
            [this](int a, int b) { return data_.player(a)->order < data_.player(b)->order; });
  return out;
}

const SiteMatch* Pages::find_match(const SiteEvent& ev, bool fic, int number) const {
  for (const SiteMatch& m : matches_)
    if (m.event == &ev && m.fic == fic && m.number == number) return &m;
  return nullptr;
}

// ------------------------------------------------------------ index

std::string Pages::index_page() {
  Html h;
  head(h, "Tournament", "");
  h.element("h1", title());
  const TournamentRecord& r = t_.record;
  h.open("p", {{"class", "dates"}});
  h.text(long_date(r.start_date));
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
  if (days_.count(today_) != 0)
    h.link("days/" + iso_date(today_) + ".html", "Today, " + long_date(today_));
  else
    h.text("No matches today. ");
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
  for (const SiteEvent& ev : t_.events) {
    h.open("tr");
    h.open("td");
    h.link("events/" + event_file(ev), event_name(ev.record, false));
    h.close("td");
    std::string winner;
    const std::string state = state_of(ev, &winner);
    h.open("td", {{"class", "state"}});
    h.text(state);
    if (!winner.empty()) h.text(": won by " + winner);
    h.close("td");
    h.close("tr");
  }
  h.close("tbody");
  h.close("table");
  h.open("p");
  h.link("calendar.ics", "Every scheduled match as a calendar file");
  h.close("p");
  foot(h);
  return h.take();
}

// ------------------------------------------------------------ draws

// A knockout tree as columns of rounds, each match in a box that stands
// between the boxes of the two matches that feed it.
void Pages::bracket(Html& h, std::span<const DrawNode> nodes, int offset, const std::string& key,
                    const SiteEvent& ev, bool fic) {
  const int size = static_cast<int>(nodes.size());
  const int rounds = levels_of(size);
  if (rounds == 0) return;
  const std::string up = "../";
  const DrawKind kind = static_cast<DrawKind>(ev.record.draw_kind);
  // Round tabs: on a narrow screen one round shows at a time.
  h.open("nav", {{"class", "tabs"}});
  for (int r = 1; r <= rounds; ++r) {
    const int level = rounds - r;
    const int first = (1 << level) - 1;
    std::string label = round_label(r, rounds, 1);
    (void)first;
    h.link("#" + key + "-r" + std::to_string(r), label);
  }
  h.close("nav");
  // Desktop: a grid whose rows are the first round's matches, all of one
  // height; a match of round r spans 2^(r-1) rows, so it stands midway
  // between the two that feed it.
  const int rows = 1 << (rounds - 1);
  const std::string grid = text_printf("grid-template-rows:auto repeat(%d,1fr)", rows);
  h.open("div", {{"class", "bracket"}, {"data-tree", key}, {"style", grid}});
  for (int r = 1; r <= rounds; ++r) {
    const int level = rounds - r;
    const int first = (1 << level) - 1;
    const std::string rid = key + "-r" + std::to_string(r);
    h.open("section", {{"class", text_printf("round r%d", r)}, {"id", rid}});
    h.element("h3", round_label(r, rounds, 1));
    for (int i = first; i < std::min(2 * first + 1, size); ++i) {
      const DrawNode& n = nodes[size_t(i)];
      const std::string node = std::to_string(i);
      h.open("div", {{"class", "cell"}});
      const int a = 2 * i + 1, b = 2 * i + 2;
      if (n.match == 0) {
        // A bye: the entry goes on without a match.
        h.open("div", {{"class", "m bye"}, {"data-node", node}});
        h.open("div", {{"class", "s"}});
        side(h, {n.player, n.partner, n.seed}, up);
        h.close("div");
        if (n.player != 0) h.element("div", "bye", {{"class", "at"}});
        h.close("div");
        h.close("div");
        continue;
      }
      const SiteMatch* m = find_match(ev, fic, n.match);
      const std::string id = m ? m->id : key + "-" + node;
      if (m != nullptr && m->at.venue != 0 && m->at.date != 0)
        h.open("div", {{"class", "m"}, {"data-node", node}, {"id", id},
                       {"data-day", iso_date(m->at.date)}, {"data-court", std::to_string(m->at.court)}});
      else
        h.open("div", {{"class", "m"}, {"data-node", node}, {"id", id}});
      h.element("span", text_printf("%d", n.match), {{"class", "no"}});
      for (int s = 0; s < 2; ++s) {
        const int c = s == 0 ? a : b;
        EntryRecord e{};
        if (c < size)
          e = {nodes[size_t(c)].player, nodes[size_t(c)].partner, nodes[size_t(c)].seed};
        const bool won = m && m->view.played && m->view.winner == s;
        h.open("div", {{"class", won ? "s w" : "s"}});
        side(h, e, up);
        h.close("div");
      }
      if (n.state & kNodePlayed) {
        h.element("div", trim(score_text(n.result)), {{"class", "sc"}});
      } else if (m != nullptr) {
        const std::string where = where_text(m->at, true);
        if (!where.empty()) h.element("div", where, {{"class", "at"}});
      }
      h.close("div");
      h.close("div");
    }
    h.close("section");
  }
  // The winner of the tree.
  const DrawNode& root = nodes[0];
  h.open("section", {{"class", "round champ"}});
  h.element("h3", "Winner");
  h.open("div", {{"class", "cell"}, {"style", text_printf("grid-row:span %d", rows)}});
  h.open("div", {{"class", "m"}, {"data-node", "winner"}});
  h.open("div", {{"class", "s w"}});
  if (root.state & kNodePlayed) side(h, {root.player, root.partner, root.seed}, up);
  h.close("div");
  h.close("div");
  h.close("div");
  h.close("section");
  h.close("div");
  (void)offset;
  (void)kind;
}

void Pages::groups(Html& h, const SiteEvent& ev) {
  const std::string up = "../";
  for (const GroupRecord& g : ev.draw.group) {
    const int n = group_player_count(g);
    h.open("section", {{"class", "group"}, {"id", text_printf("g%d", g.number)}});
    h.element("h2", text_printf("Group %d", g.number));
    h.open("div", {{"class", "scroll"}});
    h.open("table", {{"class", "cross"}});
    h.open("thead");
    h.open("tr");
    h.element("th", "Player");
    for (int j = 1; j <= n; ++j) h.element("th", std::to_string(j));
    h.close("tr");
    h.close("thead");
    h.open("tbody");
    for (int i = 1; i <= n; ++i) {
      h.open("tr");
      h.open("th", {{"scope", "row"}});
      h.text(std::to_string(i) + " ");
      side(h, g.slots[size_t(i - 1)], up);
      h.close("th");
      for (int j = 1; j <= n; ++j) {
        if (i == j)
          h.element("td", "", {{"class", "self"}});
        else
          h.element("td", group_score_text(g, i, j));
      }
      h.close("tr");
    }
    h.close("tbody");
    h.close("table");
    h.close("div");

    std::vector<StandingRow> rows;
    const int played = standings(rows, g, data_.score_method, [this](int a, int b) {
      const SitePlayer* pa = data_.player(a);
      const SitePlayer* pb = data_.player(b);
      return pa && pb ? pa->order < pb->order : a < b;
    });
    h.element("h3", "Standings");
    h.open("div", {{"class", "scroll"}});
    h.open("table", {{"class", "standings"}});
    h.open("thead");
    h.open("tr");
    for (const char* c : {"", "Player", "Matches", "Sets", "Games", ""}) h.element("th", c);
    h.close("tr");
    h.close("thead");
    h.open("tbody");
    int place = 0;
    for (const StandingRow& r : rows) {
      ++place;
      h.open("tr");
      h.element("td", played > 0 && r.matches_played > 0 ? std::to_string(place) : "");
      h.open("td");
      side(h, {r.player, r.partner, g.slots[size_t(std::clamp(r.slot, 1, 8) - 1)].seed}, up);
      h.close("td");
      if (r.matches_played > 0) {
        h.element("td", text_printf("%d/%d", r.matches_won, r.matches_played - r.matches_won));
        h.element("td", text_printf("%d/%d", r.sets_won, r.sets_played - r.sets_won));
        h.element("td", text_printf("%d/%d", r.games_won, r.games_played - r.games_won));
        h.element("td", r.tie_mark ? std::string(1, r.tie_mark) : std::string());
      } else {
        for (int k = 0; k < 4; ++k) h.element("td", "");
      }
      h.close("tr");
    }
    h.close("tbody");
    h.close("table");
    h.close("div");

    bool any = false;
    for (int k = 0; k < group_match_count(g); ++k) {
      const MatchRecord& mr = g.match[size_t(k)];
      if (mr.winner != 0) continue;
      if (!any) {
        h.element("h3", "Matches to play");
        h.open("ul", {{"class", "toplay"}});
        any = true;
      }
      const SiteMatch* m = find_match(ev, false, mr.event_match);
      const std::string id = m ? m->id : text_printf("g%d-%d", g.number, k);
      if (m != nullptr && m->at.venue != 0 && m->at.date != 0)
        h.open("li", {{"id", id}, {"class", "m"}, {"data-day", iso_date(m->at.date)},
                      {"data-court", std::to_string(m->at.court)}});
      else
        h.open("li", {{"id", id}});
      h.text(text_printf("Match %d: %dv%d ", mr.event_match, mr.slot_a, mr.slot_b));
      if (m != nullptr) {
        const std::string where = where_text(m->at, true);
        if (!where.empty()) h.element("span", where, {{"class", "at"}});
      }
      h.close("li");
    }
    if (any) h.close("ul");
    h.close("section");
  }
}

std::string Pages::event_page(const SiteEvent& ev) {
  Html h;
  const std::string name = event_name(ev.record, false);
  h.reserve(64 * 1024);
  head(h, name, "../");
  h.element("h1", name);
  std::string winner;
  h.element("p", "State: " + state_of(ev, &winner) + (winner.empty() ? "" : ", won by " + winner),
            {{"class", "state"}});
  const std::string up = "../";
  if (!ev.drawn) {
    h.element("h2", "Entries");
    h.open("ul", {{"class", "entries"}});
    for (const EntryRecord& e : ev.draw.entries) {
      h.open("li");
      side(h, e, up);
      h.close("li");
    }
    h.close("ul");
  } else if (ev.draw.groups) {
    groups(h, ev);
  } else {
    const DrawKind kind = static_cast<DrawKind>(ev.record.draw_kind);
    if (ev.draw.sections) {
      const std::vector<SectionInfo> sections = section_list(ev.draw.main);
      for (const SectionInfo& s : sections) {
        const size_t first = std::min<size_t>(s.first, ev.draw.main.size());
        const size_t count = std::min<size_t>(s.nodes, ev.draw.main.size() - first);
        h.open("section", {{"class", "draw"}});
        h.element("h2", section_title(ev.draw.main, s, kind));
        bracket(h, std::span<const DrawNode>(ev.draw.main).subspan(first, count),
                static_cast<int>(first), text_printf("s%d", s.number), ev, false);
        h.close("section");
      }
    } else {
      h.open("section", {{"class", "draw"}});
      h.element("h2", "Main draw");
      bracket(h, ev.draw.main, 0, "main", ev, false);
      h.close("section");
    }
    if (!ev.draw.fic.empty()) {
      h.open("section", {{"class", "draw"}});
      h.element("h2", event_name(ev.record, true));
      bracket(h, ev.draw.fic, 0, "fic", ev, true);
      h.close("section");
    }
  }
  foot(h);
  return h.take();
}

// ------------------------------------------------------------ order of play

// The matches of a venue on a day in the order of each court: by time,
// those without a time after the timed ones, by match number; a court of 0
// collects the matches no court was given.
struct CourtColumn {
  int court = 0;
  std::vector<const SiteMatch*> list;
};

std::vector<CourtColumn> court_columns(const std::vector<SiteMatch>& all, PackedDate d, int venue,
                                       bool unplayed_only) {
  std::map<int, std::vector<const SiteMatch*>> by_court;
  for (const SiteMatch& m : all)
    if (m.at.venue == venue && m.at.date == d && !(unplayed_only && m.view.played))
      by_court[m.at.court].push_back(&m);
  std::vector<CourtColumn> out;
  for (auto& [court, list] : by_court) {
    std::stable_sort(list.begin(), list.end(), [](const SiteMatch* a, const SiteMatch* b) {
      const bool ta = a->at.time != 0, tb = b->at.time != 0;
      if (ta != tb) return ta;
      if (a->at.time != b->at.time) return a->at.time < b->at.time;
      if (a->event->record.number != b->event->record.number)
        return a->event->record.number < b->event->record.number;
      return a->number < b->number;
    });
    out.push_back({court, list});
  }
  // Courts with a number first, the unnumbered last.
  std::stable_sort(out.begin(), out.end(), [](const CourtColumn& a, const CourtColumn& b) {
    return (a.court == 0) < (b.court == 0);
  });
  return out;
}

void Pages::day_venue(Html& h, PackedDate d, const SiteVenue& v, bool board, std::string_view up) {
  const std::vector<CourtColumn> courts = court_columns(matches_, d, v.number, board);
  if (courts.empty()) return;
  h.open("section", {{"class", "venue"}});
  h.element("h2", v.name.empty() ? v.abbrev : v.name);
  // Rows: the times of the day; a match without a time follows the match
  // before it on its court.
  std::set<PackedTime> times;
  for (const CourtColumn& c : courts)
    for (const SiteMatch* m : c.list)
      if (m->at.time != 0) times.insert(m->at.time);
  std::vector<PackedTime> rows(times.begin(), times.end());
  if (rows.empty()) rows.push_back(0);
  h.open("div", {{"class", "scroll"}});
  h.open("table", {{"class", "oop"}});
  h.open("thead");
  h.open("tr");
  h.element("th", "Time");
  for (const CourtColumn& c : courts)
    h.element("th", c.court ? text_printf("Court %d", c.court) : std::string("No court"),
              {{"data-court", std::to_string(c.court)}});
  h.close("tr");
  h.close("thead");
  h.open("tbody");
  for (size_t r = 0; r < rows.size(); ++r) {
    h.open("tr");
    h.element("th", rows[r] ? hhmm(rows[r]) : std::string("Not timed"), {{"scope", "row"}});
    for (const CourtColumn& c : courts) {
      const std::string court = std::to_string(c.court);
      h.open("td", {{"data-court", court}});
      // The matches of this court at this time, and the untimed ones that
      // follow the last timed match (or open an untimed court).
      PackedTime last_timed = 0;
      for (const SiteMatch* m : c.list)
        if (m->at.time != 0) last_timed = m->at.time;
      const bool untimed_here = last_timed == 0 ? r == 0 : rows[r] == last_timed;
      bool first = true;
      for (const SiteMatch* m : c.list) {
        const bool timed = m->at.time != 0;
        if (timed ? m->at.time != rows[r] : !untimed_here) continue;
        h.open("div", {{"class", m->view.played ? "om done" : "om"},
                       {"data-match", m->id},
                       {"data-court", court}});
        if (!timed && !(first && last_timed == 0))
          h.element("div", "followed by", {{"class", "fb"}});
        first = false;
        h.open("div", {{"class", "ev"}});
        h.link(std::string(up) + "events/" + event_file(*m->event) + "#" + m->id,
               event_short(m->event->record, m->fic) + " " + m->round);
        h.close("div");
        h.open("div", {{"class", m->view.played && m->view.winner == 0 ? "s w" : "s"}});
        side(h, m->view.side[0], up);
        h.close("div");
        h.element("div", "v", {{"class", "vs"}});
        h.open("div", {{"class", m->view.played && m->view.winner == 1 ? "s w" : "s"}});
        side(h, m->view.side[1], up);
        h.close("div");
        if (m->view.played) {
          const MatchResult& res = m->view.result;
          h.element("div", trim(score_text(res)), {{"class", "sc"}});
        }
        h.close("div");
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

std::string Pages::day_page(PackedDate d, bool board) {
  Html h;
  if (board) {
    h.begin_page("Venue board - " + title(), "../style.css", o_.refresh_seconds);
    h.open("main", {{"class", "board"}});
    h.element("h1", title() + ": " + long_date(d));
    bool any = false;
    for (const SiteMatch& m : matches_)
      any = any || (m.at.date == d && m.at.venue != 0 && !m.view.played);
    if (!any) h.element("p", "No matches to play today.");
    for (const SiteVenue& v : t_.venues) day_venue(h, d, v, true, "");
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
  for (const SiteVenue& v : t_.venues) day_venue(h, d, v, false, "../");
  foot(h);
  return h.take();
}

std::string Pages::days_page() {
  Html h;
  head(h, "Order of play", "../");
  h.element("h1", "Order of play");
  if (days_.empty()) h.element("p", "No match has a day yet.");
  h.open("ul", {{"class", "days"}});
  for (const PackedDate d : days_) {
    h.open("li");
    h.link(iso_date(d) + ".html", long_date(d) + (d == today_ ? " (today)" : ""));
    h.close("li");
  }
  h.close("ul");
  foot(h);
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
  foot(h);
  return h.take();
}

bool holds_player(const EntryRecord& e, int p) {
  return p > 0 && (e.player == p || e.partner == p);
}

std::string Pages::player_page(const SitePlayer& p) {
  Html h;
  const std::string name = p.surname + " " + p.given;
  head(h, name, "../");
  h.element("h1", name);
  if (state_ && !p.state.empty()) h.element("p", p.state, {{"class", "st"}});

  h.element("h2", "Events");
  h.open("ul", {{"class", "pevents"}});
  for (const SiteEvent& ev : t_.events) {
    bool in = false;
    for (const EntryRecord& e : ev.draw.entries) in = in || holds_player(e, p.number);
    for (const DrawNode& n : ev.draw.main)
      in = in || holds_player({n.player, n.partner, 0}, p.number);
    for (const GroupRecord& g : ev.draw.group)
      for (int s = 0; s < group_player_count(g); ++s)
        in = in || holds_player(g.slots[size_t(s)], p.number);
    if (!in) continue;
    h.open("li");
    h.link("../events/" + event_file(ev), event_name(ev.record, false));
    h.close("li");
  }
  h.close("ul");

  h.element("h2", "Next matches");
  std::vector<const SiteMatch*> next;
  for (const SiteEvent& ev : t_.events) {
    if (!ev.drawn) continue;
    NextMatch nm;
    if (!find_next_match(ev.record, ev.data, p.number, nm) || nm.match == 0) continue;
    const bool fic = (nm.event & kFicEventFlag) != 0;
    if (const SiteMatch* m = find_match(ev, fic, nm.match)) next.push_back(m);
  }
  if (next.empty())
    h.element("p", "No match to play.");
  else {
    h.open("ul", {{"class", "next"}});
    for (const SiteMatch* m : next) {
      const int own = holds_player(m->view.side[1], p.number) ? 1 : 0;
      h.open("li", {{"data-match", m->id}});
      h.link("../events/" + event_file(*m->event) + "#" + m->id,
             event_name(m->event->record, m->fic) + ", " + m->round);
      h.text(" against ");
      const EntryRecord& other = m->view.side[1 - own];
      if (other.player == 0)
        h.text("the winner still to come");
      else
        side(h, other, "../");
      const std::string where = where_text(m->at, true);
      h.element("div", where.empty() ? std::string("Not scheduled yet") : where, {{"class", "at"}});
      h.close("li");
    }
    h.close("ul");
  }

  h.element("h2", "Matches played");
  bool any = false;
  for (const SiteMatch& m : matches_) {
    if (!m.view.played) continue;
    int own = -1;
    for (int s = 0; s < 2; ++s)
      if (holds_player(m.view.side[s], p.number)) own = s;
    if (own < 0) continue;
    if (!any) {
      h.open("ul", {{"class", "played"}});
      any = true;
    }
    const bool lost = m.view.winner != own;
    h.open("li");
    h.link("../events/" + event_file(*m.event) + "#" + m.id,
           event_name(m.event->record, m.fic) + ", " + m.round);
    h.text(lost ? " lost to " : " beat ");
    side(h, m.view.side[1 - own], "../");
    h.element("span", trim(result_score_text(m.view.result, lost)), {{"class", "sc"}});
    h.close("li");
  }
  if (any)
    h.close("ul");
  else
    h.element("p", "None yet.");
  h.open("p");
  h.link(player_file(p.number) + ".ics", "Matches as a calendar file");
  h.close("p");
  foot(h);
  return h.take();
}

std::string Pages::calendar(const std::string& name,
                            const std::vector<const SiteMatch*>& list) const {
  std::vector<IcalEvent> events;
  for (const SiteMatch* m : list) {
    if (m->at.date == 0 || m->view.played) continue;
    IcalEvent e;
    e.uid = text_printf("t%02d-%s@kv", t_.record.number, m->id.c_str());
    e.date = m->at.date;
    e.time = m->at.time;
    e.summary = event_short(m->event->record, m->fic) + " " + m->round + ": " +
                side_text(m->view.side[0]) + " v " + side_text(m->view.side[1]);
    e.location =
        venue_name(m->at.venue) + (m->at.court ? text_printf(", court %d", m->at.court) : "");
    e.description = event_name(m->event->record, m->fic) + ", match " + std::to_string(m->number);
    events.push_back(std::move(e));
  }
  return ical_calendar(name, o_.now, events);
}

void Pages::build(std::vector<SiteFile>& out) {
  const std::string b = base();
  out.push_back({b + "index.html", index_page()});
  for (const SiteEvent& ev : t_.events) {
    out.push_back({b + "events/" + event_file(ev), event_page(ev)});
    // The number alone leads to the page, whatever the event is called.
    Html r;
    r.begin_page(event_name(ev.record, false), "../../style.css");
    r.open("p");
    r.link(event_file(ev), event_name(ev.record, false));
    r.close("p");
    r.end_page();
    out.push_back({b + "events/" + two(ev.record.number) + ".html", r.take()});
  }
  out.push_back({b + "days/index.html", days_page()});
  for (const PackedDate d : days_)
    out.push_back({b + "days/" + iso_date(d) + ".html", day_page(d, false)});
  out.push_back({b + "board.html", day_page(today_, true)});
  out.push_back({b + "players/index.html", players_page()});
  std::vector<const SiteMatch*> all;
  for (const SiteMatch& m : matches_) all.push_back(&m);
  for (const int number : players_of_tournament()) {
    const SitePlayer& p = *data_.player(number);
    out.push_back({b + "players/" + player_file(number) + ".html", player_page(p)});
    std::vector<const SiteMatch*> own;
    for (const SiteMatch& m : matches_)
      if (holds_player(m.view.side[0], number) || holds_player(m.view.side[1], number))
        own.push_back(&m);
    out.push_back({b + "players/" + player_file(number) + ".ics",
                   calendar(p.surname + " " + p.given + ": " + title(), own)});
  }
  out.push_back({b + "calendar.ics", calendar(title(), all)});
}

}  // namespace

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
    if (slug.size() >= 40) break;
    if (dash) slug += '-';
    dash = false;
    slug += static_cast<char>(u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : u);
    ++letters;
  }
  return slug;
}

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
  for (const SiteTournament& t : data.tournaments) Pages(data, t, options).build(out);
  return out;
}

}  // namespace kv

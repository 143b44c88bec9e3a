/*
 * Turns one day of the tournament into a ScheduleRequest, and converts packed times to minutes and
 * number lists to and from text. Builder goes through the drawn events one by one: it first enters
 * an event's matches into the request and the seen_ map by their standing, then uses that map to
 * link knockout matches to those they wait on. Entering comes first because a link is an index
 * into the request's matches. day_plan_events tells which events still have unplayed matches
 * without a full schedule.
 */
#include "logic/day_plan.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "data/draw.h"
#include "data/event_file.h"
#include "data/tourn_file.h"
#include "logic/entrants.h"

namespace kv {

// Counts minutes from midnight, so 14:30 gives 870. A time that is unset, unknown or not on the
// clock gives -1, and callers test for a negative value.
int time_minutes(PackedTime t) {
  if (t == 0 || t == kUnknownValue || time_hour(t) > 23 || time_minute(t) > 59) return -1;
  return time_hour(t) * 60 + time_minute(t);
}

PackedTime minutes_time(int minutes) {
  // Minutes outside the day give 0, which time_minutes reads as unset.
  if (minutes < 0 || minutes >= 24 * 60) return 0;
  return make_time(minutes / 60, minutes % 60);
}

// With limits that admit them, "5,1-3,2" gives 1, 2, 3, 5. Empty text, a trailing comma, a falling
// range such as 5-3 or a number outside the limits fails. After a failure out may still hold the
// numbers read so far, so callers must go by the return value.
bool parse_number_list(std::string_view text, int lowest, int highest, std::vector<int>& out) {
  out.clear();
  size_t i = 0;
  auto blanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  auto number = [&](int& v) {
    blanks();
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      v = v * 10 + (text[i] - '0');
      // Testing after each digit stops a long run of digits before v can grow far past the limit.
      if (v > highest) return false;
      ++i;
    }
    blanks();
    return v >= lowest;
  };
  for (;;) {
    int a = 0, b = 0;
    if (!number(a)) return false;
    b = a;
    if (i < text.size() && text[i] == '-') {
      ++i;
      if (!number(b) || b < a) return false;
    }
    for (int v = a; v <= b; ++v) out.push_back(v);
    if (i == text.size()) break;
    if (text[i] != ',') return false;
    ++i;
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return !out.empty();
}

// Expects ascending numbers without repeats, as parse_number_list leaves them. Runs of three or
// more are shortened and pairs are not: 1, 2, 3, 5, 6 becomes "1-3,5,6".
std::string number_list_text(const std::vector<int>& numbers) {
  std::string out;
  for (size_t k = 0; k < numbers.size();) {
    size_t end = k;
    while (end + 1 < numbers.size() && numbers[end + 1] == numbers[end] + 1) ++end;
    if (!out.empty()) out += ',';
    if (end >= k + 2) {
      out += std::to_string(numbers[k]);
      out += '-';
      out += std::to_string(numbers[end]);
    } else {
      for (size_t j = k; j <= end; ++j) {
        if (j > k) out += ',';
        out += std::to_string(numbers[j]);
      }
    }
    k = end + 1;
  }
  return out;
}

namespace {

// Where a match stands for the day.
enum class Standing {
  kDone,   // played, or due on an earlier day: nothing waits on it today
  kLater,  // due on a later day, or left unscheduled in an event not chosen
  kPlace,  // to be placed
  kFixed,  // stays at its time of the day
};

struct Seen {
  Standing standing = Standing::kDone;
  int index = -1;  // in the request, for kPlace and kFixed
};

using Key = std::tuple<int, bool, int>;  // event, FIC, match number

// One Builder serves one run: run() resets the request and the freed list but not seen_. It holds
// references to the choice and the plan, so both must outlive it.
class Builder {
 public:
  Builder(const DayChoice& c, DayPlan& out) : c_(c), out_(out) {}

  bool run() {
    const TournamentRecord& t = tourn_working();
    if (c_.day < 1 || c_.day > 99 || t.start_date == 0) return false;
    out_.date = add_days(t.start_date, c_.day - 1);
    ScheduleRequest& r = out_.request;
    r = ScheduleRequest{};
    r.courts = c_.courts;
    r.first_start = c_.first_start;
    r.latest_start = c_.latest_start;
    r.singles_length = c_.singles_length;
    r.doubles_length = c_.doubles_length;
    r.rest = c_.rest;
    r.from_time = c_.from_time;
    r.budget = c_.budget;
    out_.freed.clear();
    for (int n = 1; n <= kEventCount; ++n) {
      // Events that were not chosen are read too: their matches of this day enter the request as
      // fixed, with their courts and players.
      if (!set_test(t.event_set, n)) continue;
      EventRecord e;
      e.number = static_cast<int16_t>(n);
      if (!event_get(e) || !event_is_drawn(e)) continue;
      Draw m;
      // A draw that cannot be read fails the whole plan and leaves out partly filled.
      if (!event_read_draw(e, m)) return false;
      add_event(e, m);
    }
    return true;
  }

 private:
  bool chosen(int event) const { return set_test(c_.events, event); }

  Standing standing(int event, bool played, int16_t venue, PackedDate date, PackedTime time) {
    const bool complete = venue != 0 && date != 0 && time_minutes(time) >= 0;
    // Played is tested first, so a played match is never placed again; it counts for the day only
    // when its full schedule falls on it.
    if (played) return complete && date == out_.date ? Standing::kFixed : Standing::kDone;
    if (!complete) return chosen(event) ? Standing::kPlace : Standing::kLater;
    if (date < out_.date) return Standing::kDone;
    if (date > out_.date) return Standing::kLater;
    // A negative from_time turns this off. With from_time 840 (14:00), a chosen match at 900 is
    // placed anew while one at 780 stays fixed.
    if (c_.from_time >= 0 && chosen(event) && time_minutes(time) >= c_.from_time)
      return Standing::kPlace;
    return Standing::kFixed;
  }

  // Gives -1 for a court that is not among the day's courts; a fixed match there enters with its
  // start but without a court index.
  int court_index(int16_t venue, uint16_t court) const {
    for (size_t i = 0; i < c_.courts.size(); ++i)
      if (c_.courts[i].venue == venue && c_.courts[i].court == court) return static_cast<int>(i);
    return -1;
  }

  // Enters a match of the day into the request.
  int enter(const Key& k, Standing s, ScheduleMatch m, int16_t venue, PackedDate date,
            PackedTime time, uint16_t court) {
    Seen seen{s, -1};
    if (s == Standing::kPlace || s == Standing::kFixed) {
      m.event = std::get<0>(k);
      m.fic = std::get<1>(k);
      m.number = std::get<2>(k);
      m.fixed = s == Standing::kFixed;
      if (m.fixed) {
        m.start = time_minutes(time);
        m.court = court_index(venue, court);
      }
      seen.index = static_cast<int>(out_.request.matches.size());
      out_.request.matches.push_back(std::move(m));
      // freed runs parallel to request.matches, one entry for each push. A 1 marks a match that
      // gave up a full slot on this day, which standing() allows only through from_time.
      out_.freed.push_back(
          s == Standing::kPlace && date == out_.date && venue != 0 && time_minutes(time) >= 0 ? 1
                                                                                              : 0);
    }
    // Matches left out of the request are recorded too, with index -1, so link_nodes can tell
    // done, later and absent apart.
    seen_[k] = seen;
    return seen.index;
  }

  static void add_players(std::vector<int>& players, const EntryRecord& e) {
    for (int p : {int{e.player}, int{e.partner}})
      if (p > 0 && std::find(players.begin(), players.end(), p) == players.end())
        players.push_back(p);
  }

  void add_groups(const EventRecord& e, const Draw& m, bool doubles) {
    for (const GroupRecord& g : m.group) {
      const int players = group_player_count(g);
      for (int i = 0; i < group_match_count(g); ++i) {
        const MatchRecord& mr = g.match[size_t(i)];
        if (mr.event_match <= 0) continue;
        const bool played = (mr.flags & kMatchPlayed) != 0;
        const Standing s = standing(e.number, played, mr.venue, mr.day, mr.time);
        ScheduleMatch sm;
        sm.doubles = doubles;
        sm.round = g.number;
        for (int slot : {int{mr.slot_a}, int{mr.slot_b}})
          if (slot >= 1 && slot <= players) add_players(sm.players, g.slots[size_t(slot - 1)]);
        enter({e.number, false, mr.event_match}, s, std::move(sm), mr.venue, mr.day, mr.time,
              mr.court);
      }
    }
  }

  // The matches of one node array, then what each waits on.
  void add_nodes(const EventRecord& e, const Draw& m, bool fic, bool doubles) {
    const std::vector<DrawNode>& nodes = fic ? m.fic : m.main;
    // Packs event and draw into one number that no other pair shares: event 3 gives 6 for its main
    // draw and 7 for its FIC.
    const int part = 2 * e.number + (fic ? 1 : 0);
    for (size_t i = 0; i < nodes.size(); ++i) {
      const DrawNode& n = nodes[i];
      if (n.match <= 0) continue;
      const bool played = (n.state & kNodePlayed) != 0;
      ScheduleMatch sm;
      sm.doubles = doubles;
      sm.part = part;
      sm.round = n.round;
      for (int which = 0; which < 2; ++which) {
        const int c = match_child(m, fic, static_cast<int>(i), which);
        // A played match held both its players, the loser too.
        if (played && c >= 0) {
          const DrawNode& child = nodes[size_t(c)];
          add_players(sm.players, {child.player, child.partner, 0});
          continue;
        }
        // Every entry place_entrants returns for the place is added, so the list of an undecided
        // match is not held to two sides.
        for (const EntryRecord& en : place_entrants(m, fic, c)) add_players(sm.players, en);
      }
      enter({e.number, fic, n.match}, standing(e.number, played, n.venue, n.date, n.time),
            std::move(sm), n.venue, n.date, n.time, n.court);
    }
  }

  void link_nodes(const EventRecord& e, const Draw& m, bool fic) {
    const std::vector<DrawNode>& nodes = fic ? m.fic : m.main;
    // The lowest round of the part due on a later day: no match of a later
    // round may come before it.
    int later_round = 1 << 30;
    for (const DrawNode& n : nodes) {
      if (n.match <= 0) continue;
      const auto it = seen_.find({e.number, fic, n.match});
      if (it != seen_.end() && it->second.standing == Standing::kLater)
        later_round = std::min(later_round, int{n.round});
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
      const DrawNode& n = nodes[i];
      if (n.match <= 0) continue;
      const auto it = seen_.find({e.number, fic, n.match});
      if (it == seen_.end() || it->second.index < 0) continue;
      ScheduleMatch& sm = out_.request.matches[size_t(it->second.index)];
      // If the lowest round with a later match is 2, a match of round 3 is blocked, while the
      // other matches of round 2 can still be played today.
      if (n.round > later_round) sm.blocked = true;
      for (int which = 0; which < 2; ++which) {
        const int c = match_child(m, fic, static_cast<int>(i), which);
        if (c < 0) continue;
        const DrawNode& child = nodes[size_t(c)];
        Key from;
        if (is_loser_placeholder(child.player)) {
          // The loser is looked up in the main draw even when the waiting place is in the FIC,
          // hence the constant false.
          from = {e.number, false, placeholder_match(child.player)};
        } else if (child.match > 0 && (child.state & kNodePlayed) == 0) {
          from = {e.number, fic, child.match};
        } else {
          continue;
        }
        // A source that is done leaves the match as it is, neither blocked nor fed; one in the
        // request, placed or fixed, becomes a feed.
        const auto f = seen_.find(from);
        if (f == seen_.end()) {
          sm.blocked = true;  // a place waiting for a match that is not there
        } else if (f->second.standing == Standing::kLater) {
          sm.blocked = true;
        } else if (f->second.index >= 0) {
          sm.feeds.push_back(f->second.index);
        }
      }
    }
  }

  void add_event(const EventRecord& e, const Draw& m) {
    const bool doubles = e.type[0] == 'D';
    if (m.groups) {
      add_groups(e, m, doubles);
    } else {
      add_nodes(e, m, false, doubles);
    }
    // A FIC place can wait for the loser of a main draw match, so both draws must be in seen_
    // before either is linked. Group matches get no links.
    add_nodes(e, m, true, doubles);
    if (!m.groups) link_nodes(e, m, false);
    link_nodes(e, m, true);
  }

  const DayChoice& c_;
  DayPlan& out_;
  std::map<Key, Seen> seen_;
};

}  // namespace

bool day_plan_build(const DayChoice& c, DayPlan& out) {
  return Builder(c, out).run();
}

NumberSet day_plan_events() {
  NumberSet out;
  const TournamentRecord& t = tourn_working();
  for (int k = 1; k <= kEventCount; ++k) {
    if (!set_test(t.event_set, k)) continue;
    EventRecord e;
    e.number = static_cast<int16_t>(k);
    if (!event_get(e) || !event_is_drawn(e)) continue;
    Draw m;
    // An unreadable draw just drops its event from the set here, where building the plan would
    // fail.
    if (!event_read_draw(e, m)) continue;
    bool open = false;
    auto look = [&](bool played, int16_t venue, PackedDate date, PackedTime time) {
      // One unplayed match without a venue, a date or a valid time opens the event; a missing
      // court alone does not.
      if (!played && (venue == 0 || date == 0 || time_minutes(time) < 0)) open = true;
    };
    for (const GroupRecord& g : m.group)
      for (int i = 0; i < group_match_count(g); ++i) {
        const MatchRecord& mr = g.match[size_t(i)];
        if (mr.event_match > 0) look((mr.flags & kMatchPlayed) != 0, mr.venue, mr.day, mr.time);
      }
    for (const std::vector<DrawNode>* nodes : {&m.main, &m.fic})
      for (const DrawNode& node : *nodes)
        if (node.match > 0) look((node.state & kNodePlayed) != 0, node.venue, node.date, node.time);
    if (open) set_add(out, e.number);
  }
  return out;
}

}  // namespace kv

#include "admin/player_matches.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "data/player_file.h"
#include "data/values.h"
#include "data/venue_file.h"
#include "logic/order_of_play.h"
#include "ui/list.h"
#include "ui/message.h"
#include "ui/palette.h"

namespace kv {

namespace {

std::string stored(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

constexpr BoxEntry kListBox{1, 6, 78, 14 | kFrame};
constexpr const char* kHeading = " Event  Rnd   #  Opponent                   When / Result";

struct Shown {
  int player = 0;
  std::vector<PlayMatch> matches;
  std::vector<bool> doubles;
};
Shown* g_shown = nullptr;

struct Item {
  int index = 0;
};

bool load(ListDescriptor& d) {
  for (int i = 0; i < static_cast<int>(g_shown->matches.size()); ++i) d.add(Item{i});
  return d.count > 0;
}

const char* format(ListDescriptor&, char* line, const void* item) {
  if (item == nullptr) return std::strcpy(line, kHeading);
  const int i = list_item<Item>(item).index;
  const PlayMatch& m = g_shown->matches[size_t(i)];
  const int own =
      m.side[0].player == g_shown->player || m.side[0].partner == g_shown->player ? 0 : 1;
  const std::string opponent = side_text(m.side[1 - own], g_shown->doubles[size_t(i)]);
  std::string what;
  if (m.played)
    what = std::string(m.winner == own ? "won  " : "lost ") + m.score;
  else if (m.date != 0 || m.venue != 0)
    what = when_text(m.date, m.time) +
           (m.venue != 0 ? "  " + venue_text(m.venue) +
                               (m.court != 0 ? " Ct " + std::to_string(m.court) : "")
                         : "");
  else
    what = "not scheduled";
  std::snprintf(line, kListLineSize, " %c%-2d %-4.4s %c%-2d %3d  %-25.25s  %.28s",
                m.fic ? 'F' : ' ', m.event, m.event_abbrev.c_str(), m.groups ? 'G' : 'R', m.round,
                m.number, opponent.empty() ? "-" : opponent.c_str(), what.c_str());
  return line;
}

}  // namespace

std::string player_name_text(int player) {
  const PlayerRecord* p = player > 0 ? player_get(player) : nullptr;
  if (p == nullptr) return {};
  std::string s = stored(p->sname, sizeof p->sname);
  const std::string g = stored(p->gname, sizeof p->gname);
  if (!g.empty()) s += " " + g;
  return s;
}

std::string side_text(const BracketSide& s, bool doubles) {
  if (s.loser_of != 0) return "Loser #" + std::to_string(s.loser_of);
  if (!s.known()) return {};
  std::string t;
  if (doubles && s.partner > 0) {
    const PlayerRecord* a = player_get(s.player);
    const PlayerRecord* b = player_get(s.partner);
    t = (a ? stored(a->sname, sizeof a->sname) : "?") + "/" +
        (b ? stored(b->sname, sizeof b->sname) : "?");
  } else {
    t = player_name_text(s.player);
    if (t.empty()) t = "#" + std::to_string(s.player);
  }
  if (s.seed != 0) t += " [" + std::to_string(s.seed) + "]";
  return t;
}

std::string venue_text(int venue) {
  if (venue <= 0) return {};
  VenueRecord r;
  r.number = static_cast<int16_t>(venue);
  if (venue <= kVenueCount && venue_get(r) == venue) {
    const std::string a = stored(r.abbrev, sizeof r.abbrev);
    if (!a.empty()) return a;
  }
  return "V" + std::to_string(venue);
}

std::string when_text(uint16_t date, uint16_t time) {
  std::string s;
  if (date != 0) s = std::string(day_name(date)) + " " + date_text(date);
  if (time != 0) s += (s.empty() ? "" : " ") + std::string(time_text(time));
  return s;
}

void show_player_matches(int player) {
  PlayEvents events;
  (void)load_play_events(events);  // the events that can be read
  Shown shown;
  shown.player = player;
  const std::vector<PlayEvent> list = events.list();
  shown.matches = player_matches(list, player);
  for (const PlayMatch& m : shown.matches) {
    bool doubles = false;
    for (const EventRecord& e : events.records)
      if (e.number == m.event) doubles = e.type[0] == 'D';
    shown.doubles.push_back(doubles);
  }
  if (shown.matches.empty()) {
    show_message("No matches");
    return;
  }
  Shown* saved = g_shown;
  g_shown = &shown;
  ListDescriptor d;
  d.colour = palette().browse;
  d.box = kListBox;
  d.load = load;
  d.format = format;
  run_list(d);
  g_shown = saved;
}

}  // namespace kv

#include "logic/match_texts.h"

#include <cstring>

#include "data/player_file.h"
#include "data/values.h"
#include "data/venue_file.h"

namespace kv {

namespace {

// strnlen stops at the array's end when a field is full and has no terminator. For an all-blank
// field the search gives npos, and npos + 1 wraps to 0, so everything is erased.
std::string stored(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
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
  if (s.loser_of != 0) return text_printf("Loser #%d", s.loser_of);
  if (!s.known()) return {};
  std::string t;
  if (doubles && s.partner > 0) {
    // One surname at a time: the record read may be the reader's own.
    const PlayerRecord* a = player_get(s.player);
    t = a ? stored(a->sname, sizeof a->sname) : "?";
    const PlayerRecord* b = player_get(s.partner);
    t += '/';
    t += b ? stored(b->sname, sizeof b->sname) : "?";
  } else {
    t = player_name_text(s.player);
    if (t.empty()) t = text_printf("#%d", s.player);
  }
  if (s.seed != 0) t += text_printf(" [%d]", s.seed);
  return t;
}

std::string venue_text(int venue) {
  if (venue <= 0) return {};
  VenueRecord r;
  r.number = static_cast<int16_t>(venue);
  // The wanted number goes in through the record, and one above kVenueCount is not looked up.
  if (venue <= kVenueCount && venue_get(r) == venue) {
    const std::string a = stored(r.abbrev, sizeof r.abbrev);
    if (!a.empty()) return a;
  }
  return text_printf("V%d", venue);
}

std::string when_text(uint16_t date, uint16_t time) {
  if (date != 0 && time != 0)
    return text_printf("%s %s %s", day_name(date), date_text(date), time_text(time));
  if (date != 0) return text_printf("%s %s", day_name(date), date_text(date));
  if (time != 0) return time_text(time);
  return {};
}

}  // namespace kv

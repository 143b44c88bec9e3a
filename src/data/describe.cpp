/*
 * Turns records and numbers into short display texts. The label functions clean their fixed-width
 * fields through record_text and, except for postcodes, fall back to a numbered or generic wording
 * when a name comes out empty. The two word builders join only the parts that are present.
 */
#include "data/describe.h"

#include "data/values.h"

namespace kv {

// Control characters become blanks before the trimming, so they vanish at either end; leading
// blanks are dropped as well as trailing ones. The size bound lets a field be full to its last
// byte with no NUL.
std::string record_text(const char* field, size_t size) {
  std::string s;
  for (size_t i = 0; i < size && field[i] != '\0'; ++i) {
    // Unsigned, because with a signed char the codes from 0x80 up would be negative, pass the test
    // below 0x20 and be blanked.
    const unsigned char c = static_cast<unsigned char>(field[i]);
    s += c < 0x20 || c == 0x7F ? ' ' : char(c);
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t first = 0;
  while (first < s.size() && s[first] == ' ') ++first;
  return s.substr(first);
}

std::string event_label(const EventRecord& e, bool fic) {
  std::string name = record_text(e.name1);
  if (name.empty()) name = text_printf("Event %d", int(e.number));
  if (!fic) return name;
  const std::string fic_name = record_text(e.fic_name1);
  return fic_name.empty() ? name + " FIC" : fic_name;
}

std::string player_label(const PlayerRecord& p) {
  std::string s = record_text(p.sname);
  const std::string given = record_text(p.gname);
  if (!given.empty()) {
    if (!s.empty()) s += ' ';
    s += given;
  }
  return s.empty() ? text_printf("player %d", int(p.rec_no)) : s;
}

// Zero and negative numbers are not looked up; they get the numbered wording straight away.
std::string player_label(int number) {
  const PlayerRecord* p = number > 0 ? player_get(number) : nullptr;
  if (p == nullptr) return text_printf("player %d", number);
  return player_label(*p);
}

std::string entry_label(int player, int partner) {
  std::string s = player_label(player);
  if (partner > 0) {
    s += " / ";
    s += player_label(partner);
  }
  return s;
}

std::string tournament_label(const TournamentRecord& t) {
  const std::string title = record_text(t.title);
  return title.empty() ? text_printf("%d", int(t.number))
                       : text_printf("%d ", int(t.number)) + title;
}

std::string venue_label(const VenueRecord& v) {
  const std::string name = record_text(v.name);
  return name.empty() ? text_printf("venue %d", int(v.number))
                      : text_printf("%d ", int(v.number)) + name;
}

std::string postcode_label(const PostcodeRecord& p) {
  std::string s = record_text(p.locality);
  const std::string state = record_text(p.state);
  if (!state.empty()) {
    s += ' ';
    s += state;
  }
  s += text_printf(" %04d", int(p.postcode));
  return s;
}

std::string schedule_words(int venue, uint16_t date, uint16_t time, int court) {
  std::string s;
  if (venue > 0) {
    VenueRecord v;
    v.number = static_cast<int16_t>(venue);
    // The lookup takes its key from v.number, so that must be set first; an answer of 0 leaves
    // just the number to show.
    s = venue_get(v) != 0 ? venue_label(v) : text_printf("venue %d", venue);
  }
  auto add = [](std::string& to, const char* gap, const std::string& part) {
    if (!to.empty()) to += gap;
    to += part;
  };
  if (court > 0) add(s, " ", text_printf("court %d", court));
  std::string when;
  if (date != 0) add(when, " ", std::string(day_name(date)) + ' ' + date_text(date));
  if (time != 0) add(when, " ", time_text(time));
  if (!when.empty()) add(s, ", ", when);
  return s.empty() ? "no venue, day or time" : s;
}

std::string result_words(const MatchResult& r) {
  if (result_empty(r)) return "no result";
  if (result_walk_over(r)) return "walk-over";
  std::string s;
  for (int k = 0; k < kResultSets; ++k) {
    const int w = result_winner_games(r, k);
    const int l = result_loser_games(r, k);
    // A 0-0 set ends the list unless it was forfeited: a forfeit at 0-0 still prints "0-0
    // retired".
    if (w == 0 && l == 0 && !result_forfeit(r, k)) break;
    if (!s.empty()) s += ' ';
    s += text_printf("%d-%d", w, l);
    if (result_forfeit(r, k)) {
      s += " retired";
      break;
    }
  }
  return s;
}

}  // namespace kv

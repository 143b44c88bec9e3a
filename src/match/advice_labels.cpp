/*
 * Prints or counts pairs of labels for the players of the current tournament: the left one tells a
 * player about the next match, the right one carries the postal address. The screen takes a range
 * of last names and passes it to advice_labels, which walks the name index and asks advice_label
 * for each pair. That looks through the player's drawn events for the earliest scheduled match.
 * LabelPrinter then lays the pair side by side and keeps count of the paper used. A check run
 * takes the same path without printing, and warns of matches that have no date or time.
 */
#include "match/advice_labels.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "admin/field_values.h"
#include "config/settings.h"
#include "data/app_error.h"
#include "data/event_file.h"
#include "data/player_file.h"
#include "data/record_index.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "data/venue_file.h"
#include "logic/next_match.h"
#include "logic/progression.h"
#include "print/printer.h"
#include "ui/field.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/message.h"
#include "ui/open_screen.h"
#include "ui/screen.h"

namespace kv {

namespace {

constexpr int kEsc = 27;
// Just enough for a doubles advice: the event line, two names, the versus line, two opponents and
// the venue. Further lines would be dropped by the printer loop.
constexpr size_t kMostLines = 7;
constexpr int kProgressEvery = 16;
constexpr const char* kIndent = "             ";

// An unknown player still yields a line, blank but for the indent, so the lines below keep their
// positions.
std::string name_line(int player) {
  const PlayerRecord* p = player > 0 ? player_get(player) : nullptr;
  if (p == nullptr) return kIndent;
  return text_printf("%s%s %s", kIndent, stored_text(p->sname, sizeof p->sname).c_str(),
                     stored_text(p->gname, sizeof p->gname).c_str());
}

// The match whose winner comes into the place opposite the player, or 0
// when that place waits for a loser or is no match.
int opponent_match(const EventRecord& e, const DrawData& d, const NextMatch& n) {
  Draw m;
  if (!draw_decode(e, d, m) || m.groups) return 0;
  const bool fic = (n.event & kFicEventFlag) != 0;
  const std::vector<DrawNode>& nodes = fic ? m.fic : m.main;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].match != n.match) continue;
    // Child positions are counted from the root of the node's own tree, so the index is made local
    // first and shifted back when the child is read. Local node 5 has its children at 11 and 12.
    const int first = fic ? 0 : m.tree_first[i];
    const int size = fic ? static_cast<int>(nodes.size()) : m.tree_size[i];
    const int local = static_cast<int>(i) - first;
    for (int c = 2 * local + 1; c <= 2 * local + 2 && c < size; ++c) {
      const DrawNode& o = nodes[static_cast<size_t>(first + c)];
      // This is the player's own side of the match; the other child is the opponent's place.
      if (o.player == n.player.player && n.player.player != 0) continue;
      return o.player < 0 ? 0 : o.match;
    }
    return 0;
  }
  return 0;
}

std::vector<std::string> match_advice(const EventRecord& e, const DrawData& d, const NextMatch& n) {
  const bool fic = (n.event & kFicEventFlag) != 0;
  const bool doubles = e.type[0] == 'D';
  std::vector<std::string> out;
  out.push_back(text_printf("%-25s %s %s %s",
                            stored_text(fic ? e.fic_name1 : e.name1, sizeof e.name1).c_str(),
                            day_name(n.date), date_text(n.date), time_text_12(n.time)));
  out.push_back(name_line(n.player.player));
  if (doubles) out.push_back(name_line(n.player.partner));
  const std::string rule(11, '\xC4');
  out.push_back("    " + rule + " Versus " + rule);
  // From the most to the least exact: the opponent's name, the number of the match that will
  // supply one, or a general phrase when there is no such number to give.
  if (n.opponent.player > 0) {
    out.push_back(name_line(n.opponent.player));
    if (doubles) out.push_back(name_line(n.opponent.partner));
  } else if (const int m = opponent_match(e, d, n); m != 0) {
    out.push_back(text_printf("%sWinner of Match %u", kIndent, unsigned(m)));
  } else {
    out.push_back(std::string(kIndent) + "Winner from Previous Round");
  }
  VenueRecord v;
  // The number is the key that venue_get looks up, so it has to be set before the call.
  v.number = static_cast<int16_t>(n.venue);
  out.push_back(n.venue > 0 && venue_get(v) != 0
                    ? text_printf("Venue:%.40s", stored_text(v.name, sizeof v.name).c_str())
                    : std::string("Venue:"));
  return out;
}

// The left label for a player whose next matches all lack a date or time. It refers the player to
// the contacts of venue 1; if that record cannot be read, a blank line takes their place.
std::vector<std::string> not_required() {
  const TournamentRecord& t = tourn_working();
  std::vector<std::string> out = {"YOU ARE NOT REQUIRED FOR DAY ONE OF THE",
                                  stored_text(t.title, sizeof t.title),
                                  "     FOR 1ST MATCH DETAILS CONTACT"};
  VenueRecord v;
  v.number = 1;
  out.push_back(venue_get(v) != 0 ? text_printf("        %.16s  %.16s",
                                                stored_text(v.contact1, sizeof v.contact1).c_str(),
                                                stored_text(v.contact2, sizeof v.contact2).c_str())
                                  : std::string());
  out.push_back(
      text_printf("        AFTER 4 PM %s %s", day_name(t.start_date), date_text(t.start_date)));
  return out;
}

std::vector<std::string> mailing_label(const PlayerRecord& p) {
  std::vector<std::string> out = {stored_text(tourn_working().title, sizeof tourn_working().title),
                                  text_printf("%s %s", stored_text(p.gname, sizeof p.gname).c_str(),
                                              stored_text(p.sname, sizeof p.sname).c_str()),
                                  stored_text(p.addr1, sizeof p.addr1),
                                  stored_text(p.addr2, sizeof p.addr2)};
  // An empty third address line is left out, so the state and postcode move up.
  if (p.addr3[0] != 0) out.push_back(stored_text(p.addr3, sizeof p.addr3));
  // The postcode is padded to four digits, so 800 prints as 0800; with 0, the state is left out as
  // well.
  if (p.pcode != 0)
    out.push_back(text_printf("  %s %04u", stored_text(p.state, sizeof p.state).c_str(),
                              unsigned(static_cast<uint16_t>(p.pcode))));
  return out;
}

// Times are compared as minutes of the day, 14:30 being 870. Equal moments answer false, so a
// caller that replaces its best match only on true keeps the first one found.
bool earlier(const NextMatch& a, const NextMatch& b) {
  if (a.date != b.date) return a.date < b.date;
  return time_hour(a.time) * 60 + time_minute(a.time) <
         time_hour(b.time) * 60 + time_minute(b.time);
}

// ---------------------------------------------------------------- printing

class LabelPrinter {
 public:
  void print(const LabelPair& pair);
  void finish();

 private:
  // Pairs printed since the last feed. Zero makes the next print send the init code.
  int pairs_ = 0;
};

void LabelPrinter::print(const LabelPair& pair) {
  const AdviceLabelsSection& g = settings().advice_labels;
  if (pairs_ == 0) printer_code(g.init);
  uint32_t used = 0;
  // The longer label sets the number of lines; the shorter one is filled up with empty text.
  const size_t lines = std::min(std::max(pair.left.size(), pair.right.size()), kMostLines);
  for (size_t i = 0; i < lines && used < g.height; ++i) {
    const uint32_t w = std::max<uint32_t>(settings().char_width, 1);
    // The settings give widths in printer units, so they are divided by the character width: 1200
    // units at 40 a character make 30 columns.
    const int width = static_cast<int>(g.width / w);
    std::string line;
    // Rounds up to whole blanks: an offset of 100 at 40 a character gives 3.
    for (uint32_t x = 0; x < g.off; x += w) line += ' ';
    const std::string l = i < pair.left.size() ? pair.left[i] : "";
    const std::string r = i < pair.right.size() ? pair.right[i] : "";
    // Padded as well as cut to the width, so the right label begins in the same column on each
    // line.
    line += text_printf("%-*.*s", width, width, l.c_str());
    line += text_printf("%.*s", width, r.c_str());
    printer_text("\n" + line);
    used += std::max<uint32_t>(settings().line_height, 1);
  }
  ++pairs_;
  // The feed code ends a full batch, so no blank lines are added after it. With join at 0 no feed
  // is sent and each pair is filled up to the label height instead.
  if (g.join != 0 && static_cast<uint32_t>(pairs_) >= g.join) {
    printer_code(g.feed);
    pairs_ = 0;
    return;
  }
  // Brings the paper to the full label height, so that the next pair starts at the same point of
  // its label. The minimum step of 1 keeps the loop moving when the line height is set to 0.
  while (used < g.height && !printer_stopped()) {
    printer_text("\n");
    used += std::max<uint32_t>(settings().line_height, 1);
  }
}

void LabelPrinter::finish() {
  // Only a batch left part full needs this feed; after a full one the count is back at 0.
  if (pairs_ > 0 && settings().advice_labels.join != 0) printer_code(settings().advice_labels.feed);
}

bool in_tournament(const PlayerRecord& p) {
  return set_test(p.tourns, tourn_current());
}

// Compares the surname with a bound over the bound's length, case ignored.
int compare_bound(const char* surname, const std::string& bound) {
  // Because only the bound's length counts, Smithers equals the bound Smith and falls inside a
  // range that ends there. An empty bound equals every surname.
  return strncasecmp(surname, bound.c_str(), bound.size());
}

// ---------------------------------------------------------------- screen

constexpr FieldFlags kNameFlags = ff::Upper | ff::Lower | ff::Space | ff::Punct | ff::Digits;

// Declared ahead because the field table inside the screen struct refers to both handlers, which
// in turn need the struct.
int start_field(const FieldEntry&, int);
int end_field(const FieldEntry&, int);

// The open screen: the range of last names and the found flag of its form.
struct AdviceLabelScreen {
  AdviceLabelScreen() = default;
  AdviceLabelScreen(const AdviceLabelScreen&) = delete;  // the tables point into it
  AdviceLabelScreen& operator=(const AdviceLabelScreen&) = delete;

  // One more than the 33 columns of the field, for the terminating zero.
  char start[34] = {};
  char end[34] = {};
  // Set by field_done once the end field is completed; form_reset hands it over and clears it.
  int chosen = 0;

  // clang-format off
  FieldEntry fields[3] = {
      {start_field, start, 13, 6, 33, kNameFlags, "The first last name of the range (alone: the names beginning with it)"},
      {end_field,   end,   13, 7, 33, kNameFlags, "The last last name of the range"},
      {nullptr,     nullptr, 0,  0, 0,  0},
  };
  // clang-format on
};

// Usable only while advice_label_screen has its screen open, as the field handlers and menu items
// reach the form through it.
AdviceLabelScreen& s() {
  return OpenScreen<AdviceLabelScreen>::state();
}

int start_field(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  // Without an edited text the stored name stays as it was.
  if (text == nullptr) return 0;
  store_text(s().start, text);
  return 1;
}
int end_field(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  store_text(s().end, text);
  return 1;
}
int field_done(const FieldEntry& e) {
  // Compares addresses, not texts: the field is recognised by the buffer it points to. Completing
  // the start field alone does not finish the form.
  if (e.data == s().end) s().chosen = 1;
  return 1;
}
int form_reset() {
  const int held = s().chosen;
  s().chosen = 0;
  return held;
}

// A negative count means the run was ended or stopped, and then no message is shown. Each count
// stands for a pair, hence the x 2.
void report(int count, bool check) {
  if (count > 0)
    show_message(
        text_printf(check ? "%5u labels x 2 to print" : "%5u labels x 2 printed", unsigned(count)));
  else if (count == 0)
    show_message("No Scheduled un-played Matches found");
}
int print_item(const FieldEntry&, int) {
  report(advice_labels(s().start, s().end, false), false);
  return 1;
}
int check_item(const FieldEntry&, int) {
  report(advice_labels(s().start, s().end, true), true);
  return 1;
}

// clang-format off
const LabelEntry kLabels[] = {
    {6,  1,  "Advice Labels"},
    {15, 5,  "Name"},
    {4,  6,  "Start"},
    {4,  7,  "End"},
    {15, 10, "Print"},
    {15, 11, "Check"},
    {0,  0,  nullptr},
};

constexpr BoxEntry kBoxes[] = {
    {13, 6, 33, 1},
    {13, 7, 33, 1},
    {0,  0, 0,  0},
};

const ScreenLayout kScreen{kLabels, kBoxes};

const FormTableRegistration k_help_kFields("advice_labels kFields", table_copy(AdviceLabelScreen{}.fields));



// The screen calls the handler at the index run_menu answers, so the order here is the order on
// the menu.
const FieldEntry kMenu[] = {
    {print_item, nullptr, 15, 10, 5, 0, "Print the advice labels"},
    {check_item, nullptr, 15, 11, 5, 0, "Count the labels and name the matches without a day or time"},
    {nullptr,    nullptr, 0,  0,  0, 0},
};

const FormTableRegistration k_help_kMenu("advice_labels kMenu", kMenu);  // clang-format on

}  // namespace

bool advice_label(int player, bool check, LabelPair& out, bool* ended) {
  out = LabelPair{};
  const PlayerRecord* read = player_get(player);
  if (read == nullptr) return false;
  // A copy, because match_advice looks up other players through player_get before the mailing
  // label is made from this record.
  const PlayerRecord p = *read;
  const int t = tourn_current();
  // The number minus one indexes the player's table of events below, so it must lie in range.
  if (t < 1 || t > kTournamentCount) return false;
  bool found = false, unscheduled = false;
  NextMatch best;
  EventRecord best_event;
  DrawData best_draw;
  for (int n = 1; n <= kEventCount; ++n) {
    if (!set_test(p.tourn_events[t - 1], n)) continue;
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    if (!event_get(e) || !event_is_drawn(e)) continue;
    DrawData d;
    if (!event_load_draw(e, d)) continue;
    NextMatch m;
    if (!find_next_match(e, d, player, m) || m.match == 0) continue;
    // Such a match cannot compete for the earliest one, but it is remembered: if nothing scheduled
    // turns up, the player gets the not-required notice instead of no label.
    if (m.date == 0 || m.time == 0) {
      unscheduled = true;
      if (check) {
        const int answer =
            message_printf("\33 ", "Warning: Missing Date/Time for Event %c%u Match %3u",
                           (m.event & kFicEventFlag) ? 'F' : ' ',
                           unsigned(m.event & ~kFicEventFlag), unsigned(m.match));
        // Tells the caller that the user broke off, since false by itself only means that this
        // player gets no label.
        if (answer == 0) {
          if (ended != nullptr) *ended = true;
          return false;
        }
      }
      continue;
    }
    if (!found || earlier(m, best)) {
      best = m;
      best_event = e;
      // The event and draw are kept along with the match, because the advice text may have to
      // search the draw for the opponent's match.
      best_draw = std::move(d);
      found = true;
    }
  }
  // A scheduled match takes precedence, so a player with one dated and one undated event is told
  // of the dated one.
  if (found)
    out.left = match_advice(best_event, best_draw, best);
  else if (unscheduled)
    out.left = not_required();
  else
    return false;
  out.right = mailing_label(p);
  return true;
}

int advice_labels(const std::string& start, const std::string& end_text, bool check,
                  PrintJobStart job) {
  if (job == nullptr) job = printer_start;
  // A start name alone serves as both bounds, which selects the names beginning with it; with both
  // empty the whole index is walked.
  const std::string end = end_text.empty() ? start : end_text;
  const std::span<const IndexEntry> index = player_index();
  size_t at = 0;
  if (!start.empty()) {
    const int first = player_find_prefix(start);
    if (first < 0) return 0;
    at = static_cast<size_t>(first);
  }
  // A copy: the index may be read again while the labels are made.
  const std::vector<IndexEntry> order(index.begin() + static_cast<std::ptrdiff_t>(at), index.end());
  int count = 0, skipped = 0;
  bool searching = status_box("Searching 00000", 1) != kEsc;
  bool ended = !searching;
  bool started = false;
  LabelPrinter labels;
  for (const IndexEntry& entry : order) {
    if (ended || printer_stopped()) break;
    // The index entry can carry a flag bit in its number, which must be removed before the lookup.
    const int number = entry.number & ~kFreeNumber;
    const PlayerRecord* p = player_get(number);
    if (p == nullptr) continue;
    if (!start.empty() && compare_bound(p->sname, start) < 0) continue;
    // The walk follows name order, so the first surname beyond the end bound finishes it.
    if (!end.empty() && compare_bound(p->sname, end) > 0) break;
    LabelPair pair;
    // Players outside the tournament are turned away before their events and draws are loaded.
    if (!in_tournament(*p) || !advice_label(number, check, pair, &ended)) {
      if (ended) break;
      ++skipped;
      // The box is refreshed, and Esc noticed, once in 16 skipped players, and only until the
      // first label is found.
      if (searching && skipped % kProgressEvery == 0 &&
          status_box(text_printf("Searching %5u", unsigned(skipped)).c_str(), 0) == kEsc)
        ended = true;
      continue;
    }
    if (searching) {
      status_box(nullptr, -1);
      searching = false;
    }
    if (!check) {
      // The job starts with the first label, so a range without labels never starts the printer. A
      // job that will not start ends the run with -1.
      if (!started) {
        if (job() != 0) return -1;
        started = true;
      }
      labels.print(pair);
    }
    ++count;
  }
  if (searching) status_box(nullptr, -1);
  const bool stopped = started && printer_stopped();
  if (started) {
    // The last feed belongs to the job, so it goes out before printer_stop; a stopped job gets
    // none.
    if (!stopped) labels.finish();
    printer_stop(stopped ? -1 : 0);
  }
  return ended || stopped ? -1 : count;
}

int advice_label_screen() {
  if (tourn_current() == 0) {
    show_error(AppError::kNoTournament);
    return 0;
  }
  AdviceLabelScreen screen;
  // Declared after the screen, so it is destroyed first and never refers to a screen that is gone.
  const OpenScreen<AdviceLabelScreen> open(screen);
  draw_screen(kScreen);
  show_fields(s().fields);
  for (;;) {
    // A completed form leads to the menu, and leaving the menu leads back to the form with the
    // names still filled in; only leaving the form ends the screen.
    if (select_form(s().fields, &s().chosen, form_reset, nullptr, field_done) == 0) break;
    int index = 0;
    for (;;) {
      const int chosen = run_menu(kMenu, index, true);
      if (chosen < 0) break;
      // Kept so that the menu reopens on the item last used.
      index = chosen;
      kMenu[chosen].handler(kMenu[chosen], 0);
    }
    // Cleared so that the form does not count as completed when it is entered again.
    s().chosen = 0;
    show_fields(s().fields);
  }
  return 1;
}

}  // namespace kv

// The event, entries, venue and player pick lists.

#include "admin/pick_lists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/bytes.h"
#include "data/draw.h"
#include "data/event_file.h"
#include "data/player_file.h"
#include "data/text_compare.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "data/venue_file.h"
#include "logic/player_find.h"
#include "platform/keys.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/list.h"
#include "ui/message.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {

namespace {

// Lets the user browse or choose events, entries, venues and players in pop-up lists. Most lists
// fill a ListDescriptor with load and format callbacks and pass it to run_list; the callbacks
// reach their data through its record pointer, so that data must live until run_list returns. The
// full player list is different: PlayerPicker runs its own key loop over a PagedList and narrows
// it by a typed surname prefix. Player reads share one buffer, so a record or its names are copied
// before another read can replace them.
uint8_t fields_colour() {
  return palette().fields;
}
uint8_t browse_colour() {
  return palette().browse;
}

}  // namespace

// An unknown kind still gives a printable text, which format_event needs because it passes the
// result straight to snprintf.
const char* draw_kind_name(int kind) {
  const DrawKindFacts* f = draw_kind_facts(kind);
  return f != nullptr ? f->name : "Unknown Draw";
}

char draw_kind_letter(int kind) {
  const DrawKindFacts* f = draw_kind_facts(kind);
  return f != nullptr ? f->letter : '?';
}

// ---------------------------------------------------------------- entries list

namespace {

// One entry of an event, as the entries list shows it.
struct EntryItem {
  // The partner and the seed count only when above 0. Without a partner, format_entry shows the
  // player's surname and given name.
  int16_t player = 0;
  int16_t partner = 0;
  int16_t seed = 0;
};

// The entries of a loaded draw area: the entry list of an undrawn event, the
// player slots of every round robin group, or the draw nodes on which the
// draw placed an entry.
std::vector<EntryItem> entries_of(const DrawData& draw) {
  // Stays empty when the stored draw cannot be decoded or does not fit; load_entries then answers
  // false because nothing was added.
  std::vector<EntryItem> out;
  Draw m;
  if (!draw_decode_stored(draw, m) || !m.fits) return out;
  for (const EntryRecord& e : draw_entries(m)) out.push_back({e.player, e.partner, e.seed});
  return out;
}

bool load_entries(ListDescriptor& d) {
  auto& event = *static_cast<EventRecord*>(d.record);
  // show_entries sets only the event number. This read fills in the rest, which event_load_draw
  // and the heading in format_entry use, so it has to come first.
  if (!event_get(event) || event.entries == 0) return false;
  if (!event_load_draw(event, *d.draw)) return false;
  for (const EntryItem& e : entries_of(*d.draw)) d.add(e);
  return d.count > 0;
}

// Seeded entries first by seed, then the rest in name order.
int compare_entries(const void* a, const void* b) {
  const auto x = list_item<EntryItem>(a);
  const auto y = list_item<EntryItem>(b);
  // The seeds are widened to int before the subtraction, so it cannot overflow. Seeds 1 and 3 give
  // -2, which puts seed 1 first.
  if (x.seed > 0 && y.seed > 0) return x.seed - y.seed;
  if (x.seed > 0) return -1;
  if (y.seed > 0) return 1;
  return player_order(x.player, y.player);
}

// Holds copies of the names, because reading the partner's record would overwrite the first
// player's in the shared buffer.
struct Names {
  std::string sname;
  std::string gname;
};

Names names_of(int number) {
  // A number of 0 or a record that cannot be read gives two empty names, so the line is still
  // printed.
  const PlayerRecord* p = number > 0 ? player_get(number) : nullptr;
  if (p == nullptr) return {};
  return {p->sname, p->gname};
}

const char* format_entry(ListDescriptor& d, char* line, const void* item) {
  // A null item asks for the heading line instead of an entry.
  if (item == nullptr) {
    const auto& event = *static_cast<const EventRecord*>(d.record);
    std::snprintf(line, kListLineSize, " Seed   Event: %2u  %s ",
                  static_cast<unsigned>(event.number), event.name1);
    return line;
  }
  const auto e = list_item<EntryItem>(item);
  // Both forms are six characters long for seeds up to 999, so names line up with or without a
  // seed. n is then where the names start and how much of the line is used up.
  int n = e.seed > 0 ? std::snprintf(line, kListLineSize, " %3u  ", static_cast<unsigned>(e.seed))
                     : std::snprintf(line, kListLineSize, "      ");
  const Names first = names_of(e.player);
  // A pair shows the two surnames in columns, leaving out the given names.
  if (e.partner > 0) {
    const Names second = names_of(e.partner);
    std::snprintf(line + n, static_cast<size_t>(kListLineSize - n), "%-20s  %.20s",
                  first.sname.c_str(), second.sname.c_str());
  } else {
    std::snprintf(line + n, static_cast<size_t>(kListLineSize - n), "%s %s", first.sname.c_str(),
                  first.gname.c_str());
  }
  return line;
}

// F1 on an entry: the details of its player and partner. Enter, Up and Down
// that close the details act on the list at once.
int entry_details(ListDescriptor& d, int) {
  const auto e = list_item<EntryItem>(d.chosen);
  const int k = show_player_details(e.player, e.partner, browse_colour());
  return (k == key::Enter || k == key::Up || k == key::Down) ? k : 0;
}

constexpr ListKeyEntry kEntryKeys[] = {
    {key::F1, entry_details},
    {0, nullptr},
};

// Can run on top of the event list, from its F1 key. The event and draw are locals that the
// descriptor points to, which holds because run_list finishes before they go. Its result is
// dropped, as this list is only for looking.
void show_entries(int event_number) {
  EventRecord event;
  event.number = static_cast<int16_t>(event_number);
  DrawData draw;
  ListDescriptor d;
  d.colour = browse_colour();
  d.box = kEventListBox;
  d.record = &event;
  d.draw = &draw;
  d.load = load_entries;
  d.format = format_entry;
  d.compare = compare_entries;
  d.keys = kEntryKeys;
  run_list(d);
}

// ---------------------------------------------------------------- event list

struct EventListContext {
  // A scratch record: pick_event scans the events with it, and format_event later reloads it for
  // each line it prints.
  EventRecord event;
  // Each item is an event number, or that number plus kFicItem for the event's consolation.
  std::vector<uint16_t> items;
};

bool load_events(ListDescriptor& d) {
  const auto& ctx = *static_cast<EventListContext*>(d.record);
  // The items must go in as uint16_t, the type list_item reads them back with. Filtering was
  // already done by pick_event.
  for (uint16_t item : ctx.items) d.add(item);
  return d.count > 0;
}

// The headings are spaced to match the columns format_event prints for the same kind, so change
// the two together.
const char* event_heading(int kind) {
  switch (kind) {
    case 2:
      return " #         Event Name         Seeds Entries";
    case 3:
      return "  #       Event Name           Ent.  Status ";
    case 4:
      return " # Type  Event Name              Matches ";
    case 5:
      return " #  Type Age    Event Name         Seeds Ent";
    default:
      return " #         Event Name   ";
  }
}

const char* format_event(ListDescriptor& d, char* line, const void* item) {
  if (item == nullptr) {
    std::snprintf(line, kListLineSize, "%s", event_heading(d.kind));
    return line;
  }
  auto& e = static_cast<EventListContext*>(d.record)->event;
  const int value = list_item<uint16_t>(item);
  // Taking the remainder removes the consolation mark: 7 and 7 + kFicItem both read event 7.
  e.number = static_cast<int16_t>(value % kFicItem);
  // An event that cannot be read now still gets a line, showing only its number.
  if (!event_get(e)) {
    std::snprintf(line, kListLineSize, "%2u", static_cast<unsigned>(value % kFicItem));
    return line;
  }
  const bool fic = value >= kFicItem;
  const auto number = static_cast<unsigned>(e.number);
  const char* name = fic ? e.fic_name1 : e.name1;
  const unsigned entries = fic ? e.fic_entries : e.entries;
  const unsigned matches = fic ? e.fic_matches : e.main_matches;
  const char mark = fic ? 'F' : ' ';
  // A negative count is raised to 0 before the cast; -1 would otherwise print as a huge unsigned
  // number.
  const auto seeds = static_cast<unsigned>(std::max<int>(e.seeds, 0));
  switch (d.kind) {
    case 2:
      std::snprintf(line, kListLineSize, "%2u %-25.25s    %2u    %3u", number, name, seeds,
                    entries);
      break;
    case 3:
      std::snprintf(line, kListLineSize, "%c%2u  %-25.25s %3u  %s", mark, number, name, entries,
                    draw_kind_name(fic ? e.fic_kind : e.draw_kind));
      break;
    case 4:
      std::snprintf(line, kListLineSize, "%c%2u %c  %-25.25s  %3u", mark, number,
                    draw_kind_letter(fic ? e.fic_kind : e.draw_kind), name, matches);
      break;
    case 5:
      // A consolation line has blanks where the sex, type, age and seeds would be. With one-letter
      // sex and type, the name starts after 12 characters on both lines, and the entries line up
      // as well.
      if (fic) {
        std::snprintf(line, kListLineSize, "F%2u         %-25.25s    %3u", number, name, entries);
      } else {
        std::snprintf(line, kListLineSize, "%c%2u %s %s %.2s  %-25.25s %2u %3u", mark, number,
                      e.sex, e.type, two_digits(e.max_age), name, seeds, entries);
      }
      break;
    default:
      // The consolation carries no number here. pick_event adds it directly after its event,
      // unless the typed text asked for consolations only.
      if (fic) {
        std::snprintf(line, kListLineSize, "   FIC    %s", name);
      } else {
        std::snprintf(line, kListLineSize, "%2u %s %s %.2s %.25s", number, e.sex, e.type,
                      two_digits(e.max_age), name);
      }
      break;
  }
  return line;
}

int event_entries_key(ListDescriptor& d, int) {
  // A consolation's item opens the entry list of the event it belongs to, since the remainder
  // drops the mark.
  show_entries(list_item<uint16_t>(d.chosen) % kFicItem);
  return 0;
}

constexpr ListKeyEntry kEventKeys[] = {
    {key::F1, event_entries_key},
    {0, nullptr},
};

// The number a typed text starts the list at: its leading decimal digits,
// limited to 1..64.
int typed_number(const char* s) {
  long v = 0;
  // Holding the value at 1000 on every step keeps a long row of digits from overflowing. "99999"
  // runs 9, 99, 999, 1000, 1000 and ends as 64, while text without digits ends as 1.
  for (; *s >= '0' && *s <= '9'; ++s) v = std::min<long>(v * 10 + (*s - '0'), 1000);
  return static_cast<int>(std::clamp<long>(v, 1, kEventCount));
}

}  // namespace

// With a null text the list is for browsing and the answer is 0 whatever the user does. Otherwise
// the answer is the chosen item, or 0 when nothing was chosen, which cannot clash because items
// start at 1.
int pick_event(const char* typed, EventFilter filter, int kind) {
  EventListContext ctx;
  bool fic_only = false;
  int first = 1;
  if (typed != nullptr) {
    const char* rest = typed;
    // A leading F limits the list to consolations, so "F12" shows those of event 12 and above.
    if (*rest == 'F' || *rest == 'f') {
      fic_only = true;
      ++rest;
    }
    first = typed_number(rest);
  }
  for (int n = first; n <= kEventCount; ++n) {
    EventRecord& e = ctx.event;
    // Clears what the previous event left in the scratch record before the next number is read
    // into it.
    e = EventRecord{};
    e.number = static_cast<int16_t>(n);
    if (!event_get(e)) continue;
    // The filter is asked with 0 for the event and with 1 for its consolation. When the event
    // itself is refused its consolation is skipped too, even in a list of consolations only.
    if (filter != nullptr && filter(e, 0) == 0) continue;
    if (!fic_only) ctx.items.push_back(static_cast<uint16_t>(n));
    if ((e.status & kStatusFic) && (filter == nullptr || filter(e, 1) != 0))
      ctx.items.push_back(static_cast<uint16_t>(n + kFicItem));
  }
  // Also reached when events exist but all lie below the typed start, such as 60 typed when the
  // last event is 12.
  if (ctx.items.empty()) {
    show_message("No Events Available");
    return 0;
  }
  ListDescriptor d;
  d.colour = typed != nullptr ? fields_colour() : browse_colour();
  d.box = kEventListBox;
  d.kind = kind;
  d.record = &ctx;
  d.load = load_events;
  d.format = format_event;
  d.keys = kEventKeys;
  const int r = run_list(d);
  if (typed == nullptr || r != 1) return 0;
  return list_item<uint16_t>(d.chosen);
}

void event_list_help() {
  pick_event(nullptr, nullptr, 0);
}

// ---------------------------------------------------------------- venue list

namespace {

bool load_venues(ListDescriptor& d) {
  // n is an int16_t so that the items have the type format_venue and pick_venue read back.
  for (int16_t n = 1; n <= kVenueCount; ++n) {
    VenueRecord v;
    v.number = n;
    if (venue_get(v) != 0) d.add(n);
  }
  return d.count > 0;
}

const char* format_venue(ListDescriptor&, char* line, const void* item) {
  if (item == nullptr) {
    std::snprintf(line, kListLineSize, " #  Matches    Venue Name ");
    return line;
  }
  VenueRecord v;
  v.number = list_item<int16_t>(item);
  const auto n = static_cast<unsigned>(v.number);
  // The venue is read again for each line, so one that fails after loading shows an error beside
  // its number.
  if (venue_get(v) == 0) {
    std::snprintf(line, kListLineSize, "%2u  ** File Error **", n);
  } else {
    std::snprintf(line, kListLineSize, "%2u  %5u   %.26s", n, static_cast<unsigned>(v.matches),
                  v.name);
  }
  return line;
}

}  // namespace

int pick_venue() {
  ListDescriptor d;
  d.colour = fields_colour();
  d.box = BoxEntry{12, 9, 48, 12 | kFrame};
  d.load = load_venues;
  d.format = format_venue;
  if (run_list(d) != 1) return 0;
  VenueRecord v;
  v.number = list_item<int16_t>(d.chosen);
  // Reads the venue once more after the choice and answers 0 if that fails, the same as when
  // nothing was chosen.
  return venue_get(v) != 0 ? v.number : 0;
}

// ---------------------------------------------------------------- player details

namespace {

constexpr BoxEntry kDetailsBox{13, 10, 38, 12 | kFrame};
constexpr int kDetailsColumn = 15;
// Text starts at column 15, so 35 characters end at column 49, one short of the box's last column,
// 50.
constexpr int kDetailsWidth = kDetailsBox.width - 3;

void details_line(int row, const std::string& text) {
  put_text(kDetailsColumn, row, std::string_view(text).substr(0, kDetailsWidth));
}

// Name and address from the given row; answers the row after them.
int show_person(const PlayerRecord& p, int row) {
  details_line(row++, std::string(p.sname) + " " + p.gname);
  details_line(row++, p.addr1);
  // The last line joins an address line with the state and postcode. It takes addr2 when addr3 is
  // empty; otherwise addr2 gets its own row and addr3 moves down, making four rows instead of
  // three.
  std::string last = p.addr2;
  if (p.addr3[0] != 0) {
    details_line(row++, p.addr2);
    last = p.addr3;
  }
  last += "  ";
  last += p.state;
  // A postcode of 0 is left out. Others are padded to four digits, so 800 appears as 0800.
  if (p.pcode != 0) {
    char code[16];
    std::snprintf(code, sizeof code, "  %04u", static_cast<unsigned>(p.pcode));
    last += code;
  }
  details_line(row++, last);
  return row;
}

}  // namespace

int show_player_details(int player, int partner, uint8_t colour) {
  // Without a window nothing is drawn and the answer is 0, which callers treat as no key to act
  // on.
  if (push_window(kDetailsBox) == 0) return 0;
  draw_box(kDetailsBox, colour);
  draw_frame(kDetailsBox);
  // Reads go through one shared buffer, so each record is copied at once.
  PlayerRecord first;
  if (const PlayerRecord* p = player > 0 ? player_get(player) : nullptr) {
    first = *p;
    show_person(first, 11);
  }
  const PlayerRecord* q = partner > 0 ? player_get(partner) : nullptr;
  // The first person takes at most rows 11 to 14, so the phone rows 15 and 16 stay free. A partner
  // starts at row 17 and replaces the phone numbers.
  if (q != nullptr) {
    const PlayerRecord second = *q;
    show_person(second, 17);
  } else {
    details_line(15, std::string("AH  ") + first.phone_ah);
    details_line(16, std::string("BH  ") + first.phone_bh);
  }
  // The key that closes the details goes back to the caller, which may act on it as if it had been
  // pressed in the list.
  const int k = get_key();
  pop_window();
  return k;
}

// ---------------------------------------------------------------- player list

int player_line_by_name(const char* prefix, char* line, const PlayerRecord& p, int) {
  // On a mismatch the line is left unwritten, so callers use the text only when the result is
  // kLineShown.
  if (compare_prefix_folded(prefix, p.sname) != 0) return -1;
  std::snprintf(line, kListLineSize, "%-20.20s %-12.12s %s %.1s %.3s", p.sname, p.gname,
                date_text(p.born), p.sex, p.state);
  return 0;
}

namespace {

constexpr BoxEntry kPlayerBox{13, 10, 59, 12 | kFrame};
constexpr int kPlayerPrefixColumn = 18;
constexpr size_t kPrefixMax = 20;

// The players in name order, as the line callback shows them for the prefix.
class PlayerSource final : public ListSource {
 public:
  // Keeps a reference to the picker's prefix, not a copy, so a retyped prefix takes effect in
  // offer and title without a new source.
  PlayerSource(PlayerLine line, const std::string& prefix) : line_(line), prefix_(prefix) {}

  int size() const override { return static_cast<int>(player_index().size()); }
  int offer(int pos, std::string& text) override {
    // pos is a place in the name-ordered index; the player number has to be looked up from it.
    const int number = player_index()[static_cast<size_t>(pos)].number;
    const PlayerRecord* p = player_get(number);
    if (p == nullptr) return kLineSkipped;
    // Copied because a line callback may read other players, which would overwrite the shared
    // buffer behind p.
    const PlayerRecord copy = *p;
    char line[kListLineSize] = {};
    const int r = line_(prefix_.c_str(), line, copy, number);
    if (r == kLineShown) text = line;
    return r;
  }
  void title(const BoxEntry& box) override { put_text(kPlayerPrefixColumn, box.row, prefix_); }

 private:
  PlayerLine line_;
  const std::string& prefix_;
};

class PlayerPicker {
 public:
  // A null prefix opens the list for looking only: Enter then shows details, and F4 does nothing.
  PlayerPicker(const char* prefix, PlayerLine line)
      : choosing_(prefix != nullptr),
        line_(line),
        prefix_(prefix != nullptr ? std::string(prefix).substr(0, kPrefixMax) : std::string()),
        source_(line != nullptr ? line : player_line_by_name, prefix_),
        list_(kPlayerBox, source_,
              PagedListStyle{.colour = fields_colour(), .esc = EscCheck::EverySkipRun}) {}

  int run() {
    if (push_window(kPlayerBox) == 0) return 0;
    draw_box(kPlayerBox, fields_colour());
    draw_frame(kPlayerBox);
    if (!fill_first()) {
      // Takes out an Esc still waiting in the keyboard, so that the caller's next key read does
      // not act on it.
      if (peek_key() == key::Esc) read_key_raw();
      pop_window();
      return 0;
    }
    for (;;) {
      list_.paint_bar();
      int k = get_key();
      if (k == key::F1 || (k == key::Enter && !choosing_)) {
        list_.unpaint_bar();
        // k becomes the key that closed the details. Up and Down then move the bar and Enter
        // chooses the player, as if pressed in the list; other keys just return to it.
        k = show_player_details(current(), 0, browse_colour());
        // Enter closes the details of a list that is only for looking.
        if (k == key::Enter && !choosing_) continue;
        if (k != key::Enter && k != key::Up && k != key::Down) continue;
      }
      if (list_.move(k)) continue;
      switch (k) {
        case key::Enter:
          pop_window();
          return current();
        case key::Esc:
          pop_window();
          return 0;
        case key::Help:
          list_.unpaint_bar();
          show_help(kListKeys, nullptr);
          break;
        case key::F4:
          if (!choosing_) break;
          list_.unpaint_bar();
          // The window is closed only when a player was found. A search given up or without a
          // match returns to the list as it stood.
          if (const int found = find_player(line_); found != 0) {
            pop_window();
            return found;
          }
          break;
        case key::Backspace:
          if (!prefix_.empty()) retype(prefix_.substr(0, prefix_.size() - 1));
          break;
        default:
          // The character added is c, the accepted form, not the raw key. The test against 256
          // keeps larger key codes from being cut down to a character.
          if (const int c = char_accepted(k, ff::Upper | ff::Space | ff::Punct);
              c != 0 && k < 256 && prefix_.size() < kPrefixMax) {
            retype(prefix_ + static_cast<char>(c));
          }
          break;
      }
    }
  }

 private:
  int current() const { return player_index()[static_cast<size_t>(list_.current())].number; }

  bool fill_first() { return list_.fill(player_find_prefix(prefix_)); }

  // A changed prefix fills the first page again; when nothing matches the
  // old prefix and page stay and a short beep sounds.
  void retype(const std::string& text) {
    const std::string old = prefix_;
    // Must be set before fill_first, which searches with prefix_ while the source reads the same
    // string through its reference.
    prefix_ = text;
    if (!fill_first()) {
      prefix_ = old;
      beep(50);
    }
  }

  // Members are built in this order, and it must stay: source_ refers to prefix_, and list_ is
  // built on source_.
  bool choosing_;
  PlayerLine line_;
  std::string prefix_;
  PlayerSource source_;
  PagedList list_;
};

}  // namespace

int pick_player(const char* prefix, PlayerLine line) {
  return PlayerPicker(prefix, line).run();
}

// ---------------------------------------------------------------- found players

namespace {

constexpr BoxEntry kFoundBox{13, 9, 59, 12 | kFrame};
constexpr int kFindWidth = 24;

// The players a list shows, and the line they are shown with.
struct Found {
  // Never null, because choose_found puts player_line_by_name in place of a missing callback.
  PlayerLine line;
  std::vector<int> numbers;
};

bool load_found(ListDescriptor& d) {
  for (const int n : static_cast<Found*>(d.record)->numbers) d.add(n);
  return d.count > 0;
}

const char* format_found(ListDescriptor& d, char* line, const void* item) {
  line[0] = '\0';
  if (item == nullptr) return line;
  const PlayerRecord* p = player_get(list_item<int>(item));
  if (p == nullptr) return line;
  const PlayerRecord copy = *p;
  // The empty prefix matches every surname with the default line. The result can be dropped
  // because choose_found kept only players whose line showed.
  static_cast<void>(static_cast<Found*>(d.record)->line("", line, copy, copy.rec_no));
  return line;
}

int f1_details(ListDescriptor& d, int) {
  // The closing key is dropped here, unlike in entry_details, so Enter only closes the details and
  // does not also choose the player.
  static_cast<void>(show_player_details(list_item<int>(d.chosen), 0, browse_colour()));
  return 0;
}
constexpr ListKeyEntry kFoundKeys[] = {{key::F1, f1_details}, {}};

// The players, in name order, for whom keep answers true and the line shows.
int choose_found(PlayerLine line, bool (*keep)(const PlayerRecord&, const void*),
                 const void* context) {
  // The answer has three cases: -1 when no player qualifies, 0 when the user leaves the list
  // without choosing, otherwise the player's number.
  Found found{line != nullptr ? line : player_line_by_name, {}};
  for (const IndexEntry& ix : player_index()) {
    const PlayerRecord* p = player_get(ix.number);
    if (p == nullptr) continue;
    const PlayerRecord copy = *p;
    char text[kListLineSize] = {};
    if (keep(copy, context) && found.line("", text, copy, ix.number) == kLineShown)
      found.numbers.push_back(ix.number);
  }
  if (found.numbers.empty()) return -1;
  ListDescriptor d;
  d.colour = fields_colour();
  d.box = kFoundBox;
  d.record = &found;
  d.load = load_found;
  d.format = format_found;
  d.keys = kFoundKeys;
  if (run_list(d) != 1) return 0;
  return list_item<int>(d.chosen);
}

}  // namespace

int find_player(PlayerLine line) {
  const FieldEntry field{
      nullptr,    nullptr,
      0,          0,
      kFindWidth, ff::Upper | ff::Lower | ff::Digits | ff::Space | ff::Punct | ff::AnyChar};
  const char* typed = ask_text("Find (name, ID or phone): ", field);
  if (typed == nullptr || typed[0] == '\0') return 0;
  // Copies the answer into a string of this function, which stays alive while choose_found uses it
  // as the context of the test.
  const std::string query = typed;
  const int n = choose_found(
      line,
      [](const PlayerRecord& p, const void* q) {
        return player_matches(p, *static_cast<const std::string*>(q));
      },
      &query);
  // Only an empty result is reported. Leaving the list gives 0 and returns without a message.
  if (n < 0) {
    show_message("No player found for \"" + query + "\"");
    return 0;
  }
  return n;
}

int pick_same_name(const PlayerRecord& named, PlayerLine line) {
  const int n = choose_found(
      line,
      [](const PlayerRecord& p, const void* q) {
        return same_name(p, *static_cast<const PlayerRecord*>(q));
      },
      &named);
  // Here no match and no choice both become 0, so the caller cannot tell them apart.
  return n < 0 ? 0 : n;
}

int count_same_name(const PlayerRecord& named) {
  int count = 0;
  // The index is in name order: the surname's players stand together.
  const auto index = player_index();
  // A negative search result is raised to 0, as it would otherwise turn into a huge index.
  for (size_t i = static_cast<size_t>(std::max(player_find_prefix(named.sname), 0));
       i < index.size(); ++i) {
    const PlayerRecord* p = player_get(index[i].number);
    if (p == nullptr) continue;
    // The first different surname ends the count. A record that cannot be read is skipped above
    // and does not end it.
    if (compare_folded(p->sname, named.sname) != 0) break;
    if (same_name(*p, named)) ++count;
  }
  return count;
}

// ---------------------------------------------------------------- hooks

namespace {
bool tournament_is_selected() {
  return tourn_current() != 0;
}
}  // namespace

// Hands the UI code two functions from here: the event list as help for edit forms, and the test
// for a current tournament. It has to run before anything relies on either hook.
void pick_lists_install() {
  set_edit_form_help(event_list_help);
  set_tournament_selected_query(tournament_is_selected);
}

}  // namespace kv

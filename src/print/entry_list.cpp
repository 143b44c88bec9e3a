/*
 * Reads the entries of one event or of a run of events from their stored draws, sorts them by
 * player name and prints one line per player. print_event_entries walks the events and starts the
 * job at the first one that has entries, so an empty run starts none. For each of them print_list
 * fills the pages, and ListPages calls back print_head with the event to name. Esc during a sort
 * or a stopped printer makes print_list answer kHalted, which ends the whole job.
 */
#include "print/entry_list.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "config/settings.h"
#include "data/bytes.h"
#include "data/draw.h"
#include "data/entry_record.h"
#include "data/event_file.h"
#include "data/home_state.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "print/list_page.h"
#include "print/printer.h"
#include "ui/message.h"

namespace kv {

namespace {

constexpr int kEsc = 27;
constexpr int kNameRoom = 32;
constexpr int kSeparatorWidth = 59;

// What the head of a page names.
struct ListHead {
  // Borrowed: the record must outlive the ListPages that hands this head back.
  const EventRecord* event;
};

void print_head(ListPages& pages, const void* context) {
  const EventRecord& e = *static_cast<const ListHead*>(context)->event;
  const TournamentRecord& t = tourn_working();
  pages.text(text_printf("\n%-55s  Entry List  Page %3u",
                         stored_text(t.title, sizeof t.title).c_str(), unsigned(pages.page())));
  pages.text("\n");
  pages.text(text_printf("\nEvent: %2u  %-25s  Entries: %u  Seeds: %u", unsigned(e.number),
                         stored_text(e.name1, sizeof e.name1).c_str(), unsigned(e.entries),
                         unsigned(std::max<int>(e.seeds, 0))));
  pages.text("\n");
  pages.text("\nSeed     ID #   State Name                                Events");
  std::string rule = "\n";
  auto rules = [&](int n) { rule.append(static_cast<size_t>(n), '\xCD'); };
  auto blanks = [&](int n) { rule.append(static_cast<size_t>(n), ' '); };
  // The widths repeat those entry_line builds, so a change in one needs the other: 5+2+7+2+5+1
  // puts the name at column 22, and 33+3 more put the events at column 58.
  rules(5), blanks(2), rules(7), blanks(2), rules(5), blanks(1), rules(33), blanks(3), rules(21);
  pages.text(rule);
}

// One line of a player; the seed label when the line carries the seed.
void entry_line(ListPages& pages, int player, int seed) {
  const TournamentRecord& t = tourn_working();
  std::string line = seed > 0 ? text_printf("%s  ", seed_band_text(seed)) : std::string(7, ' ');
  std::string surname, given, state, events;
  uint32_t id = 0;
  // Player 0 or a record that cannot be read still gives a line, with the ID, state, name and
  // events blank.
  if (const PlayerRecord* p = player > 0 ? player_get(player) : nullptr) {
    surname = stored_text(p->sname, sizeof p->sname);
    given = stored_text(p->gname, sizeof p->gname);
    state = visitor_state(text_of(p->state), text_of(t.state));
    id = p->player_id;
    const int n = tourn_current();
    if (n >= 1 && n <= kTournamentCount) events = set_text(p->tourn_events[n - 1]);
  }
  line += id != 0 ? text_printf("%07lu", static_cast<unsigned long>(id)) : std::string(7, ' ');
  line += state.empty() ? std::string(5, ' ') : text_printf("  %-3s", state.c_str());
  // Surname, blank and given name fill 33 columns: a surname of 10 pads the given name to 22.
  // Without the floor of 0 a longer surname would give a negative width, which printf takes as
  // left-justified padding.
  line += text_printf("   %s %-*s   ", surname.c_str(),
                      std::max(kNameRoom - static_cast<int>(surname.size()), 0), given.c_str());
  line += events;
  pages.text("\n" + line);
}

// Sorts the entries by the name order of the player `key` picks, with the
// status box up; false when the user pressed Esc meanwhile.
template <typename Key>
bool sort_entries(std::vector<EntryRecord>& list, Key key) {
  bool halted = status_box("Sorting", 1) == kEsc;
  // Stability matters for the second list of doubles: pairs with equal partner names keep the
  // player order of the first sort.
  std::stable_sort(list.begin(), list.end(), [&](const EntryRecord& a, const EntryRecord& b) {
    return player_order(key(a), key(b)) < 0;
  });
  // The call stands before halted so that || cannot skip it when Esc was already seen.
  halted = status_box(nullptr, -1) == kEsc || halted;
  return !halted;
}

// The entries of an event as its stored draw area holds them; empty when
// it has none or they cannot be read.
std::vector<EntryRecord> entries_of(const EventRecord& e) {
  if (e.entries == 0) return {};
  DrawData d;
  if (!event_load_draw(e, d)) return {};
  Draw m;
  if (!draw_decode_stored(d, m)) return {};
  return draw_entries(m, kMaxEntries);
}

enum class ListResult { kDone, kHalted };

ListResult print_list(const EventRecord& e, std::vector<EntryRecord>& list) {
  const bool doubles = e.type[0] == 'D';
  if (!sort_entries(list, [](const EntryRecord& r) { return r.player; }))
    return ListResult::kHalted;
  ListHead head{&e};
  ListPages pages(settings().entry_list, print_head, &head);
  // A doubles item takes three lines, a singles item one; with a margin of 6 the reserve is 10 or
  // 9.
  const int reserve = static_cast<int>(settings().entry_list.marg) + (doubles ? 4 : 3);
  for (const EntryRecord& r : list) {
    pages.before_item(pages.full(reserve));
    entry_line(pages, r.player, r.seed);
    if (doubles) {
      // Seed 0 keeps the label off the second line, so it stands once per pair.
      entry_line(pages, r.partner, 0);
      pages.text("\n");
    }
    if (printer_stopped()) return ListResult::kHalted;
  }
  if (doubles) {
    if (pages.exceeds(2)) {
      pages.end_page();
      pages.begin_page();
    }
    pages.text("\n" + std::string(kSeparatorWidth, '\xC4') + "\n");
    if (!sort_entries(list, [](const EntryRecord& r) { return r.partner; }))
      return ListResult::kHalted;
    for (const EntryRecord& r : list) {
      pages.before_item(pages.full(reserve));
      entry_line(pages, r.partner, r.seed);
      entry_line(pages, r.player, 0);
      pages.text("\n");
      if (printer_stopped()) return ListResult::kHalted;
    }
  }
  pages.finish();
  return printer_stopped() ? ListResult::kHalted : ListResult::kDone;
}

}  // namespace

int print_event_entries(int n, PrintJobStart start) {
  if (start == nullptr) start = printer_start;
  bool started = false;
  for (int k = n != 0 ? n : 1; k <= kEventCount; ++k) {
    EventRecord e;
    e.number = static_cast<int16_t>(k);
    std::vector<EntryRecord> list;
    if (event_get(e)) list = entries_of(e);
    if (!list.empty()) {
      if (!started) {
        if (start() != 0) return 0;
        started = true;
      }
      if (print_list(e, list) == ListResult::kHalted) {
        // Ends the job as stopped and leaves out the remaining events, yet answers 1 because a job
        // ran.
        printer_stop(-1);
        return 1;
      }
    }
    if (n != 0) break;
  }
  if (started) printer_stop(0);
  return started ? 1 : 0;
}

}  // namespace kv

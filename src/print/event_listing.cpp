/*
 * Prints a table of events straight from their records, without loading a draw.
 * print_event_listing starts the job at the first record it can read, prints the main line, the
 * FIC line or both, and sums the main entries for the closing total. A stop by the user ends the
 * loop, skips the total and the page end, and closes the job with -1.
 */
#include "print/event_listing.h"

#include <cstring>
#include <string>

#include "config/settings.h"
#include "data/draw_kind.h"
#include "data/event_file.h"
#include "data/tourn_file.h"
#include "print/list_page.h"
#include "print/printer.h"

namespace kv {

namespace {

void print_head(ListPages& pages, const void*) {
  const TournamentRecord& t = tourn_working();
  pages.text(text_printf("\n%-61s  Event Listing  Page %3u\n",
                         stored_text(t.title, sizeof t.title).c_str(), unsigned(pages.page())));
  pages.text(
      "\n  #  Abbrev      Event Name                                       Entries Seeds  Type");
  std::string rule = "\n";
  auto rules = [&](int n) { rule.append(static_cast<size_t>(n), '\xCD'); };
  auto blanks = [&](int n) { rule.append(static_cast<size_t>(n), ' '); };
  rules(3), blanks(2), rules(6), blanks(2), rules(25), blanks(2), rules(25), blanks(2), rules(5),
      blanks(3), rules(2), blanks(2), rules(9);
  pages.text(rule);
}

// The format must take its seven arguments in this order: number, abbreviation, two names,
// entries, seeds and kind.
std::string event_line(const char* format, const EventRecord& e, bool fic) {
  return text_printf(format, unsigned(e.number),
                     stored_text(fic ? e.fic_abbrev : e.abbrev, sizeof e.abbrev).c_str(),
                     stored_text(fic ? e.fic_name1 : e.name1, sizeof e.name1).c_str(),
                     stored_text(fic ? e.fic_name2 : e.name2, sizeof e.name2).c_str(),
                     unsigned(fic ? e.fic_entries : e.entries), unsigned(e.seeds < 0 ? 0 : e.seeds),
                     listing_kind_name(fic ? e.fic_kind : e.draw_kind));
}

}  // namespace

const char* listing_kind_name(int kind) {
  const DrawKindFacts* f = draw_kind_facts(kind);
  return f != nullptr ? f->listing_name : "UNKNOWN";
}

int print_event_listing(int n, bool fic, PrintJobStart start) {
  if (start == nullptr) start = printer_start;
  const bool all = n == 0;
  ListPages pages(settings().event_list, print_head, nullptr);
  bool started = false;
  unsigned total = 0;
  for (int k = all ? 1 : n; k <= kEventCount && !printer_stopped(); ++k) {
    EventRecord e;
    e.number = static_cast<int16_t>(k);
    if (event_get(e)) {
      if (!started) {
        if (start() != 0) return 0;
        started = true;
      }
      // Room for two lines keeps an event's main line and its FIC line on one page.
      pages.before_item(pages.exceeds(2));
      total += e.entries;
      // The main line is left out only for the FIC of a single event; with n 0 the fic flag
      // changes nothing.
      if (!(fic && !all))
        pages.text(event_line("\n %2u  %-6s  %-25s  %-25s  %5u   %2u  %s", e, false));
      if ((all || fic) && e.fic_kind != 0)
        pages.text(event_line("\nF%2u  %-6s  %-25s  %-25s  %5u   %2u  %s", e, true));
    }
    if (!all) break;
  }
  if (!started) return 0;
  if (all && !printer_stopped()) {
    if (pages.exceeds(10)) {
      pages.end_page();
      pages.begin_page();
    }
    // 67 blanks reach the Entries column (3+2+6+2+25+2+25+2), and the total below is padded to
    // start there too.
    pages.text(text_printf("\n%67s", "") + std::string(5, '\xCD'));
    pages.text(text_printf("\nTotal:  %5u Players in Tournament %30s %5u Entries",
                           unsigned(tourn_working().players), "", total));
  }
  if (!printer_stopped()) pages.finish();
  printer_stop(printer_stopped() ? -1 : 0);
  return 1;
}

}  // namespace kv

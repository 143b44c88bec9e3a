/*
 * Prints a day's order of play as blocks of up to three court columns, sent through ListPages as
 * one print job. The rows are worked out once and walked again for each block, where order_cell
 * finds the match of a row and court and order_cell_lines gives its text. ListPages calls head
 * through a pointer to a Context on print_order_of_play's stack, so the pages must not outlive
 * that call.
 */
#include "print/order_sheet.h"

#include <algorithm>

#include "config/settings.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "logic/match_texts.h"
#include "print/printer.h"

namespace kv {

namespace {

constexpr int kTimeWidth = 7;
constexpr int kCellWidth = 24;
constexpr int kPageWidth = 80;
// (80 - 7) / 24 gives 3 courts, which fill 79 of the 80 columns.
constexpr int kCourtsAcross = (kPageWidth - kTimeWidth) / kCellWidth;

// Never empty: a side without text becomes "Winner #12" when winner_of is 12, or "-" when
// winner_of is 0.
std::string side_or_wait(const BracketSide& s, bool doubles) {
  std::string t = side_text(s, doubles);
  if (t.empty() && s.winner_of != 0) t = "Winner #" + std::to_string(s.winner_of);
  return t.empty() ? "-" : t;
}

// Cuts or fills to exactly width bytes, which keeps the columns aligned.
std::string padded(std::string s, int width) {
  if (static_cast<int>(s.size()) > width) s.resize(size_t(width));
  s.resize(size_t(width), ' ');
  return s;
}

struct Context {
  const OrderOfPlay* o;
  int day;
};

void head(ListPages& pages, const void* context) {
  const Context& c = *static_cast<const Context*>(context);
  const std::string title = stored_text(tourn_working().title, sizeof tourn_working().title);
  pages.line(text_printf("%-50.50s", title.c_str()));
  pages.line(text_printf("ORDER OF PLAY  Day %d  %s %s%s", c.day, day_name(c.o->date),
                         date_text(c.o->date), c.o->venue == 0 ? "  All venues" : ""));
  pages.text("\n");
}

}  // namespace

// Both branches give kOrderCellLines lines, with an empty last line when there is no clash.
std::vector<std::string> order_cell_lines(const PlayMatch& m) {
  std::vector<std::string> out;
  out.push_back(text_printf("%s %c%d #%d", data_text(m.event_abbrev).c_str(), m.groups ? 'G' : 'R',
                            m.round, m.number));
  if (m.played) {
    // Any winner value other than 1 counts as side 0.
    const int w = m.winner == 1 ? 1 : 0;
    out.push_back(side_or_wait(m.side[w], m.doubles));
    out.push_back("d " + side_or_wait(m.side[1 - w], m.doubles));
    out.push_back(m.score);
  } else {
    out.push_back(side_or_wait(m.side[0], m.doubles));
    out.push_back("v " + side_or_wait(m.side[1], m.doubles));
    std::string clash;
    if (m.court_clash) clash = "CLASH court";
    if (m.player_clash) clash += clash.empty() ? "CLASH player" : ", player";
    out.push_back(clash);
  }
  return out;
}

std::string order_court_text(const PlayCourt& c) {
  return venue_text(c.venue) + (c.court != 0 ? " Ct " + std::to_string(c.court) : " no court");
}

std::string order_time_text(const OrderOfPlay& o, const OrderRow& row) {
  // Tested first because a negative time must not index o.times below.
  if (row.time < 0) return "then";
  if (row.k > 0) return "";
  return time_text(o.times[size_t(row.time)]);
}

int print_order_of_play(const OrderOfPlay& o, int day, PrintJobStart start) {
  if (start == nullptr) start = printer_start;
  if (start() != 0) return 0;
  Context context{&o, day};
  ListPages pages(settings().score_sheets, head, &context);
  const std::vector<OrderRow> rows = order_rows(o);
  if (o.matches.empty()) {
    // Opens the page, and with it the head, even for a day without matches.
    pages.before_item(false);
    pages.line("No matches are scheduled for the day.");
  }
  const int courts = static_cast<int>(o.courts.size());
  for (int first = 0; first < courts && !printer_stopped(); first += kCourtsAcross) {
    const int last = std::min(courts, first + kCourtsAcross);
    const auto court_head = [&] {
      std::string line = padded("", kTimeWidth);
      for (int c = first; c < last; ++c)
        line += padded(data_text(order_court_text(o.courts[size_t(c)])), kCellWidth);
      pages.line(line);
      std::string rule = padded("", kTimeWidth);
      for (int c = first; c < last; ++c) rule += std::string(kCellWidth - 2, '\xC4') + "  ";
      pages.line(rule);
    };
    // Seven lines: two of court heads, four of a cell and the blank after it, so heads are not
    // left alone at a page's foot.
    pages.before_item(pages.exceeds(3 + kOrderCellLines));
    court_head();
    for (const OrderRow& row : rows) {
      if (printer_stopped()) break;
      std::vector<std::vector<std::string>> cells;
      bool any = false;
      for (int c = first; c < last; ++c) {
        const int i = order_cell(o, row, c);
        // A court without a match still gets an empty cell, or later courts would shift left.
        cells.push_back(i >= 0 ? order_cell_lines(o.matches[size_t(i)])
                               : std::vector<std::string>{});
        any = any || i >= 0;
      }
      // The row's matches may all be on courts of another block.
      if (!any) continue;
      if (pages.exceeds(kOrderCellLines + 1)) {
        pages.end_page();
        pages.begin_page();
        court_head();
      }
      for (int l = 0; l < kOrderCellLines; ++l) {
        std::string line = padded(l == 0 ? order_time_text(o, row) : "", kTimeWidth);
        // Text is cut at 23 characters so that a blank always parts neighbouring cells.
        for (const std::vector<std::string>& cell : cells)
          line +=
              padded(size_t(l) < cell.size() ? data_text(cell[size_t(l)]) : "", kCellWidth - 1) +
              " ";
        pages.line(line);
      }
      pages.text("\n");
    }
    pages.text("\n");
  }
  pages.finish();
  // A stopped job is closed with -1, yet the result is still 1; 0 means only that the job did not
  // start.
  printer_stop(printer_stopped() ? -1 : 0);
  return 1;
}

}  // namespace kv

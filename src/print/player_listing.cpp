#include "print/player_listing.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "data/bytes.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "print/printer.h"

namespace kv {

namespace {

constexpr std::string_view kFooter = "KELVARIN  Tournament Management";
constexpr std::string_view kHeading =
    "\n       Name                          ID No.    Phone    Bh           Ah              DOB"
    "    Sex";
constexpr char kRule = '\xCD';  // double horizontal line
constexpr int kNameWidth = 33;  // surname, a blank and the given name

// The rule under the heading: one run of double lines per column.
std::string rule_line(bool events) {
  std::string s = "\n";
  const int runs[] = {kNameWidth, 7, 15, 15, 8};
  for (const int n : runs) s += std::string(static_cast<size_t>(n), kRule) + "   ";
  s.resize(s.size() - 2);  // DOB and sex stand one blank apart
  s += std::string(3, kRule);
  if (events) s.append(" ").append(7, kRule);
  return s;
}

// Pages of the listing. Lines are counted as they are printed; a Papl or
// Join of 0 is endless paper, on which no page fills by length.
class ListingPages {
 public:
  explicit ListingPages(int tournament) : group_(settings().player_list), tournament_(tournament) {}

  void text(std::string_view t) {
    printer_text(t);
    for (const char c : t) lines_ += c == '\n';
  }
  bool begun() const { return page_ > 0; }
  // The next player line does not fit above the foot of the page.
  bool full() const {
    const uint64_t capacity = uint64_t{group_.papl} * group_.join;
    return capacity != 0 && uint64_t(lines_) + group_.marg + 2 >= capacity;
  }

  void begin() {
    printer_code(group_.init);
    lines_ = 0;
    for (uint32_t i = 0; i < group_.marg && !printer_stopped(); ++i) text("\n");
    ++page_;
    const std::string title = tournament_ != 0 ? data_text(text_of(tourn_working().title)) : "";
    text(text_printf("\n%-70s Player Listing  Page %3u\n", title.c_str(), page_));
    text(std::string(kHeading) + (tournament_ != 0 ? "  Events" : ""));
    text(rule_line(tournament_ != 0));
  }

  // Fills the page down to its foot, prints the footer (with the totals
  // on the last page) and ends the page.
  void end(unsigned players, unsigned entries) {
    if (group_.papl != 0) {
      uint32_t r = lines_ % group_.papl;
      if (r != 0) r = group_.papl - r;
      for (; r > group_.marg + 2 && !printer_stopped(); --r) printer_text("\n");
    }
    std::string foot = text_printf("\n\n%s", kFooter.data());
    if (entries != 0)
      foot += text_printf("  Total Players: %u  Total Event entries: %u", players, entries);
    else if (players != 0)
      foot += text_printf("  Players Listed: %u", players);
    text(foot);
    if (printer_code(group_.feed) < 0)
      for (uint32_t i = 0; i < group_.marg && !printer_stopped(); ++i) text("\n");
    lines_ = 0;
  }

 private:
  const ListSection& group_;
  int tournament_;
  unsigned lines_ = 0;
  unsigned page_ = 0;
};

std::string player_line(const PlayerRecord& p, const NumberSet* events) {
  const std::string sname = data_text(text_of(p.sname));
  const std::string gname = data_text(text_of(p.gname));
  std::string s =
      text_printf("\n%s %-*s   ", sname.c_str(), kNameWidth - 1 - int(sname.size()), gname.c_str());
  s += p.player_id != 0 ? text_printf("%07lu", static_cast<unsigned long>(p.player_id))
                        : std::string(7, ' ');
  s += text_printf("   %-15s   %-15s   %s  %s  ", data_text(text_of(p.phone_bh)).c_str(),
                   data_text(text_of(p.phone_ah)).c_str(), date_text(p.born),
                   data_text(text_of(p.sex)).c_str());
  if (events != nullptr) s += set_text(*events);
  return s;
}

}  // namespace

int print_player_listing(std::span<const int> players, int tournament) {
  if (tournament < 0 || tournament > kTournamentCount) tournament = 0;
  if (printer_start() != 0) return 0;
  ListingPages pages(tournament);
  unsigned listed = 0, entries = 0;
  for (const int number : players) {
    if (number < 0 || printer_stopped()) break;
    const PlayerRecord* read = player_get(number);
    if (read == nullptr) continue;
    const PlayerRecord p = *read;
    const NumberSet* events = nullptr;
    if (tournament != 0) {
      events = &p.tourn_events[tournament - 1];
      const int n = set_count(*events);
      if (n == 0) continue;
      entries += static_cast<unsigned>(n);
    }
    if (!pages.begun()) {
      pages.begin();
    } else if (pages.full()) {
      pages.end(0, 0);
      pages.begin();
    }
    pages.text(player_line(p, events));
    ++listed;
  }
  if (pages.begun() && !printer_stopped()) pages.end(listed, entries);
  if (printer_stopped()) {
    printer_stop(-1);
    return 0;
  }
  return printer_stop(0) ? 1 : 0;
}

}  // namespace kv

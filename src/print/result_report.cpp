#include "print/result_report.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "config/settings.h"
#include "data/app_error.h"
#include "data/bytes.h"
#include "data/home_state.h"
#include "data/player_file.h"
#include "data/section_list.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "print/draw_sheet.h"
#include "print/event_walk.h"
#include "print/printer.h"
#include "print/section_sheet.h"
#include "ui/message.h"

namespace kv {

namespace {

constexpr int kRuleWidth = 94;
constexpr int kRightPart = 40;  // where the first player of a pair starts
constexpr int kNameRoom = 32;   // surname, blank and given name take 33
constexpr size_t kCompassSections = 8;
constexpr size_t kTopNodes = 15;  // the final down to the quarter-finals

// The tree each node belongs to: the whole block, or for Compass and KEL
// the section holding it.
class TreeMap {
 public:
  TreeMap(std::span<const DrawNode> nodes, DrawKind kind) : size_(nodes.size()) {
    const DrawKindFacts* f = draw_kind_facts(to_int(kind));
    if (f == nullptr || f->shape != DrawShape::kSections) return;
    sections_ = section_list(nodes);
    section_of_.assign(size_, -1);
    for (size_t k = 0; k < sections_.size(); ++k)
      for (size_t i = sections_[k].first; i < size_t(sections_[k].first) + sections_[k].nodes; ++i)
        section_of_[i] = static_cast<int>(k);
  }
  bool sectioned() const { return !section_of_.empty(); }
  const std::vector<SectionInfo>& sections() const { return sections_; }
  // The section of node i, or null (also when the draw has none).
  const SectionInfo* section(size_t i) const {
    if (i >= section_of_.size() || section_of_[i] < 0) return nullptr;
    return &sections_[static_cast<size_t>(section_of_[i])];
  }
  // The first node and the size of node i's tree; false when i is in none.
  bool tree(size_t i, size_t& first, size_t& count) const {
    if (i >= size_) return false;
    if (!sectioned()) {
      first = 0;
      count = size_;
      return true;
    }
    const SectionInfo* s = section(i);
    if (s == nullptr) return false;
    first = s->first;
    count = s->nodes;
    return true;
  }

 private:
  size_t size_;
  std::vector<SectionInfo> sections_;
  std::vector<int> section_of_;
};

// The match node above node i (its parent in its tree) and the opponent's
// node under it (the sibling; -1 when outside the tree); false for a root.
struct MatchOf {
  int match = -1;
  int opponent = -1;
  size_t position = 0;  // the match node's index in its own tree
};
bool match_of(const TreeMap& trees, size_t i, MatchOf& out) {
  size_t first = 0, count = 0;
  if (!trees.tree(i, first, count)) return false;
  const size_t local = i - first;
  if (local == 0) return false;
  out.position = (local - 1) / 2;
  out.match = static_cast<int>(first + out.position);
  const size_t other = local % 2 == 1 ? local + 1 : local - 1;
  out.opponent = other < count ? static_cast<int>(first + other) : -1;
  return true;
}

std::vector<int> path_of(std::span<const DrawNode> nodes, const TreeMap& trees, DrawKind kind,
                         int player) {
  std::vector<int> path;
  if (player <= 0) return path;
  size_t at = nodes.size();
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].player == player && (nodes[i].state & kNodeHeld) != 0) {
      at = i;
      break;
    }
  std::vector<char> seen(nodes.size(), 0);
  while (at < nodes.size() && !seen[at]) {
    seen[at] = 1;
    MatchOf m;
    if (!match_of(trees, at, m)) break;
    path.push_back(static_cast<int>(at));
    size_t next = static_cast<size_t>(m.match);
    // A Compass loser goes on in the section that takes the losers of the
    // match.
    const DrawNode& parent = nodes[next];
    if (kind == DrawKind::kCompass && parent.player != player && parent.link > 0 &&
        static_cast<size_t>(parent.link) < nodes.size())
      next = static_cast<size_t>(parent.link);
    size_t first = 0, count = 0;
    if (!trees.tree(next, first, count) || next == first || nodes[next].player != player) break;
    at = next;
  }
  return path;
}

// The nodes whose players are reported, in order: for Compass the winner
// and runner-up of each section, for every other kind the winner and the
// losers of the matches from the final down to the quarter-finals of the
// (first) tree.
std::vector<int> reported_nodes(std::span<const DrawNode> nodes, const TreeMap& trees,
                                DrawKind kind) {
  std::vector<int> out;
  auto take = [&](size_t i, bool root) {
    if (nodes[i].player > 0 && (root || (nodes[i].state & kNodeLost) != 0))
      out.push_back(static_cast<int>(i));
  };
  if (kind == DrawKind::kCompass) {
    const std::vector<SectionInfo>& s = trees.sections();
    for (size_t k = 0; k < s.size() && k < kCompassSections; ++k)
      for (size_t j = 0; j < 3 && j < s[k].nodes; ++j) take(s[k].first + j, j == 0);
    return out;
  }
  size_t first = 0, count = 0;
  if (!trees.tree(0, first, count)) return out;
  for (size_t j = 0; j < kTopNodes && j < count; ++j) take(first + j, j == 0);
  return out;
}

// What a block shows of one player; empty texts when the record cannot be
// read (known false).
struct Person {
  bool known = false;
  std::string surname, given, state;
  uint32_t id = 0;
  std::array<std::string, 7> particulars;
};

Person person_of(int number) {
  Person out;
  const PlayerRecord* read = number > 0 ? player_get(number) : nullptr;
  if (read == nullptr) return out;
  const PlayerRecord p = *read;  // the next read overwrites the shared record
  out.known = true;
  out.surname = stored_text(p.sname, sizeof p.sname);
  out.given = stored_text(p.gname, sizeof p.gname);
  out.state = stored_text(p.state, sizeof p.state);
  out.id = p.player_id;
  const std::string addr3 = stored_text(p.addr3, sizeof p.addr3);
  std::string locality = " " + out.state;
  if (p.pcode != 0) locality += text_printf(" %04u", unsigned(static_cast<uint16_t>(p.pcode)));
  std::array<std::string, 7>& l = out.particulars;
  l[0] = out.surname + " " + out.given;
  l[1] = stored_text(p.addr1, sizeof p.addr1);
  l[2] = stored_text(p.addr2, sizeof p.addr2);
  if (addr3.empty())
    l[2] += locality;
  else
    l[3] = addr3 + locality;
  const std::string ah = stored_text(p.phone_ah, sizeof p.phone_ah);
  const std::string bh = stored_text(p.phone_bh, sizeof p.phone_bh);
  if (!ah.empty() || !bh.empty()) {
    l[5] = "Phone: ";
    if (!ah.empty()) l[5] += "  " + ah;
    if (!bh.empty()) l[5] += " [" + bh + "]";
  }
  if (p.born != 0) l[6] = std::string("Born:    ") + date_text(p.born);
  return out;
}

// A doubles line: the left text, then the right one from position 40 (a
// left text reaching it is kept whole and a blank parts them).
std::string side_by_side(std::string left, const std::string& right) {
  left.resize(std::max(left.size() + 1, size_t(kRightPart)), ' ');
  return left + right;
}

std::string id_text(const Person& p) {
  return p.id != 0 ? text_printf("ID:     %07lu", static_cast<unsigned long>(p.id)) : "";
}

std::string round_text(std::span<const DrawNode> nodes, const TreeMap& trees, DrawKind kind,
                       const MatchOf& m) {
  const DrawNode& match = nodes[static_cast<size_t>(m.match)];
  if (kind == DrawKind::kCompass) {
    const SectionInfo* s = trees.section(static_cast<size_t>(m.match));
    return text_printf("%-10s", s != nullptr ? section_title(nodes, *s, kind).c_str() : "");
  }
  if (m.position == 0) return "   Final  ";
  if (m.position <= 2) return " S.Final  ";
  if (m.position <= 6) return " Q.Final  ";
  return text_printf("   %-5u  ", unsigned(match.round));
}

void print_block(ListPages& pages, const ResultDraw& d, const TreeMap& trees,
                 const std::vector<int>& path) {
  const std::span<const DrawNode> nodes = d.nodes;
  const bool doubles = d.event->type[0] == 'D';
  const DrawNode& entry = nodes[static_cast<size_t>(path.front())];
  pages.line(std::string(kRuleWidth, '\xC4'));
  const Person player = person_of(entry.player);
  if (doubles) {
    const Person partner = person_of(entry.partner);
    for (size_t k = 0; k < player.particulars.size(); ++k)
      pages.line(side_by_side(partner.particulars[k], player.particulars[k]));
    pages.line(side_by_side(id_text(partner), id_text(player)));
  } else {
    for (const std::string& l : player.particulars) pages.line(l);
    pages.line(id_text(player));
  }
  pages.line(entry.seed != 0 ? text_printf("Seeding: %d", int(entry.seed)) : "Unseeded");
  pages.line("");
  pages.line(std::string(d.kind == DrawKind::kCompass ? "Sattelite" : " Round   ") +
             "  Match  Seed     Opponents (* = Defeated by)          Results");
  std::string rule;
  auto rules = [&](int n) { rule.append(static_cast<size_t>(n), '\xCD'); };
  auto blanks = [&](int n) { rule.append(static_cast<size_t>(n), ' '); };
  rules(10), blanks(1), rules(5), blanks(2), rules(4), blanks(1), rules(39), blanks(2), rules(30);
  pages.line(rule);
  for (const int i : path) {
    MatchOf m;
    if (!match_of(trees, static_cast<size_t>(i), m)) continue;
    const DrawNode& match = nodes[static_cast<size_t>(m.match)];
    const DrawNode none;
    const DrawNode& o = m.opponent >= 0 ? nodes[static_cast<size_t>(m.opponent)] : none;
    const bool lost = (nodes[static_cast<size_t>(i)].state & kNodeLost) != 0;
    const Person them = person_of(o.player);
    const std::string home = std::string(text_of(tourn_working().state));
    std::string line = round_text(nodes, trees, d.kind, m);
    line += text_printf("  %3u ", unsigned(static_cast<uint16_t>(match.match)));
    line += o.seed != 0 ? text_printf("  %3u", unsigned(o.seed)) : std::string(5, ' ');
    line += text_printf("  %c%-3s  %s %-*s ", lost ? '*' : ' ',
                        visitor_state(them.state, home).c_str(), them.surname.c_str(),
                        std::max(kNameRoom - static_cast<int>(them.surname.size()), 0),
                        them.given.c_str());
    line += result_score_text(match.result, lost);
    pages.line(line);
    if (doubles) {
      const Person pair = person_of(o.partner);
      if (pair.known) {
        pages.line(text_printf("%23s %-3s  %s %s", "", visitor_state(pair.state, home).c_str(),
                               pair.surname.c_str(), pair.given.c_str()));
        pages.line("");
      }
    }
  }
  if (!doubles) pages.line("");
}

// Prints the main draw or the FIC of a loaded event.
void print_part(const EventRecord& e, bool fic, DrawKind kind, const std::vector<DrawNode>& nodes) {
  if (!nodes.empty()) print_draw_results(ResultDraw{&e, fic, kind, nodes});
}

// Kinds whose main draw is a knockout tree or a set of them.
bool knockout_kind(int kind) {
  const DrawKindFacts* f = draw_kind_facts(kind);
  return f != nullptr && (f->shape == DrawShape::kTree || f->shape == DrawShape::kMastersTree ||
                          f->shape == DrawShape::kSections);
}

void print_head(ListPages& pages, const void* context) {
  const ResultDraw& d = *static_cast<const ResultDraw*>(context);
  const EventRecord& e = *d.event;
  const TournamentRecord& t = tourn_working();
  pages.line(text_printf("%-63.63s %s  Page: %3u", stored_text(t.title, sizeof t.title).c_str(),
                         date_text(t.start_date), unsigned(pages.page())));
  pages.line("");
  pages.line(text_printf("Event Result Report - Event: %2u  %s", unsigned(e.number),
                         stored_text(d.fic ? e.fic_name1 : e.name1, sizeof e.name1).c_str()));
  pages.line(text_printf("%30s   %s", "",
                         stored_text(d.fic ? e.fic_name2 : e.name2, sizeof e.name2).c_str()));
}

}  // namespace

std::vector<int> result_path(std::span<const DrawNode> nodes, DrawKind kind, int player) {
  return path_of(nodes, TreeMap(nodes, kind), kind, player);
}

void print_draw_results(const ResultDraw& d) {
  if (d.event == nullptr) return;
  const TreeMap trees(d.nodes, d.kind);
  const ListSection& group = settings().result_list;
  // Pages end as every list's do: filled up to a blank line, the footer and
  // Marg line feeds (or the Feed code), so a page without a form feed
  // takes exactly Papl lines and the next starts at the top of its page.
  ListPages pages(group, print_head, &d, ListPages::Feeds::kSingle);
  const bool doubles = d.event->type[0] == 'D';
  for (const int r : reported_nodes(d.nodes, trees, d.kind)) {
    if (printer_stopped()) return;
    const std::vector<int> path =
        path_of(d.nodes, trees, d.kind, d.nodes[static_cast<size_t>(r)].player);
    if (path.empty()) continue;
    const int length = static_cast<int>(path.size());
    pages.before_item(
        pages.exceeds(static_cast<int>(group.marg) + 16 + (doubles ? 3 * length : length + 1)));
    print_block(pages, d, trees, path);
  }
  pages.finish();
}

namespace {

// True when the part's report names anybody: a final played, or the
// losers of the rounds before it.
bool part_reports(const EventRecord& e, const Draw& d, bool fic) {
  if (!fic && !knockout_kind(e.draw_kind)) return false;
  const std::vector<DrawNode>& nodes = fic ? d.fic : d.main;
  const DrawKind kind = fic ? DrawKind::kFic : static_cast<DrawKind>(e.draw_kind);
  return !nodes.empty() && !reported_nodes(nodes, TreeMap(nodes, kind), kind).empty();
}

// Nothing to print starts no job: the user is told why.
bool anything_to_report(int n, bool fic) {
  bool any = false;
  walk_drawn_parts(n, fic, [&](const EventRecord& e, const Draw& d, bool part_fic) {
    any = part_reports(e, d, part_fic);
    return !any;
  });
  if (any) return true;
  EventRecord e;
  e.number = static_cast<int16_t>(n);
  if (n != 0 && !fic && event_get(e) && e.draw_kind == to_int(DrawKind::kRoundRobin)) {
    show_message("Nothing to print: round robin events have no result report");
  } else if (n != 0) {
    show_message(text_printf("Nothing to print: no final played in %s %d",
                             fic ? "the FIC of event" : "event", n));
  } else {
    show_message("Nothing to print: no event has a final played");
  }
  return false;
}

}  // namespace

int print_event_results(int n, bool fic, PrintJobStart start) {
  if (n != 0) {
    // A single event not drawn is refused as every print of a draw is.
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    if (event_get(e) && event_is_drawn(e) && !anything_to_report(n, fic)) return 0;
  } else if (!anything_to_report(0, false)) {
    return 0;
  }
  return print_drawn_events(n, fic, start, [](const EventRecord& e, const Draw& d, bool part_fic) {
    if (part_fic) {
      print_part(e, true, DrawKind::kFic, d.fic);
    } else if (knockout_kind(e.draw_kind)) {
      print_part(e, false, static_cast<DrawKind>(e.draw_kind), d.main);
    }
  });
}

}  // namespace kv

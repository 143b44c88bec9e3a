#include "logic/sections.h"

#include <algorithm>

namespace kv {

namespace {

constexpr int kMostLinkedMatches = 0x3FF;
constexpr size_t kMostSections = 255;

int log2_up(int n) {
  int l = 0;
  while ((1 << l) < n) ++l;
  return l;
}

int next_level(int cursor) {
  return 2 * cursor + 1;
}

// Appends the section of d entries whose first round is `round`, then the
// sections fed by its losers: the later rounds' losers first (the smallest
// section first), the first round's last.
void add_section(int d, int round, int parent, int limit, std::vector<SectionInfo>& out,
                 int& total) {
  const int lines = draw_size_for(d);
  int h = 0;  // matches of the deepest round whose losers get a later round's section
  int c = 0;  // entries of the section of the first-round losers
  if (d == lines) {
    h = d / 2;
    c = d / 2;
  } else {
    h = lines / 2;
    c = d - lines / 2;
    if (d < lines / 2 + lines / 4) {
      // So few first-round matches that their losers join the second round's.
      h = lines / 4;
      round += 1;
      c += lines / 4;
    }
  }
  round += log2_up(h);
  SectionInfo s;
  s.number = static_cast<uint8_t>(out.size() + 1);
  s.parent = static_cast<uint8_t>(parent);
  s.nodes = static_cast<uint16_t>(2 * lines - 1);
  s.first = static_cast<uint16_t>(total);
  s.final_round = static_cast<uint8_t>(round);
  total += 2 * lines - 1;
  const size_t me = out.size();
  out.push_back(s);
  const int number = s.number;

  int m = 2;
  if (limit > 0) {
    const int a = section_allowance(number, limit);
    if (a == 0) return;
    // The losers of the rounds passed over here get no section.
    while (m * (1 << (a - 1)) < h) {
      out[me].level_cursor = static_cast<uint8_t>(next_level(out[me].level_cursor));
      m *= 2;
      round -= 1;
    }
  }
  for (; m < h; m *= 2, round -= 1) add_section(m, round, number, limit, out, total);
  if (c >= 2) add_section(c, round, number, limit, out, total);
}

std::span<DrawNode> section_tree(std::span<DrawNode> nodes, const SectionInfo& s) {
  return nodes.subspan(s.first, s.nodes);
}

// The real matches of the level starting at local position `start` of a
// section, as indices into the whole array.
void collect_matches(std::span<const DrawNode> nodes, const SectionInfo& s, int start,
                     std::vector<int>& out) {
  for (int k = start; k < 2 * start + 1 && k < s.nodes; ++k)
    if (nodes[s.first + k].state == 0) out.push_back(s.first + k);
}

// Hands the losers of its parent's next round (or two) to a section's
// leaves; false when they do not fit its lines.
bool link_section(std::span<DrawNode> nodes, std::vector<SectionInfo>& sections,
                  const SectionInfo& s, const SectionByes& byes) {
  if (s.parent == 0 || s.parent > sections.size()) return false;
  SectionInfo& p = sections[s.parent - 1];
  const int lines = (s.nodes + 1) / 2;
  p.level_cursor = static_cast<uint8_t>(next_level(p.level_cursor));
  std::vector<int> sources;
  collect_matches(nodes, p, p.level_cursor, sources);
  if (static_cast<int>(sources.size()) * 2 <= lines) {
    // The next round's losers too, and they take the first lines.
    std::vector<int> deeper;
    p.level_cursor = static_cast<uint8_t>(next_level(p.level_cursor));
    collect_matches(nodes, p, p.level_cursor, deeper);
    sources.insert(sources.begin(), deeper.begin(), deeper.end());
  }
  const int count = static_cast<int>(sources.size());
  if (count > lines || count < 2) return false;
  const std::span<DrawNode> tree = section_tree(nodes, s);
  byes(tree, s.number, lines - count);
  const std::vector<int> places = arrival_places(tree, count);
  if (static_cast<int>(places.size()) != count) return false;
  for (int i = 0; i < count; ++i) {
    DrawNode& slot = tree[places[i]];
    slot.player = -1;  // numbering puts the source match's number here
    slot.state = kNodeHeld;
    slot.link = static_cast<int16_t>(sources[i]);
    nodes[sources[i]].link = static_cast<int16_t>(s.first + places[i]);
  }
  return true;
}

// Numbers every section's rounds together: round by round from the draw's
// last, and within a round the sections from the last created to the
// first, so all finals come before any semi-final.
int number_sections(std::span<DrawNode> nodes, std::span<const SectionInfo> sections, int seeds) {
  int last_round = 0;
  for (const SectionInfo& s : sections) last_round = std::max<int>(last_round, s.final_round);
  int next = 1;
  for (int r = last_round; r >= 0; --r) {
    for (size_t k = sections.size(); k-- > 0;) {
      const SectionInfo& s = sections[k];
      const int level = s.final_round - r;
      if (level < 0 || (1 << level) >= s.nodes) continue;
      next = number_level(nodes, s.first, level, r, next);
    }
  }
  for (DrawNode& n : nodes)
    if (n.seed > seeds) n.seed = 0;
  return next - 1;
}

}  // namespace

int link_and_number_sections(std::span<DrawNode> nodes, std::vector<SectionInfo>& plan, int seeds,
                             const SectionByes& byes) {
  for (size_t k = 1; k < plan.size(); ++k)
    if (!link_section(nodes, plan, plan[k], byes)) return -1;
  const int matches = number_sections(nodes, plan, seeds);
  return matches > kMostLinkedMatches ? 0 : matches;
}

int section_allowance(int number, int limit) {
  int size = limit;
  int sum = 0;
  while (size > 1) {
    const int upper = (size + 1) / 2;
    if (number > upper) {
      number -= upper;
      size -= upper;
    } else {
      if (number == 1) ++sum;
      size = upper;
    }
  }
  return sum;
}

std::vector<SectionInfo> plan_sections(int entries, int limit) {
  std::vector<SectionInfo> out;
  int total = 0;
  if (entries >= 2) add_section(entries, 1, 0, limit, out, total);
  return out;
}

KnockoutDraw draw_sections(std::span<EntryRecord> list, DrawKind kind, int limit, int seed_mode,
                           DrawRandom& rng, std::vector<SectionInfo>* sections) {
  KnockoutDraw d;
  const int count = static_cast<int>(list.size());
  if (kind != DrawKind::kCompass && kind != DrawKind::kKel) return d;
  if (entry_count_refused(count, kMaxDrawSize, d.messages)) return d;
  const int e = draw_size_for(count);
  const int seeds = keep_seeds(list, seed_table_count(e), d.messages);
  if (kind == DrawKind::kCompass) {
    if (count != e && 2 * count != e + e / 2) {
      d.messages.push_back(kCompassEntriesMessage);
      return d;
    }
    limit = kCompassSections;
  }
  std::vector<SectionInfo> plan = plan_sections(count, std::max(limit, 0));
  int total = 0;
  for (const SectionInfo& s : plan) total += s.nodes;
  if (plan.size() > kMostSections) {  // section numbers are one byte
    d.messages.push_back(kTooManyEntriesMessage);
    return d;
  }
  if (!allocate_draw_nodes(d, total)) return d;
  for (const SectionInfo& s : plan) tree_init_positions(section_tree(d.nodes, s));
  shuffle_unseeded(list, seeds, rng);
  const KnockoutLayout layout{e, seeds, seeds, e - count, seed_mode};
  const bool sound = fill_knockout_tree(section_tree(d.nodes, plan[0]), list, layout, rng);
  const auto spread = [&rng](std::span<DrawNode> tree, int, int byes) {
    spread_byes(tree, byes, rng);
  };
  const int matches = sound ? link_and_number_sections(d.nodes, plan, seeds, spread) : -1;
  if (matches < 0) {
    // Cannot happen for a planned draw; refuse rather than store a broken one.
    d.nodes.clear();
    return d;
  }
  if (matches == 0) {
    // A loser's place names its match in 10 bits: more matches cannot be told apart.
    d.nodes.clear();
    d.messages.push_back(kTooManyEntriesMessage);
    return d;
  }
  finish_draw(d, kind, e, seeds, count, matches);
  if (sections) *sections = std::move(plan);
  return d;
}

DrawOutcome compass_engine(const DrawInput& in) {
  return knockout_outcome(
      draw_sections(in.list, DrawKind::kCompass, in.extra, in.seed_mode, in.rng), in.event);
}

DrawOutcome kel_engine(const DrawInput& in) {
  return knockout_outcome(draw_sections(in.list, DrawKind::kKel, in.extra, in.seed_mode, in.rng),
                          in.event);
}

}  // namespace kv

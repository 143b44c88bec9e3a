// Test support for draw sheets: knockout trees built by hand with players
// and venues from small tables, and a print job on the fake device with a
// printer definition file from the examples.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/settings.h"
#include "data/draw_node.h"
#include "data/values.h"
#include "print/draw_sheet.h"
#include "print/printer.h"
#include "support/fake_printer.h"

namespace kv::test {

// Players 1..: surname, given name, state.
inline const std::vector<SheetPlayer>& sheet_players() {
  static const std::vector<SheetPlayer> players = [] {
    static const char* surnames[] = {"Adams", "Baker", "Clark", "Dunn",  "Evans", "Fox",
                                     "Green", "Hill",  "Irwin", "Jones", "King",  "Lee",
                                     "Moore", "Nash",  "Owen",  "Price", "Quinn", "Reid",
                                     "Smith", "Todd",  "Upton", "Vance", "Walsh", "Young"};
    static const char* given[] = {"Ann", "Bob", "Cy", "Di", "Ed", "Flo", "Gus", "Hal"};
    std::vector<SheetPlayer> v;
    for (int i = 0; i < 512; ++i) {
      std::string s = surnames[i % 24];
      if (i >= 24) s += std::to_string(i / 24);
      v.push_back({s, given[i % 8], i % 2 ? "NSW" : "VIC"});
    }
    return v;
  }();
  return players;
}

inline bool table_player(int n, SheetPlayer& out) {
  if (n < 1 || n > static_cast<int>(sheet_players().size())) return false;
  out = sheet_players()[static_cast<size_t>(n - 1)];
  return true;
}

inline bool table_venue(int n, std::string& abbrev) {
  if (n != 1) return false;
  abbrev = "PARK";
  return true;
}

// Name order; players not in the table come last.
inline int table_order(int a, int b) {
  SheetPlayer pa, pb;
  const bool ka = table_player(a, pa), kb = table_player(b, pb);
  if (!ka || !kb) return int(ka) - int(kb) == 0 ? 0 : (ka ? -1 : 1);
  return pa.surname.compare(pb.surname);
}

inline SheetLookup table_lookup() {
  return SheetLookup{table_player, table_venue, table_order};
}

// A full knockout tree of `lines` first-round lines holding players
// 1..lines in order (the first `seeds` of them seeded 1, 2, ...), matches
// numbered from the final (1) level by level, each level from its last
// node to its first.
inline std::vector<DrawNode> full_tree(int lines, int seeds = 0) {
  std::vector<DrawNode> t(static_cast<size_t>(2 * lines - 1));
  for (size_t i = 0; i < t.size(); ++i) t[i].position = static_cast<int16_t>(i);
  int match = 1;
  for (int first = 0, width = 1; first < lines - 1; first += width, width *= 2)
    for (int i = first + width - 1; i >= first; --i)
      t[static_cast<size_t>(i)].match = int16_t(match++);
  for (int k = 0; k < lines; ++k) {
    DrawNode& leaf = t[static_cast<size_t>(lines - 1 + k)];
    leaf.player = static_cast<int16_t>(k + 1);
    leaf.state = kNodePlaced;
    if (k < seeds) leaf.seed = static_cast<uint8_t>(k + 1);
  }
  return t;
}

// Records a result: the winner (child 0 upper, 1 lower) stands in the match
// node.
inline void decide(std::vector<DrawNode>& t, int node, int winner_child,
                   std::vector<uint8_t> sets) {
  DrawNode& m = t[static_cast<size_t>(node)];
  const DrawNode& w = t[static_cast<size_t>(2 * node + 1 + winner_child)];
  m.player = w.player;
  m.partner = w.partner;
  m.state |= kNodePlayed;
  for (size_t i = 0; i < sets.size() && i < m.result.size(); ++i) m.result[i] = sets[i];
}

inline void schedule(std::vector<DrawNode>& t, int node, int venue, PackedTime time,
                     PackedDate date) {
  DrawNode& m = t[static_cast<size_t>(node)];
  m.venue = static_cast<int16_t>(venue);
  m.time = time;
  m.date = date;
}

inline SheetEvent sheet_event(int number = 3, bool doubles = false) {
  SheetEvent e;
  e.tournament = "Club Championships";
  e.number = number;
  e.doubles = doubles;
  e.name1 = doubles ? "Open Doubles" : "Open Singles";
  e.name2 = "Under 18";
  return e;
}

// Reads a printer definition file of the examples into the settings.
inline void use_definition(const std::string& name) {
  ASSERT_EQ(read_config(std::string(KV_SOURCE_DIR) + "/examples/" + name, printer_keywords(),
                        kReportStream),
            0);
}

// Runs print with a job on the fake device (file line ends); the bytes.
template <typename Print>
std::string printed(Print print) {
  FakePrinterLog log;
  EXPECT_EQ(
      printer_start_on(std::make_unique<FakePrinter>(log), "FILE.001", PrinterLineEnds::kFile), 0);
  print();
  EXPECT_TRUE(printer_stop(0));
  return log.bytes;
}

// The lines of a text (split at line feeds, the first before the first
// line feed included).
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '\n')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

}  // namespace kv::test

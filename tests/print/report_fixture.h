// Test support for the printed lists: a small tournament in a fresh data
// folder (players at home and visiting, a singles event with seeds, a
// doubles event, a drawn event with a FIC), print jobs on the fake device,
// and golden files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/settings.h"
#include "data/data_files.h"
#include "data/event_file.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "print/golden.h"
#include "print/printer.h"
#include "print/sheet_support.h"
#include "support/draws.h"
#include "support/fake_printer.h"
#include "support/session.h"

namespace kv::test {

// The device of the jobs the reports start.
inline FakePrinterLog*& report_log() {
  static FakePrinterLog* log = nullptr;
  return log;
}
inline int start_on_fake() {
  return printer_start_on(std::make_unique<FakePrinter>(*report_log()), "FILE.001",
                          PrinterLineEnds::kFile);
}

inline int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class ReportTest : public SessionTest {
 protected:
  ReportTest() {
    use_definition("GENERIC.PDF");
    report_log() = &log;
  }
  // Creates the data files (unless a session has them open) and makes an
  // empty tournament 1 current.
  static void open_tournament() {
    if (!tourn_is_open()) {
      EXPECT_TRUE(data_files_create());
      EXPECT_TRUE(data_files_open());
    }
    TournamentRecord r;
    r.number = 1;
    std::strcpy(r.title, "Club Championships");
    std::strcpy(r.state, "VIC");
    r.start_date = make_date(26, 1, 10);
    EXPECT_EQ(tourn_add(r), 1);
    EXPECT_TRUE(tourn_make_current(*tourn_get(1)));
    EXPECT_TRUE(venue_open(1));
    EXPECT_TRUE(event_load_all());
  }
  ~ReportTest() override { report_log() = nullptr; }

  static int add_player(const char* surname, const char* given, const char* state = "VIC",
                        uint32_t id = 0) {
    PlayerRecord p;
    std::strcpy(p.sname, surname);
    std::strcpy(p.gname, given);
    std::strcpy(p.state, state);
    std::memcpy(p.sex, "M", 1);
    p.player_id = id;
    const int n = player_add(p);
    EXPECT_GT(n, 0) << surname;
    return n;
  }

  static void add_event(int n, const char* type, const char* name1, const char* name2,
                        const char* abbrev) {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    std::memcpy(e.type, type, 1);
    std::memcpy(e.sex, "M", 1);
    std::strcpy(e.name1, name1);
    std::strcpy(e.name2, name2);
    std::strcpy(e.abbrev, abbrev);
    ASSERT_TRUE(event_add(e));
  }

  // Gives the entries of the players listed (either player of a pair) the
  // seeds 1, 2, ... of an undrawn event.
  static void seed(int n, const std::vector<int>& players) {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    ASSERT_TRUE(event_get(e));
    DrawData d;
    ASSERT_TRUE(event_load_draw(e, d));
    for (int i = 0; i < d.main_count; ++i) {
      auto rec = std::span(d.main).subspan(size_t(i) * kEntryRecordSize).first<kEntryRecordSize>();
      EntryRecord r = decode_entry(rec);
      for (size_t k = 0; k < players.size(); ++k)
        if (r.player == players[k] || r.partner == players[k]) r.seed = static_cast<int16_t>(k + 1);
      encode_entry(r, rec);
    }
    e.seeds = static_cast<int16_t>(players.size());
    ASSERT_TRUE(event_save_draw(e, d));
  }

  // Event 1: 20 singles entries, three seeded, two visitors and one player
  // without a state. Event 2: three doubles pairs, one seeded. Event 3: an
  // eight-line TA draw with a FIC.
  void make_tournament() {
    add_event(1, "S", "Men's Singles", "Open", "MS");
    static const char* names[] = {"Walsh", "Baker", "Moore", "Evans", "Adams", "Young", "Clark",
                                  "Price", "Irwin", "Lee",   "Fox",   "Todd",  "Nash",  "Hill",
                                  "Dunn",  "Vance", "Green", "Owen",  "Reid",  "Smith"};
    for (int i = 0; i < 20; ++i) {
      const char* state = i == 3 ? "NSW" : i == 7 ? "QLD" : i == 11 ? "" : "VIC";
      single.push_back(add_player(names[i], i % 2 ? "Bob" : "Ann", state,
                                  i % 4 == 0 ? 0 : 1000 + static_cast<uint32_t>(i)));
      ASSERT_EQ(event_add_entry(1, single.back(), 0), AppError::kOk);
    }
    seed(1, {single[0], single[1], single[2]});
    add_event(2, "D", "Men's Doubles", "Open", "MD");
    ASSERT_EQ(event_add_entry(2, single[4], single[0]), AppError::kOk);   // Adams, Walsh
    ASSERT_EQ(event_add_entry(2, single[13], single[6]), AppError::kOk);  // Hill, Clark
    ASSERT_EQ(event_add_entry(2, single[9], single[16]), AppError::kOk);  // Lee, Green
    seed(2, {single[13]});
    add_event(3, "S", "Boys Singles", "Under 14", "BS14");
    for (int i = 0; i < 8; ++i) {
      static const char* boys[] = {"Kerr", "Gray", "Pike", "Mann", "Holt", "Ward", "Bell", "Cole"};
      const int p = add_player(boys[i], "Sam", i == 2 ? "SA" : "VIC", 2000 + i);
      ASSERT_EQ(event_add_entry(3, p, 0), AppError::kOk);
    }
    ASSERT_FALSE(draw_event_ta(3).empty());
    add_fic(3);
  }

  // The bytes a report printed.
  template <typename Print>
  std::string report(Print print) {
    log = FakePrinterLog{};
    print();
    EXPECT_FALSE(printer_active());
    return log.bytes;
  }

  FakePrinterLog log;
  std::vector<int> single;
};

}  // namespace kv::test

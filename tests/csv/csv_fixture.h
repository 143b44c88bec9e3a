// A data folder for the spreadsheet imports, with today in June 2026 (for
// the birth dates) and helpers to import a file's bytes and read the
// register back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv/csv_import.h"
#include "data/check.h"
#include "data/tourn_fixture.h"

namespace kv::test {

class CsvFixture : public TournFixture {
 protected:
  // 15 June 2026, noon UTC.
  static constexpr int64_t kToday = 1781524800;

  CsvFixture() { clock_.advance((kToday - 915148800) * 1000); }

  void SetUp() override { open_data(); }

  ImportReport import(const std::string& bytes, ImportOptions options = {}) {
    return csv_import(bytes, options);
  }
  static ImportOptions players(bool update = false, bool dry_run = false) {
    ImportOptions o;
    o.update = update;
    o.dry_run = dry_run;
    return o;
  }

  static std::vector<std::string> refusal_lines(const ImportReport& r) {
    std::vector<std::string> lines;
    for (const ImportRefusal& x : r.refusals) lines.push_back(import_refusal_line(x));
    return lines;
  }

  int add(const char* surname, const char* given, const char* sex, PackedDate born = 0,
          uint32_t id = 0) {
    PlayerRecord p;
    set_text(p.sname, surname);
    set_text(p.gname, given);
    set_text(p.sex, sex);
    p.born = born;
    p.player_id = id;
    const int n = player_add(p);
    EXPECT_GT(n, 0) << surname;
    return n;
  }

  // The number of the player with that key, or 0.
  static int find(const char* surname, const char* given, PackedDate born, const char* sex) {
    PlayerRecord key;
    set_text(key.sname, surname);
    set_text(key.gname, given);
    key.born = born;
    set_text(key.sex, sex);
    return player_find(key);
  }

  // Every player found by its key, with the key cache and without it, and
  // the folder sound to the checker: the cache and the index are exact.
  void expect_register_exact() {
    for (const bool cached : {true, false}) {
      player_use_key_cache(cached);
      for (const IndexEntry& e : player_index()) {
        const PlayerRecord p = player(e.number);
        EXPECT_EQ(player_find(p), e.number) << "player " << e.number << (cached ? "" : " uncached");
      }
    }
    player_use_key_cache(true);
    const CheckResult r = check_data_folder(dir_.str());
    EXPECT_TRUE(r.sound()) << (r.findings.empty() ? r.failure : check_finding_line(r.findings[0]));
  }
};

}  // namespace kv::test

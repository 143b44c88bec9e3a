// Player selections over a full player file (30000 players), each beside
// sqlite3 running the same selection and order over the same rows, stored
// in a database file in the same folder. The reference is given what a
// query planner needs to be at its best: an index in name order as the
// player file has, and one on each column a query filters and sorts by in
// the order the query uses them; substrings are matched with LIKE. Both
// answers are compared once before timing.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "data/file_error.h"
#include "data/file_header.h"
#include "data/player_file.h"
#include "platform/headless.h"
#include "query/select_players.h"
#include "ui/screen.h"

namespace kv {
namespace {

using Raw = std::vector<uint8_t>;

void put_file(const std::string& path, const Raw& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Players of mixed names, states, dates and postcodes from a fixed generator.
std::vector<PlayerRecord> make_players(int n) {
  static const char* kStates[] = {"NSW", "VIC", "QLD", "WA", "SA", "TAS", "ACT", "NT"};
  // The seed starts afresh on each call, so every call returns the same players. The look-up
  // benchmarks rely on this: they rebuild the list and expect it to match the files on disk.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    // A linear congruential step that wraps at 32 bits. The low 8 bits are dropped because in such
    // a generator they repeat after short cycles.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  std::vector<PlayerRecord> out(static_cast<size_t>(n));
  for (int k = 1; k <= n; ++k) {
    PlayerRecord& p = out[static_cast<size_t>(k - 1)];
    p.rec_no = static_cast<int16_t>(k);
    char name[12];
    // Three to nine letters, which with the closing zero fit in the 12 bytes.
    const uint32_t len = 3 + next(7);
    for (uint32_t i = 0; i < len; ++i) {
      const char c = static_cast<char>('a' + next(26));
      name[i] = i == 0 ? static_cast<char>(c - 'a' + 'A') : c;
    }
    name[len] = 0;
    set_text(p.sname, name);
    char given[8];
    // The number makes each given name unique, so no two players tie on their names and a look-up
    // by key has one right answer.
    std::snprintf(given, sizeof given, "G%05d", k);
    set_text(p.gname, given);
    set_text(p.sex, k % 2 == 0 ? "F" : "M");
    // Days stop at 28 so that the date exists in every month.
    p.born = make_date(static_cast<int>(40 + next(60)), static_cast<int>(1 + next(12)),
                       static_cast<int>(1 + next(28)));
    set_text(p.addr1, "12 Long Street");
    set_text(p.addr2, "Somewhere");
    set_text(p.state, kStates[next(8)]);
    p.pcode = static_cast<int16_t>(800 + next(7200));
    p.player_id = next(9999999);
  }
  return out;
}

struct Folder {
  std::string dir;
  VirtualClock clock{1700000000};
  HeadlessTerminal term{clock};
  SeededRandom random{1};
  sqlite3* db = nullptr;

  Folder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv_qbench_XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs the string's own writable
    // buffer.
    dir = ::mkdtemp(tmpl.data());
    set_host(Host{&term, &clock, &random});
    screen_start();
    set_data_message_sink([](std::string_view text) {
      std::fprintf(stderr, "unexpected message: %.*s\n", static_cast<int>(text.size()),
                   text.data());
    });
    const std::vector<PlayerRecord> players = make_players(kPlayerCapacity);
    write_player_files(players);
    write_database(players);
  }
  // The database is closed before its file is removed with the folder. The error code form of
  // remove_all reports a failure without throwing, which a destructor must not do.
  ~Folder() {
    sqlite3_close(db);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Writes the records in number order and an index of 16-bit record numbers in key order. Both
  // headers carry the same count, which has to fit in an int16_t.
  void write_player_files(const std::vector<PlayerRecord>& players) {
    const int n = static_cast<int>(players.size());
    Raw dta(kFileHeaderSize + players.size() * kPlayerRecordSize, 0);
    // Room for one entry more than there are players; the extra one stays zero.
    Raw ndx(kFileHeaderSize + (players.size() + 1) * 2, 0);
    FileHeader hd = make_header(kMagicData, "PD", kPlayerRecordSize);
    FileHeader hn = make_header(kMagicIndex, "PN", 2);
    hd.slots = hn.slots = hd.live = hn.live = static_cast<int16_t>(n);
    encode_header(hd, dta);
    encode_header(hn, ndx);
    // Positions in `players`, counted from 0, are sorted rather than the records, whose place in
    // the data file follows their number. If players[4] has the lowest key, order[0] is 4 and the
    // first index entry is written as 5.
    std::vector<int> order(players.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      return player_key_compare(players[static_cast<size_t>(a)], players[static_cast<size_t>(b)]) <
             0;
    });
    for (int k = 1; k <= n; ++k) {
      encode_player(players[static_cast<size_t>(k - 1)],
                    Bytes(dta).subspan(static_cast<size_t>(slot_offset(k, kPlayerRecordSize)),
                                       kPlayerRecordSize));
    }
    for (size_t i = 0; i < order.size(); ++i) {
      put_u16le(ndx, kFileHeaderSize + i * 2, static_cast<uint16_t>(order[i] + 1));
    }
    put_file(dir + "/PLAYER.DTA", dta);
    put_file(dir + "/PLAYER.NDX", ndx);
  }

  void write_database(const std::vector<PlayerRecord>& players) {
    sqlite3_open((dir + "/players.db").c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE players(number INTEGER PRIMARY KEY, sname TEXT, gname TEXT, "
                 "born INTEGER, sex TEXT, addr1 TEXT, addr2 TEXT, addr3 TEXT, state TEXT, "
                 "pcode INTEGER, idno INTEGER);"
                 "CREATE INDEX names ON players(sname COLLATE NOCASE, gname COLLATE NOCASE, "
                 "born, sex COLLATE NOCASE);"
                 // The state filter with the postcode order and its name-order ties.
                 "CREATE INDEX state_pcode ON players(state COLLATE NOCASE, pcode DESC, "
                 "sname COLLATE NOCASE, gname COLLATE NOCASE, born, sex COLLATE NOCASE);"
                 // The state filter with a birth range, for a name-order answer.
                 "CREATE INDEX state_born ON players(state COLLATE NOCASE, born);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* put = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO players VALUES(?,?,?,?,?,?,?,?,?,?,?)", -1, &put, nullptr);
    for (const PlayerRecord& p : players) {
      sqlite3_bind_int(put, 1, p.rec_no);
      sqlite3_bind_text(put, 2, p.sname, -1, SQLITE_STATIC);
      sqlite3_bind_text(put, 3, p.gname, -1, SQLITE_STATIC);
      sqlite3_bind_int(put, 4, p.born);
      sqlite3_bind_text(put, 5, p.sex, -1, SQLITE_STATIC);
      sqlite3_bind_text(put, 6, p.addr1, -1, SQLITE_STATIC);
      sqlite3_bind_text(put, 7, p.addr2, -1, SQLITE_STATIC);
      sqlite3_bind_text(put, 8, p.addr3, -1, SQLITE_STATIC);
      sqlite3_bind_text(put, 9, p.state, -1, SQLITE_STATIC);
      sqlite3_bind_int(put, 10, static_cast<uint16_t>(p.pcode));
      sqlite3_bind_int64(put, 11, static_cast<int32_t>(p.player_id));
      sqlite3_step(put);
      sqlite3_reset(put);
    }
    sqlite3_finalize(put);
    sqlite3_exec(db, "COMMIT; ANALYZE;", nullptr, nullptr, nullptr);
  }
};

// Built on the first call and kept until the program exits, so the cost of writing the files and
// the database is paid once, outside the timed loops.
Folder& folder() {
  static Folder f;
  return f;
}

// Opens this folder's player pair (another benchmark may have left its own
// open); false when it cannot be opened.
bool open_players() {
  if (player_is_open() && player_dir() == folder().dir) return true;
  player_close();
  return player_open(folder().dir);
}

// Runs a prepared statement to its end and collects the first column in row order. Any result but
// a row ends the loop, an error too, which then shows as a short list. The reset leaves the
// statement ready for the next run.
std::vector<int> sqlite_numbers(sqlite3_stmt* st) {
  std::vector<int> out;
  while (sqlite3_step(st) == SQLITE_ROW) out.push_back(sqlite3_column_int(st, 0));
  sqlite3_reset(st);
  return out;
}

struct Pair {
  const char* query;
  const char* sql;
  const char* index;  // the index sqlite3 is to answer through
  bool index_orders;  // and which gives the order, with no sort of its own
};

// The plan sqlite3 takes for a statement: the detail of each step, one a line.
std::string query_plan(sqlite3* db, const char* sql) {
  const std::string explain = std::string("EXPLAIN QUERY PLAN ") + sql;
  sqlite3_stmt* st = nullptr;
  std::string plan;
  if (sqlite3_prepare_v2(db, explain.c_str(), -1, &st, nullptr) != SQLITE_OK) return plan;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* detail = sqlite3_column_text(st, 3);
    plan += detail != nullptr ? reinterpret_cast<const char*>(detail) : "";
    plan += '\n';
  }
  sqlite3_finalize(st);
  return plan;
}

// Empty when sqlite3 answers the pair as it is meant to: through its index
// (searched, or scanned in its order), and without a sort of its own where
// the index gives the order; else what it does instead.
std::string plan_problem(sqlite3* db, const Pair& pair) {
  const std::string plan = query_plan(db, pair.sql);
  const std::string name = pair.index;
  const bool through = plan.find("USING INDEX " + name + " ") != std::string::npos ||
                       plan.find("USING INDEX " + name + "\n") != std::string::npos ||
                       plan.find("USING COVERING INDEX " + name) != std::string::npos;
  const bool sorts = plan.find("TEMP B-TREE FOR ORDER BY") != std::string::npos;
  if (through && (!pair.index_orders || !sorts)) return {};
  return "sqlite3 does not answer through index " + name + ": " + plan;
}

// The second sort has ties in postcode: both sides break them in name order.
// LIKE is sqlite's case-blind substring match (over ASCII, as the names are).
const Pair kPairs[] = {
    {"SELECT SURNAME IN \"AB\" SORT SURNAME GIVNAME",
     "SELECT number FROM players WHERE sname LIKE '%AB%' "
     "ORDER BY sname COLLATE NOCASE, gname COLLATE NOCASE",
     "names", true},
    {"SELECT STATE = NSW & BORN >= 1-1-70 SORT PCODE DESC",
     "SELECT number FROM players WHERE state = 'NSW' COLLATE NOCASE AND born >= 35873 "
     "ORDER BY pcode DESC, sname COLLATE NOCASE, gname COLLATE NOCASE, born, sex COLLATE NOCASE",
     "state_pcode", true},
    // A state and a year of birth, answered in name order (the default).
    {"SELECT STATE = VIC & BORN >= 1-1-80 & BORN < 1-1-81",
     "SELECT number FROM players WHERE state = 'VIC' COLLATE NOCASE AND born >= 40993 "
     "AND born < 41505 "
     "ORDER BY sname COLLATE NOCASE, gname COLLATE NOCASE, born, sex COLLATE NOCASE",
     "state_born", false},
};

void BM_Query(benchmark::State& state) {
  if (!open_players()) return state.SkipWithError("the player files cannot be opened");
  const Pair& pair = kPairs[state.range(0)];
  const std::vector<std::string> lines = {pair.query};
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(folder().db, pair.sql, -1, &st, nullptr);
  if (select_players(lines).status != 0) state.SkipWithError("query failed");
  const std::vector<int> ours(selected_players().begin(), selected_players().end());
  if (ours != sqlite_numbers(st)) state.SkipWithError("the answers differ");
  for (auto _ : state) {
    benchmark::DoNotOptimize(select_players(lines).status);
  }
  state.counters["players"] = static_cast<double>(ours.size());
  sqlite3_finalize(st);
  drop_selection();
}
BENCHMARK(BM_Query)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_QuerySqlite(benchmark::State& state) {
  if (!open_players()) return state.SkipWithError("the player files cannot be opened");
  const Pair& pair = kPairs[state.range(0)];
  if (const std::string problem = plan_problem(folder().db, pair); !problem.empty()) {
    return state.SkipWithError(problem.c_str());
  }
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(folder().db, pair.sql, -1, &st, nullptr);
  size_t rows = 0;
  for (auto _ : state) {
    rows = sqlite_numbers(st).size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["players"] = static_cast<double>(rows);
  sqlite3_finalize(st);
}
BENCHMARK(BM_QuerySqlite)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The first selection on the player columns after the files are opened,
// which reads the columns from the player file first (the opening itself
// is not timed).
void BM_QueryFirstAfterOpen(benchmark::State& state) {
  if (!open_players()) return state.SkipWithError("the player files cannot be opened");
  const std::vector<std::string> lines = {kPairs[2].query};
  for (auto _ : state) {
    state.PauseTiming();
    player_close();
    if (!player_open(folder().dir)) state.SkipWithError("the player files cannot be opened");
    state.ResumeTiming();
    benchmark::DoNotOptimize(select_players(lines).status);
  }
  drop_selection();
}
BENCHMARK(BM_QueryFirstAfterOpen)->Unit(benchmark::kMillisecond);

// A player looked up by its whole key, beside sqlite3 looking up the same
// row through its index on the names (its statement prepared once, as a
// look-up loop would keep it).
void BM_QueryFolderPlayerFind(benchmark::State& state) {
  if (!open_players()) return state.SkipWithError("the player files cannot be opened");
  const std::vector<PlayerRecord> players = make_players(kPlayerCapacity);
  // The first look-up after opening reads the keys; the loop times the ones after it.
  if (player_find(players[0]) != players[0].rec_no) return state.SkipWithError("not found");
  size_t k = 0;
  for (auto _ : state) {
    const PlayerRecord& p = players[k];
    if (player_find(p) != p.rec_no) state.SkipWithError("not found");
    // 7919 has no factor in common with 30000, so the walk reaches every player once before it
    // repeats, and in steps that are far apart: 0, 7919, 15838, 23757, 1676.
    k = (k + 7919) % players.size();
  }
}
BENCHMARK(BM_QueryFolderPlayerFind)->Unit(benchmark::kMicrosecond);

void BM_QueryFolderSqliteFind(benchmark::State& state) {
  if (!open_players()) return state.SkipWithError("the player files cannot be opened");
  const std::vector<PlayerRecord> players = make_players(kPlayerCapacity);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(folder().db,
                     "SELECT number FROM players WHERE sname = ?1 COLLATE NOCASE AND "
                     "gname = ?2 COLLATE NOCASE AND born = ?3 AND sex = ?4 COLLATE NOCASE",
                     -1, &st, nullptr);
  // Without an open transaction each select would take and release the file lock itself, and the
  // loop would time that too.
  sqlite3_exec(folder().db, "BEGIN", nullptr, nullptr, nullptr);  // its lock held
  size_t k = 0;
  for (auto _ : state) {
    const PlayerRecord& p = players[k];
    sqlite3_bind_text(st, 1, p.sname, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, p.gname, -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 3, p.born);
    sqlite3_bind_text(st, 4, p.sex, -1, SQLITE_STATIC);
    // Only the first row is fetched; the unique given names mean there is no second one to look
    // for.
    if (sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int(st, 0) != p.rec_no) {
      state.SkipWithError("not found");
    }
    // sqlite3 refuses new bindings on a statement that has been stepped and not reset, so this has
    // to come before the next round.
    sqlite3_reset(st);
    k = (k + 7919) % players.size();
  }
  sqlite3_exec(folder().db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(st);
}
BENCHMARK(BM_QueryFolderSqliteFind)->Unit(benchmark::kMicrosecond);

// Every player in name order, no conditions.
void BM_QueryAll(benchmark::State& state) {
  if (!open_players()) return state.SkipWithError("the player files cannot be opened");
  for (auto _ : state) {
    benchmark::DoNotOptimize(select_players({}).status);
  }
  // Dropped after the loop, so letting go of the last selection is not timed.
  drop_selection();
}
BENCHMARK(BM_QueryAll)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv

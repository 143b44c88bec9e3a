// The player and postcode files at full size: 30000 players and 10000
// localities, written once into a temporary folder with the record codecs;
// a tournament with an event of 255 entries for the entry and withdrawal
// changes, each of which goes through the journal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/app_error.h"
#include "data/check.h"
#include "data/data_files.h"
#include "data/event_file.h"
#include "data/file_error.h"
#include "data/file_header.h"
#include "data/player_file.h"
#include "data/postcode_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "full_folder.h"
#include "platform/fault_files.h"
#include "platform/headless.h"
#include "platform/history.h"
#include "platform/journal.h"

namespace kv {
namespace {

struct Folder {
  std::string dir;
  VirtualClock clock{1700000000};

  Folder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv_bench_XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    set_host(Host{nullptr, &clock, nullptr});
    set_data_message_sink([](std::string_view text) {
      std::fprintf(stderr, "unexpected message: %.*s\n", static_cast<int>(text.size()),
                   text.data());
    });
    write_full_pairs(dir);
  }
  ~Folder() {
    // The files' own state may be gone by now; only the folder is removed.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Folder& folder() {
  static Folder f;
  return f;
}

// Opens this folder's player and postcode pairs (another benchmark may have
// left its own open); false when either cannot be opened.
bool open_both() {
  const std::string& dir = folder().dir;
  if (!player_is_open() || player_dir() != dir) {
    player_close();
    if (!player_open(dir)) return false;
  }
  if (postcode_is_open() && postcode_dir() == dir) return true;
  postcode_close();
  return postcode_open(dir);
}

// Counts the reads of the timed loop through a pass-through file system and
// reports them per look-up.
class ReadCounter {
 public:
  explicit ReadCounter(benchmark::State& state) : state_(state) { set_files(&counting_); }
  ~ReadCounter() {
    set_files(nullptr);
    state_.counters["reads_per_find"] =
        static_cast<double>(counting_.calls(FileOp::kRead)) /
        static_cast<double>(std::max<benchmark::IterationCount>(state_.iterations(), 1));
  }
  ReadCounter(const ReadCounter&) = delete;
  ReadCounter& operator=(const ReadCounter&) = delete;

 private:
  benchmark::State& state_;
  FaultyFileSystem counting_;
};

PlayerRecord bench_player(int k) {
  PlayerRecord key;
  set_text(key.sname, player_name(k));
  set_text(key.gname, "Given");
  set_text(key.sex, "M");
  return key;
}

PostcodeRecord bench_locality(int k) {
  PostcodeRecord r;
  r.postcode = static_cast<int16_t>(800 + k % 9000);
  char name[16];
  std::snprintf(name, sizeof name, "PLACE%05d", k);
  set_text(r.locality, name);
  set_text(r.state, "NSW");
  return r;
}

void BM_OpenFolder(benchmark::State& state) {
  const std::string& dir = folder().dir;
  player_reset();
  postcode_reset();
  for (auto _ : state) {
    const bool ok = player_open(dir) && postcode_open(dir);
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("open failed");
    player_close();
    postcode_close();
  }
}
BENCHMARK(BM_OpenFolder)->Unit(benchmark::kMillisecond);

// The judgement of the permanent files that start-up makes before opening
// them: both pairs read whole, every index entry and record checked.
void BM_JudgePermanentFiles(benchmark::State& state) {
  const std::string& dir = folder().dir;
  for (auto _ : state) {
    const CheckResult r = check_permanent_files(dir);
    benchmark::DoNotOptimize(r.findings.size());
    if (r.players != kPlayerCapacity) state.SkipWithError("players not all judged");
  }
}
BENCHMARK(BM_JudgePermanentFiles)->Unit(benchmark::kMillisecond);

// Look-ups by key once the first look-up after opening has been made.
void BM_PlayerFind(benchmark::State& state) {
  if (!open_both()) return state.SkipWithError("the data files cannot be opened");
  if (player_find(bench_player(1)) != 1) return state.SkipWithError("not found");
  ReadCounter reads(state);
  int k = 1;
  for (auto _ : state) {
    if (player_find(bench_player(k)) != k) state.SkipWithError("not found");
    k = (k + 7919) % kPlayerCapacity + 1;
  }
}
BENCHMARK(BM_PlayerFind)->Unit(benchmark::kMicrosecond);

// The first look-up after the pair is opened (the opening is not timed, but
// its three reads are counted).
void BM_PlayerFirstFind(benchmark::State& state) {
  if (!open_both()) return state.SkipWithError("the data files cannot be opened");
  ReadCounter reads(state);
  for (auto _ : state) {
    state.PauseTiming();
    player_close();
    const bool ok = player_open(folder().dir);
    state.ResumeTiming();
    if (!ok || player_find(bench_player(7919)) != 7919) state.SkipWithError("not found");
  }
}
BENCHMARK(BM_PlayerFirstFind)->Unit(benchmark::kMicrosecond);

void BM_PlayerFindPrefix(benchmark::State& state) {
  if (!open_both()) return state.SkipWithError("the data files cannot be opened");
  if (player_find_prefix("n1") < 0) return state.SkipWithError("not found");
  ReadCounter reads(state);
  const char* prefixes[] = {"n1", "N2999", "n0", "N1234", "n29"};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(player_find_prefix(prefixes[i]));
    i = (i + 1) % std::size(prefixes);
  }
}
BENCHMARK(BM_PlayerFindPrefix)->Unit(benchmark::kMicrosecond);

void BM_PostcodeFind(benchmark::State& state) {
  if (!open_both()) return state.SkipWithError("the data files cannot be opened");
  if (postcode_find(bench_locality(1)) != 1) return state.SkipWithError("not found");
  ReadCounter reads(state);
  int k = 1;
  for (auto _ : state) {
    if (postcode_find(bench_locality(k)) != k) state.SkipWithError("not found");
    k = (k + 7919) % kPostcodeCapacity + 1;
  }
}
BENCHMARK(BM_PostcodeFind)->Unit(benchmark::kMicrosecond);

void BM_PostcodeFindPrefix(benchmark::State& state) {
  if (!open_both()) return state.SkipWithError("the data files cannot be opened");
  if (postcode_find_prefix("place0123") < 0) return state.SkipWithError("not found");
  ReadCounter reads(state);
  for (auto _ : state) benchmark::DoNotOptimize(postcode_find_prefix("place0123"));
}
BENCHMARK(BM_PostcodeFindPrefix)->Unit(benchmark::kMicrosecond);

// The state of a postcode, as the player screen asks when a postcode is typed.
void BM_PostcodeState(benchmark::State& state) {
  if (!open_both()) return state.SkipWithError("the data files cannot be opened");
  if (postcode_state(800) != "NSW") return state.SkipWithError("wrong state");
  ReadCounter reads(state);
  int code = 800;
  for (auto _ : state) {
    benchmark::DoNotOptimize(postcode_state(code));
    code = code == 9799 ? 800 : code + 1;
  }
}
BENCHMARK(BM_PostcodeState)->Unit(benchmark::kMicrosecond);

// At 29999 live players: adds the one missing player back (the delete that
// makes room is not timed).
void BM_PlayerAddAtFullSize(benchmark::State& state) {
  if (!open_both()) return state.SkipWithError("the data files cannot be opened");
  int k = 15000;
  for (auto _ : state) {
    state.PauseTiming();
    PlayerRecord p = *player_get(k);
    if (player_delete(p) == 0) {
      state.SkipWithError("player_delete failed");
      break;
    }
    set_text(p.sname, player_name(k));
    set_text(p.gname, "Given");
    set_text(p.sex, "M");
    state.ResumeTiming();
    if (player_add(p) <= 0) state.SkipWithError("add failed");
  }
}
BENCHMARK(BM_PlayerAddAtFullSize)->Unit(benchmark::kMillisecond);

// At 30000 live players: deletes one (the add that refills is not timed).
void BM_PlayerDeleteAtFullSize(benchmark::State& state) {
  if (!open_both()) return state.SkipWithError("the data files cannot be opened");
  int k = 15000;
  for (auto _ : state) {
    PlayerRecord p = *player_get(k);
    if (player_delete(p) <= 0) state.SkipWithError("delete failed");
    state.PauseTiming();
    set_text(p.sname, player_name(k));
    set_text(p.gname, "Given");
    set_text(p.sex, "M");
    k = player_add(p);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlayerDeleteAtFullSize)->Unit(benchmark::kMillisecond);

int g_directory_syncs = 0;
bool counting_directory_sync(const std::string& dir) {
  ++g_directory_syncs;
  return sync_directory(dir);
}

// Opens the whole folder with tournament 1 current, its singles event 1
// holding players 1..255.
bool open_tournament() {
  static bool made = false;
  if (made && tourn_current() == 1) return true;
  if (player_is_open()) player_close();
  if (postcode_is_open()) postcode_close();
  set_data_dir(folder().dir);
  if (!made && !tourn_create()) return false;
  if (!data_files_open()) return false;
  if (!made) {
    TournamentRecord t;
    t.number = 1;
    set_text(t.title, "Bench Open");
    if (tourn_add(t) != 1) return false;
  }
  const auto t = tourn_get(1);
  if (!t || !tourn_make_current(*t) || !venue_open(1) || !event_load_all()) return false;
  if (!made) {
    EventRecord e;
    e.number = 1;
    set_text(e.type, "S");
    set_text(e.sex, "M");
    set_text(e.name1, "Singles");
    if (!event_add(e)) return false;
    for (int k = 1; k <= 255; ++k) {
      if (event_add_entry(1, k, 0) != AppError::kOk) return false;
    }
  }
  made = true;
  return true;
}

// Counts the syncs of files and of directories under the journal.
struct SyncCount {
  FaultyFileSystem counting;
  SyncCount() {
    set_files(&counting);
    g_directory_syncs = 0;
    set_directory_sync(counting_directory_sync);
  }
  ~SyncCount() {
    set_directory_sync(nullptr);
    set_files(nullptr);
  }
};

// The 256th entry of the event (its withdrawal, not timed, makes room again).
void BM_EntryWithJournal(benchmark::State& state) {
  if (!open_tournament()) return state.SkipWithError("no tournament");
  SyncCount syncs;
  for (auto _ : state) {
    if (event_add_entry(1, 256, 0) != AppError::kOk) state.SkipWithError("entry failed");
    state.PauseTiming();
    if (event_withdraw_entry(1, 256) != AppError::kOk) state.SkipWithError("withdrawal failed");
    state.ResumeTiming();
  }
  // The syncs of one entry, counted alone.
  syncs.counting.clear();
  g_directory_syncs = 0;
  if (event_add_entry(1, 256, 0) != AppError::kOk) state.SkipWithError("entry failed");
  state.counters["fsyncs_per_op"] = syncs.counting.calls(FileOp::kCommit);
  state.counters["dir_syncs_per_op"] = g_directory_syncs;
  if (event_withdraw_entry(1, 256) != AppError::kOk) state.SkipWithError("withdrawal failed");
}
BENCHMARK(BM_EntryWithJournal)->Unit(benchmark::kMillisecond);

// Withdraws the first of 256 entries (the last moves into its place); the
// entry that refills the list is not timed.
void BM_WithdrawalWithJournal(benchmark::State& state) {
  if (!open_tournament()) return state.SkipWithError("no tournament");
  SyncCount syncs;
  if (event_add_entry(1, 256, 0) != AppError::kOk) return state.SkipWithError("entry failed");
  int k = 1;
  for (auto _ : state) {
    if (event_withdraw_entry(1, k) != AppError::kOk) state.SkipWithError("withdrawal failed");
    state.PauseTiming();
    if (event_add_entry(1, k, 0) != AppError::kOk) state.SkipWithError("entry failed");
    k = k % 255 + 1;
    state.ResumeTiming();
  }
  syncs.counting.clear();
  g_directory_syncs = 0;
  if (event_withdraw_entry(1, k) != AppError::kOk) state.SkipWithError("withdrawal failed");
  state.counters["fsyncs_per_op"] = syncs.counting.calls(FileOp::kCommit);
  state.counters["dir_syncs_per_op"] = g_directory_syncs;
  if (event_add_entry(1, k, 0) != AppError::kOk) state.SkipWithError("entry failed");
  if (event_withdraw_entry(1, 256) != AppError::kOk) state.SkipWithError("withdrawal failed");
}
BENCHMARK(BM_WithdrawalWithJournal)->Unit(benchmark::kMillisecond);

// The history at full size: KV.HST filled to within 64 KiB of its limit with
// entries of about 4 KiB each (as the journal's history writes them), so the
// changes timed append to a full file and, now and then, drop the oldest
// half. The first change judges the entries once and is not timed.
bool fill_history() {
  HistoryEntry e;
  e.time_ms = 1700000000000;
  e.line = "Filler";
  HistoryFile f;
  f.name = "T01/E01.DTA";
  f.length_before = f.length_after = 4096;
  HistoryRange r;
  r.offset = 256;
  r.before.assign(2000, 0x11);
  r.after.assign(2000, 0x22);
  f.ranges.push_back(r);
  e.files.push_back(f);
  const std::vector<uint8_t> one = encode_history_entry(e);
  const size_t count = size_t(kHistoryLimit - 65536 - int64_t(kHistoryHeadSize)) / one.size();
  std::vector<uint8_t> file(kHistoryHeadSize, 0);
  std::memcpy(file.data(), "KVHISTRY", 8);
  const uint32_t end = uint32_t(kHistoryHeadSize + count * one.size());
  const uint32_t head[] = {1, uint32_t(count), uint32_t(count), end, end};
  for (size_t i = 0; i < 5; ++i)
    for (int b = 0; b < 4; ++b) file[8 + 4 * i + size_t(b)] = uint8_t(head[i] >> (8 * b));
  const uint32_t crc = crc32_of(file.data(), 28);
  for (int b = 0; b < 4; ++b) file[28 + size_t(b)] = uint8_t(crc >> (8 * b));
  file.reserve(end);
  for (size_t i = 0; i < count; ++i) file.insert(file.end(), one.begin(), one.end());
  put_file(join_path(folder().dir, kHistoryName), file);
  return true;
}

struct WithHistory {
  WithHistory() { history_install(); }
  ~WithHistory() { history_uninstall(); }
};

// BM_EntryWithJournal with the history installed and full.
void BM_EntryWithHistory(benchmark::State& state) {
  if (!open_tournament() || !fill_history()) return state.SkipWithError("no tournament");
  WithHistory history;
  SyncCount syncs;
  // The first change judges the history once.
  if (event_add_entry(1, 256, 0) != AppError::kOk || event_withdraw_entry(1, 256) != AppError::kOk)
    return state.SkipWithError("entry failed");
  for (auto _ : state) {
    if (event_add_entry(1, 256, 0) != AppError::kOk) state.SkipWithError("entry failed");
    state.PauseTiming();
    if (event_withdraw_entry(1, 256) != AppError::kOk) state.SkipWithError("withdrawal failed");
    state.ResumeTiming();
  }
  syncs.counting.clear();
  g_directory_syncs = 0;
  if (event_add_entry(1, 256, 0) != AppError::kOk) state.SkipWithError("entry failed");
  state.counters["fsyncs_per_op"] = syncs.counting.calls(FileOp::kCommit);
  state.counters["dir_syncs_per_op"] = g_directory_syncs;
  if (event_withdraw_entry(1, 256) != AppError::kOk) state.SkipWithError("withdrawal failed");
  std::error_code ec;
  state.counters["history_bytes"] =
      double(std::filesystem::file_size(join_path(folder().dir, kHistoryName), ec));
}
BENCHMARK(BM_EntryWithHistory)->Unit(benchmark::kMillisecond);

// BM_WithdrawalWithJournal with the history installed and full.
void BM_WithdrawalWithHistory(benchmark::State& state) {
  if (!open_tournament() || !fill_history()) return state.SkipWithError("no tournament");
  WithHistory history;
  SyncCount syncs;
  if (event_add_entry(1, 256, 0) != AppError::kOk) return state.SkipWithError("entry failed");
  int k = 1;
  for (auto _ : state) {
    if (event_withdraw_entry(1, k) != AppError::kOk) state.SkipWithError("withdrawal failed");
    state.PauseTiming();
    if (event_add_entry(1, k, 0) != AppError::kOk) state.SkipWithError("entry failed");
    k = k % 255 + 1;
    state.ResumeTiming();
  }
  syncs.counting.clear();
  g_directory_syncs = 0;
  if (event_withdraw_entry(1, k) != AppError::kOk) state.SkipWithError("withdrawal failed");
  state.counters["fsyncs_per_op"] = syncs.counting.calls(FileOp::kCommit);
  state.counters["dir_syncs_per_op"] = g_directory_syncs;
  if (event_add_entry(1, k, 0) != AppError::kOk) state.SkipWithError("entry failed");
  if (event_withdraw_entry(1, 256) != AppError::kOk) state.SkipWithError("withdrawal failed");
}
BENCHMARK(BM_WithdrawalWithHistory)->Unit(benchmark::kMillisecond);

// ---- a player add and a delete as the program makes them (the history
// installed), with what one of them costs the disk, and the references: one
// fsync of a record written, and sqlite3 in WAL mode with synchronous=FULL
// adding a row of the same size to an indexed table of 30000.

// Counts the file syncs, directory syncs and bytes written of one call.
template <typename Op>
void count_one(benchmark::State& state, SyncCount& syncs, Op op) {
  syncs.counting.clear();
  g_directory_syncs = 0;
  op();
  state.counters["fsyncs_per_op"] = syncs.counting.calls(FileOp::kCommit);
  state.counters["dir_syncs_per_op"] = g_directory_syncs;
  state.counters["bytes_per_op"] = double(syncs.counting.bytes_written());
}

void BM_PlayerAddWithHistory(benchmark::State& state) {
  if (!open_both()) return state.SkipWithError("the data files cannot be opened");
  WithHistory history;
  SyncCount syncs;
  const int k = 15000;
  auto remove_one = [&] {
    PlayerRecord p = *player_get(k);
    return player_delete(p) > 0;
  };
  auto add_back = [&] {
    PlayerRecord p = bench_player(k);
    return player_add(p) == k;
  };
  // The first change judges the history and makes the journal.
  if (!remove_one() || !add_back()) return state.SkipWithError("the first change failed");
  for (auto _ : state) {
    state.PauseTiming();
    if (!remove_one()) state.SkipWithError("player_delete failed");
    state.ResumeTiming();
    if (!add_back()) state.SkipWithError("add failed");
  }
  if (!remove_one()) return state.SkipWithError("player_delete failed");
  count_one(state, syncs, [&] {
    if (!add_back()) state.SkipWithError("add failed");
  });
}
BENCHMARK(BM_PlayerAddWithHistory)->Unit(benchmark::kMillisecond);

void BM_PlayerDeleteWithHistory(benchmark::State& state) {
  if (!open_both()) return state.SkipWithError("the data files cannot be opened");
  WithHistory history;
  SyncCount syncs;
  const int k = 15000;
  auto remove_one = [&] {
    PlayerRecord p = *player_get(k);
    return player_delete(p) > 0;
  };
  auto add_back = [&] {
    PlayerRecord p = bench_player(k);
    return player_add(p) == k;
  };
  if (!remove_one() || !add_back()) return state.SkipWithError("the first change failed");
  for (auto _ : state) {
    if (!remove_one()) state.SkipWithError("delete failed");
    state.PauseTiming();
    if (!add_back()) state.SkipWithError("add failed");
    state.ResumeTiming();
  }
  count_one(state, syncs, [&] {
    if (!remove_one()) state.SkipWithError("delete failed");
  });
  if (!add_back()) state.SkipWithError("add failed");
}
BENCHMARK(BM_PlayerDeleteWithHistory)->Unit(benchmark::kMillisecond);

// One record's bytes written in place and synced: the floor of a change
// that must be on the disk when it returns.
void BM_ReferenceOneFsync(benchmark::State& state) {
  const std::string path = join_path(folder().dir, "fsync.ref");
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return state.SkipWithError("no file");
  std::vector<uint8_t> record(kPlayerRecordSize, 0x5A);
  std::vector<uint8_t> file(16 + 30000 * record.size(), 0);
  if (::pwrite(fd, file.data(), file.size(), 0) != ssize_t(file.size()) || ::fsync(fd) != 0)
    return state.SkipWithError("no file");
  off_t at = 16;
  for (auto _ : state) {
    record[0] = uint8_t(at);
    if (::pwrite(fd, record.data(), record.size(), at) != ssize_t(record.size()) ||
        ::fsync(fd) != 0)
      state.SkipWithError("write failed");
    at = at == 16 + 29999 * off_t(record.size()) ? 16 : at + off_t(record.size());
  }
  ::close(fd);
  ::unlink(path.c_str());
}
BENCHMARK(BM_ReferenceOneFsync)->Unit(benchmark::kMillisecond);

// sqlite3, WAL, synchronous=FULL: one row (a 354-byte record, its name
// indexed) added to 30000 and taken out again; each timed statement is its
// own transaction.
void BM_ReferenceSqliteWalFull(benchmark::State& state) {
  const std::string path = join_path(folder().dir, "ref.db");
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return state.SkipWithError("no sqlite3");
  auto exec = [&](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); };
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=FULL");
  exec("CREATE TABLE p(id INTEGER PRIMARY KEY, name TEXT, rec BLOB)");
  exec("CREATE INDEX p_name ON p(name)");
  exec("BEGIN");
  sqlite3_stmt* add = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO p(id, name, rec) VALUES(?, ?, ?)", -1, &add, nullptr);
  std::vector<uint8_t> record(kPlayerRecordSize, 0x5A);
  for (int k = 1; k <= 30000; ++k) {
    const std::string name = player_name(k);
    sqlite3_bind_int(add, 1, k);
    sqlite3_bind_text(add, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(add, 3, record.data(), int(record.size()), SQLITE_STATIC);
    sqlite3_step(add);
    sqlite3_reset(add);
  }
  exec("COMMIT");
  sqlite3_stmt* del = nullptr;
  sqlite3_prepare_v2(db, "DELETE FROM p WHERE id = ?", -1, &del, nullptr);
  const std::string name = player_name(15000);
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3_bind_int(del, 1, 15000);
    sqlite3_step(del);
    sqlite3_reset(del);
    state.ResumeTiming();
    sqlite3_bind_int(add, 1, 15000);
    sqlite3_bind_text(add, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(add, 3, record.data(), int(record.size()), SQLITE_STATIC);
    if (sqlite3_step(add) != SQLITE_DONE) state.SkipWithError("insert failed");
    sqlite3_reset(add);
  }
  sqlite3_finalize(add);
  sqlite3_finalize(del);
  sqlite3_close(db);
  std::error_code ec;
  for (const char* tail : {"", "-wal", "-shm"}) std::filesystem::remove(path + tail, ec);
}
BENCHMARK(BM_ReferenceSqliteWalFull)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace kv

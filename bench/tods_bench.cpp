// Speed of the open data exchange (kvtods): a tournament of sixteen events
// of 256 entries each (an event holds no more, so no kv draw has 512 lines
// of entries), each drawn TA on 256 lines with its feed-in consolation of
// 120 places, and every match of both played (5984 matches); the
// tournament exported as a TODS document and its text, and that text
// imported as a new tournament, its players matched in the register.
// Arg 0 runs on a data folder in memory (the JSON, the codecs and the draw
// engines alone), arg 1 on a folder on disk with the journal's flushes.
// The Kvtods benchmarks time the program as the user waits for it: from
// the data files on disk to the written file, and from the file on disk to
// the change on disk (the folder locked and opened, the history kept).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/app_error.h"
#include "data/change.h"
#include "data/data_files.h"
#include "data/draw.h"
#include "data/event_file.h"
#include "data/file_error.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "draw/draw_menu.h"
#include "logic/draw_engines.h"
#include "logic/progression.h"
#include "platform/headless.h"
#include "platform/memory_files.h"
#include "platform/real_host.h"
#include "tods/kvtods.h"
#include "tods/tods_common.h"
#include "tods/tods_export.h"
#include "tods/tods_import.h"

namespace kv {
namespace {

constexpr int kEvents = 16;
constexpr int kEntries = 256;

struct Tournament {
  bool ok = false;
  std::string why;
  std::unique_ptr<MemoryFileSystem> memory;
  std::string disk;  // the same folder on disk
  std::string text;  // tournament 1 as kvtods writes it
  std::string file;  // the text on disk, outside the folder
  int matches = 0;
  ~Tournament() {
    std::error_code ignored;
    if (!disk.empty()) std::filesystem::remove_all(disk, ignored);
    if (!file.empty()) std::filesystem::remove(file, ignored);
  }
};

bool fail(Tournament& t, const std::string& why) {
  t.why = why;
  return false;
}

bool open_tournament(int n) {
  const auto r = tourn_get(n);
  return r && tourn_make_current(*r) && venue_open(n) && event_load_all();
}

bool draw_with(DrawKind kind, EventRecord& e, Random& source) {
  DrawData stored;
  if (!event_get(e) || !event_load_draw(e, stored)) return false;
  EntryListBuild list;
  if (kind != DrawKind::kFic) {
    list = build_entry_list(e, stored);
    if (!list.ok) return false;
    for (int i = 0; i < 16; ++i) list.list[size_t(i)].seed = static_cast<int16_t>(i + 1);
  }
  DrawRandom rng(source);
  const DrawOutcome d =
      draw_engine(kind)({e, list.list, kind == DrawKind::kFic ? &stored : nullptr, 0, 0, rng, {}});
  if (d.status != DrawStatus::kDrawn) return false;
  EventRecord drawn = d.event;
  if (!event_save_draw_counted(drawn, d.data(), d.change)) return false;
  e = drawn;
  return true;
}

// Every match of one part, round by round, through the progression that
// the results screen uses.
bool play(EventRecord& e, bool fic, int& matches) {
  for (;;) {
    DrawData d;
    Draw m;
    if (!event_get(e) || !event_load_draw(e, d) || !draw_decode(e, d, m)) return false;
    const std::vector<int> ready = ready_matches(m, fic, true);
    if (ready.empty()) return true;
    for (const int n : ready) {
      const MatchResult r = n % 3 ? MatchResult{6, 4, 6, 3} : MatchResult{6, 7, 7, 5, 6, 2};
      if (store_result(e, d, {fic, n}, n % 2, r).answer != ResultAnswer::kStored) return false;
      ++matches;
    }
  }
}

bool build(Tournament& t) {
  t.memory = std::make_unique<MemoryFileSystem>();
  set_files(t.memory.get());
  set_data_message_sink([](std::string_view m) {
    std::fprintf(stderr, "unexpected message: %.*s\n", static_cast<int>(m.size()), m.data());
  });
  if (!t.memory->make_dir("bench")) return fail(t, "no folder");
  set_data_dir("bench");
  if (!data_files_create() || !data_files_open()) return fail(t, "no data files");
  {
    DataChange change;
    for (int k = 1; k <= kEvents * kEntries; ++k) {
      PlayerRecord p;
      put_field(p.sname, tods_id("Player%05d", k));
      put_field(p.gname, "Given");
      put_field(p.sex, k % 2 ? "M" : "F");
      p.born = static_cast<PackedDate>((10u << 9) | (1u << 5) | 1u);
      if (player_add(p) <= 0) return fail(t, "a player could not be added");
    }
    if (!change.commit()) return fail(t, "the players could not be written");
  }
  TournamentRecord tr;
  tr.number = 1;
  put_field(tr.title, "Exchange Open");
  if (tourn_add(tr) != 1 || !open_tournament(1)) return fail(t, "no tournament");
  SeededRandom source(7);
  for (int n = 1; n <= kEvents; ++n) {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    put_field(e.type, "S");
    put_field(e.sex, "X");
    put_field(e.name1, tods_id("Event %02d", n));
    if (!event_add(e)) return fail(t, "an event could not be added");
    for (int k = 1; k <= kEntries; ++k)
      if (event_add_entry(n, (n - 1) * kEntries + k, 0) != AppError::kOk)
        return fail(t, "an entry was refused");
    e.number = static_cast<int16_t>(n);
    if (!draw_with(DrawKind::kTa, e, source) || !draw_with(DrawKind::kFic, e, source))
      return fail(t, "an event could not be drawn");
    if (!play(e, false, t.matches) || !play(e, true, t.matches))
      return fail(t, "a result could not be stored");
  }
  Json doc;
  std::string why;
  if (!tods_export(1, doc, why)) return fail(t, why);
  t.text = tods_text(doc);
  data_files_close();
  // The same folder on disk.
  std::string tmpl = (std::filesystem::temp_directory_path() / "kv_tods_bench_XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) return fail(t, "no temporary folder");
  t.disk = tmpl;
  for (const std::string& path : t.memory->list("bench")) {
    const std::string to = t.disk + "/" + path.substr(std::string("bench/").size());
    const auto bytes = t.memory->get(path);
    if (!bytes) {
      std::filesystem::create_directories(to);
      continue;
    }
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << *bytes;
    if (!out) return fail(t, "the folder could not be copied to disk");
  }
  t.file = t.disk + ".json";
  std::ofstream json(t.file, std::ios::binary | std::ios::trunc);
  json << t.text;
  if (!json) return fail(t, "the file could not be written");
  set_files(nullptr);
  data_reset();
  return true;
}

Tournament& tournament() {
  static Tournament t;
  static bool built = false;
  if (!built) {
    built = true;
    t.ok = build(t);
    set_files(nullptr);
  }
  return t;
}

// Opens the bench's folder, in memory or on disk.
bool open_folder(const Tournament& t, bool disk) {
  data_reset();
  set_files(disk ? nullptr : t.memory.get());
  set_data_dir(disk ? t.disk : "bench");
  return data_files_open();
}

void BM_TodsExport(benchmark::State& state) {
  Tournament& t = tournament();
  if (!t.ok) return state.SkipWithError(t.why.c_str());
  if (!open_folder(t, state.range(0) != 0)) return state.SkipWithError("no folder");
  size_t bytes = 0;
  for (auto _ : state) {
    Json doc;
    std::string why;
    if (!tods_export(1, doc, why)) state.SkipWithError(why.c_str());
    const std::string text = tods_text(doc);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["file_kb"] = static_cast<double>(bytes) / 1024;
  state.counters["matches"] = t.matches;
  data_files_close();
  set_files(nullptr);
}
BENCHMARK(BM_TodsExport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TodsImport(benchmark::State& state) {
  Tournament& t = tournament();
  if (!t.ok) return state.SkipWithError(t.why.c_str());
  const bool disk = state.range(0) != 0;
  if (!open_folder(t, disk)) return state.SkipWithError("no folder");
  for (auto _ : state) {
    const TodsImportReport r = tods_import(t.text, false);
    if (!r.written || r.left_out != 0 || !r.problems.empty())
      state.SkipWithError("the import failed");
    state.PauseTiming();
    // The imported tournament goes again, so each import finds the same folder.
    auto imported = tourn_get(r.tournament);
    if (!imported || !tourn_make_current(*imported) || !tourn_delete(*imported))
      state.SkipWithError("the imported tournament could not be deleted");
    state.ResumeTiming();
  }
  data_files_close();
  set_files(nullptr);
}
BENCHMARK(BM_TodsImport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// kvtods with the real host but no terminal; 0 when it ran clean.
int kvtods(const std::vector<std::string>& args, std::string& said) {
  RealHost real;
  Host h = real.host();
  h.terminal = nullptr;
  set_host(h);
  data_reset();
  std::ostringstream out;
  std::ostringstream err;
  const int rc = kvtods_main(args, out, err);
  said = out.str() + err.str();
  set_host(Host{});
  return rc;
}

void BM_KvtodsExport(benchmark::State& state) {
  Tournament& t = tournament();
  if (!t.ok) return state.SkipWithError(t.why.c_str());
  const std::string to = t.disk + "-out.json";
  for (auto _ : state) {
    std::string said;
    if (kvtods({"export", t.disk, "-t", "1", "-o", to}, said) != 0)
      return state.SkipWithError(said.c_str());
  }
  std::error_code ec;
  state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(to, ec)) / 1024;
  std::filesystem::remove(to, ec);
}
BENCHMARK(BM_KvtodsExport)->Unit(benchmark::kMillisecond);

void BM_KvtodsImport(benchmark::State& state) {
  Tournament& t = tournament();
  if (!t.ok) return state.SkipWithError(t.why.c_str());
  for (auto _ : state) {
    std::string said;
    if (kvtods({"import", t.file, t.disk}, said) != 0 ||
        said.find("imported as tournament 2\n") == std::string::npos)
      return state.SkipWithError(said.c_str());
    state.PauseTiming();
    // The imported tournament goes again, so each import finds the same folder.
    data_reset();
    set_data_dir(t.disk);
    bool gone = false;
    if (data_files_open()) {
      auto imported = tourn_get(2);
      gone = imported && tourn_make_current(*imported) && tourn_delete(*imported);
      data_files_close();
    }
    if (!gone) return state.SkipWithError("the imported tournament could not be deleted");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_KvtodsImport)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv

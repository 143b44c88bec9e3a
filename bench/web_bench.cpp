// Speed of the web site: the sample folder read, made into pages and
// published whole (written, flushed and switched in); a tournament of
// sixteen 512-line events made into pages and published. The counters give
// the size of the 512-line draw page and of the whole site.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/host.h"
#include "platform/real_host.h"
#include "platform/site_tree.h"
#include "shell/demo_data.h"
#include "shell/program_state.h"
#include "web/big_site.h"
#include "web/publish.h"
#include "web/site_pages.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

std::string bench_folder(const char* name) {
  const fs::path p = fs::temp_directory_path() / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

// range(0): 1 flushes the new site to the disk before the switch (--sync);
// range(1): 1 publishes where no site is yet (every file written), 0 over
// the site of the same data (every file linked from the live site).
void BM_PublishSampleFolder(benchmark::State& state) {
  RealHost real;
  Host h = real.host();
  h.terminal = nullptr;
  set_host(h);
  const std::string dir = bench_folder("kv-bench-web-sample");
  reset_program_state();
  fs::create_directories(dir + "/data");
  if (!make_demo_data(dir + "/data").ok) {
    state.SkipWithError("no sample folder");
    return;
  }
  SiteOptions o;
  o.now = 1768032000;
  int files = 0;
  for (auto _ : state) {
    if (state.range(1) != 0) {
      state.PauseTiming();
      fs::remove_all(dir + "/site.trees");
      fs::remove(dir + "/site");
      state.ResumeTiming();
    }
    const PublishOutcome r = publish_site(dir + "/data", dir + "/site", 0, o, state.range(0) != 0);
    if (!r.ok) state.SkipWithError(r.why.c_str());
    files = r.files;
  }
  state.counters["files"] = files;
  fs::remove_all(dir);
  set_host(Host{});
}
BENCHMARK(BM_PublishSampleFolder)
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

void BM_BuildSixteen512LineEvents(benchmark::State& state) {
  const SiteData data = test::big_site(16, 512);
  SiteOptions o;
  o.now = 1767225600;
  size_t bytes = 0, page = 0;
  for (auto _ : state) {
    const std::vector<SiteFile> site = build_site(data, o);
    bytes = 0;
    for (const SiteFile& f : site) {
      bytes += f.bytes.size();
      if (f.path == "t01/events/01-event-1-singles.html") page = f.bytes.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["site_bytes"] = static_cast<double>(bytes);
  state.counters["draw512_page_bytes"] = static_cast<double>(page);
}
BENCHMARK(BM_BuildSixteen512LineEvents)->Unit(benchmark::kMillisecond);

// range(0): 1 publishes where no site is yet, 0 over the same site.
void BM_PublishSixteen512LineEvents(benchmark::State& state) {
  const SiteData data = test::big_site(16, 512);
  const std::string dir = bench_folder("kv-bench-web-big");
  SiteOptions o;
  o.now = 1767225600;
  for (auto _ : state) {
    if (state.range(0) != 0) {
      state.PauseTiming();
      fs::remove_all(dir + "/site.trees");
      fs::remove(dir + "/site");
      state.ResumeTiming();
    }
    const std::vector<SiteFile> site = build_site(data, o);
    SiteTree tree(dir + "/site");
    bool ok = tree.begin() == SiteFault::kNone;
    for (const SiteFile& f : site) ok = ok && tree.put(f.path, f.bytes) == SiteFault::kNone;
    ok = ok && tree.publish() == SiteFault::kNone;
    if (!ok) state.SkipWithError(tree.why().c_str());
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_PublishSixteen512LineEvents)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv

/*
 * Runs the kvpublish command: kvpublish_main reads the arguments and the folder's settings, then
 * publishes once or stays in a watch loop. Each attempt goes through publish_site, which reads the
 * data, builds the pages in memory, writes them into a SiteTree and switches them in as its last
 * step. The settings must be loaded before publish_site runs, since it takes the score method from
 * them. A signal ends the watch through g_stop, which the loop tests between publishes.
 */
#include "web/publish.h"

#include <csignal>
#include <ostream>

#include "config/config.h"
#include "config/settings.h"
#include "data/tourn_file.h"
#include "platform/files.h"
#include "platform/folder_watch.h"
#include "platform/host.h"
#include "platform/site_tree.h"

namespace kv {

namespace {

// Set by the signal handler and read by the watch loop, hence volatile and sig_atomic_t.
volatile std::sig_atomic_t g_stop = 0;

void on_stop(int) {
  g_stop = 1;
}

// The range 1-16 is written out here and in the -t message, while the check uses kTournamentCount,
// so they have to change together.
const char* const kUsage =
    "Usage: kvpublish [DIR] -o SITE [-t N] [--watch] [--sync]\n"
    "Writes the web site of the tournaments in the kv data folder DIR (default:\n"
    "the current directory) to SITE, a symbolic link to the tree last written:\n"
    "every page is written beside the old site and switched in at once.\n"
    "  -o SITE   where the site goes (required)\n"
    "  -t N      tournament N alone (1-16)\n"
    "  --watch   stay running and publish again after every change kv stores\n"
    "  --sync    put every page on the disk before the new site is switched in\n"
    "Exit status: 0 published, 1 a publish failed, 2 could not run.\n";

// Called anew for each attempt, so a retried publish carries the current time. Without a clock
// both time and offset are 0.
SiteOptions options_now(int refresh) {
  SiteOptions o;
  Clock* c = host().clock;
  o.now = c != nullptr ? c->wall_seconds() : 0;
  o.utc_offset = c != nullptr ? c->utc_offset(o.now) : 0;
  o.refresh_seconds = refresh;
  return o;
}

}  // namespace

// Stops at the first failure with the reason in why; ok is set only after the switch has
// succeeded. An only of 0 takes the whole folder. retry is set for a journal fault alone, which
// the callers treat as passing.
PublishOutcome publish_site(const std::string& dir, const std::string& site, int only,
                            const SiteOptions& options, bool flush) {
  PublishOutcome r;
  SiteData data;
  const ReadOutcome read = read_site_data(dir, only, data);
  if (!read.ok()) {
    r.retry = read.fault == ReadFault::kJournal;
    r.why = read.why;
    return r;
  }
  if (only != 0 && data.tournaments.empty()) {
    r.why = text_printf("tournament %d is not in %s", only, dir.c_str());
    return r;
  }
  data.score_method = settings().score_method;
  const std::vector<SiteFile> pages = build_site(data, options);
  SiteTree tree(site);
  if (tree.begin() != SiteFault::kNone) {
    r.why = tree.why();
    return r;
  }
  for (const SiteFile& f : pages)
    if (tree.put(f.path, f.bytes) != SiteFault::kNone) {
      r.why = tree.why();
      return r;
    }
  if (tree.publish(flush) != SiteFault::kNone) {
    r.why = tree.why();
    return r;
  }
  r.ok = true;
  r.files = tree.files();
  r.bytes = tree.bytes();
  return r;
}

int kvpublish_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string dir = ".", site;
  bool have_dir = false, watch = false, flush = false;
  int only = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out << kUsage;
      return 0;
    }
    if (a == "--watch") {
      watch = true;
    } else if (a == "--sync") {
      flush = true;
    } else if (a == "-o" && i + 1 < args.size()) {
      site = args[++i];
    } else if (a == "-t" && i + 1 < args.size()) {
      const std::string& n = args[++i];
      // Two digits at most keep stoi in range; anything else becomes -1 and fails the check below.
      // So 07 is taken as 7 and 007 is refused.
      only = n.size() <= 2 && !n.empty() && n.find_first_not_of("0123456789") == std::string::npos
                 ? std::stoi(n)
                 : -1;
      if (only < 1 || only > kTournamentCount) {
        err << "kvpublish: -t takes a tournament number 1-16, not \"" << n << "\"\n" << kUsage;
        return 2;
      }
    } else if ((!a.empty() && a[0] == '-') || have_dir) {
      // A -o or -t given last, with no value after it, ends up here too.
      err << "kvpublish: unexpected argument \"" << a << "\"\n" << kUsage;
      return 2;
    } else {
      dir = a;
      have_dir = true;
    }
  }
  if (site.empty()) {
    err << "kvpublish: -o SITE is required\n" << kUsage;
    return 2;
  }
  // The folder's KV.PRM gives the scoring method and the board's refresh.
  const std::string prm = join_path(dir, "KV.PRM");
  std::string config_errors;
  if (read_config(prm, main_keywords(), kReportStream, ErrorStream(&config_errors)) > 0) {
    err << config_errors << "kvpublish: " << prm << " has errors\n";
    return 2;
  }
  const int refresh = static_cast<int>(settings().web_refresh);

  if (!watch) {
    PublishOutcome r = publish_site(dir, site, only, options_now(refresh), flush);
    // Up to 50 more attempts, 100 ms apart: about five seconds of waiting in all.
    for (int tries = 0; !r.ok && r.retry && tries < 50; ++tries) {
      // A change is being written: it takes moments.
      if (host().clock != nullptr) host().clock->sleep_ms(100);
      r = publish_site(dir, site, only, options_now(refresh), flush);
    }
    if (!r.ok) {
      err << "kvpublish: " << r.why << "; " << site << " is left as it was\n";
      // The status hangs on the wording of why: a reworded message for a missing TOURN.DTA would
      // give 1 instead of 2.
      return r.retry ? 1 : (r.why.find("TOURN.DTA: missing") != std::string::npos ? 2 : 1);
    }
    out << "kvpublish: " << site << ": " << r.files << " files, " << r.bytes << " bytes\n";
    return 0;
  }

  FolderWatch w;
  std::vector<std::string> folders;
  for (int t = 1; t <= kTournamentCount; ++t) folders.push_back(tourn_dir_name(t));
  if (!w.start(dir, folders)) {
    err << "kvpublish: cannot watch " << dir << ": " << w.why() << "\n";
    return 2;
  }
  std::signal(SIGTERM, on_stop);
  std::signal(SIGINT, on_stop);
  std::signal(SIGHUP, on_stop);
  bool pending = true;
  // The board and the index name today: a new day publishes again.
  const auto local_day = [refresh] {
    const SiteOptions o = options_now(refresh);
    // Whole days in local time: now = 86000 with an offset of 3600 gives day 1, while UTC is still
    // on day 0.
    return (o.now + o.utc_offset) / 86400;
  };
  int64_t published_day = local_day();
  while (g_stop == 0) {
    if (local_day() != published_day) pending = true;
    if (pending) {
      // Taken before the publish, so midnight passing while it runs still starts another one.
      published_day = local_day();
      w.drain();
      // Baseline for the check after the read. A different count then means the pages may mix old
      // and new data, so pending stays set and the loop publishes again without waiting.
      const uint64_t before = w.changes();
      const PublishOutcome r = publish_site(dir, site, only, options_now(refresh), flush);
      w.drain();
      if (w.changes() != before) {
        // The folder changed while it was read: read it again.
        continue;
      }
      if (r.ok) {
        out << "kvpublish: " << site << ": " << r.files << " files\n" << std::flush;
        pending = false;
      } else if (!r.retry) {
        err << "kvpublish: " << r.why << "; " << site << " is left as it was\n" << std::flush;
        pending = false;
      }
      // A journal present: its removal is a change and wakes the watch.
    }
    // pending is still set here only when a journal held up the publish, which gets the shorter
    // wait.
    const int n = w.wait(pending ? 200 : 1000);
    if (n > 0) {
      // Let the rest of the change arrive before reading.
      while (g_stop == 0 && w.wait(50) > 0) {
      }
      pending = true;
    }
  }
  return 0;
}

}  // namespace kv

#include "support/fault_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <optional>

#include "admin/player_screen.h"
#include "admin/postcode_lookup.h"
#include "admin/seeding_screen.h"
#include "config/settings.h"
#include "data/check.h"
#include "data/data_files.h"
#include "data/event_file.h"
#include "data/file_error.h"
#include "data/player_file.h"
#include "data/postcode_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "draw/draw_menu.h"
#include "platform/fault_files.h"
#include "platform/memory_files.h"
#include "shell/app.h"
#include "shell/program_state.h"
#include "support/session.h"
#include "ui/form.h"
#include "ui/message.h"
#include "ui/screen.h"

namespace kv::test {

namespace {

// The data folder every run starts from: paths in sorted order, directories
// with an empty value and a trailing "/".
using Folder = std::map<std::string, std::string>;

void reset_state() {
  reset_program_state();
  // A failed change fails at once, as without the critical-error question:
  // the operation must report it.
  set_change_retry(test::fail_changes);
}

Folder build_folder(const FaultOperation& op) {
  MemoryFileSystem mem;
  set_files(&mem);
  reset_state();
  set_data_message_sink([](std::string_view text) { ADD_FAILURE() << "building: " << text; });
  EXPECT_TRUE(data_files_create());
  EXPECT_TRUE(data_files_open());
  TournamentRecord t;
  t.number = 1;
  std::strcpy(t.title, "Spring Open");
  EXPECT_EQ(tourn_add(t), 1);
  const auto r = tourn_get(1);
  EXPECT_TRUE(r.has_value() && tourn_make_current(*r));
  EXPECT_TRUE(venue_open(1));
  EXPECT_TRUE(event_load_all());
  if (op.build) op.build();
  data_files_close();
  reset_state();
  set_data_message_sink(nullptr);
  set_files(nullptr);
  Folder out;
  for (const std::string& path : mem.list(".")) out[path] = mem.get(path).value_or("");
  return out;
}

void restore(const Folder& folder, MemoryFileSystem& mem) {
  for (const auto& [path, bytes] : folder) {
    if (path.back() == '/') {
      mem.make_dir(path.substr(0, path.size() - 1));
    } else {
      mem.put(path, bytes);
    }
  }
}

// A headless terminal that notes which of the operation's error texts stood
// on the screen whenever the program waited, for a key or for time.
class WatchingTerminal : public HeadlessTerminal {
 public:
  WatchingTerminal(VirtualClock& clock, const std::vector<std::string>& texts)
      : HeadlessTerminal(clock), texts_(texts) {
    clock.on_sleep = [this] { look(); };
  }
  void wait_key(int timeout_ms) override {
    look();
    HeadlessTerminal::wait_key(timeout_ms);
  }
  void look() {
    for (const std::string& t : texts_)
      if (screen_contains(t)) seen.push_back(t);
  }
  std::vector<std::string> seen;

 private:
  const std::vector<std::string>& texts_;
};

struct Fault {
  FileOp op = FileOp::kCount;  // kCount: no fault
  int n = 0;
  bool is_short = false;
};

const char* op_name(FileOp op) {
  static const char* const kNames[] = {"open",  "create", "create_new", "read",
                                       "write", "seek",   "tell",       "commit",
                                       "close", "remove", "make_dir",   "length"};
  return op == FileOp::kCount ? "none" : kNames[static_cast<int>(op)];
}

// The code a failed call of each kind reports.
int code_for(FileOp op) {
  switch (op) {
    case FileOp::kOpen:
    case FileOp::kCreate:
    case FileOp::kCreateNew:
    case FileOp::kRemove:
    case FileOp::kMakeDir:
      return dos::kAccessDenied;
    case FileOp::kRead:
      return dos::kReadFault;
    case FileOp::kWrite:
      return dos::kWriteFault;
    case FileOp::kSeek:
      return dos::kSeekError;
    default:
      return dos::kGeneralFailure;
  }
}

std::string describe(const FaultOperation& op, const Fault& f) {
  if (f.op == FileOp::kCount) return op.name + ", no fault";
  return op.name + ", " + (f.is_short ? "short " : "failed ") + op_name(f.op) + " number " +
         std::to_string(f.n);
}

// The line with every run of digits written as N, so one known damage
// stands for all the record numbers and sizes it can come with.
std::string shape(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(line[i])) != 0;
    if (!digit) {
      out += line[i];
    } else if (i == 0 || !std::isdigit(static_cast<unsigned char>(line[i - 1]))) {
      out += 'N';
    }
  }
  return out;
}

struct Outcome {
  bool hit = false;
  bool error_shown = false;
  bool screen_error = false;  // one of the operation's own texts
  bool done = false;
  std::vector<std::string> findings;
  std::vector<std::string> reports;
};

Outcome run_once(const FaultOperation& op, const Folder& folder, const Fault& f) {
  Outcome out;
  MemoryFileSystem mem;
  restore(folder, mem);
  FaultyFileSystem faulty(mem);
  set_files(&faulty);
  reset_state();
  set_data_message_sink([&out](std::string_view text) { out.reports.emplace_back(text); });

  VirtualClock clock;
  WatchingTerminal term(clock, op.errors);
  SeededRandom random(12345);
  const Host saved = host();
  set_host(Host{&term, &clock, &random});
  screen_start();

  op.reach(term);
  term.then([&] {
    faulty.clear();
    out.reports.clear();
    term.seen.clear();
    if (f.op == FileOp::kCount) return;
    if (f.is_short) {
      faulty.short_nth(f.op, f.n, 3);
    } else {
      faulty.fail_nth(f.op, f.n, code_for(f.op));
    }
  });
  op.run(term);
  // Once the operation's keys are used up no more faults are made: leaving
  // the program is not part of the operation.
  // The files are judged as the operation left them, before leaving the
  // program writes the tournament again.
  bool ended = false;
  Folder at_end;
  term.then([&] {
    ended = true;
    out.hit = f.op != FileOp::kCount && faulty.pending() == 0;
    faulty.clear();
    for (const std::string& path : mem.list(".")) at_end[path] = mem.get(path).value_or("");
  });
  std::string argv0 = "kv";
  char* argv[] = {argv0.data(), nullptr};
  screen_reset();
  EXPECT_EQ(kv_main(1, argv), 0) << describe(op, f);
  screen_restore();
  set_host(saved);
  if (!ended) out.hit = f.op != FileOp::kCount && faulty.pending() == 0;
  out.screen_error = !term.seen.empty();
  out.error_shown = !out.reports.empty() || out.screen_error;

  // Judge what the files say, with no faults in the way.
  MemoryFileSystem judged;
  if (ended) restore(at_end, judged);
  set_files(ended ? &judged : &mem);
  reset_state();
  set_data_message_sink([](std::string_view) {});
  const CheckResult check = check_data_folder(".");
  EXPECT_TRUE(check.ran) << describe(op, f) << ": " << check.failure;
  for (const CheckFinding& finding : check.findings)
    if (finding.severity == CheckSeverity::kProblem)
      out.findings.push_back(check_finding_line(finding));
  if (data_files_open()) {
    const auto t = tourn_get(1);
    if (t && tourn_make_current(*t) && venue_open(1) && event_load_all()) out.done = op.done();
  }
  data_files_close();
  reset_state();
  set_data_message_sink(nullptr);
  set_files(nullptr);
  return out;
}

}  // namespace

FaultLoopSummary run_fault_loop(const FaultOperation& op) {
  FaultLoopSummary summary;
  const Folder folder = build_folder(op);

  // Without a fault the operation does what it should and leaves sound files.
  const Outcome clean = run_once(op, folder, Fault{});
  ++summary.runs;
  EXPECT_TRUE(clean.done) << describe(op, Fault{}) << ": the change is not in the files";
  EXPECT_FALSE(clean.error_shown) << describe(op, Fault{}) << ": an error was shown";
  for (const std::string& line : clean.findings)
    ADD_FAILURE() << describe(op, Fault{}) << " left: " << line;

  for (const bool is_short : {false, true}) {
    for (int k = 0; k < static_cast<int>(FileOp::kCount); ++k) {
      const auto kind = static_cast<FileOp>(k);
      // The host's reads loop until the end of the file, so only a write
      // can come back short.
      if (is_short && kind != FileOp::kWrite) continue;
      if (!op.only.empty() && std::find(op.only.begin(), op.only.end(), kind) == op.only.end())
        continue;
      for (int n = 1;; ++n) {
        const Fault f{kind, n, is_short};
        const Outcome o = run_once(op, folder, f);
        ++summary.runs;
        if (!o.hit) break;
        ++summary.faults_hit;
        if (!o.done && !o.error_shown)
          ADD_FAILURE() << describe(op, f) << ": neither done nor reported";
        // One pop-up for a failure: the file layer's report, or else the
        // screen's own message, never both.
        if (!o.done && !op.errors.empty() && o.reports.empty() && !o.screen_error)
          ADD_FAILURE() << describe(op, f) << ": not done, and the screen did not say so";
        if (!o.done && !op.errors.empty() && !o.reports.empty() && o.screen_error)
          ADD_FAILURE() << describe(op, f) << ": reported twice, by the file layer ("
                        << o.reports.front() << ") and by the screen";
        for (const std::string& line : o.findings) {
          const auto known = std::find(op.known_damage.begin(), op.known_damage.end(), shape(line));
          if (known == op.known_damage.end()) {
            ADD_FAILURE() << describe(op, f) << " left: " << line;
          } else if (std::find(summary.damage_seen.begin(), summary.damage_seen.end(), *known) ==
                     summary.damage_seen.end()) {
            summary.damage_seen.push_back(*known);
          }
        }
        if (n > 500) {
          ADD_FAILURE() << describe(op, f) << ": the operation never stops calling";
          break;
        }
      }
    }
  }
  // The list stays exact: damage that no run leaves any more comes off it.
  for (const std::string& d : op.known_damage)
    if (std::find(summary.damage_seen.begin(), summary.damage_seen.end(), d) ==
        summary.damage_seen.end())
      ADD_FAILURE() << op.name << ": no run left the listed damage \"" << d << "\"";
  return summary;
}

}  // namespace kv::test

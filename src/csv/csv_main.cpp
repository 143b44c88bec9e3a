/*
 * Turns the command lines of the two programs into one csv_import or csv_export call, and its
 * outcome into messages and an exit status. Arguments are checked before any file or folder is
 * touched. OpenFolder then holds the folder's lock, the open data files and the message sink while
 * it lives, so an early return gives them up through its destructor. An import reads the
 * spreadsheet first, opens the folder next, and for entries makes the tournament current before
 * importing. An export leaves the folder again before its text is written out.
 */
#include "csv/csv_main.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "data/data_files.h"
#include "data/event_file.h"
#include "data/file_error.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "platform/folder_lock.h"

namespace kv {

namespace {

constexpr const char* kImportUsage =
    "Usage: kvimport players FILE [DIR] [--dry-run] [--update] [--map COLUMN=FIELD,...]\n"
    "       kvimport postcodes FILE [DIR] [--dry-run] [--update] [--map COLUMN=FIELD,...]\n"
    "       kvimport entries FILE [DIR] -t N -e M [--dry-run] [--map COLUMN=FIELD,...]\n";
constexpr const char* kExportUsage = "Usage: kvexport players|postcodes [DIR] [-o FILE]\n";

// A file read whole; false when it cannot be.
bool read_file(const std::string& path, std::string& bytes) {
  // Binary, so that line ends and a byte order mark reach the decoder exactly as they are in the
  // file.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

// The data files of a folder, opened for one run of a program under the
// folder's lock; everything is closed and given up again at the end.
class OpenFolder {
 public:
  OpenFolder(const std::string& program, const std::string& dir, std::ostream& err)
      : program_(program), dir_(dir), err_(err) {
    // The old sink is saved before it is replaced. The new one captures this, so the object must
    // stay where it is (hence no copying) and the destructor has to take the sink out again.
    saved_sink_ = data_message_sink();
    set_data_message_sink(
        [this](std::string_view text) { err_ << program_ << ": " << text << "\n"; });
  }
  ~OpenFolder() {
    // The files are closed while the lock is still held; the other way round, another kv could
    // start on the folder before this one is done with it. The two flags limit this to what open()
    // really got.
    if (open_) data_files_close();
    if (locked_) unlock_folder();
    set_data_message_sink(saved_sink_);
    set_data_dir(saved_dir_);
  }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  // False with the reason told on err.
  bool open() {
    const FolderLock lock = lock_folder(dir_);
    // A busy folder gets its own message, with the process number when the lock reports one above
    // 0; other lock failures name the lock and the reason.
    if (lock.result == LockResult::kBusy) {
      err_ << program_ << ": the data folder " << dir_ << " is in use by another kv";
      if (lock.holder > 0) err_ << " (process " << lock.holder << ")";
      err_ << "\n";
      return false;
    }
    if (lock.result != LockResult::kLocked) {
      err_ << program_ << ": " << lock.name << ": " << lock.reason << "\n";
      return false;
    }
    // Set before the data files are opened: if that fails, the destructor still releases the lock
    // but does not close files that never opened.
    locked_ = true;
    saved_dir_ = data_dir();
    set_data_dir(dir_);
    if (!data_files_open()) {
      err_ << program_ << ": " << dir_ << ": the data files cannot be opened\n";
      return false;
    }
    open_ = true;
    return true;
  }
  // Makes tournament t current with its venues and events.
  bool choose(int t) {
    // Needs a successful open() first, since the tournament is looked up in the data files.
    const auto r = tourn_get(t);
    if (!r.has_value()) {
      err_ << program_ << ": " << dir_ << ": no tournament " << t << "\n";
      return false;
    }
    // The order matters: event_load_all takes no tournament number, so the tournament has to be
    // current before it runs. The chain stops at the first step that fails.
    if (!tourn_make_current(*r) || !venue_open(t) || !event_load_all()) {
      err_ << program_ << ": " << dir_ << ": the files of tournament " << t
           << " cannot be opened\n";
      return false;
    }
    return true;
  }

 private:
  std::string program_;
  std::string dir_;
  std::ostream& err_;
  DataMessageSink saved_sink_;
  std::string saved_dir_;
  bool locked_ = false;
  bool open_ = false;
};

// The progress of a long import: a bar redrawn in place on a terminal, a
// line per stage elsewhere.
class Progress {
 public:
  Progress(std::ostream& err, bool terminal, bool long_file)
      : err_(err), terminal_(terminal), long_(long_file) {}
  ~Progress() { finish(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void operator()(const char* stage, size_t done, size_t total) {
    if (!long_) return;
    // An empty stage counts as finished, which also avoids dividing by zero. Otherwise the
    // percentage is rounded down: 7 of 120 gives 5.
    const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
    const bool new_stage = stage_ != stage;
    if (!terminal_) {
      // Without a terminal a stage is named once, when it begins, so that a log does not fill up
      // with redrawn bars.
      if (new_stage) err_ << "kvimport: " << stage << "\n" << std::flush;
      stage_ = stage;
      return;
    }
    // The import may call far more often than the bar can change; a redraw happens only for a new
    // stage or a new whole percent.
    if (!new_stage && percent == percent_) return;
    stage_ = stage;
    percent_ = percent;
    constexpr int kWidth = 40;
    // Rounded down to whole cells: 56 percent gives 22 of 40. done must not exceed total, because
    // the dots below are sized by 40 less this number.
    const int filled = percent * kWidth / 100;
    // The carriage return draws over the previous bar. The name is padded to 10 characters so that
    // the bracket stays in one column ("reading" gets 3 blanks); the min keeps the unsigned
    // subtraction from wrapping for a longer name.
    err_ << "\rkvimport: " << stage << std::string(10 - std::min<size_t>(10, stage_.size()), ' ')
         << "[" << std::string(static_cast<size_t>(filled), '#')
         << std::string(static_cast<size_t>(kWidth - filled), '.') << "] " << percent << "%"
         << std::flush;
    drawn_ = true;
  }
  void finish() {
    // Goes back to the line's start and erases it, so that later messages begin on an empty line.
    // Clearing drawn_ makes a second call, such as the destructor's, do nothing.
    if (drawn_) err_ << "\r\033[K" << std::flush;
    drawn_ = false;
  }

 private:
  std::ostream& err_;
  bool terminal_;
  bool long_;
  std::string stage_;
  int percent_ = -1;
  bool drawn_ = false;
};

bool parse_count(const std::string& s, int low, int high, int& out) {
  // At most three digits, so the sum stays below 1000 and cannot overflow. Signs and blanks are
  // refused by the digit test, "007" is 7, and out keeps its old value on any refusal.
  if (s.empty() || s.size() > 3) return false;
  int v = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  out = v;
  return true;
}

}  // namespace

int kvimport_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  bool terminal) {
  ImportOptions opt;
  std::vector<std::string> words;
  std::vector<std::string> map_texts;
  int tournament = 0;
  // Usage errors end here with status 2, so a caller can simply return the result.
  const auto usage = [&](const std::string& why) {
    err << "kvimport: " << why << "\n" << kImportUsage;
    return 2;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the option and moves i past it, so the loop does not meet it again
    // as a word. It is taken whatever it looks like, even with a leading dash.
    const auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      out << kImportUsage
          << "Reads a spreadsheet saved as CSV into the kv data files in DIR (default: the\n"
             "current directory): players into the register, localities into the postcode\n"
             "file, or players into event M of tournament N. The header row names the\n"
             "columns (surname, given_name, born, sex, address_1, locality, state, postcode,\n"
             "id, phone_ah, ... and their usual other names); --map COLUMN=FIELD places\n"
             "another, --map COLUMN=- leaves it out. Each row is matched by ID, else by\n"
             "name and birth date; --update changes matched players field by field.\n"
             "Prints one line per refused row and a summary; the import is one change,\n"
             "all or nothing; --dry-run writes nothing.\n"
             "Exit status: 0 every row taken, 1 rows or the file refused, 2 could not run.\n";
      return 0;
    }
    if (a == "--dry-run") {
      opt.dry_run = true;
    } else if (a == "--update") {
      opt.update = true;
    } else if (a == "--map") {
      if (!value(v)) return usage("--map needs COLUMN=FIELD");
      map_texts.push_back(v);
    } else if (a.rfind("--map=", 0) == 0) {
      map_texts.push_back(a.substr(6));
    } else if (a == "-t" || a == "-e") {
      if (!value(v)) return usage(a + " needs a number");
      // Both ranges start at 1, which leaves 0 free to mean "not given" in the checks after the
      // loop.
      if (a == "-t" ? !parse_count(v, 1, 16, tournament) : !parse_count(v, 1, 64, opt.event))
        return usage(a == "-t" ? "-t takes a tournament from 1 to 16"
                               : "-e takes an event from 1 to 64");
    } else if (a.size() > 1 && a[0] == '-') {
      return usage("unknown option \"" + a + "\"");
    } else {
      // A lone "-" also lands here, since an option needs at least one character after the dash.
      words.push_back(a);
    }
  }
  if (words.empty()) return usage("what to import: players, postcodes or entries");
  const std::string& kind = words[0];
  if (kind == "players") {
    opt.kind = CsvKind::kPlayers;
  } else if (kind == "postcodes") {
    opt.kind = CsvKind::kPostcodes;
  } else if (kind == "entries") {
    opt.kind = CsvKind::kEntries;
  } else {
    return usage("\"" + kind + "\" is not players, postcodes or entries");
  }
  // Done after the loop because a map is read against the fields of a kind, and --map may stand
  // before the word that names the kind.
  for (const std::string& m : map_texts) {
    std::string error;
    if (!csv_parse_map(m, opt.kind, opt.maps, error)) return usage(error);
  }
  if (words.size() < 2) return usage("no FILE to import");
  if (words.size() > 3) return usage("unexpected argument \"" + words[3] + "\"");
  if (opt.kind == CsvKind::kEntries && (tournament == 0 || opt.event == 0))
    return usage("entries need -t N (the tournament) and -e M (the event)");
  if (opt.kind != CsvKind::kEntries && (tournament != 0 || opt.event != 0))
    return usage("-t and -e are for entries");
  if (opt.kind == CsvKind::kEntries && opt.update) return usage("--update is not for entries");
  const std::string& file = words[1];
  const std::string dir = words.size() > 2 ? words[2] : ".";

  std::string bytes;
  // Read before the folder is opened, so an unreadable file never takes the lock.
  if (!read_file(file, bytes)) {
    err << "kvimport: " << file << ": cannot be read\n";
    return 2;
  }
  OpenFolder folder("kvimport", dir, err);
  if (!folder.open()) return 2;
  if (opt.kind == CsvKind::kEntries && !folder.choose(tournament)) return 2;
  ImportReport report;
  {
    // The bar is for files of 262144 bytes or more. The inner block ends its life before the
    // results are printed, so the bar is erased first.
    Progress progress(err, terminal, bytes.size() >= (256u << 10));
    // Wrapped in a lambda holding a reference, because std::function needs something it can copy
    // and Progress cannot be copied.
    report = csv_import(bytes, opt, [&progress](const char* stage, size_t done, size_t total) {
      progress(stage, done, total);
    });
  }
  for (const std::string& p : report.problems) out << file << ": " << p << "\n";
  if (!report.ran) {
    err << "kvimport: " << file << ": refused, nothing imported\n";
    return import_exit_status(report);
  }
  for (const ImportRefusal& r : report.refusals)
    out << file << " " << import_refusal_line(r) << "\n";
  // A failed write does not return early: the refusals and the summary are still printed, and the
  // exit status carries the failure.
  if (report.write_failed) err << "kvimport: " << report.failure << "\n";
  out << "kvimport: " << file << " (" << csv_encoding_name(report.encoding) << ", "
      << (report.separator == '\t'  ? "tab"
          : report.separator == ';' ? "semicolon"
          : report.separator == ',' ? "comma"
                                    : "bar")
      << "-separated): " << import_summary_line(report, opt) << "\n";
  return import_exit_status(report);
}

int kvexport_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> words;
  std::string output;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out << kExportUsage
          << "Writes the players (in name order) or the localities of the kv data files in\n"
             "DIR (default: the current directory) as CSV in UTF-8, with a header of field\n"
             "names, to FILE or to the standard output. kvimport reads it back unchanged.\n"
             "Exit status: 0 written, 2 could not run.\n";
      return 0;
    }
    if (a == "-o") {
      if (i + 1 >= args.size()) {
        err << "kvexport: -o needs a FILE\n" << kExportUsage;
        return 2;
      }
      output = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      err << "kvexport: unknown option \"" << a << "\"\n" << kExportUsage;
      return 2;
    } else {
      words.push_back(a);
    }
  }
  if (words.empty() || (words[0] != "players" && words[0] != "postcodes") || words.size() > 2) {
    // The conditions are tried in an order that keeps the indexing valid: words[0] is only read
    // once words is known not to be empty.
    err << "kvexport: "
        << (words.empty()      ? std::string("what to export: players or postcodes")
            : words.size() > 2 ? "unexpected argument \"" + words[2] + "\""
                               : "\"" + words[0] + "\" is not players or postcodes")
        << "\n"
        << kExportUsage;
    return 2;
  }
  const CsvKind kind = words[0] == "players" ? CsvKind::kPlayers : CsvKind::kPostcodes;
  const std::string dir = words.size() > 1 ? words[1] : ".";
  CsvExport made;
  {
    // The whole text is made under the lock, and the block then closes the folder, so a slow
    // reader of the output does not keep it locked.
    OpenFolder folder("kvexport", dir, err);
    if (!folder.open()) return 2;
    made = csv_export(kind);
  }
  const std::string& text = made.text;
  if (output.empty()) {
    // Flushed before the stream is tested; otherwise a failure could stay hidden in the buffer
    // until after success was reported.
    out << text << std::flush;
    if (!out) {
      err << "kvexport: the standard output cannot be written\n";
      return 2;
    }
  } else {
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing pushes out the last buffered bytes, and a failure there marks the stream. A file
    // that could not be opened leaves it marked too, so the one test below covers opening, writing
    // and closing.
    file.close();
    if (!file) {
      err << "kvexport: " << output << ": cannot be written\n";
      return 2;
    }
  }
  // Goes to err, so that the standard output carries nothing but the CSV text.
  err << "kvexport: " << made.rows << (kind == CsvKind::kPlayers ? " players" : " localities")
      << " written to " << (output.empty() ? std::string("the standard output") : output) << "\n";
  return 0;
}

}  // namespace kv

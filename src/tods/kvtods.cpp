/*
 * Carries out the two commands of the exchange program: kvtods_main picks export or import by the
 * first argument and hands on the rest. Each command checks its arguments first, then opens the
 * data folder, lets tods_export or tods_import do the work, closes the folder and only then
 * reports. What the data files say meanwhile is gathered in a list by a message sink and written
 * to the error stream afterwards. open_folder and close_folder are a pair: the lock is taken
 * before the data files are touched and given up after they are closed.
 */
#include "tods/kvtods.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "data/data_files.h"
#include "data/file_error.h"
#include "data/tourn_file.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/history.h"
#include "tods/tods_export.h"
#include "tods/tods_import.h"
#include "tods/tods_json.h"

namespace kv {

namespace {

constexpr const char* kUsage =
    "Usage: kvtods export [DIR] -t N [-o FILE]\n"
    "       kvtods import FILE [DIR] [--dry-run]\n";

constexpr const char* kHelp =
    "Exchanges tournaments in the open tournament data format (TODS JSON).\n"
    "  export [DIR] -t N [-o FILE]   writes tournament N of the data folder DIR\n"
    "                                (default: the current directory) to FILE\n"
    "                                (default: standard output)\n"
    "  import FILE [DIR] [--dry-run] adds the tournament of FILE in a free slot;\n"
    "                                --dry-run lists what would be matched, added\n"
    "                                or refused and writes nothing\n"
    "Exit status: 0 done, 1 problems found (the file refused, a draw left out),\n"
    "2 could not run.\n";

// The bytes of a file in one read; a file past the import's limit is read
// only so far, for the import to refuse by its size.
bool read_whole(const std::string& file, std::string& text) {
  std::ifstream f(file, std::ios::binary);
  if (!f) return false;
  // A stream that cannot seek gives -1 here and is read by the branch below, which applies no size
  // limit.
  const std::streamoff size = f.seekg(0, std::ios::end) ? std::streamoff(f.tellg()) : -1;
  if (size < 0) {  // a pipe: read as it comes
    f.clear();
    std::ostringstream buffer;
    buffer << f.rdbuf();
    text = buffer.str();
    return true;
  }
  // The one byte past the limit is what lets the import tell a file that is too large from one of
  // exactly the limit.
  text.resize(static_cast<size_t>(std::min<std::streamoff>(size, kTodsMaxBytes + 1)));
  f.seekg(0);
  f.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A read that comes up short is a failure; an empty file passes, with 0 bytes wanted and 0 read.
  return static_cast<size_t>(f.gcount()) == text.size();
}

// Whether the folder holds any of the permanent data files.
bool holds_data_files(const std::string& dir) {
  // One file of the five is enough for true, so open_folder does not create a new set where part
  // of one is left.
  for (const char* name :
       {"TOURN.DTA", "PLAYER.DTA", "PLAYER.NDX", "POSTCODE.DTA", "POSTCODE.NDX"}) {
    const FileHandle h = files().open_read(join_path(dir, name));
    if (h == kNoFile) continue;
    files().close(h);
    return true;
  }
  return false;
}

// Opens the data folder under its lock (an import into a folder without
// data files creates them first); false with the message written.
bool open_folder(const std::string& dir, std::ostream& err, bool create = false) {
  // The lock comes before the look for data files, so that no other kv that honours it can create
  // them between the look and the creation.
  const FolderLock lock = lock_folder(dir);
  if (lock.result == LockResult::kBusy) {
    err << "kvtods: the data folder " << dir << " is in use by another kv\n";
    return false;
  }
  if (lock.result != LockResult::kLocked) {
    err << "kvtods: cannot lock the data folder " << dir << "\n";
    return false;
  }
  // Must precede the calls below, which take no folder argument.
  set_data_dir(dir);
  if (create && !holds_data_files(dir) && !data_files_create()) {
    err << "kvtods: " << dir << ": the data files cannot be created\n";
    // The failing paths give the lock back themselves, because callers use close_folder only after
    // a true answer.
    unlock_folder();
    return false;
  }
  if (!data_files_open()) {
    err << "kvtods: " << dir << ": the data files cannot be opened\n";
    unlock_folder();
    return false;
  }
  return true;
}

void close_folder() {
  // Files first, then the lock: the other way round another kv could enter while they are still
  // open here.
  data_files_close();
  unlock_folder();
}

int run_export(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string dir = ".";
  std::string file;
  // 0 stands for "no -t given"; valid numbers start at 1.
  int t = 0;
  bool have_dir = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Both options take the next argument as their value. A -t or -o that comes last has none,
    // falls through to the last branch and is refused as unexpected.
    if ((a == "-t" || a == "-o") && i + 1 < args.size()) {
      const std::string& v = args[++i];
      if (a == "-o") {
        file = v;
        continue;
      }
      char* end = nullptr;
      const long n = std::strtol(v.c_str(), &end, 10);
      // The first test catches text without a number, such as "x" or an empty value, the second a
      // tail, as in "3x". A number too large for long comes back as the largest long and fails the
      // range test.
      if (end == v.c_str() || *end != 0 || n < 1 || n > kTournamentCount) {
        err << "kvtods: the tournament number must be 1 to 16\n" << kUsage;
        return 2;
      }
      t = static_cast<int>(n);
    } else if (!a.empty() && a[0] != '-' && !have_dir) {
      dir = a;
      have_dir = true;
    } else {
      err << "kvtods: unexpected argument \"" << a << "\"\n" << kUsage;
      return 2;
    }
  }
  if (t == 0) {
    err << "kvtods: export needs -t N\n" << kUsage;
    return 2;
  }
  std::vector<std::string> messages;
  set_data_message_sink([&messages](std::string_view m) { messages.emplace_back(m); });
  if (!open_folder(dir, err)) return 2;
  Json doc;
  std::string failure;
  const bool ok = tods_export(t, doc, failure);
  // doc has been filled by now, so the lock need not be held while the text is made and written.
  close_folder();
  // On the error stream, so that standard output carries nothing but the document when no -o is
  // given.
  for (const std::string& m : messages) err << "kvtods: " << m << "\n";
  if (!ok) {
    err << "kvtods: " << dir << ": " << failure << "\n";
    return 2;
  }
  const std::string text = tods_text(doc);
  if (file.empty()) {
    out << text;
    return 0;
  }
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  f << text;
  f.close();
  // Tested after the close, since buffered text may fail to reach the disk only then.
  if (!f) {
    err << "kvtods: cannot write " << file << "\n";
    return 2;
  }
  return 0;
}

int run_import(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string file;
  std::string dir = ".";
  bool dry = false;
  int plain = 0;
  // plain counts the arguments that are no option: the first is the file, the second the folder, a
  // third is refused.
  for (const std::string& a : args) {
    if (a == "--dry-run") {
      dry = true;
    } else if (!a.empty() && a[0] != '-' && plain < 2) {
      (plain++ == 0 ? file : dir) = a;
    } else {
      err << "kvtods: unexpected argument \"" << a << "\"\n" << kUsage;
      return 2;
    }
  }
  if (file.empty()) {
    err << "kvtods: import needs a FILE\n" << kUsage;
    return 2;
  }
  std::string text;
  // Read before the folder is opened, so an unreadable file leads to no lock and no new data
  // files.
  if (!read_whole(file, text)) {
    err << "kvtods: cannot read " << file << "\n";
    return 2;
  }
  std::vector<std::string> messages;
  set_data_message_sink([&messages](std::string_view m) { messages.emplace_back(m); });
  // create is false for a dry run, which must not leave new data files in an empty folder.
  if (!open_folder(dir, err, !dry)) return 2;
  // The import is a change of the folder's history: kvcheck --undo takes it back.
  if (!dry) history_install();
  const TodsImportReport r = tods_import(text, dry);
  // Taken down again while the folder is still open and locked.
  if (!dry) history_uninstall();
  close_folder();
  for (const std::string& m : messages) err << "kvtods: " << m << "\n";
  for (const std::string& line : r.lines) out << line << "\n";
  for (const TodsProblem& p : r.problems)
    err << "kvtods: " << file << ": " << (p.pointer.empty() ? "/" : p.pointer) << ": " << p.reason
        << "\n";
  // An import that did not run answers 1 when it names problems in the file and 2 when it has none
  // to name.
  if (!r.ran) return r.problems.empty() ? 2 : 1;
  if (r.written)
    out << "kvtods: " << file << ": imported as tournament " << r.tournament << "\n";
  else if (dry)
    out << "kvtods: " << file << ": dry run, nothing written\n";
  // Even an import that was written answers 1 when it met problems or left something out.
  return r.problems.empty() && r.left_out == 0 ? 0 : 1;
}

}  // namespace

int kvtods_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage << kHelp;
    return 0;
  }
  if (args.empty()) {
    err << kUsage;
    return 2;
  }
  // The empty list was dealt with above, so there is a first argument to step over.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "export") return run_export(rest, out, err);
  if (args[0] == "import") return run_import(rest, out, err);
  err << "kvtods: unknown command \"" << args[0] << "\"\n" << kUsage;
  return 2;
}

}  // namespace kv

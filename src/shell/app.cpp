#include "shell/app.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "admin/postcode_lookup.h"
#include "config/config.h"
#include "config/settings.h"
#include "data/app_error.h"
#include "data/data_files.h"
#include "data/file_error.h"
#include "data/tourn_file.h"
#include "logic/random_coin.h"
#include "platform/folder_lock.h"
#include "platform/host.h"
#include "platform/real_host.h"
#include "platform/sysinfo.h"
#include "print/critical_error.h"
#include "shell/example_files.h"
#include "shell/main_menu.h"
#include "shell/program_state.h"
#include "ui/message.h"
#include "ui/screen.h"

namespace kv {

namespace {

constexpr const char* kUsage =
    "Usage: kv [-i] [-m] [-u]\n"
    "Runs the tournament program on the data files in the current directory.\n"
    "  -i  create new, empty data files and, where the folder has none, the example\n"
    "      KV.PRM and printer definition (never overwrites existing ones)\n"
    "  -m  diagnostic mode (F10 shows stack and memory figures)\n"
    "  -u  call the configuration writer\n"
    "Options may also start with '/', and letters may be grouped (-mu).\n";

// Restores the terminal on every way out once the screen is set up.
struct ScreenGuard {
  bool active = false;
  ~ScreenGuard() { release(); }
  // Clearing the flag first makes a second call, such as the destructor's after an explicit
  // release, do nothing.
  void release() {
    if (!active) return;
    active = false;
    screen_restore();
    if (host().terminal) host().terminal->stop();
  }
};

// A new folder gets the example configuration and printer definitions,
// so the first print finds the definition KV.PRM names. A configuration
// written here is read at once, as if kv had started with it.
void install_examples() {
  const std::vector<std::string> written = install_example_files();
  for (const std::string& name : written) {
    if (name != "KV.PRM") continue;
    static_cast<void>(read_config(name, main_keywords(), kReportPopup));
    Terminal* term = host().terminal;
    apply_display_mode(term != nullptr && term->has_colour());
    apply_settings_to_ui();
    draw_screen(kMainScreen);
  }
}

enum class OptionsResult { Continue, Fail };

OptionsResult run_options(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    if ((word[0] != '-' && word[0] != '/') || word[1] == 0) break;
    if (std::strcmp(word, "--") == 0) break;
    for (const char* p = word + 1; *p; ++p) {
      switch (*p) {
        case 'i':
          if (!data_files_create()) {
            ask("Failed to create data files");
            return OptionsResult::Fail;
          }
          install_examples();
          show_message("New data Files Created");
          break;
        case 'm':
          option_flags() |= kDiagnosticFlag;
          break;
        case 'u':
          write_config("kv.prm", main_keywords());
          break;
        default:
          ask("Invalid command line option");
          return OptionsResult::Fail;
      }
    }
  }
  return OptionsResult::Continue;
}

void shut_down() {
  // The record is read again first, so only the working time changes on disk.
  const ReportMark mark;
  if (tourn_current() != 0 && !tourn_store_work_seconds(working_seconds()))
    show_unreported_error(AppError::kUndefinedError, mark);
  data_files_close();
}

}  // namespace

int kv_main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("kv %s\n", KV_VERSION);
      return 0;
    }
  }

  // Enough handles for the data files and a print job.
  std::string error;
  switch (check_file_handles(error)) {
    case 1:
      std::fputs("Not enough handles, set 'FILES=20' in your CONFIG.SYS file.\n", stderr);
      return 2;
    case 2:
      std::fprintf(stderr, "Unable to open 'NUL': %s\n", error.c_str());
      return 2;
    default:
      break;
  }

  settings_reset();
  option_flags() = 0;
  install_program_hooks();
  // KV.PRM is read before the screen is touched; its errors go to stderr.
  if (load_startup_config(stderr) > 0) return 2;

  // One kv at a time on a folder; a second one leaves it untouched.
  const FolderLock lock = lock_folder(data_dir());
  if (lock.result == LockResult::kBusy) {
    if (lock.holder > 0) {
      std::fprintf(stderr, "kv: the data folder %s is in use by another kv (process %ld)\n",
                   data_dir().c_str(), lock.holder);
    } else {
      std::fprintf(stderr, "kv: the data folder %s is in use by another kv\n", data_dir().c_str());
    }
    return 2;
  }
  struct Unlock {
    ~Unlock() { unlock_folder(); }
  } unlock;

  Terminal* term = host().terminal;
  if (!term || !term->start()) {
    std::fputs("kv: cannot use this terminal\n", stderr);
    return 2;
  }
  ScreenGuard guard;
  guard.active = true;
  if (screen_start() == 7) settings_use_monochrome();
  apply_display_mode(term->has_colour());
  apply_settings_to_ui();

  random_start(bios_ticks());
  set_header_title("", false);
  draw_screen(kMainScreen);

  if (lock.result == LockResult::kFailed) {
    // Nothing can be stored in a folder that cannot be written.
    data_message(lock.name + ": " + lock.reason);
    ask("Data Files Missing, any key to abort ");
    return 2;
  }
  if (run_options(argc, argv) == OptionsResult::Fail) return 2;
  if (!data_files_open()) {
    data_files_close();
    ask("Data Files Missing, any key to abort ");
    return 2;
  }
  postcode_lookup_reset();

  run_main_loop();
  shut_down();
  return 0;
}

int run_program(int argc, char** argv) {
  int stack_base = 0;
  platform_mark_stack_base(&stack_base);
  install_signal_handlers();
  // real must outlive kv_main, which works through its terminal; the crash hook is cleared before
  // real is destroyed.
  RealHost real;
  set_host(real.host());
  set_crash_restore(&real_host_crash_restore);
  const int status = kv_main(argc, argv);
  set_crash_restore(nullptr);
  return status;
}

}  // namespace kv

/*
 * Runs the program on a headless terminal with a virtual clock, seeded random numbers and no
 * printer queues, and turns its screen into text. The screen helpers read the live image and the
 * presented ones the image the terminal holds, so a test can tell drawn from shown. HeadlessTest
 * installs the host before it resets the state and starts the screen, and its destructor undoes
 * this in reverse. SessionTest adds a working directory and a check of the data files left there.
 */
#include "support/session.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "config/settings.h"
#include "data/check.h"
#include "platform/printer.h"
#include "shell/app.h"
#include "shell/program_state.h"
#include "ui/screen.h"

namespace kv::test {

std::string text_at(int col, int row, int count) {
  std::string s;
  const ScreenImage& img = screen_image();
  if (row < 0 || row >= img.rows) return s;
  // Columns left of the screen are cut off, not shifted: col -2 with count 5 gives columns 0 to 2.
  for (int c = std::max(col, 0); c < col + count && c < img.cols; ++c)
    s += static_cast<char>(img.at(c, row).ch);
  return s;
}

std::string row_text(int row) {
  return text_at(0, row, screen_cols());
}

std::string screen_dump() {
  std::string s;
  for (int r = 0; r < screen_rows(); ++r) s += row_text(r) + "\n";
  return s;
}

std::string screen_cells() {
  const Settings& s = settings();
  // A shadow cell has the background bits of backgnd and the foreground of shadow: 0x1F and 0x08
  // give 0x18.
  const auto shadow = static_cast<uint8_t>((s.backgnd & 0x70) | (s.shadow & 0x0F));
  std::string out;
  const int rows = screen_rows_shown(), cols = screen_cols();
  for (int r = 0; r < rows; ++r) out += row_text(r) + "\n";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const uint8_t a = attr_at(c, r);
      const uint8_t ch = char_at(c, r);
      char k = '?';
      // The first match wins where settings share an attribute. Shadow also needs a block
      // character, and is tested before backgnd so that such a cell still reads as s when the two
      // attributes are equal.
      if (a == s.csrbar)
        k = 'c';
      else if (a == s.fields)
        k = 'f';
      else if (a == s.header)
        k = 'h';
      else if (a == s.errmsg)
        k = 'e';
      else if (a == s.browse)
        k = 'w';
      else if ((ch == 219 || ch == 220 || ch == 223) && a == shadow)
        k = 's';
      else if (a == s.backgnd)
        k = 'b';
      out += k;
    }
    out += "\n";
  }
  return out;
}

bool screen_contains(const std::string& text) {
  for (int r = 0; r < screen_rows(); ++r)
    if (row_text(r).find(text) != std::string::npos) return true;
  return false;
}

std::string presented_dump(const HeadlessTerminal& term) {
  std::string s;
  const ScreenImage& img = term.presented();
  for (int r = 0; r < img.rows; ++r) {
    for (int c = 0; c < img.cols; ++c) s += static_cast<char>(img.at(c, r).ch);
    s += '\n';
  }
  return s;
}

bool presented_contains(const HeadlessTerminal& term, const std::string& text) {
  const std::string all = presented_dump(term);
  const size_t width = size_t(term.presented().cols);
  size_t start = 0;
  // A row takes width + 1 bytes with its newline, so at 80 columns row 2 starts at 162.
  for (int r = 0; r < term.presented().rows; ++r, start += width + 1)
    if (all.substr(start, width).find(text) != std::string::npos) return true;
  return false;
}

TempDir::TempDir() {
  std::random_device rd;
  const char* base = std::getenv("KV_TEST_TMP");
  const std::filesystem::path root = base ? base : std::filesystem::temp_directory_path();
  for (;;) {
    path_ = root / ("kv-test-" + std::to_string(rd()));
    std::error_code ec;
    // True only when a new directory was made, so a name already in use leads to another number.
    if (std::filesystem::create_directories(path_, ec)) break;
  }
}

TempDir::~TempDir() {
  if (std::getenv("KV_KEEP_TEST_DIRS")) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

namespace {

// The host's spooler stays out of every test: a job chosen by its place in
// the device menu must never reach a real printer.
class NoQueues final : public PrinterQueues {
 public:
  std::vector<std::string> list() override { return {}; }
  QueueOpen open(const std::string&) override { return {nullptr, "no spooler in tests"}; }
};
NoQueues g_no_queues;

}  // namespace

bool fail_changes(const FileFault&) {
  return false;
}

HeadlessTest::HeadlessTest() {
  set_printer_queues(&g_no_queues);
  // The host points at this fixture's own members, so the destructor has to replace it before they
  // are destroyed.
  set_host(Host{&term, &clock, &random});
  reset_program_state();
  // Failed changes fail at once; a test of the critical-error question
  // clears this before it runs the program.
  set_change_retry(fail_changes);
  screen_start();
}

HeadlessTest::~HeadlessTest() {
  // A check left in the script never ran: the program stopped before it.
  EXPECT_EQ(term.pending_checks(), 0) << "screen checks in the key script never ran";
  screen_restore();
  reset_program_state();
  set_host(Host{});
  set_printer_queues(nullptr);
}

int HeadlessTest::run_kv(std::vector<std::string> args) {
  args.insert(args.begin(), "kv");
  std::vector<char*> argv;
  // argv points into the strings of args, which must stay unchanged until kv_main returns.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  screen_reset();
  return kv_main(static_cast<int>(args.size()), argv.data());
}

SessionTest::SessionTest() {
  old_cwd_ = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
}

SessionTest::~SessionTest() {
  // dir is destroyed after this body, so the working directory is left first and the check still
  // finds the files.
  std::filesystem::current_path(old_cwd_);
  if (check_data_at_end) expect_sound_data_folder(dir.path());
}

void expect_sound_data_folder(const std::filesystem::path& folder) {
  const CheckResult r = check_data_folder(folder.string());
  // A folder the checker did not run on passes here; once there is a problem, the lines hold all
  // findings.
  if (!r.ran || r.problems() == 0) return;
  std::string lines;
  for (const CheckFinding& f : r.findings) lines += "  " + check_finding_line(f) + "\n";
  ADD_FAILURE() << "the data files left behind are not sound:\n"
                << lines << "  " << check_summary_line(r, folder.string());
}

std::vector<std::string> data_folder_problems(const std::filesystem::path& folder) {
  const CheckResult r = check_data_folder(folder.string());
  std::vector<std::string> lines;
  // An unchecked folder gives a line too, so it cannot pass for one without problems.
  if (!r.ran) lines.push_back("not checked: " + r.failure);
  for (const CheckFinding& f : r.findings)
    if (f.severity == CheckSeverity::kProblem) lines.push_back(check_finding_line(f));
  return lines;
}

}  // namespace kv::test

// Test support: runs screens and whole sessions in the headless terminal
// with a virtual clock, and reads the screen back as text.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/host.h"
#include "platform/journal.h"
#include "shell/program_state.h"

namespace kv::test {

// The answer to a failed change that lets it fail (no critical-error
// question); every headless test starts with it.
bool fail_changes(const FileFault& fault);

// The text of a screen row (CP437 codes as bytes).
std::string row_text(int row);
// count characters from column col of row.
std::string text_at(int col, int row, int count);
// The whole screen, rows joined by newlines (for failure output).
std::string screen_dump();
// The screen as a 24-row terminal shows it (a terminal-sized screen: as
// its terminal shows it), cell for cell: the characters
// of every row, then every row's attributes as the colour each cell is
// drawn in (b background, h header, f fields, c bar, e messages, w browse,
// s shadow, ? anything else). For golden screens.
std::string screen_cells();
// True when the text appears anywhere on the screen.
bool screen_contains(const std::string& text);

// The same for the image the program last presented on the terminal: what
// the user sees, which the cells above are only once presented.
std::string presented_dump(const HeadlessTerminal& term);
bool presented_contains(const HeadlessTerminal& term, const std::string& text);

// A temporary directory that is removed again (unless KV_KEEP_TEST_DIRS is
// set, so data folders left by sessions can be checked afterwards).
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// Runs the data checker over dir when it holds data files; every problem
// it finds fails the current test, with the checker's lines.
void expect_sound_data_folder(const std::filesystem::path& dir);
// The checker's lines for the problems it finds in dir (warnings left out),
// for a test that damages its data on purpose and checks that exactly that
// damage is found.
std::vector<std::string> data_folder_problems(const std::filesystem::path& dir);

// Puts the program state back at construction and again at destruction;
// a fixture's first member, so members that replace a hook see clean state.
// As in every headless test, a failed change fails at once.
struct ProgramStateGuard {
  ProgramStateGuard() {
    reset_program_state();
    set_change_retry(fail_changes);
  }
  ~ProgramStateGuard() { reset_program_state(); }
  ProgramStateGuard(const ProgramStateGuard&) = delete;
  ProgramStateGuard& operator=(const ProgramStateGuard&) = delete;
};

// Sets up the headless host and clean program state for each test.
class HeadlessTest : public ::testing::Test {
 protected:
  HeadlessTest();
  ~HeadlessTest() override;
  // Runs the whole program with the given arguments in the current
  // directory; returns its exit status.
  int run_kv(std::vector<std::string> args = {});

  VirtualClock clock;
  HeadlessTerminal term{clock};
  SeededRandom random{12345};
};

// As HeadlessTest, working in a fresh temporary directory. The data files
// a session leaves there are checked at the end of the test.
class SessionTest : public HeadlessTest {
 protected:
  SessionTest();
  ~SessionTest() override;
  TempDir dir;
  // A test that damages the data files on purpose turns this off.
  bool check_data_at_end = true;

 private:
  std::filesystem::path old_cwd_;
};

}  // namespace kv::test

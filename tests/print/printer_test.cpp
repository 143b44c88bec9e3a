#include "print/printer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "config/settings.h"
#include "platform/cairo_library.h"
#include "platform/fault_files.h"
#include "platform/keys.h"
#include "print/critical_error.h"
#include "support/capture.h"
#include "support/fake_printer.h"
#include "support/kill_files.h"
#include "support/session.h"
#include "ui/screen.h"

namespace kv {
namespace {

using test::FakePrinter;
using test::FakePrinterLog;

// Sets bytes even when the string is empty. That differs from a default PrinterCode, which has no
// bytes at all, and printer_code answers the two differently.
PrinterCode code(std::string bytes, uint16_t h = 0, uint16_t v = 0) {
  PrinterCode c;
  c.bytes = std::move(bytes);
  c.h = h;
  c.v = v;
  return c;
}

std::string file_text(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PrinterTest : public test::HeadlessTest {
 protected:
  // A job on the fake device: a printer (carriage returns, Space to start)
  // or a file.
  void start(PrinterLineEnds ends = PrinterLineEnds::kFile) {
    if (ends == PrinterLineEnds::kPrinter) term.type(" ");
    ASSERT_EQ(printer_start_on(std::make_unique<FakePrinter>(log), "LPT1", ends), 0);
  }
  FakePrinterLog log;
};

// ---------------------------------------------------------------- translation

TEST_F(PrinterTest, TextIsTranslatedAndCounted) {
  Settings& s = settings();
  s.printer.h_pitch = 12;
  s.printer.v_pitch = 1;
  // The table starts at kLineCharFirst, so character 196 (0xC4) is found at that distance from its
  // start.
  s.linechar.entries[196 - kLineCharFirst] = "--";
  s.printer.uline_on = code("\x1b-1");
  s.printer.uline_off = code("\x1b-0");
  // Bold has no codes: its characters are dropped.
  struct Case {
    const char* name;
    std::string text;
    std::string sent;
    uint32_t column;
  };
  // Columns grow by 12 for each character of the text, not for each byte sent: "a" and 0xC4 make
  // 24 although three bytes go out. Codes add nothing, and the return in "ab\rc" sets the column
  // to 0 before c adds 12.
  const Case cases[] = {
      {"plain", "ab", "ab", 24},
      {"line drawing mapped", "a\xC4", "a--", 24},
      {"line drawing without a string goes unchanged", "\xB3", "\xB3", 12},
      {"underline codes take no column", "\x14x\x15", "\x1b-1x\x1b-0", 12},
      {"bold without codes is dropped", "\x16y\x17", "y", 12},
      {"carriage return goes back to the start", "ab\rc", "ab\rc", 12},
  };
  for (const Case& c : cases) {
    // The log is emptied before the new device starts to write into it, so each case sees its own
    // bytes only.
    log = {};
    start();
    s.column = 0;
    EXPECT_EQ(printer_text(c.text), 1) << c.name;
    EXPECT_EQ(log.bytes, c.sent) << c.name;
    EXPECT_EQ(s.column, c.column) << c.name;
    EXPECT_TRUE(printer_stop(0));
  }
}

TEST_F(PrinterTest, LineHeightComesFromTheLastCodeSent) {
  Settings& s = settings();
  s.printer.v_pitch = 1;
  struct Case {
    uint16_t v;
    PrinterLineEnds ends;
    std::string sent;
    uint32_t lines;
  };
  // V 0 leaves the height at v_pitch, which is 1. V 2 on a printer gives one carriage return and
  // two line feeds; V 3 in a file gives three line feeds and no return.
  const Case cases[] = {
      {0, PrinterLineEnds::kPrinter, "Cx\r\n", 1},
      {2, PrinterLineEnds::kPrinter, "Cx\r\n\n", 2},
      {3, PrinterLineEnds::kFile, "Cx\n\n\n", 3},
  };
  for (const Case& c : cases) {
    log = {};
    start(c.ends);
    // Starts away from 0, so that the check below shows the new line resetting the column.
    s.column = 5;
    EXPECT_EQ(printer_code(code("C", 0, c.v)), 1);
    EXPECT_EQ(printer_text("x\n"), 1);
    EXPECT_EQ(log.bytes, c.sent) << "V " << c.v;
    // The line count starts anew with each job: the cases give 1, 2 and 3, not a running sum of 1,
    // 3 and 6.
    EXPECT_EQ(s.line, c.lines) << "V " << c.v;
    EXPECT_EQ(s.column, 0u);
    EXPECT_EQ(s.line_height, c.v == 0 ? 1u : c.v);
    EXPECT_TRUE(printer_stop(0));
  }
}

TEST_F(PrinterTest, InitGoesFirstOnceAndCodesWithoutBytesSendNothing) {
  Settings& s = settings();
  s.printer.init = code("I", 7, 1);
  start();
  // Init's own width of 7 is not taken over at the start; the width is the pitch from the
  // settings.
  EXPECT_EQ(s.char_width, s.printer.h_pitch);
  EXPECT_EQ(printer_code(PrinterCode{}), -1);  // no bytes: not even Init yet
  EXPECT_EQ(log.bytes, "");
  EXPECT_EQ(printer_code(code("", 3, 0)), 0);  // empty: sets the width only
  EXPECT_EQ(s.char_width, 3u);
  // The first byte of real output brings Init with it, so the log holds "Ia".
  EXPECT_EQ(printer_text("a"), 1);
  EXPECT_EQ(log.bytes, "Ia");
  EXPECT_TRUE(printer_stop(0));
}

// ---------------------------------------------------------------- interruption

TEST_F(PrinterTest, AKeyAsksAndYesGoesOn) {
  start();
  // This key is already waiting when output begins and raises the question. The scripted keys are
  // for the prompt that follows.
  push_key('x');
  term.then(
      [] { EXPECT_NE(test::row_text(13).find("Continue printing (Y/N) ?"), std::string::npos); });
  term.type("qy");  // other keys are ignored
  EXPECT_EQ(printer_text("ab"), 1);
  EXPECT_EQ(log.bytes, "ab");
  EXPECT_FALSE(printer_stopped());
  EXPECT_NE(test::row_text(13).find("Hit any key to stop printing"), std::string::npos);
  EXPECT_TRUE(printer_stop(0));
  EXPECT_FALSE(log.discarded);
}

TEST_F(PrinterTest, NoStopsTheJobForGood) {
  start();
  EXPECT_EQ(printer_text("ab"), 1);
  push_key('x');
  term.type("n");
  EXPECT_EQ(printer_text("cd"), 0);
  // The stopped state lasts until printer_stop, so a report can go on calling the output functions
  // without checking each answer. printer_text then gives 0, printer_code -1 and printer_byte
  // false.
  EXPECT_TRUE(printer_stopped());
  // Every later output call returns at once and sends nothing.
  EXPECT_EQ(printer_text("ef"), 0);
  EXPECT_EQ(printer_code(code("Z")), -1);
  EXPECT_FALSE(printer_byte('g'));
  EXPECT_EQ(log.bytes, "ab");
  EXPECT_TRUE(printer_stop(-1));
  EXPECT_TRUE(log.discarded);
  EXPECT_FALSE(printer_active());
  EXPECT_EQ(window_depth(), 0);
}

TEST_F(PrinterTest, AnOffLinePrinterShowsTheWarningAndPrintsWhenBack) {
  start(PrinterLineEnds::kPrinter);
  // Each refused byte stands for 50 ms on the test clock: 150 of them make 7.5 s.
  log.not_ready_puts = 150;  // 7.5 s of waiting: past one 5 s time-out
  log.status_while_waiting = kPrinterOffLine;
  std::string warning_seen;
  // The callback also runs for refused bytes. The warning is read at the last refusal, because it
  // is erased as soon as the byte is accepted.
  log.on_byte = [&](size_t) {
    if (log.not_ready_puts == 1) warning_seen = test::text_at(16, 14, 32);
  };
  const int64_t before = clock.monotonic_ms();
  EXPECT_EQ(printer_text("a"), 1);
  EXPECT_EQ(warning_seen, "WARNING: Printer is off line    ");
  EXPECT_EQ(test::text_at(16, 14, 32), std::string(32, ' '));  // gone once printed
  EXPECT_EQ(log.bytes, "a");
  EXPECT_GE(clock.monotonic_ms() - before, 7500);
  EXPECT_TRUE(printer_stop(0));
}

// A printer gets each piece of report text in one write, not a write per
// byte; a printer that takes part of it and then waits gets the rest, no
// byte twice and none lost.
TEST_F(PrinterTest, APrinterGetsEachTextInOneWriteAndAWaitLosesNoByte) {
  start(PrinterLineEnds::kPrinter);
  const std::string line(100, 'x');
  EXPECT_EQ(printer_text(line), 1);
  EXPECT_EQ(log.puts, 1);
  EXPECT_EQ(log.bytes, line);
  bool waited = false;
  log.on_byte = [&](size_t at) {
    if (at == 100 + 40 && !waited) {
      waited = true;
      log.not_ready_puts = 3;
    }
  };
  std::string rest;
  for (int i = 0; i < 120; ++i) rest += static_cast<char>('A' + i % 26);
  EXPECT_EQ(printer_text(rest), 1);
  EXPECT_EQ(log.bytes, line + rest);
  EXPECT_EQ(log.puts, 1 + 4);  // the part, two more waits, the rest
  EXPECT_TRUE(printer_stop(0));
  EXPECT_FALSE(log.discarded);
}

TEST_F(PrinterTest, AKeyWhileThePrinterWaitsAsksAtOnce) {
  start(PrinterLineEnds::kPrinter);
  log.not_ready_puts = 1000;
  log.status_while_waiting = kPrinterOutOfPaper;
  log.on_byte = [&](size_t) {
    // The key comes after 10 refusals, about half a second into the wait. type_early lets it
    // arrive while the printer is waiting, and n is kept for the question.
    if (log.not_ready_puts == 990) term.type_early("x").type("n");
  };
  EXPECT_EQ(printer_text("a"), 0);
  EXPECT_TRUE(printer_stopped());
  // The 5 s time-out would use up 100 of the 1000 refusals, so more than 900 left means that the
  // key cut the wait short.
  EXPECT_GT(log.not_ready_puts, 900);  // did not wait for the time-out
  EXPECT_EQ(log.bytes, "");
  EXPECT_TRUE(printer_stop(-1));
}

TEST_F(PrinterTest, EscAtPressSpaceCancels) {
  term.key(key::Esc);
  EXPECT_EQ(printer_start_on(std::make_unique<FakePrinter>(log), "LPT2", PrinterLineEnds::kPrinter),
            -1);
  // The device was handed over before Space was asked for, so cancelling has to finish it as
  // discarded.
  EXPECT_TRUE(log.discarded);
  EXPECT_FALSE(printer_active());
  EXPECT_EQ(window_depth(), 0);
}

// A page device records what it gets, with new lines as "|n" and codes as
// "{bytes}".
class RecordingPages final : public PageDevice {
 public:
  explicit RecordingPages(std::string& out) : out_(out) {}
  void put(char c) override { out_ += c; }
  void new_line(uint32_t feeds) override { out_ += "|" + std::to_string(feeds); }
  void code(const PrinterCode& c) override { out_ += "{" + c.bytes.value_or("") + "}"; }
  bool finish(bool discard) override {
    out_ += discard ? "<discarded>" : "<done>";
    return true;
  }
  int last_error() const override { return 0; }
  int page_count() const override { return out_.empty() ? 0 : 1; }

 private:
  std::string& out_;
};

TEST_F(PrinterTest, APageDeviceGetsTheReportUntranslated) {
  Settings& s = settings();
  s.printer.h_pitch = 2;
  s.printer.v_pitch = 1;
  s.printer.init = code("I");
  s.printer.uline_on = code("\x1b-1");
  s.linechar.entries[196 - kLineCharFirst] = "-";
  std::string got;
  ASSERT_EQ(printer_start_on_pages(std::make_unique<RecordingPages>(got), "PDF"), 0);
  EXPECT_EQ(printer_code(code("C", 3, 2)), 1);
  // Drawing characters and underline marks must arrive as they are, although strings for both are
  // set. The literal is split because A and b are hex digits and would be taken into the escape.
  EXPECT_EQ(printer_text("\x14"
                         "Ab\x15\xC4\n"),
            1);
  // Position is still counted for a page device: the code's V of 2 makes the new line count two,
  // and its H of 3 puts the column at 3 after x.
  EXPECT_EQ(s.line, 2u);
  EXPECT_EQ(printer_text("x"), 1);
  EXPECT_EQ(s.column, 3u);
  EXPECT_TRUE(printer_stop(0));
  EXPECT_EQ(got,
            "{I}{C}\x14"
            "Ab\x15\xC4|2x<done>");
}

TEST(DataText, ControlCharactersBecomeBlanks) {
  // The length of 9 is given explicitly for the nine characters. Every control character and 0x7F
  // becomes one blank, so the four between E and b give four blanks, while 0xC4 is kept as a
  // letter or drawing character.
  EXPECT_EQ(data_text(std::string("A\x1b"
                                  "E\x14\n\r\x7f"
                                  "b\xC4",
                                  9)),
            "A E    b\xC4");
}

// ---------------------------------------------------------------- device menu

class DeviceMenuTest : public test::HeadlessTest {
 protected:
  // The menu looks for FILE.nnn and the definitions in the working directory, so each test gets an
  // empty one. The destructor goes back before dir, a member, is destroyed, so the directory is
  // not in use when it is removed.
  DeviceMenuTest() {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
  }
  ~DeviceMenuTest() override { std::filesystem::current_path(old_); }
  static void write(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  test::TempDir dir;
  FakePrinterLog log;
  // The host's own ports stay out of the menu.
  test::FakePorts no_ports{log, {}};
  std::filesystem::path old_;
};

TEST_F(DeviceMenuTest, TheDefinitionItemCyclesThroughTheList) {
  for (const char* n : {"one.pdf", "two.pdf", "three.pdf"}) write(n, "[Printer]\n");
  settings().pdf[0] = "one.pdf";
  settings().pdf[1] = "two.pdf";
  settings().pdf[2] = "three.pdf";
  test::FakePorts ports(log, {"LPT1"});
  std::vector<std::string> shown;
  // Queues a look at the definition's row. The inner callback runs later, inside printer_start,
  // and appends to shown, which is still alive then.
  auto look = [&] { term.then([&] { shown.push_back(test::text_at(20, 11, 9)); }); };
  look();
  // Enter on the definition changes it and keeps the menu open. Three presses with a look before
  // and after give four names, the last being the first again.
  for (int i = 0; i < 3; ++i) {
    term.key(key::Home).key(key::Enter);
    look();
  }
  term.then([] {
    EXPECT_EQ(test::text_at(20, 10, 15), " Select Device ");
    EXPECT_EQ(test::text_at(20, 12, 4), "LPT1");
    EXPECT_EQ(test::text_at(20, 13, 4), "PDF ");
    EXPECT_EQ(test::text_at(20, 14, 8), "FILE.001");
  });
  term.key(key::Esc);
  EXPECT_EQ(printer_start(), -1);
  EXPECT_EQ(shown, (std::vector<std::string>{"ONE.PDF  ", "TWO.PDF  ", "THREE.PDF", "ONE.PDF  "}));
  EXPECT_EQ(window_depth(), 0);
}

TEST_F(DeviceMenuTest, OneDefinitionStaysAndTheNextFreeFileIsOffered) {
  write("one.pdf", "[Printer]\nV_pitch = 1\n");
  write("FILE.001", "x");
  write("FILE.002", "x");
  settings().pdf[0] = "one.pdf";
  term.key(key::Home).key(key::Enter);
  term.then([] {
    EXPECT_EQ(test::text_at(20, 11, 7), "ONE.PDF");
    EXPECT_EQ(test::text_at(20, 12, 4), "PDF ");
    EXPECT_EQ(test::text_at(20, 13, 8), "FILE.003");
  });
  // Choose the file, print nothing: no FILE.003 is left.
  term.key(key::End).key(key::Enter);
  ASSERT_EQ(printer_start(), 0);
  EXPECT_EQ(printer_device_name(), "FILE.003");
  // Until the job is whole it is written under a temporary name.
  EXPECT_FALSE(std::filesystem::exists("FILE.003"));
  EXPECT_TRUE(std::filesystem::exists(".FILE.003"));
  EXPECT_TRUE(printer_stop(0));
  EXPECT_FALSE(std::filesystem::exists("FILE.003"));
  EXPECT_FALSE(std::filesystem::exists(".FILE.003"));
  // Cancelling a job that wrote something leaves none either.
  term.key(key::End).key(key::Enter);
  ASSERT_EQ(printer_start(), 0);
  EXPECT_EQ(printer_text("abc\n"), 1);
  EXPECT_TRUE(printer_stop(-1));
  EXPECT_FALSE(std::filesystem::exists("FILE.003"));
  // A finished job keeps its file, line ends as the host's.
  term.key(key::End).key(key::Enter);
  ASSERT_EQ(printer_start(), 0);
  EXPECT_EQ(printer_text("\nabc"), 1);
  EXPECT_TRUE(printer_stop(0));
  EXPECT_EQ(file_text("FILE.003"), "\nabc");
  EXPECT_EQ(next_file_name(), "FILE.004");
}

TEST_F(DeviceMenuTest, ThePdfItemWritesTheNextFreePdfFile) {
  write("FILE.001.pdf", "x");
  test::FakePorts ports(log, {"LPT1"});
  term.then([] {
    EXPECT_EQ(test::text_at(20, 11, 4), "LPT1");
    EXPECT_EQ(test::text_at(20, 12, 4), "PDF ");
    // Plain and PDF files share one sequence: 001 is taken.
    EXPECT_EQ(test::text_at(20, 13, 8), "FILE.002");
  });
  term.key(key::End).key(key::Up).key(key::Enter);
  ASSERT_EQ(printer_start(), 0);
  EXPECT_EQ(test::text_at(48, 13, 12), "FILE.002.pdf");  // in the status pop-up
  EXPECT_EQ(printer_device_name(), "FILE.002.pdf");
  EXPECT_EQ(printer_text("abc\n"), 1);
  std::string said;
  term.on_present = [&](const ScreenImage&) {
    if (window_depth() > 0) said += test::row_text(13);
  };
  EXPECT_TRUE(printer_stop(0));
  term.on_present = nullptr;
  // The job says where it went.
  EXPECT_NE(said.find("FILE.002.pdf, 1 page "), std::string::npos) << said;
  EXPECT_EQ(file_text("FILE.002.pdf").rfind("%PDF-1.", 0), 0u);
  EXPECT_EQ(file_text("FILE.001.pdf"), "x");
  EXPECT_EQ(next_pdf_file_name(), "FILE.003.pdf");
  EXPECT_EQ(next_file_name(), "FILE.003");
  write("FILE.003", "x");
  EXPECT_EQ(next_pdf_file_name(), "FILE.004.pdf");
  // The menu starts on the PDF item next time; a cancelled job leaves no file.
  term.key(key::Enter);
  ASSERT_EQ(printer_start(), 0);
  EXPECT_EQ(printer_device_name(), "FILE.004.pdf");
  EXPECT_TRUE(printer_stop(-1));
  EXPECT_FALSE(std::filesystem::exists("FILE.004.pdf"));
}

TEST_F(DeviceMenuTest, EveryDeliveredJobSaysWhereItWent) {
  test::FakePorts ports(log, {"LPT1"});
  settings().printer.v_pitch = 1;  // one line feed a line
  std::vector<std::string> said;
  term.on_present = [&](const ScreenImage&) {
    const std::string row = test::row_text(13);
    if (window_depth() == 0 ||
        (row.find("line") == std::string::npos && row.find("Sent") == std::string::npos))
      return;
    std::string text = row.substr(16);
    text.erase(text.find_last_not_of(' ') + 1);
    if (said.empty() || said.back() != text) said.push_back(text);
  };
  // To the file: two lines; to the port: sent.
  term.key(key::End).key(key::Enter);
  ASSERT_EQ(printer_start(), 0);
  EXPECT_EQ(printer_text("a\nb\n"), 1);
  EXPECT_TRUE(printer_stop(0));
  term.key(key::Home).key(key::Enter).type(" ");
  ASSERT_EQ(printer_start(), 0);
  EXPECT_EQ(printer_text("z"), 1);
  EXPECT_TRUE(printer_stop(0));
  // A cancelled job and one that printed nothing say nothing.
  term.key(key::End).key(key::Enter);
  ASSERT_EQ(printer_start(), 0);
  EXPECT_EQ(printer_text("a\n"), 1);
  EXPECT_TRUE(printer_stop(-1));
  term.key(key::End).key(key::Enter);
  ASSERT_EQ(printer_start(), 0);
  EXPECT_TRUE(printer_stop(0));
  term.on_present = nullptr;
  ASSERT_EQ(said.size(), 2u);
  EXPECT_TRUE(said[0].starts_with("FILE.001, 2 lines")) << said[0];
  EXPECT_TRUE(said[1].starts_with("Sent to LPT1")) << said[1];
}

TEST_F(DeviceMenuTest, ADefinitionFileThatCannotBeReadStopsTheJobWithItsReason) {
  std::filesystem::create_directory("folder.pdf");
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"gone.pdf", "ERROR in gone.pdf: File not found"},
      {"folder.pdf", "ERROR in folder.pdf: Access denied"},
  };
  for (const auto& c : cases) {
    settings().pdf[0] = c.name;
    term.key(key::End).key(key::Enter);
    std::string seen;
    term.then([&] { seen = test::row_text(13); });
    term.key(key::Enter);
    EXPECT_EQ(printer_start(), -1);
    EXPECT_NE(seen.find(c.message), std::string::npos) << seen;
    EXPECT_FALSE(std::filesystem::exists("FILE.001"));
  }
}

// The PDF device's libraries are loaded at its first job: one that cannot
// be loaded is named, and the job does not start.
TEST_F(DeviceMenuTest, WithoutThePdfLibrariesThePdfItemSaysWhichIsMissing) {
  set_cairo_library_files("libkv-no-such-cairo.so.2", {});
  term.key(key::End).key(key::Up).key(key::Enter);
  bool seen = false;
  term.on_present = [&](const ScreenImage&) {
    seen = seen || test::screen_contains(
                       "PDF output needs libcairo2: cannot load libkv-no-such-cairo.so.2");
  };
  EXPECT_EQ(printer_start(), -1);
  term.on_present = nullptr;
  set_cairo_library_files({}, {});
  EXPECT_TRUE(seen);
  EXPECT_FALSE(printer_active());
  EXPECT_EQ(window_depth(), 0);
  EXPECT_FALSE(std::filesystem::exists("FILE.001.pdf"));
  EXPECT_FALSE(std::filesystem::exists(".FILE.001.pdf"));
  // With the libraries found again the same item prints.
  term.key(key::End).key(key::Up).key(key::Enter);
  ASSERT_EQ(printer_start(), 0);
  EXPECT_EQ(printer_text("abc\n"), 1);
  EXPECT_TRUE(printer_stop(0));
  EXPECT_TRUE(std::filesystem::exists("FILE.001.pdf"));
}

TEST_F(DeviceMenuTest, PortsComeBeforeTheFileAndStartOnSpace) {
  test::FakePorts ports(log, {"LPT1", "USB1"});
  term.key(key::Down).key(key::Enter);
  term.then([] {
    EXPECT_NE(test::row_text(13).find("Press Space to start printing"), std::string::npos);
    EXPECT_EQ(test::text_at(48, 13, 4), "USB1");
  });
  // Any key other than Space is ignored here: the a is swallowed and the blank starts the job.
  term.type("a ");
  ASSERT_EQ(printer_start(), 0);
  EXPECT_EQ(printer_text("z"), 1);
  EXPECT_TRUE(printer_stop(0));
  EXPECT_EQ(log.bytes, "z");
  EXPECT_EQ(printer_device_name(), "USB1");
}

// ---------------------------------------------------------------- spooler queues

class QueueMenuTest : public DeviceMenuTest {
 protected:
  QueueMenuTest() { settings().printer.v_pitch = 1; }
  // Starts a job on the menu item `downs` below the first, then Space.
  int start_item(int downs) {
    term.key(key::Home);
    for (int i = 0; i < downs; ++i) term.key(key::Down);
    term.key(key::Enter).type(" ");
    return printer_start();
  }
  // A small job through everything the port's path translates: Init, a
  // code of two line feeds, a line-drawing character, underline codes, a
  // new line, a carriage return.
  static void small_job() {
    Settings& s = settings();
    s.printer.init = code("\x1b@");
    s.printer.uline_on = code("\x1b-1");
    s.printer.uline_off = code("\x1b-0");
    s.linechar.entries[196 - kLineCharFirst] = "-";
    // The answer is 2, the length of the code itself. Init goes out with it but is not counted.
    EXPECT_EQ(printer_code(code("\x1bP", 12, 2)), 2);
    EXPECT_EQ(printer_text("A\xC4\x14u\x15\nB\rC"), 1);
  }
  // Init and the code come first, then A, the mapped "-", and u between the underline codes. The
  // new line becomes one return and two feeds because of the code's V of 2, and the plain return
  // before C passes through.
  static constexpr const char* kSmallJobBytes =
      "\x1b@\x1bP"
      "A-\x1b-1u\x1b-0\r\n\nB\rC";
  // More than a few slices of the spooler job, ending in a new line.
  static std::string big_text() { return std::string(3 * QueuePrinter::kSlice + 5, 'x') + "\n"; }
  test::FakeQueueLog qlog;
};

TEST_F(QueueMenuTest, TheQueuesComeBetweenThePortsAndPdfCutAndBlanked) {
  write("one.pdf", "[Printer]\n");
  settings().pdf[0] = "one.pdf";
  test::FakePorts ports(log, {"LPT1", "USB1"});
  // The name holds an escape and a bell, and is longer than the menu is wide. Both become blanks
  // on screen: "a [2J " takes 6 columns and "longer-th" the other 9 of 15.
  const std::string odd = "a\x1b[2J\alonger-than-the-menu";
  test::FakeQueues queues(qlog, {"office", odd, "lab"});
  term.then([] {
    const char* rows[] = {"ONE.PDF",         "LPT1", "USB1", "office",
                          "a [2J longer-th", "lab",  "PDF",  "FILE.001"};
    for (int i = 0; i < 8; ++i) {
      std::string want = rows[i];
      want.resize(15, ' ');
      // The item's 15 columns, the blank before the frame, the frame.
      EXPECT_EQ(test::text_at(20, 11 + i, 16), want + " ") << "row " << 11 + i;
      EXPECT_EQ(test::text_at(36, 11 + i, 1), "\xBA");
    }
  });
  // Item 4 is the odd queue, after the definition, two ports and "office". The status pop-up has
  // room for 12 characters of the name before its frame.
  ASSERT_EQ(start_item(4), 0);
  EXPECT_EQ(test::text_at(48, 13, 13), "a [2J longer\xBA") << test::screen_dump();
  EXPECT_EQ(printer_text("x"), 1);
  EXPECT_TRUE(printer_stop(0));
  // The spooler gets the queue's own name; the menu starts on it next time.
  term.key(key::Enter).type(" ");
  ASSERT_EQ(printer_start(), 0);
  EXPECT_EQ(printer_text("y"), 1);
  EXPECT_TRUE(printer_stop(0));
  ASSERT_EQ(qlog.jobs.size(), 2u);
  // Blanking and cutting are for display only: both jobs must carry the unchanged name, or the
  // spooler would not find the queue.
  for (const auto& job : qlog.jobs) {
    EXPECT_EQ(job.queue, odd);
    EXPECT_TRUE(job.ended);
  }
  EXPECT_EQ(qlog.jobs[0].bytes + qlog.jobs[1].bytes, "xy");
}

TEST_F(QueueMenuTest, AQueueGetsExactlyThePortsBytes) {
  test::FakePorts ports(log, {"LPT1"});
  test::FakeQueues queues(qlog, {"office"});
  ASSERT_EQ(start_item(0), 0);  // the port
  small_job();
  EXPECT_TRUE(printer_stop(0));
  ASSERT_EQ(start_item(1), 0);  // the queue
  EXPECT_EQ(printer_device_name(), "office");
  small_job();
  // Output is collected first and a spooler job is opened only when a slice is full or the job
  // ends.
  EXPECT_TRUE(qlog.jobs.empty());  // nothing opened for a few bytes yet
  EXPECT_TRUE(printer_stop(0));
  EXPECT_EQ(log.bytes, kSmallJobBytes);
  ASSERT_EQ(qlog.jobs.size(), 1u);
  EXPECT_EQ(qlog.jobs[0].bytes, log.bytes);
  EXPECT_TRUE(qlog.jobs[0].ended);
  EXPECT_FALSE(qlog.jobs[0].cancelled);
  // A long job goes to the spooler as it is printed, still byte for byte.
  ASSERT_EQ(start_item(1), 0);
  EXPECT_EQ(printer_text(big_text()), 1);
  ASSERT_EQ(qlog.jobs.size(), 2u);
  // Three full slices have gone out by now; the few bytes beyond them wait for printer_stop. Init
  // is still set from small_job, so it leads this job as well.
  EXPECT_GE(qlog.jobs[1].bytes.size(), 3 * QueuePrinter::kSlice);
  EXPECT_FALSE(qlog.jobs[1].ended);
  EXPECT_TRUE(printer_stop(0));
  // Compared with == inside EXPECT_TRUE, so that a failure does not print several slices of x.
  EXPECT_TRUE(qlog.jobs[1].bytes ==
              "\x1b@" + std::string(3 * QueuePrinter::kSlice + 5, 'x') + "\r\n");
  EXPECT_TRUE(qlog.jobs[1].ended);
}

TEST_F(QueueMenuTest, AFailureAsksAndRetrySendsTheWholeJobAgain) {
  struct Case {
    const char* name;
    int failing_opens, failing_writes, failing_ends;
    bool big;  // fails while printing, not at the end
  };
  const Case cases[] = {
      {"the job cannot be opened", 1, 0, 0, false},
      {"the write at the end fails", 0, 1, 0, false},
      {"the end fails", 0, 0, 1, false},
      {"a write while printing fails", 0, 1, 0, true},
      {"it fails again after the retry", 0, 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qlog = {};
    qlog.failing_opens = c.failing_opens;
    qlog.failing_writes = c.failing_writes;
    qlog.failing_ends = c.failing_ends;
    // The spooler's text may hold control characters too. The prompt shows two blanks before
    // "[5m", the text's own and the one put in for the escape.
    qlog.error = "Printer \x1b[5mstopped";
    test::FakeQueues queues(qlog, {"office"});
    int prompts = 0;
    auto at_prompt = [&] {
      ++prompts;
      EXPECT_NE(test::row_text(13).find("Write fault: Printer  [5mstopped"), std::string::npos)
          << test::screen_dump();
      EXPECT_NE(test::row_text(14).find("Abort to DOS or Retry/Fail (A/R/F) ?"), std::string::npos);
    };
    // Each failure asks once, so the counts add up to the number of prompts and of r keys. They
    // are queued after the start, which has taken its own keys by then.
    const int retries = c.failing_opens + c.failing_writes + c.failing_ends;
    ASSERT_EQ(start_item(0), 0);
    for (int i = 0; i < retries; ++i) term.then(at_prompt).type("r");
    const std::string text = c.big ? big_text() : std::string("ab\n");
    EXPECT_EQ(printer_text(text), 1);
    EXPECT_TRUE(printer_stop(0));
    EXPECT_EQ(prompts, retries);
    ASSERT_FALSE(qlog.jobs.empty());
    // Every failed spooler job was withdrawn; the last has the whole job.
    const std::string whole = text.substr(0, text.size() - 1) + "\r\n";
    for (size_t i = 0; i + 1 < qlog.jobs.size(); ++i) {
      EXPECT_TRUE(qlog.jobs[i].cancelled) << i;
      EXPECT_FALSE(qlog.jobs[i].ended) << i;
    }
    EXPECT_TRUE(qlog.jobs.back().bytes == whole) << qlog.jobs.back().bytes.size();
    EXPECT_TRUE(qlog.jobs.back().ended);
    // A refused open leaves no job in the log, whereas a failed write or end leaves a withdrawn
    // one. Two failing writes thus give two prompts and three jobs.
    EXPECT_EQ(qlog.jobs.size(), static_cast<size_t>(1 + c.failing_writes + c.failing_ends));
  }
}

TEST_F(QueueMenuTest, AStoppedJobIsWithdrawnAndNothingPrints) {
  test::FakeQueues queues(qlog, {"office"});
  // N to the question once the spooler job has bytes.
  ASSERT_EQ(start_item(0), 0);
  EXPECT_EQ(printer_text(big_text()), 1);
  // The long text has already opened a spooler job, so N has something to withdraw.
  push_key('x');
  term.type("n");
  EXPECT_EQ(printer_text("more"), 0);
  EXPECT_TRUE(printer_stop(-1));
  // Fail at a write while printing.
  qlog.failing_writes = 1;
  ASSERT_EQ(start_item(0), 0);
  // Queued only after the job has started, so that the f answers the write error and not the start
  // prompt.
  term.type("f");
  EXPECT_EQ(printer_text(big_text()), 0);
  EXPECT_TRUE(printer_stopped());
  EXPECT_TRUE(printer_stop(-1));
  // Fail when the end fails: the job is not delivered.
  qlog.failing_ends = 1;
  ASSERT_EQ(start_item(0), 0);
  // The short text is only collected, so it succeeds. The failure comes at printer_stop, which
  // answers false even though 0 asked for delivery.
  EXPECT_EQ(printer_text("ab"), 1);
  term.type("f");
  EXPECT_FALSE(printer_stop(0));
  ASSERT_EQ(qlog.jobs.size(), 3u);
  for (const auto& job : qlog.jobs) {
    EXPECT_TRUE(job.cancelled);
    EXPECT_FALSE(job.ended);
  }
  // Esc at "Press Space to start printing" opens no spooler job at all.
  term.key(key::Home).key(key::Enter).key(key::Esc);
  EXPECT_EQ(printer_start(), -1);
  EXPECT_EQ(qlog.jobs.size(), 3u);
  EXPECT_EQ(window_depth(), 0);
}

TEST_F(QueueMenuTest, ManyQueuesAreCutToWhatThePopUpHolds) {
  std::vector<std::string> many;
  for (int i = 0; i < 40; ++i) many.push_back("q" + std::to_string(100 + i));
  struct Case {
    bool definition;
    std::vector<std::string> ports;
    int queues_shown;
  };
  // The pop-up has ten rows above PDF for the definition, the ports and the queues together: 0 + 0
  // + 10, 1 + 2 + 7 and 1 + 6 + 3. The queues are what gets cut.
  const Case cases[] = {
      {false, {}, 10},
      {true, {"LPT1", "USB1"}, 7},
      {true, {"LPT1", "LPT2", "LPT3", "USB1", "USB2", "USB3"}, 3},
  };
  write("one.pdf", "[Printer]\n");
  test::FakeQueues queues(qlog, many);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queues_shown);
    settings().pdf[0] = c.definition ? "one.pdf" : "";
    test::FakePorts ports(log, c.ports);
    const int first_queue = 11 + (c.definition ? 1 : 0) + static_cast<int>(c.ports.size());
    term.then([&] {
      for (int i = 0; i < c.queues_shown; ++i)
        EXPECT_EQ(test::text_at(20, first_queue + i, 4), many[static_cast<size_t>(i)]);
      const int pdf = first_queue + c.queues_shown;
      // Row 21 in every case: the list starts on row 11 and its first ten rows are full.
      EXPECT_EQ(pdf, 21);
      EXPECT_EQ(test::text_at(20, pdf, 4), "PDF ");
      EXPECT_EQ(test::text_at(20, pdf + 1, 8), "FILE.001");
      // The frame on row 23, only its shadow on the last row.
      EXPECT_EQ(test::text_at(20, 23, 1), "\xCD");
      EXPECT_EQ(first_shown_row(screen_image(), 24), 0);
    });
    term.key(key::Esc);
    EXPECT_EQ(printer_start(), -1);
  }
  // The last queue shown can be chosen; it goes to its own queue.
  settings().pdf[0] = "";
  // Ten queues are shown without a definition or ports, so item 9 is the last of them, q100 + 9.
  ASSERT_EQ(start_item(9), 0);
  EXPECT_TRUE(printer_stop(0));
  EXPECT_EQ(printer_device_name(), "q109");
}

// ---------------------------------------------------------------- device errors

class FileErrorTest : public DeviceMenuTest {
 protected:
  FileErrorTest() { settings().printer.v_pitch = 1; }
  // Declared before in_place, which refers to it and so has to be destroyed first.
  FaultyFileSystem fs;
  test::FilesInPlace in_place{fs};
  // A job to the file; at_prompt runs when the program first waits after
  // the job's output, then keys are typed.
  int run_job(const std::string& keys, std::function<void()> at_prompt = {}) {
    term.key(key::End).key(key::Enter);  // the file
    if (at_prompt) term.then(at_prompt);
    if (printer_start() != 0) return -1;
    EXPECT_EQ(printer_text("\nline"), 1);
    term.type(keys);
    return printer_stop(0) ? 1 : 0;
  }
};

TEST_F(FileErrorTest, RetryWritesTheWholeFileAgain) {
  // The write itself succeeds and the commit fails. Retry must repeat both, hence two writes, yet
  // the file holds the text once. The x before r is ignored.
  fs.fail_nth(FileOp::kCommit, 1, dos::kWriteFault, "FILE.001");
  EXPECT_EQ(run_job("xr",
                    [] {
                      EXPECT_NE(test::row_text(13).find("Write fault"), std::string::npos)
                          << test::screen_dump();
                      EXPECT_NE(test::row_text(14).find("Abort to DOS or Retry/Fail (A/R/F) ?"),
                                std::string::npos);
                    }),
            1);
  EXPECT_EQ(fs.calls(FileOp::kWrite), 2);
  EXPECT_EQ(file_text("FILE.001"), "\nline");
}

TEST_F(FileErrorTest, FailLeavesNoFile) {
  fs.fail_nth(FileOp::kWrite, 1, dos::kDiskFull, "FILE.001");
  EXPECT_EQ(run_job("f"), 0);
  EXPECT_FALSE(std::filesystem::exists("FILE.001"));
  EXPECT_EQ(window_depth(), 0);
}

// Flushes of the folder's names fail at the calls listed (1 = the next).
std::vector<int> g_failing_syncs;
int g_syncs = 0;
bool sync_failing_at(const std::string& dir) {
  ++g_syncs;
  if (std::find(g_failing_syncs.begin(), g_failing_syncs.end(), g_syncs) != g_failing_syncs.end()) {
    errno = EIO;
    return false;
  }
  return sync_directory(dir);
}

// A failure at every step of writing a job's file asks the question: Retry
// makes the whole file, Fail leaves nothing, not even an empty file. The
// job's name appears only when the file is whole.
TEST_F(FileErrorTest, EveryStepOfWritingTheFileAsksAndLeavesNoEmptyFile) {
  struct Case {
    const char* what;
    bool pdf;
    std::function<void(FaultyFileSystem&)> arm;
    std::vector<int> failing_syncs;
    bool at_start;  // asked before the job starts
    bool placed;    // the file has its name while asked
  };
  const std::vector<Case> cases = {
      {"folder flush after the file is made", false, {}, {1}, true, false},
      {"the file cannot be made",
       false,
       [](FaultyFileSystem& f) { f.fail_nth(FileOp::kCreate, 1, dos::kWriteFault); },
       {},
       true,
       false},
      {"write",
       false,
       [](FaultyFileSystem& f) { f.fail_nth(FileOp::kWrite, 1, dos::kWriteFault); },
       {},
       false,
       false},
      {"flush of the file",
       false,
       [](FaultyFileSystem& f) { f.fail_nth(FileOp::kCommit, 1, dos::kWriteFault); },
       {},
       false,
       false},
      {"renaming",
       false,
       [](FaultyFileSystem& f) { f.fail_nth(FileOp::kRename, 1, dos::kWriteFault); },
       {},
       false,
       false},
      {"folder flush after the renaming", false, {}, {2}, false, true},
      {"pdf: folder flush after the file is made", true, {}, {1}, true, false},
      {"pdf: folder flush after the renaming", true, {}, {2}, false, true},
  };
  for (const Case& c : cases) {
    for (const char answer : {'r', 'f'}) {
      SCOPED_TRACE(std::string(c.what) + ", " + answer);
      const std::string name = c.pdf ? "FILE.001.pdf" : "FILE.001";
      const std::string temporary = "." + name;
      fs.clear();
      if (c.arm) c.arm(fs);
      g_syncs = 0;
      g_failing_syncs = c.failing_syncs;
      const DirectorySync host_sync = set_directory_sync(sync_failing_at);
      term.key(key::End);
      if (c.pdf) term.key(key::Up);
      term.key(key::Enter);
      bool asked = false;
      const auto at_prompt = [&] {
        asked = true;
        EXPECT_TRUE(test::presented_contains(term, "Abort to DOS or Retry/Fail (A/R/F) ?"))
            << test::presented_dump(term);
        EXPECT_EQ(std::filesystem::exists(name), c.placed);
      };
      if (c.at_start) term.then(at_prompt).type(std::string(1, answer));
      const int started = printer_start();
      if (c.at_start && answer == 'f') {
        EXPECT_NE(started, 0);
      } else {
        ASSERT_EQ(started, 0);
        EXPECT_EQ(printer_text("\nline"), 1);
        if (!c.at_start) term.then(at_prompt).type(std::string(1, answer));
        EXPECT_EQ(printer_stop(0), answer == 'r');
      }
      set_directory_sync(host_sync);
      EXPECT_TRUE(asked);
      EXPECT_EQ(std::filesystem::exists(name), answer == 'r');
      if (answer == 'r') {
        EXPECT_EQ(c.pdf ? file_text(name).substr(0, 5) : file_text(name),
                  c.pdf ? "%PDF-" : "\nline");
      }
      EXPECT_FALSE(std::filesystem::exists(temporary));
      std::filesystem::remove(name);
      EXPECT_EQ(window_depth(), 0);
    }
  }
}

// A kill at any file call of a job leaves the job's name either free or
// holding the whole job; the next job takes the first free number.
TEST_F(FileErrorTest, AKillWhilePrintingNeverLeavesAnEmptyFile) {
  int hits = 0;
  for (int n = 1;; ++n) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      test::KillingFileSystem killer(posix_files(), n, 77);
      set_files(&killer);
      term.key(key::End).key(key::Enter);
      if (printer_start() != 0) ::_exit(1);
      if (printer_text("\nline") != 1) ::_exit(1);
      ::_exit(printer_stop(0) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 0 || code == 77) << "call " << n;
    if (std::filesystem::exists("FILE.001")) {
      EXPECT_EQ(file_text("FILE.001"), "\nline") << "killed at call " << n;
      EXPECT_EQ(next_file_name(), "FILE.002");
    } else {
      EXPECT_EQ(next_file_name(), "FILE.001") << "killed at call " << n;
    }
    if (code == 0) break;
    ++hits;
    std::filesystem::remove("FILE.001");
  }
  EXPECT_GE(hits, 5);
  // What a kill left under the temporary name is taken over by the next job.
  term.key(key::End).key(key::Enter);
  ASSERT_EQ(printer_start(), 0);
  EXPECT_EQ(printer_text("\nline"), 1);
  EXPECT_TRUE(printer_stop(0));
  EXPECT_EQ(file_text("FILE.001"), "\nline");
  EXPECT_FALSE(std::filesystem::exists(".FILE.001"));
}

// The abort routine takes no arguments, so it reports through a global that the test clears
// beforehand.
bool g_aborted = false;
void note_abort() {
  g_aborted = true;
}

TEST_F(FileErrorTest, AbortRunsTheAbortRoutine) {
  g_aborted = false;
  set_critical_abort(note_abort);
  fs.fail_nth(FileOp::kWrite, 1, dos::kWriteFault, "FILE.001");
  // This abort routine returns, so the job goes on to end as a failed one, with 0.
  EXPECT_EQ(run_job("a"), 0);
  EXPECT_TRUE(g_aborted);
  // The routine is set for the whole process and has to be taken out again, or later tests would
  // call it.
  set_critical_abort(nullptr);
}

TEST_F(PrinterTest, RetryOnlyPromptIgnoresFail) {
  term.then([] {
    EXPECT_NE(test::row_text(14).find("Abort to DOS or Retry (A/R) ?"), std::string::npos);
  });
  term.type("fr");
  // Without the flag for Fail the prompt offers only A and R. The f is taken and ignored, so two
  // keys are used before the answer is Retry.
  EXPECT_EQ(critical_error_handler(kCriticalAllowRetry, 29), CriticalAction::kRetry);
  EXPECT_EQ(term.keys_taken(), 2);
  EXPECT_EQ(window_depth(), 0);
}

TEST_F(PrinterTest, APrinterWriteFaultAsksAndFailStopsTheJob) {
  start(PrinterLineEnds::kPrinter);
  log.failing_puts = 1;
  term.type("r");
  EXPECT_EQ(printer_text("a"), 1);
  // Retry sends the refused byte again, and it arrives exactly once.
  EXPECT_EQ(log.bytes, "a");
  log.failing_puts = 1;
  term.type("f");
  EXPECT_EQ(printer_text("b"), 0);
  EXPECT_TRUE(printer_stopped());
  EXPECT_TRUE(printer_stop(-1));
}

}  // namespace
}  // namespace kv

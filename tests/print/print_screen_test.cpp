/*
 * Drives the whole program through a scripted terminal and checks what the print screen shows and
 * what the print jobs leave behind. Each test first queues keys and, between them, callbacks given
 * to keys.then; nothing happens until run_kv plays that script, so the callbacks run in the middle
 * of the session, where they set up data or look at the screen. Set-up has to come before the keys
 * that open the print screen, because that screen refuses to open without a tournament. After
 * run_kv returns, the tests that print read the output file, the PDF or the bytes sent to a fake
 * port.
 */
#include "print/print_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/settings.h"
#include "data/bytes.h"
#include "data/data_files.h"
#include "data/event_file.h"
#include "data/match_counts.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "logic/progression.h"
#include "platform/keys.h"
#include "print/pdf_tools.h"
#include "support/draws.h"
#include "support/fake_printer.h"
#include "support/session.h"
#include "ui/screen.h"

namespace kv {
namespace {

// Records the message row at every beep, so timed messages can be checked
// after they have gone.
class RecordingTerminal : public HeadlessTerminal {
 public:
  using HeadlessTerminal::HeadlessTerminal;
  // A run that ends before the script is used up would skip its remaining callbacks, and their
  // expectations with them. Counting the callbacks left over turns that into a failure.
  ~RecordingTerminal() override {
    EXPECT_EQ(pending_checks(), 0) << "screen checks in the key script never ran";
  }
  void bell() override {
    HeadlessTerminal::bell();
    // A beep with no window open is not recorded. Row 13 is where the tests expect the message
    // text.
    if (window_depth() > 0) rows.push_back(test::row_text(13));
  }
  std::vector<std::string> rows;
};

// A file that cannot be opened gives "", the same as an empty one, so tests that need a file to be
// absent ask filesystem::exists instead.
std::string file_text(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PrintScreenTest : public test::SessionTest {
 protected:
  // Puts the recording terminal in place as the host's terminal, which works here because members
  // are constructed before this body runs. KV.PRM must be written before run_kv, and it names the
  // definition copied beside it.
  PrintScreenTest() {
    set_host(Host{&keys, &clock, &random});
    reset_program_state();
    std::filesystem::copy_file(std::string(KV_SOURCE_DIR) + "/examples/GENERIC.PDF", "GENERIC.PDF");
    std::ofstream("KV.PRM") << "[Printer]\nPdf = \"GENERIC.PDF\"\n";
  }
  // The body runs before the members are destroyed, so the program state is reset while keys,
  // which the host points to, still exists.
  ~PrintScreenTest() override { reset_program_state(); }

  // Meant to be called from a keys.then callback, while the program is running. A failed ASSERT
  // leaves just this helper and not the test, so the callback would carry on with the steps after
  // it.
  static void open_tournament() {
    if (!tourn_is_open()) {
      ASSERT_TRUE(data_files_create());
      ASSERT_TRUE(data_files_open());
    }
    TournamentRecord r;
    r.number = 1;
    std::strcpy(r.title, "Club Championships");
    ASSERT_EQ(tourn_add(r), 1);
    ASSERT_TRUE(tourn_make_current(*tourn_get(1)));
    ASSERT_TRUE(venue_open(1));
    ASSERT_TRUE(event_load_all());
  }

  // Event n with `entries` singles players, one of them with a name
  // holding control characters.
  static void add_event(int n, int entries) {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    std::memcpy(e.type, "S", 1);
    std::memcpy(e.sex, "M", 1);
    std::snprintf(e.name1, sizeof e.name1, "Open Singles %d", n);
    ASSERT_TRUE(event_add(e));
    for (int i = 0; i < entries; ++i) {
      // The first letter comes from the event and the second from the entry: event 1 gives
      // PlayerBA, PlayerBB and so on, event 2 gives PlayerCA, PlayerCB. Tests look for these
      // names, so changing the scheme breaks them.
      PlayerRecord p;
      std::snprintf(p.sname, sizeof p.sname, "Player%c%c", 'A' + n, 'A' + i);
      // The literal is split because a hex escape takes in as many hex digits as follow: unsplit,
      // the E would become part of \x1b.
      if (i == 0 && n == 1)
        std::strcpy(p.sname,
                    "Esc\x1b"
                    "E\x14X");
      std::strcpy(p.gname, "Sam");
      std::memcpy(p.sex, "M", 1);
      const int number = player_add(p);
      ASSERT_GT(number, 0);
      ASSERT_EQ(event_add_entry(n, number, 0), AppError::kOk);
    }
  }

  // Queues the way from the main menu to the print screen; like the other key helpers it only adds
  // to the script.
  void open_screen() { keys.key(key::Right).key(key::Down).key(key::Down).key(key::Enter); }
  // Home comes first so that index counts from the top item wherever the bar was left: index 3 is
  // Home, three Downs and Enter.
  void item(int index) {
    keys.key(key::Home);
    for (int i = 0; i < index; ++i) keys.key(key::Down);
    keys.key(key::Enter);
  }
  // The first Esc goes from the items back to the event field and the second leaves the screen;
  // End and Enter then pick the last entry of the menu, which ends run_kv.
  void leave_and_quit() { keys.key(key::Esc).key(key::Esc).key(key::End).key(key::Enter); }
  // Looks through the rows recorded since the last clear, not at the present screen. A test
  // expecting several messages clears rows in between, or an old message could satisfy a later
  // check.
  bool saw(const std::string& text) const {
    return std::any_of(keys.rows.begin(), keys.rows.end(),
                       [&](const std::string& r) { return r.find(text) != std::string::npos; });
  }

  RecordingTerminal keys{clock};
  test::FakePrinterLog log;
  // An empty port list keeps the device menu to the PDF and file items, with the bar starting on
  // the file. A test that wants a port declares its own FakePorts.
  test::FakePorts no_ports{log, {}};
};

// Positions for item(), counted in Downs from the top of the list.
constexpr int kState = 1, kEventDraws = 3;

TEST_F(PrintScreenTest, AnEventDrawGoesToTheNextFileAsCleanText) {
  // With FILE.001 taken the job has to choose FILE.002, and the old contents must survive.
  std::ofstream("FILE.001") << "kept";
  keys.then([] {
    open_tournament();
    add_event(1, 5);
    add_event(2, 3);
    test::draw_event_ta(1);
  });
  open_screen();
  keys.then([] {
    EXPECT_EQ(test::text_at(6, 1, 16), "Print Event Data");
    EXPECT_EQ(test::text_at(20, 6, 16), "** ALL EVENTS **");
    EXPECT_EQ(test::text_at(15, 13, 11), "Event Draws");
    EXPECT_EQ(test::text_at(10, 11, 1), "N");
  });
  keys.type("1").key(key::Enter);
  keys.then([] { EXPECT_EQ(test::text_at(20, 6, 14), "Open Singles 1"); });
  item(kState);
  keys.then([] { EXPECT_EQ(test::text_at(10, 11, 1), "Y"); });
  item(kEventDraws);
  keys.then([] {
    EXPECT_EQ(test::text_at(20, 11, 11), "GENERIC.PDF");
    EXPECT_EQ(test::text_at(20, 12, 4), "PDF ");
    EXPECT_EQ(test::text_at(20, 13, 8), "FILE.002");
  });
  keys.key(key::Enter);  // the file item, where the bar starts
  keys.then([] { EXPECT_EQ(window_depth(), 0); });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);

  EXPECT_EQ(file_text("FILE.001"), "kept");
  const std::string text = file_text("FILE.002");
  EXPECT_NE(text.find("\n          Club Championships\n"), std::string::npos);
  EXPECT_NE(text.find("\nEvent  1    Sheet 1 of 1\n"), std::string::npos);
  // Two pages of 66 lines, the title page and the single sheet, each filled to its full length.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 * 66);
  // Clean text: printable characters and line feeds only; the control
  // characters of the stored name became blanks.
  EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) {
    return c == '\n' ||
           (static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127);
  }));
  // Each control character is replaced by one blank and not dropped, so the name keeps its length:
  // Esc, 0x1B, E, 0x14, X comes out as "Esc E X".
  EXPECT_NE(text.find("Esc E X"), std::string::npos);
  // The option stays with the tournament.
  std::ifstream in("TOURN.DTA", std::ios::binary);
  // The option is read from the file itself after the program has ended, which proves it was saved
  // and not just held in memory.
  const std::vector<uint8_t> tourn(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(tourn.size(), 6160u);
  EXPECT_EQ(get_u16le(tourn, 16 + 92), kPrintIndicateState);
}

TEST_F(PrintScreenTest, AnEventDrawGoesToTheNextPdfFile) {
  std::ofstream("FILE.001.pdf") << "kept";
  keys.then([] {
    open_tournament();
    add_event(1, 5);
    test::draw_event_ta(1);
  });
  open_screen();
  keys.type("1").key(key::Enter);
  item(kEventDraws);
  keys.key(key::Up).key(key::Enter);  // from the file item to "PDF"
  keys.then([] { EXPECT_EQ(window_depth(), 0); });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);

  EXPECT_EQ(file_text("FILE.001.pdf"), "kept");
  EXPECT_FALSE(std::filesystem::exists("FILE.001"));
  // Without the tools the test stops here, having checked only the file names and not the contents
  // of the PDF.
  if (!test::pdf_tools_installed()) return;
  const std::vector<test::PdfPage> pdf = test::read_words("FILE.002.pdf");
  ASSERT_EQ(pdf.size(), 2u);  // the title page and the sheet
  // A4, or Letter where the locale has it.
  const PaperSize paper = locale_paper();
  EXPECT_NEAR(pdf[0].width, paper.width, 0.01);
  EXPECT_NEAR(pdf[0].height, paper.height, 0.01);
  const std::vector<std::string> title = test::page_text(pdf[0], paper, 66);
  const std::vector<std::string> sheet = test::page_text(pdf[1], paper, 66);
  EXPECT_NE(std::find(title.begin(), title.end(), "          Club Championships"), title.end());
  EXPECT_NE(std::find(sheet.begin(), sheet.end(), "Event  1    Sheet 1 of 1"), sheet.end());
  // The bracket: ink on the sheet outside the boxes of its words.
  test::Gray g = test::render_page("FILE.002.pdf", 2, 72);
  ASSERT_GT(g.width, 0);
  // Paints each word white, with one pixel more on every side for edges that spill over, clipped
  // to the image. Dark pixels that remain must then be drawn lines and not text.
  for (const test::PdfWord& w : pdf[1].words)
    for (int y = static_cast<int>(w.y0) - 1; y <= static_cast<int>(w.y1) + 1; ++y)
      for (int x = static_cast<int>(w.x0) - 1; x <= static_cast<int>(w.x1) + 1; ++x)
        if (x >= 0 && y >= 0 && x < g.width && y < g.height)
          g.pixels[static_cast<size_t>(y) * static_cast<size_t>(g.width) + static_cast<size_t>(x)] =
              static_cast<char>(255);
  EXPECT_GT(std::count_if(g.pixels.begin(), g.pixels.end(),
                          [](char p) { return static_cast<unsigned char>(p) < 128; }),
            100);
}

TEST_F(PrintScreenTest, EventChoicesAreCheckedAndCancellingPrintsNothing) {
  keys.then([] {
    open_tournament();
    add_event(1, 4);
    add_event(2, 3);
    test::draw_event_ta(1);
  });
  open_screen();
  struct Case {
    const char* typed;
    const char* message;
  };
  // One case for each way a choice fails: outside 1 to 64, in range but not present, and a FIC
  // asked of an event that exists without one.
  const Case cases[] = {
      {"99", "Invalid event number (1 - 64)"},
      {"7", "No such Event"},
      {"F1", "Event has no FIC"},
  };
  for (const Case& c : cases) {
    keys.type(c.typed).key(key::Enter);
    // The case is captured by value because the callback runs inside run_kv, long after this loop
    // has moved on.
    keys.then([this, c] {
      EXPECT_TRUE(saw(c.message)) << c.typed;
      keys.rows.clear();
    });
  }
  keys.type("2").key(key::Enter);
  item(kEventDraws);
  keys.then([this] {
    EXPECT_TRUE(saw("Event has not been drawn"));
    keys.rows.clear();
  });
  keys.key(key::Esc);  // back to the field, reset to all events
  keys.then([] { EXPECT_EQ(test::text_at(20, 6, 16), "** ALL EVENTS **"); });
  keys.key(key::Enter);
  item(kEventDraws);
  keys.key(key::Esc);  // the device menu: nothing printed
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
  EXPECT_FALSE(std::filesystem::exists("FILE.001"));
  std::ifstream in("TOURN.DTA", std::ios::binary);
  const std::vector<uint8_t> tourn(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(tourn.size(), 6160u);
  // Nothing in this script turned the state option on, so the stored word stays 0.
  EXPECT_EQ(get_u16le(tourn, 16 + 92), 0);
}

TEST_F(PrintScreenTest, StoppingAJobOnAPortUnwindsTheReport) {
  test::FakePrinterLog port;
  // Takes the place of the fixture's empty port list until the end of the test, so LPT1 stands in
  // the device menu.
  test::FakePorts ports(port, {"LPT1"});
  // Presses a key from within the output, as byte 500 is sent, so the interruption falls in the
  // middle of the job.
  port.on_byte = [](size_t at) {
    if (at == 500) push_key('x');
  };
  keys.then([] {
    open_tournament();
    add_event(1, 8);
    test::draw_event_ta(1);
  });
  open_screen();
  keys.key(key::Enter);  // all events
  item(kEventDraws);
  keys.then([] { EXPECT_EQ(test::text_at(20, 12, 4), "LPT1"); });
  keys.key(key::Enter);
  keys.then([] {
    EXPECT_NE(test::row_text(13).find("Press Space to start printing"), std::string::npos);
  });
  keys.type(" ");
  keys.then(
      [] { EXPECT_NE(test::row_text(13).find("Continue printing (Y/N) ?"), std::string::npos); });
  keys.type("n");
  keys.then([] {
    EXPECT_EQ(window_depth(), 0);
    EXPECT_EQ(test::text_at(15, 13, 11), "Event Draws");
  });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
  // The key is seen when the next text goes out; nothing follows the stop.
  EXPECT_GE(port.bytes.size(), 500u);
  EXPECT_LT(port.bytes.size(), 600u);
  EXPECT_TRUE(port.finished);
  EXPECT_TRUE(port.discarded);
  // The first line feed must directly follow a carriage return. Output with no line end at all
  // fails too, since npos + 1 wraps round to 0.
  EXPECT_EQ(port.bytes.find('\n'), port.bytes.find("\r\n") + 1);  // a printer's line ends
}

TEST_F(PrintScreenTest, TheFicOfAnEventPrintsAlone) {
  keys.then([] {
    open_tournament();
    add_event(1, 8);
    test::draw_event_ta(1);
    test::add_fic(1);
  });
  open_screen();
  // Lower case is accepted and shown as "F 1".
  keys.type("f1").key(key::Enter);
  keys.then([] {
    EXPECT_EQ(test::text_at(13, 6, 3), "F 1");
    EXPECT_EQ(test::text_at(20, 6, 13), "Plate Singles");
  });
  item(kEventDraws);
  keys.key(key::Enter);  // FILE.001
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
  const std::string text = file_text("FILE.001");
  EXPECT_NE(text.find("\n          Event F1    1 Sheet\n"), std::string::npos);
  EXPECT_NE(text.find("\nEvent F1    Sheet 1 of 1\n"), std::string::npos);
  EXPECT_EQ(text.find("Open Singles"), std::string::npos);  // the FIC's own names
  EXPECT_NE(text.find("Plate Singles"), std::string::npos);
  // No result is stored, so the sheet names the match whose loser will take the place. The blank
  // after the number keeps a longer number from matching.
  EXPECT_NE(text.find("Loser Match 7 "), std::string::npos);
  EXPECT_NE(text.find("Loser Match 4 "), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 * 66);  // the FIC alone
}

TEST_F(PrintScreenTest, AllEventsPrintCompassSectionsAndRoundRobinGroupsInOneFile) {
  keys.then([] {
    open_tournament();
    add_event(1, 16);
    add_event(2, 6);
    test::draw_event(1, DrawKind::kCompass, 0);
    // Six players in groups of 3 make the two groups looked for below.
    test::draw_event(2, DrawKind::kRoundRobin, 3);
    // A result in the first group: its standings show figures.
    EventRecord e;
    e.number = 2;
    ASSERT_TRUE(event_get(e));
    DrawData d;
    ASSERT_TRUE(event_load_draw(e, d));
    MatchResult r{};
    // The score is 6-2 6-1, which gives the winner 1/0 in matches, 2/0 in sets and 12/3 in games,
    // the figures expected in the standings.
    r[0] = 6, r[1] = 2, r[2] = 6, r[3] = 1;
    ASSERT_EQ(store_result(e, d, {false, 1}, 0, r).answer, ResultAnswer::kStored);
  });
  open_screen();
  keys.key(key::Enter);  // all events
  item(kEventDraws);
  keys.key(key::Enter);  // FILE.001
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
  const std::string text = file_text("FILE.001");
  // The Compass title page and sheets, then the groups' title page and a
  // page for each group.
  const size_t groups_at = text.find("Event  2    2 Groups");
  ASSERT_NE(groups_at, std::string::npos);
  const std::string compass = text.substr(0, groups_at);
  EXPECT_NE(compass.find("Event  1    2 Sheets"), std::string::npos);
  for (const char* title : {"\nEast\n", "\nNorth East\n", "\nWest\n", "\nSouth East\n"})
    EXPECT_NE(compass.find(title), std::string::npos) << title;
  EXPECT_NE(compass.find("Event  1    Sheet 2 of 2"), std::string::npos);
  EXPECT_NE(compass.find("Loser Match "), std::string::npos);
  const std::string rr = text.substr(groups_at);
  EXPECT_NE(rr.find("Group: 1    Open Singles 2"), std::string::npos);
  EXPECT_NE(rr.find("Group: 2    Open Singles 2"), std::string::npos);
  // The same first and last position means the heading occurs no more than once: the group without
  // a result shows no figures. The next check proves that it does occur.
  EXPECT_EQ(rr.find("Matches  Sets     Games"), rr.rfind("Matches  Sets     Games"));
  EXPECT_NE(rr.find("  1/0     2/0     12/3"), std::string::npos);
  // Whole pages: each title page, two Compass sheets and two groups.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6 * 66);
}

TEST_F(PrintScreenTest, IndicateStateNamesOnlyTheVisitorsState) {
  keys.then([] {
    open_tournament();
    TournamentRecord t = tourn_working();
    std::strcpy(t.state, "VIC");
    ASSERT_TRUE(tourn_save(-1, 0, &t));
    // Made current again so that the working record takes up the saved state, which the
    // ASSERT_STREQ confirms.
    ASSERT_TRUE(tourn_make_current(*tourn_get(1)));
    ASSERT_STREQ(tourn_working().state, "VIC");
    add_event(1, 4);
    add_event(2, 4);
    // In each event one visitor from NSW; the others are of the
    // tournament's own state.
    for (const IndexEntry& ix : player_index()) {
      PlayerRecord p = *player_get(ix.number);
      // The third entry of each event, PlayerBC and PlayerCC, is the visitor. The odd name that
      // opens event 1 ends in X and so stays with VIC.
      std::strcpy(p.state, std::string(p.sname).ends_with("C") ? "NSW" : "VIC");
      ASSERT_GT(player_update(p), 0);
    }
    test::draw_event_ta(1);
    test::draw_event(2, DrawKind::kRoundRobin, 4);
  });
  open_screen();
  keys.key(key::Enter);  // all events
  item(kState);
  item(kEventDraws);
  keys.key(key::Enter);  // FILE.001
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
  const std::string text = file_text("FILE.001");
  const size_t groups_at = text.find("Event  2");
  ASSERT_NE(groups_at, std::string::npos) << text;
  const std::string ta = text.substr(0, groups_at);
  const std::string rr = text.substr(groups_at);
  // The draw sheet: "NSW " before the visitor, four blanks before the rest.
  EXPECT_NE(ta.find("NSW PlayerBC"), std::string::npos) << ta;
  EXPECT_NE(ta.find("    PlayerBB"), std::string::npos) << ta;
  // The group's standings: "NSW  " and five blanks.
  EXPECT_NE(rr.find("NSW  PlayerCC"), std::string::npos) << rr;
  EXPECT_NE(rr.find("     PlayerCA"), std::string::npos) << rr;
  // The tournament's own state must not appear beside any player, in either kind of draw.
  EXPECT_EQ(text.find("VIC"), std::string::npos);
}

TEST_F(PrintScreenTest, EventResultsWithNoFinalPlayedSaysSoAndPrintsNothing) {
  constexpr int kEventResults = 6;
  keys.then([] {
    open_tournament();
    add_event(1, 5);
    add_event(2, 4);
    test::draw_event_ta(1);
    test::draw_event(2, DrawKind::kRoundRobin, 4);
  });
  open_screen();
  keys.type("1").key(key::Enter);
  item(kEventResults);
  keys.then([this] {
    EXPECT_TRUE(saw("Nothing to print: no final played in event 1"));
    // The refusal comes before the device menu, so there is no job to cancel.
    EXPECT_FALSE(test::screen_contains("Select Device"));
  });
  keys.key(key::Esc).type("2").key(key::Enter);
  keys.then([] { EXPECT_EQ(test::text_at(20, 6, 14), "Open Singles 2"); });
  item(kEventResults);
  keys.then([this] { EXPECT_TRUE(saw("round robin events have no result report")); });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
}

// A draw its sheets cannot hold: the layout asks nothing while the job
// runs; once the job has ended (nothing printed, no file left) the screen
// tells why, each message waiting for a key.
TEST_F(PrintScreenTest, ADrawThatDoesNotFitIsToldAfterTheJob) {
  std::string definition = file_text("GENERIC.PDF");
  const size_t ko = definition.find("[KO Draw]");
  ASSERT_NE(ko, std::string::npos);
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"Marg = 2", "Marg = 18"}, {"Papl = 66", "Papl = 40"}}) {
    // The search starts at the KO section, so sections before it keep their values. It is repeated
    // for each pair because a replacement can change the length of the text.
    const size_t at = definition.find(from, ko);
    ASSERT_NE(at, std::string::npos) << from;
    definition.replace(at, from.size(), to);
  }
  std::ofstream("SMALL.PDF") << definition;
  // Overwrites the settings from the constructor, which is in time because run_kv has not started
  // yet.
  std::ofstream("KV.PRM") << "[Printer]\nPdf = \"SMALL.PDF\"\n";
  keys.then([] {
    open_tournament();
    add_event(1, 8);
    test::draw_event_ta(1);
  });
  open_screen();
  keys.type("1").key(key::Enter);
  item(kEventDraws);
  keys.key(key::Enter);  // FILE.001
  std::vector<std::string> asked;
  for (int i = 0; i < 2; ++i) {
    // asked is filled by reference while run_kv plays the script, so it has to be declared outside
    // the loop. These messages wait for a key, so the row can be read directly and not from the
    // recorded beeps.
    keys.then([&asked] {
      // Only the message stands: the job's status pop-up has gone.
      EXPECT_EQ(window_depth(), 1);
      EXPECT_FALSE(test::screen_contains("Hit any key to stop printing"));
      asked.push_back(test::row_text(13));
    });
    keys.key(key::Enter);
  }
  keys.then([] { EXPECT_EQ(window_depth(), 0); });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[0].find("Won't ever fit"), std::string::npos) << asked[0];
  EXPECT_NE(asked[1].find("Impossible sheet size specified"), std::string::npos) << asked[1];
  EXPECT_FALSE(std::filesystem::exists("FILE.001"));
}

TEST_F(PrintScreenTest, TheScreenNeedsATournament) {
  open_screen();
  keys.then([this] { EXPECT_TRUE(saw("No Tournament selected")); });
  // No Esc is needed here: the screen did not open, so the keys go straight to the menu.
  keys.key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv({"-i"}), 0);
}

}  // namespace
}  // namespace kv

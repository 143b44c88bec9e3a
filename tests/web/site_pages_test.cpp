/*
 * Builds whole sites in memory with build_site and searches the resulting paths and bytes, without
 * writing any page to disk. The fixture makes one sample folder for the suite and reads it into a
 * fresh SiteData before each test, so a test may alter its data freely but must put back whatever
 * it changes in the folder. The time is passed in through SiteOptions, which lets a test choose
 * what counts as today. The remaining tests check event slugs alone and the size of one large
 * generated draw.
 */
#include "web/site_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

#include "data/bytes.h"
#include "data/file_header.h"
#include "data/player_file.h"
#include "shell/demo_data.h"
#include "support/sample.h"
#include "support/session.h"
#include "support/test_clock.h"
#include "web/big_site.h"
#include "web/site_data.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> by_path(const std::vector<SiteFile>& files) {
  std::map<std::string, std::string> m;
  // The second member of emplace's result is false when the key exists already, so two files built
  // for one path fail here instead of one silently hiding the other.
  for (const SiteFile& f : files) EXPECT_TRUE(m.emplace(f.path, f.bytes).second) << f.path;
  return m;
}

// The sample folder is made once for the suite; each test reads it anew.
class SitePagesTest : public ::testing::Test {
 protected:
  // Runs before the first test of the suite. The guard and the clock are local, so they end with
  // this function, while the folder and the result live on in the static members.
  static void SetUpTestSuite() {
    test::ProgramStateGuard clean;
    test::TestClock clock{1767225600};  // 01-01-2026
    folder = new test::TempDir;
    made = test::make_sample(folder->str());
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests may use
    // data.tournaments[0] without checking for it.
    ASSERT_TRUE(made.ok) << made.failure;
    const ReadOutcome o = read_site_data(dir(), 0, data);
    ASSERT_TRUE(o.ok()) << o.why;
    ASSERT_EQ(data.tournaments.size(), 1u);
  }
  static std::string dir() { return folder->str(); }
  SiteOptions at(int64_t now) const {
    SiteOptions o;
    o.now = now;
    return o;
  }

  static inline test::TempDir* folder = nullptr;
  static inline DemoResult made;
  // Held per test, since the guard in SetUpTestSuite is gone by the time a test body runs.
  test::ProgramStateGuard clean;
  SiteData data;
};

TEST(EventSlug, IsMadeOfTheNumberAndSafeLettersOnly) {
  // An apostrophe vanishes without a hyphen, while a run of other characters becomes one hyphen:
  // "../../etc/passwd" gives "etc-passwd", and the two bytes of the u-umlaut give a single one. No
  // hyphen is left at the end, as "35+" shows, and an empty name leaves the bare number. The last
  // case cuts 80 letters to 37, which with "09-" makes the limit of 40.
  const struct {
    int number;
    std::string name, slug;
  } cases[] = {
      {3, "MEN'S SINGLES", "03-mens-singles"},
      {12, "Women's Doubles 35+", "12-womens-doubles-35"},
      {1, "../../etc/passwd", "01-etc-passwd"},
      {7, "<script>alert(1)</script>", "07-script-alert-1-script"},
      {64,
       "M\xC3\xBC"
       "ller Cup",
       "64-m-ller-cup"},
      {5, "", "05"},
      {9, std::string(80, 'a'), "09-" + std::string(37, 'a')},
  };
  for (const auto& c : cases) {
    const std::string s = event_slug(c.number, c.name);
    EXPECT_EQ(s, c.slug) << c.name;
    EXPECT_TRUE(std::regex_match(s, std::regex("[0-9]{2}(-[a-z0-9]+)*"))) << s;
    EXPECT_LE(s.size(), 40u);
  }
}

TEST_F(SitePagesTest, EveryPageHasItsStableAddress) {
  const auto site = by_path(build_site(data, at(1767225600)));
  for (const char* p : {"index.html", "style.css", "t01/index.html", "t01/days/index.html",
                        "t01/board.html", "t01/players/index.html", "t01/calendar.ics",
                        "t01/days/2026-01-10.html", "t01/days/2026-01-11.html"})
    EXPECT_EQ(site.count(p), 1u) << p;
  // One page per event, and the number alone leads to it.
  int events = 0, players = 0, calendars = 0;
  // Each regex_match must fit the whole path and adds 0 or 1 to its counter. The event pattern
  // wants a hyphen and a name after the number, so the short page t01/events/01.html is not
  // counted among the 8.
  for (const auto& [path, bytes] : site) {
    events += std::regex_match(path, std::regex("t01/events/0[1-8]-[a-z0-9-]+\\.html"));
    players += std::regex_match(path, std::regex("t01/players/[0-9]{4}\\.html"));
    calendars += std::regex_match(path, std::regex("t01/players/[0-9]{4}\\.ics"));
    EXPECT_TRUE(std::regex_match(path, std::regex("[a-z0-9./-]+"))) << path;
  }
  EXPECT_EQ(events, 8);
  EXPECT_GT(players, 100);
  // A calendar for each player with a match to play on a day.
  EXPECT_GT(calendars, 10);
  // Strictly fewer, so at least one player must have a page but no calendar.
  EXPECT_LT(calendars, players);
  for (const auto& [path, bytes] : site)
    if (path.ends_with(".ics") && path.find("players/") != std::string::npos) {
      EXPECT_NE(bytes.find("BEGIN:VEVENT"), std::string::npos) << path;
      // Swaps the four characters of ".ics" for ".html": t01/players/0001.ics belongs to
      // t01/players/0001.html. That page must exist and mention the calendar by its bare file
      // name.
      const std::string page = path.substr(0, path.size() - 4) + ".html";
      ASSERT_EQ(site.count(page), 1u) << page;
      EXPECT_NE(site.at(page).find(path.substr(path.rfind('/') + 1)), std::string::npos) << page;
    }
  EXPECT_NE(site.at("t01/events/01.html").find("href=\"01-mens-singles-open.html\""),
            std::string::npos);
  // The same data a day later: the same addresses.
  const auto later = by_path(build_site(data, at(1767225600 + 86400)));
  std::set<std::string> a, b;
  for (const auto& [p, _] : site) a.insert(p);
  for (const auto& [p, _] : later) b.insert(p);
  EXPECT_EQ(a, b);
}

TEST_F(SitePagesTest, NoPageHoldsAnAddressPhoneBirthDateOrId) {
  std::ifstream in(dir() + "/PLAYER.DTA", std::ios::binary);
  const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  std::string all;
  // All files are joined into one text, with a newline between them so that the end of one and the
  // start of the next cannot form a false hit.
  for (const SiteFile& f : build_site(data, at(1767225600))) all += f.bytes + "\n";
  // A locality may be called as a player is (TURNER): such a text shows as
  // the name, not as the address.
  std::set<std::string> shown;
  for (const auto& [number, p] : data.players) shown.insert(p.surname), shown.insert(p.given);
  int checked = 0, fields = 0;
  // Walks the raw player file past its header in fixed-size records, because the private fields
  // are wanted as stored. The condition stops before a partial record at the end.
  for (size_t at = kFileHeaderSize; at + kPlayerRecordSize <= bytes.size();
       at += kPlayerRecordSize) {
    const PlayerRecord p = decode_player(ConstBytes(bytes).subspan(at, kPlayerRecordSize));
    if (p.rec_no == 0 || data.player(p.rec_no) == nullptr) continue;
    ++checked;
    for (const std::string& field :
         {std::string(p.addr1), std::string(p.addr2), std::string(p.addr3), std::string(p.phone_ah),
          std::string(p.phone_bh), std::string(p.contact1), std::string(p.contact2)}) {
      // Texts under six characters could turn up in a page by chance, so they prove nothing and
      // are passed over.
      if (field.size() < 6 || shown.count(field) != 0) continue;
      ++fields;
      EXPECT_EQ(all.find(field), std::string::npos) << "player " << p.rec_no << ": " << field;
    }
    // Smaller ids are skipped because a number of up to four digits also occurs as a year or in a
    // player's page address.
    if (p.player_id >= 10000) {
      EXPECT_EQ(all.find(std::to_string(p.player_id)), std::string::npos) << p.player_id;
    }
    if (p.born != 0) {
      EXPECT_EQ(all.find(date_text(p.born)), std::string::npos) << p.rec_no;
    }
  }
  // These floors keep the test from passing with nothing compared, for example if the skips above
  // dropped almost every record.
  EXPECT_GT(checked, 100);
  EXPECT_GT(fields, 300);
}

TEST_F(SitePagesTest, HostileStoredTextsShowAsTextOnEveryPage) {
  SiteTournament& t = data.tournaments[0];
  // snprintf cuts at the size of the fixed field and always ends it with a zero byte. The title
  // must fit whole, since its full escaped form is looked for below.
  std::snprintf(t.record.title, sizeof t.record.title, "<script>alert(1)</script>");
  std::snprintf(t.events[0].record.name1, sizeof t.events[0].record.name1, "\"&'<b>");
  SitePlayer& p = data.players.begin()->second;
  p.surname = "<img src=x onerror=alert(1)>";
  t.venues[0].name = "</td></tr><script>";
  for (const SiteFile& f : build_site(data, at(1767225600))) {
    // Checked before calendars are skipped, so the hostile texts must stay out of every path,
    // calendar paths included.
    EXPECT_TRUE(std::regex_match(f.path, std::regex("[a-z0-9./-]+"))) << f.path;
    // Calendars are plain text; the pages must hold no markup of the data.
    if (!f.path.ends_with(".html")) continue;
    EXPECT_EQ(f.bytes.find("<script"), std::string::npos) << f.path;
    EXPECT_EQ(f.bytes.find("<img"), std::string::npos) << f.path;
    EXPECT_EQ(f.bytes.find("<b>"), std::string::npos) << f.path;
  }
  const auto site = by_path(build_site(data, at(1767225600)));
  EXPECT_NE(site.at("t01/index.html").find("&lt;script&gt;alert(1)&lt;/script&gt;"),
            std::string::npos);
  // Each character must be escaped exactly once. If the ampersand were replaced after the quote,
  // &quot; would turn into &amp;quot; and this search would fail.
  EXPECT_NE(site.at("t01/index.html").find("&quot;&amp;&#39;&lt;b&gt;"), std::string::npos);
}

TEST_F(SitePagesTest, TheBoardShowsTodaysMatchesAndRefreshes) {
  // 10 January 2026, 08:00 UTC: the first day of the sample's matches.
  SiteOptions o = at(1768032000);
  o.refresh_seconds = 45;
  const auto site = by_path(build_site(data, o));
  const std::string& board = site.at("t01/board.html");
  EXPECT_NE(board.find("http-equiv=\"refresh\" content=\"45\""), std::string::npos);
  EXPECT_NE(board.find("Sat 10 Jan 2026"), std::string::npos);
  EXPECT_NE(board.find("data-match=\"e01-m"), std::string::npos);
  EXPECT_EQ(board.find("No matches to play today"), std::string::npos);
  EXPECT_NE(site.at("t01/index.html").find("href=\"days/2026-01-10.html\""), std::string::npos);
  // A day without matches says so.
  const auto quiet = by_path(build_site(data, at(1767225600)));
  // This build's clock stands at 1 January, nine days before the first matches.
  EXPECT_NE(quiet.at("t01/board.html").find("No matches to play today"), std::string::npos);
}

TEST_F(SitePagesTest, AMatchWithoutATimeFollowsTheOneBeforeItOnItsCourt) {
  // Two matches of the sample on one court, the second without a time.
  SiteEvent* ev = nullptr;
  std::vector<DrawNode*> timed;
  for (SiteEvent& e : data.tournaments[0].events) {
    if (!e.drawn || e.draw.groups || e.draw.sections) continue;
    // Matches gathered from an event that had fewer than two are dropped, so both pointers come
    // from the same draw.
    timed.clear();
    for (DrawNode& n : e.draw.main)
      if (n.match != 0 && n.venue != 0 && n.time != 0 && !(n.state & kNodePlayed))
        timed.push_back(&n);
    if (timed.size() >= 2) {
      ev = &e;
      break;
    }
  }
  ASSERT_NE(ev, nullptr);
  // The pointers lead into the event's own draw, so these assignments change the data that is
  // built below. Court, date and venue must all agree for the two matches to share one queue, and
  // time 0 stands for no time.
  timed[1]->court = timed[0]->court;
  timed[1]->date = timed[0]->date;
  timed[1]->venue = timed[0]->venue;
  timed[1]->time = 0;
  // The edit was made on the decoded draw. Encoding it into ev->data keeps both forms of the event
  // in step before the site is built.
  draw_encode(ev->draw, ev->data);
  const auto site = by_path(build_site(data, at(1767225600)));
  std::string day;
  for (const auto& [path, bytes] : site)
    if (path.rfind("t01/days/20", 0) == 0 &&
        bytes.find(text_printf("-m%d\"", timed[1]->match)) != std::string::npos)
      day = bytes;
  ASSERT_FALSE(day.empty());
  // The key holds event and match number, so event 3, match 7 is sought as data-match="e03-m7".
  // The closing quote keeps m7 from also matching m70.
  const size_t first =
      day.find(text_printf("data-match=\"e%02d-m%d\"", ev->record.number, timed[0]->match));
  const size_t second =
      day.find(text_printf("data-match=\"e%02d-m%d\"", ev->record.number, timed[1]->match));
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  // The search starts at the second match, so the words must stand at or after it and not merely
  // somewhere on the page.
  EXPECT_NE(day.find("followed by", second), std::string::npos);
}

TEST_F(SitePagesTest, AJournalInTheFolderMeansReadLater) {
  // The temporary stream is closed at the end of this statement, so the file is on disk before the
  // folder is read.
  std::ofstream(dir() + "/KV.JNL") << "x";
  SiteData again;
  const ReadOutcome o = read_site_data(dir(), 0, again);
  EXPECT_EQ(o.fault, ReadFault::kJournal);
  EXPECT_NE(o.why.find("KV.JNL"), std::string::npos);
  // The folder is shared by the suite. A journal left behind would make the read in SetUp fail for
  // the tests that follow.
  fs::remove(dir() + "/KV.JNL");
  EXPECT_TRUE(read_site_data(dir(), 0, again).ok());
  EXPECT_EQ(read_site_data(dir() + "/none", 0, again).fault, ReadFault::kNoData);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(BigSite, ADrawOf512LinesStaysUnder300KB) {
  const SiteData data = test::big_site(1, 512);
  SiteOptions o;
  o.now = 1767225600;
  const auto site = by_path(build_site(data, o));
  const std::string& page = site.at("t01/events/01-event-1-singles.html");
  EXPECT_LT(page.size(), 300u * 1024u);
  // Every match of the draw has its box, and every first-round result its score.
  size_t boxes = 0, scores = 0;
  // The increment steps past the current hit, so the next search finds a new one; npos ends the
  // loop.
  for (size_t at = 0; (at = page.find("data-from=", at)) != std::string::npos; ++at) ++boxes;
  for (size_t at = 0;
       (at = page.find("<div class=\"sc\">6/3 4/6 7/5 F</div>", at)) != std::string::npos; ++at)
    ++scores;
  // A knockout among 512 has 256 + 128 + ... + 1 = 511 matches, one fewer than its lines. The 128
  // scores expected next are half of the 256 first-round matches.
  EXPECT_EQ(boxes, 511u);
  EXPECT_EQ(scores, 128u);
}

}  // namespace
}  // namespace kv

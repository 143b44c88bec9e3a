#include "print/player_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config/settings.h"
#include "platform/keys.h"
#include "print/player_fixture.h"
#include "print/printer.h"
#include "ui/screen.h"

namespace kv {
namespace {

using test::lines_of;

class PlayerListingTest : public test::PlayerReportTest {
 protected:
  std::string listing(const std::vector<int>& players, int tournament) {
    return to_file([&] { EXPECT_EQ(print_player_listing(players, tournament), 1); });
  }
  // Every player, and a number that cannot be read.
  std::vector<int> all() const { return {numbers[1], 99, numbers[3], numbers[2], numbers[0]}; }
  // Five players listed: one more than a page of 12 lines holds.
  std::vector<int> five() const {
    std::vector<int> v = all();
    v.push_back(numbers[0]);
    return v;
  }
};

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(PlayerListingTest, PlainListingOnShortPages) {
  // 12 lines a page: the head takes 1 + 2 + 1 + 1 lines and the foot
  // 1 + 2, so four players fit a page and the fifth begins the second.
  settings().player_list.papl = 12;
  settings().player_list.marg = 1;
  const std::string text = listing(five(), 0);
  test::expect_golden_file("player_listing_plain_generic.txt", text);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 * 12);
  EXPECT_EQ(count_of(text, "Player Listing  Page   1"), 1);
  EXPECT_EQ(count_of(text, "Player Listing  Page   2"), 1);
  // The first page ends with the footer alone, the last with the count of
  // players listed (the number that cannot be read is passed over).
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[11], "KELVARIN  Tournament Management");
  EXPECT_EQ(lines[23], "KELVARIN  Tournament Management  Players Listed: 5");
  EXPECT_EQ(text.find("Events"), std::string::npos);
}

TEST_F(PlayerListingTest, WithATournamentTheEventsAndTotalsShow) {
  const std::string text = listing(all(), 3);
  test::expect_golden_file("player_listing_events_generic.txt", text);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 66);
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_EQ(lines.size(), 67u);
  EXPECT_EQ(lines[5].substr(0, 18), "Club Championships");
  EXPECT_EQ(lines[5].substr(70), " Player Listing  Page   1");
  // The player not entered in tournament 3 is left out.
  EXPECT_EQ(text.find("Kate"), std::string::npos);
  EXPECT_NE(text.find("KELVARIN  Tournament Management  Total Players: 3  Total Event entries: 6"),
            std::string::npos);
}

TEST_F(PlayerListingTest, APlayerLineKeepsItsColumns) {
  const std::vector<std::string> lines = lines_of(listing({numbers[3], numbers[0]}, 3));
  ASSERT_GE(lines.size(), 11u);
  // Surname and given name fill 33 characters, whatever their lengths.
  EXPECT_EQ(lines[9], "Featherstonehaugh-Jo Maximilianus   7654321   08 1234 5678" +
                          std::string(3 + 3 + 15 + 3, ' ') + "31-12-99  M  1 2 3");
  EXPECT_EQ(lines[10],
            "Smith John                          1234567   03 9555 1234      0412 345 678      "
            "01-02-85  M  1 4");
  // Under the rule, one run of double lines per column (GENERIC prints
  // them as '=').
  EXPECT_EQ(lines[8], std::string(33, '=') + "   " + std::string(7, '=') + "   " +
                          std::string(15, '=') + "   " + std::string(15, '=') + "   " +
                          std::string(8, '=') + " " + std::string(3, '=') + " " +
                          std::string(7, '='));
}

TEST_F(PlayerListingTest, StoredTextReachesThePrinterAsText) {
  // Without a translation for the double line the rule goes out as code
  // page 437 bytes; the surname's letter 0x81 goes through as it is.
  settings().linechar.entries[0xCD - kLineCharFirst].reset();
  const std::string text = listing({numbers[2]}, 0);
  EXPECT_NE(text.find(std::string(33, '\xCD')), std::string::npos);
  EXPECT_NE(text.find("\nM\x81ller Kate   "), std::string::npos);
}

TEST_F(PlayerListingTest, AFeedCodeEndsEachPageInsteadOfTheMargin) {
  settings().player_list.papl = 12;
  settings().player_list.marg = 1;
  settings().player_list.feed = PrinterCode{0, 0, std::string("\f")};
  const std::string text = listing(five(), 0);
  // Two pages of four and one player, each filled to its foot and fed.
  EXPECT_EQ(count_of(text, "\f"), 2);
  const size_t first = text.find('\f');
  EXPECT_EQ(std::count(text.begin(), text.begin() + long(first), '\n'), 12 - 1);
}

TEST_F(PlayerListingTest, PagesJoinedIntoAFormFillWholePages) {
  // Two pages of 12 lines to a form: ten players fit under one head, and
  // the form is filled to the end of its second page.
  settings().player_list.papl = 12;
  settings().player_list.join = 2;
  settings().player_list.marg = 1;
  const std::string text = listing(std::vector<int>(10, numbers[0]), 0);
  EXPECT_EQ(count_of(text, "Player Listing  Page"), 1);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 24);
  EXPECT_EQ(lines_of(text)[23], "KELVARIN  Tournament Management  Players Listed: 10");
}

TEST_F(PlayerListingTest, NoPageLengthIsEndlessPaper) {
  for (const auto& [papl, join] : {std::pair{0u, 1u}, std::pair{66u, 0u}}) {
    settings().player_list.papl = papl;
    settings().player_list.join = join;
    std::vector<int> many(200, numbers[0]);
    const std::string text = listing(many, 0);
    EXPECT_EQ(count_of(text, "Player Listing  Page"), 1) << papl << " " << join;
    EXPECT_NE(text.find("Players Listed: 200"), std::string::npos);
    std::filesystem::remove("FILE.001");
  }
}

TEST_F(PlayerListingTest, RefusalsPrintNothing) {
  // Esc in the device menu: no job, no file.
  term.key(key::Esc);
  EXPECT_EQ(print_player_listing(std::vector<int>{numbers[0]}, 0), 0);
  EXPECT_EQ(window_depth(), 0);
  EXPECT_FALSE(std::filesystem::exists("FILE.001"));
  // Nobody of the list entered in the tournament: nothing was written, so
  // the job leaves no file.
  EXPECT_EQ(to_file([&] { EXPECT_EQ(print_player_listing(std::vector<int>{numbers[2]}, 3), 1); }),
            "");
  EXPECT_FALSE(std::filesystem::exists("FILE.001"));
}

TEST_F(PlayerListingTest, StoppingTheJobAbandonsTheListing) {
  // A key while the first line goes out asks; N stops the job.
  test::FakePrinterLog port;
  test::FakePorts ports(port, {"LPT1"});
  port.on_byte = [](size_t at) {
    if (at == 0) push_key('x');
  };
  term.key(key::Enter).type(" n");
  EXPECT_EQ(print_player_listing(all(), 0), 0);
  EXPECT_EQ(window_depth(), 0);
  EXPECT_FALSE(printer_active());
  EXPECT_TRUE(port.discarded);
  EXPECT_LT(port.bytes.size(), 100u);
}

}  // namespace
}  // namespace kv

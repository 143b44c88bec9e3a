// A Compass with byes as the factory keeps it: every structure of the full
// draw, rounds and structures of byes alone among them. kv's sections are
// smaller (only where two or more players arrive, sized to them): the
// import maps each structure with players onto kv's section by the order
// in which its players arrive, and leaves the draw out where the file
// sends a player elsewhere than kv's engine does.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/data_files.h"
#include "data/file_error.h"
#include "platform/memory_files.h"
#include "shell/program_state.h"
#include "tods/tods_export.h"
#include "tods/tods_import.h"

namespace kv {
namespace {

// Six players in a Compass of eight. East: byes at 2 and 7; Bell loses to
// Cole and Eames to Dunn in the first round, Cole to Ames in the second.
// West (four places, its first round byes alone) holds East's two
// first-round losers at 2 and 3, and Eames beat Bell in its one played
// match; North (two places) takes East's second-round losers; South is
// byes alone (the losers of West's round of byes).
const std::string kCompass = R"({
 "tournamentId": "t1", "tournamentName": "Compass Cup",
 "startDate": "2026-03-02", "endDate": "2026-03-06",
 "participants": [
  {"participantId": "p1", "participantType": "INDIVIDUAL",
   "person": {"standardFamilyName": "Ames", "standardGivenName": "Ann"}},
  {"participantId": "p2", "participantType": "INDIVIDUAL",
   "person": {"standardFamilyName": "Bell", "standardGivenName": "Bea"}},
  {"participantId": "p3", "participantType": "INDIVIDUAL",
   "person": {"standardFamilyName": "Cole", "standardGivenName": "Cat"}},
  {"participantId": "p4", "participantType": "INDIVIDUAL",
   "person": {"standardFamilyName": "Dunn", "standardGivenName": "Dot"}},
  {"participantId": "p5", "participantType": "INDIVIDUAL",
   "person": {"standardFamilyName": "Eames", "standardGivenName": "Eve"}},
  {"participantId": "p6", "participantType": "INDIVIDUAL",
   "person": {"standardFamilyName": "Ford", "standardGivenName": "Fay"}}],
 "events": [{"eventId": "e1", "eventName": "Girls", "eventType": "SINGLES",
  "entries": [{"participantId": "p1"}, {"participantId": "p2"}, {"participantId": "p3"},
              {"participantId": "p4"}, {"participantId": "p5"}, {"participantId": "p6"}],
  "drawDefinitions": [{"drawId": "d1", "drawType": "COMPASS",
   "links": [
    {"linkType": "LOSER", "source": {"structureId": "s1", "roundNumber": 1},
     "target": {"structureId": "s2", "roundNumber": 1, "feedProfile": "TOP_DOWN"}},
    {"linkType": "LOSER", "source": {"structureId": "s1", "roundNumber": 2},
     "target": {"structureId": "s3", "roundNumber": 1, "feedProfile": "TOP_DOWN"}},
    {"linkType": "LOSER", "source": {"structureId": "s2", "roundNumber": 1},
     "target": {"structureId": "s4", "roundNumber": 1, "feedProfile": "TOP_DOWN"}}],
   "structures": [
    {"structureId": "s1", "structureName": "East", "stage": "MAIN",
     "positionAssignments": [{"drawPosition": 1, "participantId": "p1"},
      {"drawPosition": 2, "bye": true}, {"drawPosition": 3, "participantId": "p2"},
      {"drawPosition": 4, "participantId": "p3"}, {"drawPosition": 5, "participantId": "p4"},
      {"drawPosition": 6, "participantId": "p5"}, {"drawPosition": 7, "bye": true},
      {"drawPosition": 8, "participantId": "p6"}],
     "matchUps": [
      {"matchUpId": "e11", "roundNumber": 1, "roundPosition": 1, "drawPositions": [1, 2],
       "winnerMatchUpId": "e21", "loserMatchUpId": "w11", "matchUpStatus": "BYE"},
      {"matchUpId": "e12", "roundNumber": 1, "roundPosition": 2, "drawPositions": [3, 4],
       "winnerMatchUpId": "e21", "loserMatchUpId": "w11", "matchUpStatus": "COMPLETED",
       "winningSide": 2,
       "score": {"sets": [{"side1Score": 2, "side2Score": 6}, {"side1Score": 3, "side2Score": 6}]}},
      {"matchUpId": "e13", "roundNumber": 1, "roundPosition": 3, "drawPositions": [5, 6],
       "winnerMatchUpId": "e22", "loserMatchUpId": "w12", "matchUpStatus": "COMPLETED",
       "winningSide": 1,
       "score": {"sets": [{"side1Score": 6, "side2Score": 1}, {"side1Score": 6, "side2Score": 0}]}},
      {"matchUpId": "e14", "roundNumber": 1, "roundPosition": 4, "drawPositions": [7, 8],
       "winnerMatchUpId": "e22", "loserMatchUpId": "w12", "matchUpStatus": "BYE"},
      {"matchUpId": "e21", "roundNumber": 2, "roundPosition": 1, "drawPositions": [1, 4],
       "winnerMatchUpId": "e31", "loserMatchUpId": "n11", "matchUpStatus": "COMPLETED",
       "winningSide": 1,
       "score": {"sets": [{"side1Score": 6, "side2Score": 4}, {"side1Score": 7, "side2Score": 5}]}},
      {"matchUpId": "e22", "roundNumber": 2, "roundPosition": 2, "drawPositions": [5, 8],
       "winnerMatchUpId": "e31", "loserMatchUpId": "n11", "matchUpStatus": "TO_BE_PLAYED"},
      {"matchUpId": "e31", "roundNumber": 3, "roundPosition": 1, "drawPositions": [1],
       "matchUpStatus": "TO_BE_PLAYED"}]},
    {"structureId": "s2", "structureName": "West", "stage": "MAIN",
     "positionAssignments": [{"drawPosition": 1, "bye": true},
      {"drawPosition": 2, "participantId": "p2"}, {"drawPosition": 3, "participantId": "p5"},
      {"drawPosition": 4, "bye": true}],
     "matchUps": [
      {"matchUpId": "w11", "roundNumber": 1, "roundPosition": 1, "drawPositions": [1, 2],
       "winnerMatchUpId": "w21", "loserMatchUpId": "s11", "matchUpStatus": "BYE"},
      {"matchUpId": "w12", "roundNumber": 1, "roundPosition": 2, "drawPositions": [3, 4],
       "winnerMatchUpId": "w21", "loserMatchUpId": "s11", "matchUpStatus": "BYE"},
      {"matchUpId": "w21", "roundNumber": 2, "roundPosition": 1, "drawPositions": [2, 3],
       "matchUpStatus": "COMPLETED", "winningSide": 2,
       "score": {"sets": [{"side1Score": 4, "side2Score": 6}, {"side1Score": 1, "side2Score": 6}]}}]},
    {"structureId": "s3", "structureName": "North", "stage": "MAIN",
     "positionAssignments": [{"drawPosition": 1, "participantId": "p3"}, {"drawPosition": 2}],
     "matchUps": [
      {"matchUpId": "n11", "roundNumber": 1, "roundPosition": 1, "drawPositions": [1],
       "matchUpStatus": "TO_BE_PLAYED"}]},
    {"structureId": "s4", "structureName": "South", "stage": "MAIN",
     "positionAssignments": [{"drawPosition": 1, "bye": true}, {"drawPosition": 2, "bye": true}],
     "matchUps": [
      {"matchUpId": "s11", "roundNumber": 1, "roundPosition": 1, "drawPositions": [1, 2],
       "matchUpStatus": "BYE"}]}]}]}]})";

// kCompass with one text replaced; the text must be there once.
std::string changed(const std::string& from, const std::string& to) {
  const size_t at = kCompass.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  EXPECT_EQ(kCompass.find(from, at + 1), std::string::npos) << from;
  std::string out = kCompass;
  if (at != std::string::npos) out.replace(at, from.size(), to);
  return out;
}

class TodsCompassImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_files(&mem_);
    reset_program_state();
    set_data_message_sink([](std::string_view) {});
    ASSERT_TRUE(data_files_create());
    ASSERT_TRUE(data_files_open());
  }
  void TearDown() override {
    data_files_close();
    set_files(nullptr);
  }
  MemoryFileSystem mem_;
};

// A structure of kv's export as its matchUps, each "round.position: the
// players' surnames, a star on the winner".
std::map<std::string, std::vector<std::string>> structures_of(const Json& doc) {
  std::map<std::string, std::string> surname;
  for (const Json& p : doc["participants"])
    surname[p["participantId"]] = p["person"]["standardFamilyName"];
  std::map<std::string, std::vector<std::string>> out;
  for (const Json& s : doc["events"][0]["drawDefinitions"][0]["structures"]) {
    std::map<int, std::string> at;
    for (const Json& a : s["positionAssignments"])
      if (a.contains("participantId")) at[a["drawPosition"]] = surname[a["participantId"]];
    std::vector<std::string>& list = out[s["structureName"]];
    for (const Json& m : s["matchUps"]) {
      if (m["matchUpStatus"] == "BYE") continue;
      std::string line = std::to_string(int(m["roundNumber"])) + "." +
                         std::to_string(int(m["roundPosition"])) + ":";
      int side = 0;
      for (const Json& dp : m["drawPositions"]) {
        ++side;
        const auto it = at.find(dp);
        if (it == at.end()) continue;
        line += " " + it->second;
        if (m.contains("winningSide") && m["winningSide"] == side) line += "*";
      }
      list.push_back(line);
    }
    std::sort(list.begin(), list.end());
  }
  return out;
}

TEST_F(TodsCompassImportTest, StructuresOfByesMapOntoKvsSmallerSectionsByTheOrderPlayersArrive) {
  const TodsImportReport r = tods_import(kCompass, false);
  ASSERT_TRUE(r.problems.empty()) << r.problems[0].pointer << ": " << r.problems[0].reason;
  for (const std::string& line : r.lines)
    EXPECT_EQ(line.rfind("left out", 0), std::string::npos) << line;
  ASSERT_TRUE(r.written);
  Json doc;
  std::string failure;
  ASSERT_TRUE(tods_export(r.tournament, doc, failure)) << failure;
  const auto got = structures_of(doc);
  // No South: kv makes no section of byes alone. The file's West is kv's
  // second section (kv names the sections of a Compass of six in its own
  // order: North, North East): two places, its one match the file's second
  // round, its players East's first-round losers in the order they arrive,
  // the file's result on it. The file's North is kv's third.
  const std::map<std::string, std::vector<std::string>> want = {
      {"East",
       {"1.2: Bell Cole*", "1.3: Dunn* Eames", "2.1: Ames* Cole", "2.2: Dunn Ford", "3.1: Ames"}},
      {"North", {"1.1: Bell Eames*"}},
      {"North East", {"1.1: Cole"}},
  };
  EXPECT_EQ(got, want);
}

// Layouts of byes that kv's engine does not make, each left out with what
// differs while the event and its entries come in.
TEST_F(TodsCompassImportTest, AStructureWhosePlayersKvPlacesOtherwiseIsLeftOut) {
  struct Case {
    const char* name;
    std::string text;
    std::string reason;
  };
  const std::string west = "/events/0/drawDefinitions/0/structures/1";
  const std::vector<Case> cases = {
      {"two players in one block of West's round of byes",
       changed(R"([{"drawPosition": 1, "bye": true},
      {"drawPosition": 2, "participantId": "p2"}, {"drawPosition": 3, "participantId": "p5"},
      {"drawPosition": 4, "bye": true}])",
               R"([{"drawPosition": 1, "participantId": "p2"},
      {"drawPosition": 2, "participantId": "p5"}, {"drawPosition": 3, "bye": true},
      {"drawPosition": 4, "bye": true}])"),
       west + " has 4 draw positions where kv's section of its players has 2"},
      {"a first-round loser sent to North",
       changed(
           R"("winnerMatchUpId": "e22", "loserMatchUpId": "w12", "matchUpStatus": "COMPLETED")",
           R"("winnerMatchUpId": "e22", "loserMatchUpId": "n11", "matchUpStatus": "COMPLETED")"),
       "the loser of /events/0/drawDefinitions/0/structures/0/matchUps/2 goes elsewhere"},
      {"a result in West's round of byes",
       changed(R"("winnerMatchUpId": "w21", "loserMatchUpId": "s11", "matchUpStatus": "BYE"},
      {"matchUpId": "w12")",
               R"("winnerMatchUpId": "w21", "loserMatchUpId": "s11", "matchUpStatus": "COMPLETED",
       "winningSide": 2, "score": {"sets": [{"side1Score": 0, "side2Score": 6}]}},
      {"matchUpId": "w12")"),
       "a result for a matchUp that kv plays as a bye"},
      {"East's second-round losers linked nowhere",
       changed(R"({"linkType": "LOSER", "source": {"structureId": "s1", "roundNumber": 2},
     "target": {"structureId": "s3", "roundNumber": 1, "feedProfile": "TOP_DOWN"}},)",
               ""),
       "no structure of the file takes the losers of round 2 of "
       "/events/0/drawDefinitions/0/structures/0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TodsImportReport r = tods_import(c.text, true);
    ASSERT_TRUE(r.problems.empty()) << r.problems[0].pointer << ": " << r.problems[0].reason;
    EXPECT_EQ(r.left_out, 1);
    std::string left_out;
    for (const std::string& line : r.lines)
      if (line.rfind("left out: /events/0/drawDefinitions/0: ", 0) == 0) left_out = line;
    EXPECT_NE(left_out.find(c.reason), std::string::npos) << left_out;
  }
}

}  // namespace
}  // namespace kv

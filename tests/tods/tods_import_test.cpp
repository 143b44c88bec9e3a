// The import's refusals: small files broken in one place each, against a
// data folder in memory. Every broken file is refused with the place of
// its fault as a JSON pointer and the reason, and the folder's bytes are
// the same afterwards; the sound file they are made from imports.
#include "tods/tods_import.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/data_files.h"
#include "data/event_file.h"
#include "data/file_error.h"
#include "data/tourn_file.h"
#include "platform/memory_files.h"
#include "shell/program_state.h"
#include "tods/tods_export.h"

namespace kv {
namespace {

// Four players, one singles event drawn as a knockout of four: the first
// semi-final played, the second to play, the final between their winners.
const std::string kSound = R"({
 "tournamentId": "t1", "tournamentName": "Spring Open",
 "startDate": "2026-03-02", "endDate": "2026-03-06",
 "participants": [
  {"participantId": "p1", "participantType": "INDIVIDUAL",
   "person": {"standardFamilyName": "Ames", "standardGivenName": "Ann", "birthDate": "2010-01-02"}},
  {"participantId": "p2", "participantType": "INDIVIDUAL",
   "person": {"standardFamilyName": "Bell", "standardGivenName": "Bea"}},
  {"participantId": "p3", "participantType": "INDIVIDUAL",
   "person": {"standardFamilyName": "Cole", "standardGivenName": "Cat"}},
  {"participantId": "p4", "participantType": "INDIVIDUAL",
   "person": {"standardFamilyName": "Dunn", "standardGivenName": "Dot"}}],
 "events": [{"eventId": "e1", "eventName": "Girls", "eventType": "SINGLES",
  "entryProfile": {"entriesLimit": 16},
  "entries": [{"participantId": "p1"}, {"participantId": "p2"},
              {"participantId": "p3"}, {"participantId": "p4"}],
  "drawDefinitions": [{"drawId": "d1", "drawType": "SINGLE_ELIMINATION",
   "links": [],
   "structures": [{"structureId": "s1", "stage": "MAIN",
    "positionAssignments": [{"drawPosition": 1, "participantId": "p1"},
     {"drawPosition": 2, "participantId": "p2"}, {"drawPosition": 3, "participantId": "p3"},
     {"drawPosition": 4, "participantId": "p4", "bye": false}],
    "matchUps": [
     {"matchUpId": "m1", "roundNumber": 1, "roundPosition": 1, "drawPositions": [1, 2],
      "winnerMatchUpId": "m3", "matchUpStatus": "COMPLETED", "winningSide": 1,
      "score": {"sets": [{"side1Score": 6, "side2Score": 3}, {"side1Score": 6, "side2Score": 4}]}},
     {"matchUpId": "m2", "roundNumber": 1, "roundPosition": 2, "drawPositions": [3, 4],
      "winnerMatchUpId": "m3", "matchUpStatus": "TO_BE_PLAYED"},
     {"matchUpId": "m3", "roundNumber": 2, "roundPosition": 1, "drawPositions": [1],
      "matchUpStatus": "TO_BE_PLAYED"}]}]}]}]})";

// kSound with one text replaced; the text must be there once.
std::string broken(const std::string& from, const std::string& to) {
  const size_t at = kSound.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // A text that occurs twice would be changed only at its first place, perhaps not the one the
  // case means, so from has to carry enough of its surroundings to be unique.
  EXPECT_EQ(kSound.find(from, at + 1), std::string::npos) << from;
  std::string out = kSound;
  // A missing text has already failed the test above; the guard keeps replace from throwing
  // out_of_range, and the sound file comes back unchanged.
  if (at != std::string::npos) out.replace(at, from.size(), to);
  return out;
}

// The arrays sit inside the record's own object, so the whole is depth + 1 levels deep: nested(40)
// makes 41, past the 32 named in the reason its case expects. The brackets balance, so the text is
// still well-formed JSON.
std::string nested(int depth) {
  return R"({"tournamentId": "t1", "notes": )" + std::string(size_t(depth), '[') +
         std::string(size_t(depth), ']') + "}";
}

// A refused file and the problem it must give. The pointer has to match in full, the reason only
// in part, so the rest of a message may be reworded. An empty pointer stands for the whole
// document: a text that does not parse has no place inside it to name.
struct Refusal {
  const char* name;
  std::string text;
  const char* pointer;  // where the problem is named
  const char* reason;   // part of its reason
};

// Most texts are kSound with one change, and the pointer follows from its place, counted from 0:
// the entry p4 is the fourth, hence /events/0/entries/3. A missing member is named by the object
// that lacks it, a bad draw position in a matchUp by its whole array, and a repeated id where it
// occurs the second time. In the loop case m3 sends its winner back to m1, whose winner goes to
// m3; the pointer names m3's winnerMatchUpId, which closes the circle.
const std::vector<Refusal>& refusals() {
  // Built on the first call and shared by both passes of the test. The number cases differ in how
  // far they get: 1e300 fits a double, so it parses and is refused at its field, while 1e400 fits
  // none and fails as JSON. 18446744073709551615 and -9223372036854775808 are the ends of the
  // unsigned and signed 64-bit ranges, where narrowing before the range check could give a value
  // that passes.
  static const std::vector<Refusal> cases = {
      {"not JSON: cut short", kSound.substr(0, kSound.size() / 2), "", "not valid JSON at byte"},
      {"not JSON: a trailing comma", broken(R"("p4"}],)", R"("p4"},],)"), "", "not valid JSON"},
      {"not JSON: no UTF-8", broken("Spring Open", "Spring \xff Open"), "", "not valid JSON"},
      {"not JSON: nothing", "", "", "not valid JSON"},
      {"not JSON: a record left open", R"({"tournamentId": "t1", "events": [)", "",
       "not valid JSON"},
      {"not JSON: text after the record", kSound + " x", "", "not valid JSON at byte"},
      {"not JSON: a word misspelt", broken(R"("bye": false)", R"("bye": fals)"), "",
       "not valid JSON at byte"},
      {"a record that is a text", R"("t1")", "", "must be an object"},
      {"a record that is no object", "[1, 2]", "", "must be an object"},
      {"the tournament id missing", broken(R"("tournamentId": "t1",)", ""), "",
       "\"tournamentId\" is missing"},
      {"events not an array", R"({"tournamentId": "t1", "events": {"eventId": "e1"}})", "/events",
       "must be an array"},
      {"an event type of another type", broken(R"("eventType": "SINGLES")", R"("eventType": 5)"),
       "/events/0/eventType", "must be a string"},
      {"an event type kv lacks", broken(R"("eventType": "SINGLES")", R"("eventType": "TEAM")"),
       "/events/0/eventType", "singles and doubles"},
      {"a date kv cannot hold", broken("2010-01-02", "1899-01-02"),
       "/participants/0/person/birthDate", "no date kv can hold"},
      {"an entry of nobody", broken(R"({"participantId": "p4"}],)", R"({"participantId": "p9"}],)"),
       "/events/0/entries/3/participantId", "names no participant"},
      {"a bye flag of another type", broken(R"("bye": false)", R"("bye": "no")"),
       "/events/0/drawDefinitions/0/structures/0/positionAssignments/3/bye",
       "must be true or false"},
      {"a set score past kv's field",
       broken(R"("side1Score": 6, "side2Score": 3)", R"("side1Score": 600, "side2Score": 3)"),
       "/events/0/drawDefinitions/0/structures/0/matchUps/0/score/sets/0/side1Score",
       "whole number from 0 to 99"},
      {"a draw position of a fraction", broken("[1, 2]", "[1.5, 2]"),
       "/events/0/drawDefinitions/0/structures/0/matchUps/0/drawPositions", "draw positions"},
      {"a decided matchUp without a score",
       broken(R"("winningSide": 1,
      "score": {"sets": [{"side1Score": 6, "side2Score": 3}, {"side1Score": 6, "side2Score": 4}]}})",
              R"("winningSide": 1})"),
       "/events/0/drawDefinitions/0/structures/0/matchUps/0", "needs its score"},
      {"a link to no structure", broken(R"("links": [])", R"("links": [{"linkType": "LOSER",
        "source": {"structureId": "s1", "roundNumber": 1},
        "target": {"structureId": "s7", "roundNumber": 1}}])"),
       "/events/0/drawDefinitions/0/links/0/target/structureId", "names no structure"},
      // Hostile input.
      {"a huge number into a round", broken(R"("roundNumber": 2)", R"("roundNumber": 1e300)"),
       "/events/0/drawDefinitions/0/structures/0/matchUps/2/roundNumber", "whole number from 1"},
      {"a huge integer into a limit",
       broken(R"("entriesLimit": 16)", R"("entriesLimit": 18446744073709551615)"),
       "/events/0/entryProfile/entriesLimit", "whole number from 1"},
      {"a negative huge draw position", broken("[1, 2]", "[-9223372036854775808, 2]"),
       "/events/0/drawDefinitions/0/structures/0/matchUps/0/drawPositions", "draw positions"},
      {"a number past a double", broken(R"("entriesLimit": 16)", R"("entriesLimit": 1e400)"), "",
       "not valid JSON"},
      {"nesting too deep", nested(40), "", "nested deeper than 32"},
      {"a long string", broken("Spring Open", std::string(5000, 'x')), "", "more than 4096 bytes"},
      {"a long key", broken(R"("tournamentName")", "\"" + std::string(5000, 'k') + "\""), "",
       "more than 4096 bytes"},
      {"a participant id repeated",
       broken(R"("participantId": "p2", "participantType")",
              R"("participantId": "p1", "participantType")"),
       "/participants/1/participantId", "repeats the participant"},
      {"a matchUp id repeated", broken(R"("matchUpId": "m2")", R"("matchUpId": "m1")"),
       "/events/0/drawDefinitions/0/structures/0/matchUps/1/matchUpId", "repeats the matchUp"},
      {"an entry repeated", broken(R"({"participantId": "p4"}],)", R"({"participantId": "p3"}],)"),
       "/events/0/entries/3/participantId", "repeats the entry"},
      {"a draw position repeated",
       broken(R"({"drawPosition": 3, "participantId": "p3"})",
              R"({"drawPosition": 2, "participantId": "p3"})"),
       "/events/0/drawDefinitions/0/structures/0/positionAssignments/2", "repeats a draw position"},
      {"a participant placed twice",
       broken(R"({"drawPosition": 3, "participantId": "p3"})",
              R"({"drawPosition": 3, "participantId": "p1"})"),
       "/events/0/drawDefinitions/0/structures/0/positionAssignments/2/participantId",
       "places \"p1\" a second time"},
      {"links that loop",
       broken(R"("drawPositions": [1],
      "matchUpStatus")",
              R"("drawPositions": [1], "winnerMatchUpId": "m1",
      "matchUpStatus")"),
       "/events/0/drawDefinitions/0/structures/0/matchUps/2/winnerMatchUpId", "loop back"},
  };
  return cases;
}

// Gives a test an empty data folder that lives in mem_. The file layer is handed a pointer to
// mem_, so SetUp installs it before a data file is made, and TearDown takes it out while the
// member still exists.
class TodsImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_files(&mem_);
    reset_program_state();
    set_data_message_sink([](std::string_view) {});
    // A fatal failure in SetUp keeps the test body from running, so no test starts without open
    // data files.
    ASSERT_TRUE(data_files_create());
    ASSERT_TRUE(data_files_open());
  }
  void TearDown() override {
    // Closed while mem_ is still installed, since the files were opened through it.
    data_files_close();
    set_files(nullptr);
  }

  // Maps the listed paths to their bytes, so two snapshots are equal only when no path was added
  // or removed and no content changed. A path without content to read still gets an entry, so its
  // coming or going shows too.
  std::map<std::string, std::string> folder() const {
    std::map<std::string, std::string> out;
    for (const std::string& path : mem_.list("."))
      out[path] = mem_.get(path).value_or("(directory)");
    return out;
  }

  MemoryFileSystem mem_;
};

TEST_F(TodsImportTest, TheSoundFileImports) {
  const TodsImportReport r = tods_import(kSound, false);
  // The message reads problems[0], which is evaluated only when the assertion fails, and so only
  // when there is an element.
  ASSERT_TRUE(r.problems.empty()) << r.problems[0].pointer << ": " << r.problems[0].reason;
  EXPECT_TRUE(r.written);
  EXPECT_EQ(r.tournament, 1);
  EXPECT_EQ(r.left_out, 0);
  EXPECT_TRUE(tourn_get(1).has_value());
  // The result is kv's: read back through the export.
  Json doc;
  std::string failure;
  ASSERT_TRUE(tods_export(1, doc, failure)) << failure;
  const Json& matches = doc["events"][0]["drawDefinitions"][0]["structures"][0]["matchUps"];
  // The count keeps the loop from passing when no matchUp is completed. kSound gives only the
  // sets, 6-3 and 6-4, so the score string has to come from the export. Only m1 is played, and a
  // knockout of four has two semi-finals and a final, hence three matchUps.
  int completed = 0;
  for (const Json& m : matches)
    if (m["matchUpStatus"] == "COMPLETED") {
      ++completed;
      EXPECT_EQ(m["score"]["scoreStringSide1"], "6-3 6-4");
      EXPECT_EQ(m["roundNumber"], 1);
    }
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(matches.size(), 3u);
}

// A draw kv cannot hold is left out with its reason, and the rest comes in:
// here a Compass of four, which the file keeps as one structure where kv
// makes its sections of the losers.
TEST_F(TodsImportTest, ADrawKvCannotHoldIsLeftOutWithItsReasonAndTheRestComesIn) {
  // The dry run goes first because both passes share one folder: after the real import tournament
  // 1 would exist, and the dry run's check that it does not would fail.
  for (const bool dry : {true, false}) {
    SCOPED_TRACE(dry ? "dry run" : "import");
    const auto before = folder();
    const TodsImportReport r = tods_import(broken("SINGLE_ELIMINATION", "COMPASS"), dry);
    ASSERT_TRUE(r.problems.empty()) << r.problems[0].pointer << ": " << r.problems[0].reason;
    EXPECT_EQ(r.written, !dry);
    EXPECT_EQ(r.left_out, 1);
    std::vector<std::string> left_out;
    for (const std::string& line : r.lines)
      if (line.rfind("left out: ", 0) == 0) left_out.push_back(line);
    ASSERT_EQ(left_out.size(), 1u);
    // kv's own number of sections is left open after "has ", while the file's count of 1 is
    // checked on its own below.
    EXPECT_EQ(left_out[0].rfind("left out: /events/0/drawDefinitions/0: kv's Compass of 4 entries "
                                "has ",
                                0),
              0u)
        << left_out[0];
    EXPECT_NE(left_out[0].find("the file's draw has 1 structures"), std::string::npos)
        << left_out[0];
    if (dry) {  // laid out as the import does, and nothing kept
      EXPECT_FALSE(tourn_get(1).has_value());
      EXPECT_EQ(folder(), before);
      continue;
    }
    // The event is there with its four entries, undrawn.
    ASSERT_TRUE(tourn_make_current(*tourn_get(r.tournament)));
    // Takes no tournament, so the line above has to make the imported one current first.
    ASSERT_TRUE(event_load_all());
    EventRecord e;
    // event_get looks the event up by the number set here and fills in the fields that the checks
    // below read.
    e.number = 1;
    ASSERT_EQ(event_get(e), 1);
    EXPECT_FALSE(event_is_drawn(e));
    EXPECT_EQ(e.entries, 4);
  }
}

// The factory's tallies hold integers past 64 bits: read, where kv reads
// no number of them, they do not refuse the file.
TEST_F(TodsImportTest, IntegersPastSixtyFourBitsComeInWhereKvReadsNone) {
  // pointsWon is about 1.0e20, above the 1.8e19 or so that an unsigned 64-bit integer can hold.
  // Such a number is refused in a field kv reads, as the entriesLimit case in refusals() shows,
  // but inside an extension it must get through the parse and the checks.
  const TodsImportReport r =
      tods_import(broken(R"("bye": false)", R"("bye": false, "extensions": [{"name": "tally",
        "value": {"pointsWon": 100000000750059500000, "ratio": -1e300}}])"),
                  false);
  ASSERT_TRUE(r.problems.empty()) << r.problems[0].pointer << ": " << r.problems[0].reason;
  EXPECT_TRUE(r.written);
}

// The cases run one after another in the same folder, which works only because a refused file
// writes nothing. If one did write a tournament, later cases would fail the last check as well, so
// the first failing trace is the one to look at.
TEST_F(TodsImportTest, EachBrokenFileIsRefusedAtItsPlaceAndNothingIsWritten) {
  for (const bool dry : {false, true})
    for (const Refusal& c : refusals()) {
      SCOPED_TRACE(std::string(c.name) + (dry ? " (dry run)" : ""));
      const auto before = folder();
      const TodsImportReport r = tods_import(c.text, dry);
      // A refusal still counts as a run: ran is true, and written tells that nothing was kept.
      EXPECT_TRUE(r.ran);
      EXPECT_FALSE(r.written);
      // Fatal, because the message below reads problems[0].
      ASSERT_FALSE(r.problems.empty());
      bool named = false;
      // Other problems may stand beside the expected one, but pointer and reason have to match in
      // the same problem.
      for (const TodsProblem& p : r.problems)
        named = named || (p.pointer == c.pointer && p.reason.find(c.reason) != std::string::npos);
      EXPECT_TRUE(named) << "first problem: \"" << r.problems[0].pointer
                         << "\": " << r.problems[0].reason;
      EXPECT_EQ(folder(), before);
      EXPECT_FALSE(tourn_get(1).has_value());
    }
}

}  // namespace
}  // namespace kv

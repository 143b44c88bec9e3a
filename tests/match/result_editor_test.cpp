// The result editor: key sequences and the result, field and message they
// leave.
#include "match/result_editor.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/keys.h"

namespace kv {
namespace {

// One row of the table: the keys are typed into a new editor, and the other members tell what it
// must hold after the last one. Fields count from 0 through the sets, winner's games on even
// numbers and loser's on odd, so field 3 is the loser's games of the second set.
struct EditorCase {
  const char* name;
  std::vector<int> keys;
  // Values left out at the end are zero, which is how a set not entered is stored. Typing 3 and F
  // in the loser's field gives 0x83, the games with the top bit set.
  MatchResult result;
  int field;
  std::string_view message;  // of the last key
  // Defaults to going on, so just the rows that end the editor or swap the sides name a step.
  ResultEditor::Step step = ResultEditor::Step::kGoOn;
};

constexpr int T = key::Tab;

// Tab is refused where it would leave a bad set: 6 Tab 6 Tab stays in field 1 with a message.
// Going back is checked too, but not within a set: from 3-3 in field 3 the first Left reaches
// field 2 and the second is refused there.
TEST(ResultEditor, KeySequences) {
  using E = ResultEditor;
  // clang-format off
  const EditorCase cases[] = {
      {"two sets",           {'6', T, '4', T, '6', T, '3'},       {6, 4, 6, 3},          3, {}},
      {"two digits",         {'1', '0', T, '8'},                   {10, 8},               1, {}},
      {"a third digit starts again", {'1', '2', '3'},              {3},                   0, {}},
      {"equal games",        {'6', T, '6', T},                     {6, 6},                1, E::kInvalid},
      {"empty set stays",    {'6', T, '4', T, T, T},               {6, 4},                3, {}},
      {"retired",            {'6', T, '4', T, '2', T, '3', 'F', T}, {6, 4, 2, 0x83},      3, {}},
      {"retired clears on",  {'6', T, '4', T, '6', T, '1', key::Home, T, 'F'},
                                                                   {6, 0x84},             1, {}},
      {"walk-over",          {'6', T, '4', 'W'},                {0, 0xFF},             1, {}},
      {"walk-over any case", {T, 'w'},                             {0, 0xFF},             1, {}},
      {"winner can't retire", {'6', 'F'},                          {},                    0, E::kWinnerForfeit},
      {"W needs the loser",  {'W'},                                {},                    0, E::kSecondField},
      {"other keys",         {'x'},                                {},                    0, E::kValidKeys},
      {"winner games end a walk-over", {T, 'W', key::ShiftTab, '6'}, {6},                 0, {}},
      {"back over a sound set", {'6', T, '4', T, '3', key::Left},
                                                                   {6, 4, 3},             1, {}},
      {"leaving an equal set backwards", {'6', T, '4', T, '3', T, '3', key::Left, key::Left},
                                                                   {6, 4, 3, 3},          2, E::kInvalid},
      {"end: the first set not entered", {'6', T, '4', T, '6', T, '3', key::Home, key::End},
                                                                   {6, 4, 6, 3},          4, {}},
      {"clear all",          {'6', T, '4', key::CtrlF10},          {},                    0, {}},
      {"backspace",          {'6', T, '4', 'F', key::Backspace, key::Backspace},
                                                                   {6},                   1, {}},
      {"last set checks the whole", {'6', T, '4', T, '4', T, '6', T, '4', T, '6', T, '4', T, '6', T, '6', T, '4', T},
                                                                   {6, 4, 4, 6, 4, 6, 4, 6, 6, 4}, 9, E::kInconsistent},
      {"esc on nothing",     {key::Esc},                           {},                    0, {}, ResultEditor::Step::kDone},
      {"esc on a lost result", {'4', T, '6', key::Esc},            {4, 6},                1, E::kInconsistent},
      {"esc on a result",    {'6', T, '4', key::Esc},              {6, 4},                1, {}, ResultEditor::Step::kDone},
      {"page down swaps",    {key::PgDn},                          {},                    0, {}, ResultEditor::Step::kSwap},
  };
  // clang-format on
  for (const EditorCase& c : cases) {
    ResultEditor ed;
    ResultEditor::Step step = ResultEditor::Step::kGoOn;
    // Each key overwrites the step, so the row's expected step belongs to the last key alone.
    for (int k : c.keys) step = ed.key(k);
    EXPECT_EQ(ed.result(), c.result) << c.name;
    EXPECT_EQ(ed.field(), c.field) << c.name;
    EXPECT_EQ(ed.message(), c.message) << c.name;
    EXPECT_EQ(step, c.step) << c.name;
  }
}

// The winner's games take two places, right-aligned; the loser's take three, left-aligned, which
// leaves room for the F after a two-digit number.
TEST(ResultEditor, FieldTexts) {
  ResultEditor wo(MatchResult{0, 0xFF});
  // The winner's zero shows as blanks in a walk-over.
  EXPECT_EQ(wo.field_text(0), "  ");
  EXPECT_EQ(wo.field_text(1), " WO");
  ResultEditor r(MatchResult{6, 4, 2, 0x82});
  EXPECT_EQ(r.field_text(0), " 6");
  EXPECT_EQ(r.field_text(1), "4  ");
  EXPECT_EQ(r.field_text(3), "2F ");
  // The third set is stored as zeros and must show as blanks, not as 0-0.
  EXPECT_EQ(r.field_text(4), "  ");
  EXPECT_EQ(r.field_text(5), "   ");
}

}  // namespace
}  // namespace kv

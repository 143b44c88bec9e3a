/*
 * Drives the text, date and time editors and the ask_text pop-up with scripted keys, and checks
 * what they return, what stands on the screen and which beeps or messages were recorded. The keys
 * are queued first; the editor call then takes them one by one, and a check queued with then()
 * runs between two keys, while the edit is still open. Recorded events pile up over the life of a
 * fixture, so a test with several edits compares the joint list or clears it in between. The
 * closing soak test feeds random keys to the three editors and counts how each round ended.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>

#include "platform/keys.h"
#include "ui/form.h"
#include "ui/form_support.h"
#include "ui/message.h"

namespace kv {
namespace {

using test::kFieldInvalidText;
using test::kInvalidKeyText;
using test::text_at;

class EditTextTest : public test::FormTest {
 protected:
  // A text field at (10, 5) over `value`.
  FieldEntry field(int width, FieldFlags flags = 0x001F) {
    // The entry points into the fixture's own array, so a test can change value before the edit
    // and see afterwards that the edit left it alone.
    FieldEntry e;
    e.data = value;
    e.column = 10;
    e.row = 5;
    e.width = static_cast<int16_t>(width);
    e.flags = flags;
    return e;
  }
  // Runs edit_text; "<none>" when it returned nothing.
  std::string edit(const FieldEntry& e, TextLookup lookup = nullptr) {
    const char* r = edit_text(e, lookup);
    // Null and empty text are different answers: null when Esc was pressed or nothing was typed,
    // "" when typing left no text. A std::string cannot be built from null, hence the marker.
    return r ? std::string(r) : std::string("<none>");
  }
  // Room for 100 characters and the terminator, which matches the widest field used here; the
  // bytes after SMITH start as zeros.
  char value[101] = "SMITH";
};

TEST_F(EditTextTest, TypingStartsFromAnEmptyBuffer) {
  // The eight blanks are seen before the first key is taken, although value holds SMITH: the
  // stored text is not offered for editing by itself.
  keys.then([] { EXPECT_EQ(text_at(10, 5, 8), "        "); }).type("JONES\r");
  EXPECT_EQ(edit(field(20)), "JONES");
  EXPECT_STREQ(value, "SMITH");  // the engine only returns the text
}

TEST_F(EditTextTest, CtrlEnterBringsTheStoredTextBack) {
  // The cursor lands at position 5, behind the H, so the S is appended instead of replacing the
  // first letter.
  keys.key(key::CtrlEnter).then([] { EXPECT_EQ(text_at(10, 5, 6), "SMITH "); }).type("S\r");
  EXPECT_EQ(edit(field(20)), "SMITHS");  // cursor went to the end
}

TEST_F(EditTextTest, CtrlEnterKeepsTheCursorInsideTheNewText) {
  // Cursor at 2 stays there; insert mode goes off, so the letter overwrites.
  keys.type("ab").key(key::Ins).key(key::CtrlEnter).type("X\r");
  EXPECT_EQ(edit(field(20)), "SMXTH");
}

TEST_F(EditTextTest, CtrlEnterIsCutToTheFieldWidth) {
  keys.key(key::CtrlEnter).key('\r');
  EXPECT_EQ(edit(field(3)), "SMI");
}

TEST_F(EditTextTest, CtrlEnterNeedsATextFieldWithData) {
  FieldEntry e = field(20);
  // Without data there is nothing to bring back, so Ctrl-Enter counts as a refused key and not as
  // typing; the Enter after it still returns nothing.
  e.data = nullptr;
  keys.key(key::CtrlEnter).type("\r");
  EXPECT_EQ(edit(e), "<none>");
  EXPECT_EQ(keys.events, std::vector<std::string>{kInvalidKeyText});
}

TEST_F(EditTextTest, EnterWithNothingTypedReturnsNothingButABlankGivesEmptyText) {
  // What matters is whether the text was touched, not whether any is left: a blank is cut as a
  // trailing blank and a deleted letter is gone, yet both give "" and not null.
  keys.type("\r");
  EXPECT_EQ(edit(field(20)), "<none>");
  keys.type(" \r");
  EXPECT_EQ(edit(field(20)), "");
  keys.type("a").key(key::Backspace).type("\r");  // deleting is typing too
  EXPECT_EQ(edit(field(20)), "");
}

TEST_F(EditTextTest, EnterCutsTrailingBlanks) {
  keys.type("ab  c   \r");
  EXPECT_EQ(edit(field(20)), "ab  c");
}

TEST_F(EditTextTest, EscReturnsNothing) {
  keys.type("abc\x1b");
  EXPECT_EQ(edit(field(20)), "<none>");
}

TEST_F(EditTextTest, WidthOneHundredTakesAtMostEightyCharacters) {
  // The limit is the smaller of the width and 80: of 85 letters the first 80 are kept and the
  // other five beep, one beep each.
  keys.type(std::string(85, 'x') + "\r");
  EXPECT_EQ(edit(field(100)), std::string(80, 'x'));
  EXPECT_EQ(keys.events, std::vector<std::string>(5, "beep"));
}

TEST_F(EditTextTest, FullFieldRefusesInsertButAllowsOverwrite) {
  // X replaces the a without making the text longer. Inserting Y would need a fourth cell in a
  // field of three, so it beeps and the text stays Xbc.
  keys.type("abc").key(key::Home).type("X").key(key::Ins).type("Y\r");
  EXPECT_EQ(edit(field(3)), "Xbc");
  EXPECT_EQ(keys.events, std::vector<std::string>{"beep"});
}

TEST_F(EditTextTest, OverwriteAndInsertModes) {
  // Editing starts in overwrite mode and Ins toggles it: X gives Xbcd, the inserted Y gives XYbcd,
  // and after the second Ins the Z replaces the b.
  keys.type("abcd").key(key::Home).type("X").key(key::Ins).type("Y").key(key::Ins).type("Z\r");
  EXPECT_EQ(edit(field(20)), "XYZcd");
}

TEST_F(EditTextTest, InsertModeShowsTheBlockCursor) {
  keys.then([] { EXPECT_EQ(screen_image().cursor_shape, 1); })
      .key(key::Ins)
      .then([] { EXPECT_EQ(screen_image().cursor_shape, 0); })
      .key('\r');
  // The answer does not matter here; the edit has to run because the cursor checks sit between the
  // keys it reads.
  edit(field(20));
}

TEST_F(EditTextTest, BackspaceRules) {
  struct Case {
    FieldFlags flags;
    bool insert;
    const char* want;
  };
  // "abcd" with the cursor on the d, then Backspace.
  const Case cases[] = {
      {0x001F, false, "ab d"},  // overwrite, inside the text, spaces allowed: blanked
      {0x0003, false, "abd"},   // the field refuses spaces: deleted
      {0x001F, true, "abd"},    // insert mode: deleted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    // Left puts the cursor on the d at position 3, so Backspace acts on the c. Blanking it keeps
    // the d in its place, deleting it pulls the d one cell to the left.
    keys.type("abcd").key(key::Left);
    if (c.insert) keys.key(key::Ins);
    keys.key(key::Backspace).type("\r");
    EXPECT_EQ(edit(field(20, c.flags)), c.want);
  }
  // At the end of the text Backspace deletes, and at the start it does nothing.
  keys.type("abcd").key(key::Backspace).key(key::Home).key(key::Backspace).type("\r");
  // The first Backspace takes the d; after Home there is nothing to the left, so the second one
  // changes nothing and abc remains.
  EXPECT_EQ(edit(field(20)), "abc");
}

TEST_F(EditTextTest, OverwriteBackspaceMovesTheCursorLeft) {
  // The two Backspaces blank the c and then the b, and leave the cursor at position 1. X and Y
  // fill those two cells, and the d has not moved.
  keys.type("abcd").key(key::Left).key(key::Backspace).key(key::Backspace).type("XY\r");
  EXPECT_EQ(edit(field(20)), "aXYd");
}

TEST_F(EditTextTest, CursorKeys) {
  struct Case {
    std::vector<int> moves;
    const char* want;  // after typing "one two  three", the moves, then "#"
  };
  // The words start at positions 0, 4 and 9 and the text ends at 14, so the place of the # shows
  // where the moves left the cursor. Ctrl-Right from the last word goes to 14; Ctrl-End drops the
  // text from the cursor on, Ctrl-Home the text before it.
  const Case cases[] = {
      {{key::Home}, "#ne two  three"},
      {{key::Home, key::Right, key::Right}, "on# two  three"},
      {{key::Left, key::Left, key::End}, "one two  three#"},
      {{key::Right}, "one two  three#"},  // not beyond the end
      {{key::CtrlLeft}, "one two  #hree"},
      {{key::CtrlLeft, key::CtrlLeft}, "one #wo  three"},
      {{key::CtrlLeft, key::CtrlLeft, key::CtrlLeft, key::CtrlLeft}, "#ne two  three"},
      {{key::Home, key::CtrlRight}, "one #wo  three"},
      {{key::Home, key::CtrlRight, key::CtrlRight}, "one two  #hree"},
      {{key::Home, key::CtrlRight, key::CtrlRight, key::CtrlRight}, "one two  three#"},
      {{key::Home, key::Del, key::Del}, "# two  three"},
      {{key::Home, key::CtrlRight, key::CtrlEnd}, "one #"},
      {{key::Home, key::CtrlRight, key::CtrlHome}, "#wo  three"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    keys.type("one two  three");
    for (int k : c.moves) keys.key(k);
    keys.type("#\r");  // overwrites the character under the cursor
    EXPECT_EQ(edit(field(30)), c.want);
  }
}

TEST_F(EditTextTest, RedrawShowsTextBlanksAndCursor) {
  std::memset(value, 0, sizeof value);
  // The old text covers columns 10 to 23. A field of 10 has to blank columns 10 to 19 and leave
  // HERE, which starts at column 20.
  put_text(10, 5, "OLD VALUE HERE");
  keys.type("abc")
      .key(key::Left)
      .then([] {
        EXPECT_EQ(text_at(10, 5, 10), "abc       ");
        EXPECT_EQ(screen_image().cursor_col, 12);
        EXPECT_EQ(screen_image().cursor_row, 5);
      })
      .key('\r');
  edit(field(10));
  EXPECT_EQ(text_at(20, 5, 4), "HERE");  // nothing written beyond the width
}

TEST_F(EditTextTest, CursorStaysOnTheLastColumnOfAFullField) {
  // The position after the third letter would be column 13, outside the field, so the cursor is
  // held at 10 + 3 - 1 = 12.
  keys.type("abc").then([] { EXPECT_EQ(screen_image().cursor_col, 12); }).key('\r');
  edit(field(3));
}

TEST_F(EditTextTest, RefusedCharactersShowInvalidKeyAndEditingGoesOn) {
  keys.type("a1b").key(key::F1).type("\r");
  // The digit and F1 each bring the message but leave text and cursor as they were, so the b
  // follows the a directly.
  EXPECT_EQ(edit(field(20, 0x0003)), "ab");
  EXPECT_EQ(keys.events, (std::vector<std::string>{kInvalidKeyText, kInvalidKeyText}));
}

TEST_F(EditTextTest, TypedLettersTakeTheFieldsCase) {
  keys.type("smith\r");
  EXPECT_EQ(edit(field(20, 0x4029)), "SMITH");
}

// The lookup is a plain function with no object to keep state in, so it reports through globals.
// They outlive a test, which is why the test sets the counter and the answer before its first
// edit.
int g_lookup_calls = 0;
std::string g_lookup_text;
int g_lookup_answer = 0;
int record_lookup(const FieldEntry&, const char* text) {
  ++g_lookup_calls;
  g_lookup_text = text;
  EXPECT_EQ(screen_image().cursor_shape, 2);  // cursor hidden while it runs
  // A non-zero answer ends the edit with null; zero lets it go on with the text typed so far.
  return g_lookup_answer;
}

TEST_F(EditTextTest, F2CallsTheLookupWithTheTypedText) {
  g_lookup_calls = 0;
  g_lookup_answer = 1;
  // No Enter is queued: F2 alone has to end this edit once the lookup has answered 1.
  keys.type("smi").key(key::F2);
  EXPECT_EQ(edit(field(20), record_lookup), "<none>");  // the lookup dealt with it
  EXPECT_EQ(g_lookup_calls, 1);
  EXPECT_EQ(g_lookup_text, "smi");

  g_lookup_answer = 0;
  // With the answer 0 the text jo and the cursor behind it survive the lookup, so nes completes it
  // to jones.
  keys.type("jo").key(key::F2).type("nes\r");
  EXPECT_EQ(edit(field(20), record_lookup), "jones");
  EXPECT_EQ(g_lookup_calls, 2);
}

TEST_F(EditTextTest, F2WithoutLookupIsAnInvalidKey) {
  keys.type("a").key(key::F2).type("\r");
  EXPECT_EQ(edit(field(20)), "a");
  EXPECT_EQ(keys.events, std::vector<std::string>{kInvalidKeyText});
}

TEST_F(EditTextTest, APushedBackFirstKeyArrivesFirst) {
  // The pushed-back key is read ahead of the script, although the script was queued after it.
  push_key('Q');
  keys.type("R\r");
  EXPECT_EQ(edit(field(20)), "QR");
}

// ---------------------------------------------------------------- dates

class EditDateTest : public test::FormTest {
 protected:
  // The flags are a parameter because the LoneA test needs a field that takes the letter beside
  // one that refuses it. Width 8 holds six digits and two hyphens.
  FieldEntry field(FieldFlags flags = 0x0104) {
    FieldEntry e;
    e.data = &value;
    e.column = 18;
    e.row = 10;
    e.width = 8;
    e.flags = flags;
    return e;
  }
  // make_date takes year, month and day, so this is 04-07-98 on the screen. No test expects it
  // back: a date edit starts blank as well.
  PackedDate value = make_date(98, 7, 4);
};

TEST_F(EditDateTest, HyphensAreWrittenAutomatically) {
  put_text(18, 10, "04-07-98");
  keys.then([] { EXPECT_EQ(text_at(18, 10, 8), "        "); })  // blanked first
      .type("2")
      .then([] { EXPECT_EQ(text_at(18, 10, 8), "2       "); })
      .type("9")
      .then([] {
        EXPECT_EQ(text_at(18, 10, 8), "29-     ");
        EXPECT_EQ(screen_image().cursor_col, 21);
      })
      .type("02")
      .then([] { EXPECT_EQ(text_at(18, 10, 8), "29-02-  "); })
      .type("00\r");
  // The hyphen appears right after the second digit and the cursor steps over it, to 18 + 3 = 21.
  // Year 00 has a 29 February, so the date is accepted.
  EXPECT_EQ(edit_date(field()), make_date(0, 2, 29));
}

TEST_F(EditDateTest, InvalidDatesAreRefusedAndEditingGoesOn) {
  // 29-02-01 and 31-04-98 do not exist; after the message the user corrects.
  keys.type("290201\r").key(key::Backspace).type("0\r");
  // The refused text stays in the field: Backspace takes the 1 from 29-02-01 and the 0 makes it
  // 29-02-00, which exists.
  EXPECT_EQ(edit_date(field()), make_date(0, 2, 29));
  keys.type("310498\r").key(key::Esc);
  EXPECT_EQ(edit_date(field()), 0);
  EXPECT_EQ(keys.events, (std::vector<std::string>{kFieldInvalidText, kFieldInvalidText}));
}

TEST_F(EditDateTest, IncompleteDateIsRefused) {
  // A refused Enter leaves the editor running, so the script needs the Esc to get out, and the
  // answer is then 0.
  keys.type("1205\r\x1b");
  EXPECT_EQ(edit_date(field()), 0);
  EXPECT_EQ(keys.events, std::vector<std::string>{kFieldInvalidText});
}

TEST_F(EditDateTest, BackspaceTakesAnAutomaticHyphenWithTheDigitBeforeIt) {
  keys.type("1205")
      .key(key::Backspace)
      .then([] { EXPECT_EQ(text_at(18, 10, 8), "12-0    "); })
      .key(key::Backspace)
      .then([] { EXPECT_EQ(text_at(18, 10, 8), "12-     "); })
      .key(key::Backspace)
      .then([] { EXPECT_EQ(text_at(18, 10, 8), "1       "); })
      .type("00599\r");
  // The three Backspaces go from 12-05- to 12-0, 12- and 1. The digits 00599 then complete
  // 10-05-99.
  EXPECT_EQ(edit_date(field()), make_date(99, 5, 10));
}

TEST_F(EditDateTest, OnlyDigitsAndANinthCharacterBeeps) {
  keys.type("0x5a0199").type("9\r");
  // The x and the a are refused with the message and skipped, which leaves 05-01-99. The field is
  // then full, so one more digit gives a bare beep without a pop-up.
  EXPECT_EQ(edit_date(field()), make_date(99, 1, 5));
  EXPECT_EQ(keys.events, (std::vector<std::string>{kInvalidKeyText, kInvalidKeyText, "beep"}));
}

TEST_F(EditDateTest, LoneA) {
  keys.type("a\r");
  EXPECT_EQ(edit_date(field(0x0105)), kUnknownValue);
  // Nothing may follow it; and it is only accepted first.
  keys.type("A1\r");
  EXPECT_EQ(edit_date(field(0x0105)), kUnknownValue);
  keys.type("1A\x1b");
  EXPECT_EQ(edit_date(field(0x0105)), 0);
  // Without upper-case letters the A is an invalid key.
  keys.type("A\r");
  // The refused A leaves the field blank, and Enter on a blank field ends the edit with 0, so no
  // Esc is queued here.
  EXPECT_EQ(edit_date(field(0x0104)), 0);
  EXPECT_EQ(keys.events, (std::vector<std::string>{"beep", kInvalidKeyText, kInvalidKeyText}));
}

TEST_F(EditDateTest, EnterOnNothingAndEsc) {
  keys.type("\r");
  EXPECT_EQ(edit_date(field()), 0);
  keys.type("12").key(key::Esc);
  EXPECT_EQ(edit_date(field()), 0);
  EXPECT_EQ(text_at(18, 10, 8), "        ");  // Esc blanks the field
  EXPECT_TRUE(keys.events.empty());
}

// ---------------------------------------------------------------- times

class EditTimeTest : public test::FormTest {
 protected:
  FieldEntry field() {
    FieldEntry e;
    e.data = &value;
    e.column = 30;
    e.row = 12;
    e.width = 5;
    e.flags = 0x0204;
    return e;
  }
  PackedTime value = 0;
};

TEST_F(EditTimeTest, FourDigitsWithAnAutomaticColon) {
  keys.type("07").then([] { EXPECT_EQ(text_at(30, 12, 5), "07:  "); }).type("30\r");
  EXPECT_EQ(edit_time(field()), make_time(7, 30));
}

TEST_F(EditTimeTest, EnterResults) {
  struct Case {
    const char* typed;  // then Enter, then Esc in case the edit goes on
    PackedTime want;
    bool refused;
  };
  // A lone 0 stands for the unknown time, while any other short entry in the table, such as 7 or
  // 073, is refused. Empty input gives 0 without a message.
  const Case cases[] = {
      {"0730", make_time(7, 30), false},
      {"0000", make_time(0, 0), false},
      {"2359", make_time(23, 59), false},
      {"7", 0, true},
      {"2400", 0, true},
      {"1260", 0, true},
      {"073", 0, true},
      {"0", kUnknownValue, false},
      {"", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The event list belongs to the fixture and would carry a refusal over into the next row.
    keys.events.clear();
    keys.type(c.typed).type("\r\x1b");
    EXPECT_EQ(edit_time(field()), c.want);
    EXPECT_EQ(keys.events,
              c.refused ? std::vector<std::string>{kFieldInvalidText} : std::vector<std::string>{});
    // An accepted Enter ends the edit with the Esc still queued. Left there, it would end the next
    // row's edit before its digits were read.
    if (!c.refused) {
      EXPECT_EQ(edit_time(field()), 0);  // takes the Esc left over
    }
  }
}

TEST_F(EditTimeTest, BackspaceOverTheColonAndTheSixthCharacter) {
  keys.type("073")
      .key(key::Backspace)
      .then([] { EXPECT_EQ(text_at(30, 12, 5), "07:  "); })
      .key(key::Backspace)
      .then([] { EXPECT_EQ(text_at(30, 12, 5), "0    "); })
      .type("93")
      .type("0")
      .type("5\r");
  // From 07:3 the first Backspace takes the 3, the second the colon together with the 7. Then 93
  // and 0 make 09:30, and the 5 finds no room and beeps.
  EXPECT_EQ(edit_time(field()), make_time(9, 30));
  EXPECT_EQ(keys.events, std::vector<std::string>{"beep"});
}

TEST_F(EditTimeTest, LettersAreRefused) {
  keys.type("a0730\r");
  EXPECT_EQ(edit_time(field()), make_time(7, 30));
  EXPECT_EQ(keys.events, std::vector<std::string>{kInvalidKeyText});
}

// ---------------------------------------------------------------- ask_text

class AskTextTest : public EditTextTest {};

TEST_F(AskTextTest, PromptWithTheFieldBehindIt) {
  // The entry says column 10, row 5, but the edit happens in the pop-up: the prompt starts at
  // column 16 and the field follows it at 16 + 11 = 27.
  FieldEntry e = field(10);
  keys.then([] {
        EXPECT_EQ(text_at(16, 13, 11), "File name: ");
        EXPECT_EQ(screen_image().cursor_col, 27);
        EXPECT_EQ(screen_image().cursor_row, 13);
      })
      .type("abc\r");
  const char* r = ask_text("File name: ", e);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r, "abc");
  EXPECT_EQ(window_depth(), 0);  // the pop-up is closed again
}

TEST_F(AskTextTest, APromptAndFieldWiderThanTheBoxWidenIt) {
  // 41 characters of prompt and a field of 10: a box of 55 from column 10.
  const std::string prompt = "Name of the file to write the list into: ";
  // Capturing prompt by reference works because the check runs inside the ask_text call below. The
  // box ends at column 10 + 55 - 1 = 64.
  keys.then([&] {
        EXPECT_EQ(char_at(10, 12), 201);
        EXPECT_EQ(char_at(64, 12), 187);
        EXPECT_EQ(text_at(12, 13, static_cast<int>(prompt.size())), prompt);
        EXPECT_EQ(screen_image().cursor_col, 12 + static_cast<int>(prompt.size()));
      })
      .type("abc\r");
  EXPECT_STREQ(ask_text(prompt, field(10)), "abc");
  EXPECT_EQ(window_depth(), 0);
}

TEST_F(AskTextTest, EscGivesNothingAndCtrlEnterTheFieldsValue) {
  keys.type("abc\x1b");
  EXPECT_EQ(ask_text("Name: ", field(10)), nullptr);
  keys.key(key::CtrlEnter).type("\r");
  EXPECT_STREQ(ask_text("Name: ", field(10)), "SMITH");
}

TEST_F(AskTextTest, NoRoomForThePopupGivesNothing) {
  // Three open pop-ups use up the room. The fourth, wanted by ask_text, fails before a key is
  // read, so abc stays in the queue.
  const BoxEntry box{0, 0, 10, 3 | kFrame};
  ASSERT_EQ(open_popup(box), 1);
  ASSERT_EQ(open_popup(box), 1);
  ASSERT_EQ(open_popup(box), 1);
  keys.type("abc\r");
  EXPECT_EQ(ask_text("Name: ", field(10)), nullptr);
  EXPECT_EQ(keys.keys_taken(), 0);
  // One close for each pop-up opened above; ask_text opened none.
  close_popup();
  close_popup();
  close_popup();
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// Random key sequences: the editors never write outside their buffers (the
// sanitizers watch) and always answer within their contract.
class EditorSoakTest : public test::FormTest {};

TEST_F(EditorSoakTest, RandomKeysKeepTheEditorsInBounds) {
  // (Key 0 cannot be scripted: the headless terminal reads it as "no key".)
  // clang-format off
  const int pool[] = {'a', 'Z', '5', ' ', '-', '0', '1', '2', 'A',
                      key::Backspace, key::Del, key::Ins, key::Left, key::Right, key::Home,
                      key::End, key::CtrlLeft, key::CtrlRight, key::CtrlEnd, key::CtrlHome,
                      key::CtrlEnter, key::Tab, key::F2};
  // clang-format on
  std::mt19937 gen(7);
  char value[120];
  // 119 letters, longer than the widest field of 100, so Ctrl-Enter has to cut the stored text in
  // each width.
  std::memset(value, 'v', sizeof value - 1);
  value[sizeof value - 1] = '\0';
  int outcomes[3] = {};  // left on Enter, with a value / on Enter, nothing / on the Esc
  for (int round = 0; round < 90; ++round) {
    // Five widths, three editors and two flag sets have no common factor, so 30 rounds cover each
    // combination once and 90 rounds cover it three times with other keys.
    const int width = std::array<int, 5>{1, 2, 8, 80, 100}[round % 5];
    const int n = 1 + static_cast<int>(gen() % 40);
    for (int i = 0; i < n; ++i) keys.key(pool[gen() % std::size(pool)]);
    keys.key(key::Enter).key(key::Esc);  // Esc ends the edit when Enter was refused
    const long taken = keys.keys_taken();
    FieldEntry e;
    e.data = value;
    e.column = 0;
    e.row = 3;
    e.width = static_cast<int16_t>(width);
    e.flags = round % 2 ? 0x001F : 0x0105;
    bool got = false;
    switch (round % 3) {
      case 0: {
        const char* t = edit_text(e);
        got = t != nullptr;
        if (got) {
          EXPECT_LE(std::strlen(t), static_cast<size_t>(std::min(width, 80)));
        }
        break;
      }
      case 1: {
        const PackedDate d = edit_date(e);
        got = d != 0;
        // The unknown value is a valid answer but no calendar date, so it is left out of the check
        // that the text form can be read back.
        if (got && d != kUnknownValue) {
          EXPECT_NE(parse_date(date_text(d)), 0);
        }
        break;
      }
      default: {
        const PackedTime t = edit_time(e);
        got = t != 0;
        if (got && t != kUnknownValue) {
          EXPECT_EQ(parse_time(time_text(t)), t);
        }
        break;
      }
    }
    // The round queued n random keys, Enter and Esc. If n + 1 were taken, Enter ended the edit and
    // the Esc is still waiting; if Enter was refused, the Esc was taken too.
    const bool esc_left = keys.keys_taken() - taken == n + 1;
    ++outcomes[esc_left ? (got ? 0 : 1) : 2];
    if (esc_left) {
      // The leftover Esc has to go before the next round, or it would end that round's edit at its
      // first key.
      ASSERT_EQ(edit_text(e), nullptr);  // takes the Esc
    }
    ASSERT_FALSE(shutdown_requested());
  }
  // The rounds went all three ways.
  EXPECT_GT(outcomes[0], 0);
  EXPECT_GT(outcomes[1], 0);
  EXPECT_GT(outcomes[2], 0);
  EXPECT_FALSE(keys.exhausted());
}

}  // namespace
}  // namespace kv

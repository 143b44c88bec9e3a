/*
 * Exercises the form engine on a headless screen, first its character filter and field display
 * through direct calls, then its two loops, select_form and edit_form, through scripted keys. A
 * loop test queues keys and checks in `keys` and only then calls the form, which works through the
 * script until a key or a callback ends it, so the whole script has to be queued before the call.
 * The handlers and callbacks write to the globals g_rec, g_found and g_calls and take their
 * answers from others. LoopTest sets these globals back before each test.
 */
#include "ui/form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "ui/form_support.h"

namespace kv {
namespace {

using test::kInvalidKeyText;
using test::text_at;

// ---------------------------------------------------------------- filter

TEST(CharAccepted, Table) {
  // `want` is the character to store, which may differ in case from the key, or 0 when the key is
  // refused.
  struct Case {
    int key;
    FieldFlags flags;
    int want;
  };
  // Each kind of key needs its own flag: AnyChar lets in digits, spaces and signs but no letters,
  // and Enter passes only with Action. With every flag set, F2 and key 0 are still refused.
  const Case cases[] = {
      {'a', ff::Upper, 'A'},
      {'a', ff::Lower, 'a'},
      {'a', ff::Upper | ff::Lower, 'a'},  // both: as typed
      {'A', ff::Lower, 'a'},
      {'A', ff::Upper | ff::Lower, 'A'},
      {'A', ff::Digits | ff::Space, 0},
      {'A', ff::AnyChar, 0},  // letters only through the letter flags
      {'y', ff::YesNo | ff::Upper, 'Y'},
      {'N', ff::YesNo | ff::Lower, 'n'},
      {'x', ff::YesNo | ff::Upper | ff::Lower, 0},
      {'X', ff::YesNo | ff::Upper, 0},
      {'7', ff::Digits, '7'},
      {'7', ff::Upper | ff::Lower, 0},
      {'7', ff::AnyChar, '7'},
      {' ', ff::Space, ' '},
      {' ', ff::AnyChar, ' '},
      {' ', ff::Upper | ff::Digits, 0},
      {'\'', ff::Punct, '\''},
      {'-', ff::Punct, '-'},
      {'.', ff::Punct, '.'},
      {'`', ff::Punct, '`'},
      {'!', ff::Punct, 0},
      {'!', ff::AnyChar, '!'},
      {127, ff::AnyChar, 127},
      {128, ff::AnyChar, 0},
      {31, ff::AnyChar, 0},
      {key::Enter, ff::Action, key::Enter},
      {key::Enter, ff::AnyChar, 0},
      {key::F2, 0xFFFF, 0},
      {0, 0xFFFF, 0},
  };
  // The trace prints the key in decimal and the flags in hex, as the tables write them.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " flags " << std::hex << c.flags);
    EXPECT_EQ(char_accepted(c.key, c.flags), c.want);
  }
}

TEST(CharAccepted, AccentedLettersOfTheCodePage) {
  struct Case {
    int key;
    FieldFlags flags;
    int want;
  };
  // Accented letters obey the same two letter flags as plain ones. With one flag the case is
  // changed where the code page has the counterpart (130 to 144 and back), and otherwise the
  // letter is kept, as 138 is. With both flags it stays as typed.
  const Case cases[] = {
      {137, ff::Upper | ff::Lower | ff::Space | ff::Punct, 137},  // ë as typed
      {130, ff::Upper | ff::Lower, 130},                          // é
      {144, ff::Upper | ff::Lower, 144},                          // É
      {130, ff::Upper, 144},                                      // é made É
      {164, ff::Upper, 165},                                      // ñ made Ñ
      {129, ff::Upper | ff::Space, 154},                          // ü made Ü
      {144, ff::Lower, 130},                                      // É made é
      {138, ff::Upper, 138},  // è: no capital in the code page, kept
      {128, ff::Upper | ff::Digits | ff::Space | ff::AnyChar, 128},
      {135, 0x001F, 135},  // ç in an address
      {130, ff::YesNo | ff::Upper, 0},
      {130, ff::Digits | ff::Space, 0},
      {130, ff::AnyChar, 0},            // letters only through the letter flags
      {156, ff::AnyChar, 156},          // £ where any character may go
      {156, ff::Upper | ff::Lower, 0},  // but it is no letter
      {159, ff::Upper | ff::Lower, 0},  // nor is ƒ
      {166, 0x001F, 0},                 // ª: beyond the accented letters
      {225, 0x001F, 0},                 // ß
      {179, 0x001F, 0},                 // a line-drawing character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " flags " << std::hex << c.flags);
    EXPECT_EQ(char_accepted(c.key, c.flags), c.want);
  }
}

// ---------------------------------------------------------------- display

using ShowFieldTest = test::FormTest;

// Builds an entry without a handler. It keeps the pointer, so the value behind `data` must outlive
// the entry.
FieldEntry at(void* data, int col, int row, int width, FieldFlags flags) {
  FieldEntry e;
  e.data = data;
  e.column = static_cast<uint8_t>(col);
  e.row = static_cast<uint8_t>(row);
  e.width = static_cast<int16_t>(width);
  e.flags = flags;
  return e;
}

TEST_F(ShowFieldTest, EveryValueType) {
  char text[] = "HELLO WORLD";
  NumberSet set;
  // Added out of order on purpose: the set has to show as "1 5 12".
  set_add(set, 12);
  set_add(set, 1);
  set_add(set, 5);
  PackedDate date = make_date(99, 1, 5);
  PackedTime time = make_time(19, 5);
  uint16_t u16 = 1234;
  uint8_t u8 = 7;
  uint32_t u32 = 1234567;
  struct Case {
    FieldEntry entry;
    const char* want;  // the width plus one more cell, which must stay 'x'
  };
  // For a time the width picks the form: 19:05 in five cells, 7:05 PM in eight. Numbers are
  // aligned to the right, while text and sets are padded on the right. The date made from year 99,
  // month 1 and day 5 shows day first.
  const Case cases[] = {
      {at(text, 0, 1, 5, 0x001F), "HELLOx"},
      {at(text, 0, 2, 14, 0x001F), "HELLO WORLD   x"},
      {at(&set, 0, 3, 10, ff::Set), "1 5 12    x"},
      {at(&set, 0, 4, 4, ff::Set), "1 5 x"},  // cut at the width
      {at(&date, 0, 5, 8, ff::Date), "05-01-99x"},
      {at(&time, 0, 6, 5, ff::Time), "19:05x"},
      {at(&time, 0, 7, 8, ff::Time), " 7:05 PMx"},
      {at(&u16, 0, 8, 5, ff::U16), " 1234x"},
      {at(&u8, 0, 9, 3, ff::U8), "  7x"},
      {at(&u32, 0, 10, 7, ff::U32), "1234567x"},
      {at(&date, 0, 11, 8, ff::Date | ff::Time), "        x"},  // two type bits: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    const int row = c.entry.row;
    // The row is filled with x beforehand, so both missing padding and a write past the width show
    // up.
    fill_chars(0, row, 20, 'x');
    fill_attr(0, row, 3, 0x5A);
    show_field(c.entry);
    EXPECT_EQ(text_at(0, row, static_cast<int>(std::strlen(c.want))), c.want);
    EXPECT_EQ(attr_at(0, row), 0x5A);  // characters only: the box colour stays
  }
}

TEST_F(ShowFieldTest, ZeroValuesShowNothing) {
  char text[4] = "";
  NumberSet set;
  uint16_t zero16 = 0;
  uint8_t zero8 = 0;
  uint32_t zero32 = 0;
  // A zero is blanked whatever its type, so no "0", no 00:00 and no empty date appears. The
  // field's full width is still written.
  const FieldEntry entries[] = {
      at(text, 0, 1, 4, 0),           at(&set, 0, 2, 4, ff::Set),    at(&zero16, 0, 3, 4, ff::Date),
      at(&zero16, 0, 4, 8, ff::Time), at(&zero16, 0, 5, 4, ff::U16), at(&zero8, 0, 6, 4, ff::U8),
      at(&zero32, 0, 7, 4, ff::U32),
  };
  for (const FieldEntry& e : entries) {
    fill_chars(0, e.row, 10, 'x');
    show_field(e);
    EXPECT_EQ(text_at(0, e.row, e.width + 1), std::string(e.width, ' ') + "x") << int(e.row);
  }
}

TEST_F(ShowFieldTest, ShowFieldsStopsAtTheEndAndSkipsEntriesWithoutData) {
  char a[] = "AAA";
  char b[] = "BBB";
  char c[] = "CCC";
  // Its answer is of no interest here. The handler is there to tell an action field from the end
  // of the table.
  auto handler = [](const FieldEntry&, int) { return 0; };
  // An entry with neither handler nor data ends the table. The second entry has no data, so
  // without the handler set below it would be taken for the end and BBB would not be shown.
  FieldEntry table[] = {
      at(a, 0, 1, 3, 0),
      at(nullptr, 0, 2, 3, 0),  // a pure action field
      at(b, 0, 3, 3, 0),        // display only
      {},                       // end
      at(c, 0, 4, 3, 0),
  };
  table[0].handler = handler;
  table[1].handler = handler;
  fill_chars(0, 2, 3, 'x');
  show_fields(table);
  EXPECT_EQ(text_at(0, 1, 3), "AAA");
  EXPECT_EQ(text_at(0, 2, 3), "xxx");
  EXPECT_EQ(text_at(0, 3, 3), "BBB");
  // Still the blanks left by the fixture's clear_screen, because CCC stands after the end entry.
  EXPECT_EQ(text_at(0, 4, 3), "   ");
}

TEST(FieldEmpty, WholeValueCounts) {
  char text[4] = "";
  char text2[4] = "A";
  // 256 is stored as the bytes 0, 1, 0, 0, so a test of the first byte alone would call this field
  // empty.
  uint32_t id = 256;  // first byte zero
  uint16_t pcode = 0x0100;
  NumberSet set;
  set_add(set, 9);  // first byte zero
  EXPECT_TRUE(field_empty(at(text, 0, 0, 3, 0)));
  EXPECT_FALSE(field_empty(at(text2, 0, 0, 3, 0)));
  EXPECT_FALSE(field_empty(at(&id, 0, 0, 7, ff::U32)));
  EXPECT_FALSE(field_empty(at(&pcode, 0, 0, 4, ff::U16)));
  EXPECT_FALSE(field_empty(at(&set, 0, 0, 4, ff::Set)));
  // A field without data counts as empty, so code that asks about an action field needs no check
  // for null first.
  EXPECT_TRUE(field_empty(at(nullptr, 0, 0, 4, ff::Action)));
}

// ---------------------------------------------------------------- loops

// Values behind the made-up tables, and what the callbacks saw.
struct Record {
  uint16_t number;
  char a[21];
  char b[21];
  char c[21];
  char d[21];
  char e[21];
};
Record g_rec;
// The result variable handed to select_form. A value other than zero, set by a handler or taken
// from the lookup's answer, ends the form with 1.
int g_found;
// The calls in order, each with the entry's index and the key code. Tests compare the whole list,
// so an extra call fails them as much as a missing one.
std::vector<std::string> g_calls;
int g_lookup_answer;
int g_done_answer;
int g_reset_answer;
int g_other_answer;
bool g_tournament;

// Declared ahead because the handlers below call it, while its body needs the tables, which in
// turn name the handlers.
std::string name_of(const FieldEntry& e);

// Stores the edited text; taken when something was typed.
int text_handler(const FieldEntry& e, int key) {
  // Logged before the edit, so a refused or cancelled edit leaves a trace as well.
  g_calls.push_back("handler " + name_of(e) + " " + std::to_string(key));
  // The key is not passed on, yet the edit starts with it: typing "AB" and Enter stores "AB"
  // through a single handler call.
  const char* t = edit_text(e);
  // Null means there is no text to take. Returning 0 leaves the old value in place and the form on
  // this field.
  if (t == nullptr) return 0;
  std::strcpy(static_cast<char*>(e.data), t);
  return 1;
}

// Number 1-9 stored; 7 is an existing record (ends the key form).
int number_handler(const FieldEntry& e, int key) {
  g_calls.push_back("handler number " + std::to_string(key));
  const char* t = edit_text(e);
  if (t == nullptr) return 0;
  int n = std::atoi(t);
  // atoi gives 0 for text that is no number, so such text is refused here together with 0 and
  // values like 12.
  if (n < 1 || n > 9) return 0;
  g_rec.number = static_cast<uint16_t>(n);
  if (n == 7) g_found = 1;
  return 1;
}

int action_handler(const FieldEntry& e, int key) {
  g_calls.push_back("action " + name_of(e) + " " + std::to_string(key));
  return 1;
}

// select_form calls this at its start and again on Esc. On Esc, an answer other than zero means a
// record was cleared and the form starts over, while zero lets it end.
int reset_cb() {
  g_calls.push_back("reset");
  int r = g_reset_answer;
  // If the answer stayed set, each Esc would start the form again and the script could not leave
  // it.
  g_reset_answer = 0;  // cleared now
  return r;
}
int lookup_cb(const FieldEntry& e, int key) {
  g_calls.push_back("lookup " + name_of(e) + " " + std::to_string(key));
  return g_lookup_answer;
}
// Asked before the cursor goes forward from a field: 1 lets it go, 0 holds it there.
int done_cb(const FieldEntry& e) {
  g_calls.push_back("done " + name_of(e));
  return g_done_answer;
}
void help_cb() {
  g_calls.push_back("help");
}
// For edit_form: 0 ignores the key silently, a negative answer beeps with the invalid key message,
// and a positive one ends the form with result 0.
int other_cb(const FieldEntry& e, int key) {
  g_calls.push_back("other " + name_of(e) + " " + std::to_string(key));
  return g_other_answer;
}

constexpr FieldFlags kText = 0x001F;

// A key form: a required number and a name on one row, a town below.
// clang-format off
const FieldEntry kKeyForm[] = {
    {number_handler, &g_rec.number, 13, 7, 2,  0x4404},
    {text_handler,   g_rec.a,       17, 7, 20, kText},
    {text_handler,   g_rec.b,       17, 9, 20, kText},
    {nullptr,        g_rec.c,       50, 9, 5,  kText},  // display only
    {},
};

// Two rows of two fields; the second field of the first row is required.
const FieldEntry kGridForm[] = {
    {text_handler,   g_rec.a, 13, 8,  10, kText},
    {text_handler,   g_rec.b, 35, 8,  10, kText | ff::Required},
    {text_handler,   g_rec.c, 13, 10, 10, kText},
    {action_handler, nullptr, 40, 10, 10, ff::Action},
    {},
};

// A detail form: rows of fields at various columns, for Up and Down.
const FieldEntry kDetailForm[] = {
    {text_handler,   g_rec.a, 13, 7,  2,  kText},  // 0
    {text_handler,   g_rec.b, 17, 7,  40, kText},  // 1
    {text_handler,   g_rec.c, 18, 10, 8,  kText},  // 2
    {text_handler,   g_rec.d, 10, 12, 5,  kText},  // 3
    {text_handler,   g_rec.e, 20, 12, 10, kText},  // 4
    {action_handler, nullptr, 35, 12, 5,  ff::Action},  // 5
    {text_handler,   g_rec.a, 10, 14, 3,  kText},  // 6
    {text_handler,   g_rec.b, 20, 14, 3,  kText},  // 7
    {nullptr,        g_rec.c, 60, 20, 5,  kText},  // display only
    {},
};
// clang-format on

std::string name_of(const FieldEntry& e) {
  // Compares addresses, because entries share data and columns. The index is counted within one
  // table, so "0" can mean the first entry of each of the three. An entry of a table local to a
  // test gives "?".
  for (const FieldEntry* t : {kKeyForm, kGridForm, kDetailForm}) {
    for (int i = 0; t[i].handler || t[i].data; ++i) {
      if (&t[i] == &e) return std::to_string(i);
    }
  }
  return "?";
}

class LoopTest : public test::FormTest {
 protected:
  // The globals outlive a test, so each test starts by clearing what the one before it left.
  LoopTest() {
    g_rec = Record{};
    g_found = 0;
    g_calls.clear();
    g_lookup_answer = 0;
    // Field done agrees by default; with 0 the cursor could not move forward in the select_form
    // tests.
    g_done_answer = 1;
    g_reset_answer = 0;
    g_other_answer = 0;
    g_tournament = false;
    // The query reads the global when it is asked, so a script step can switch the tournament on
    // while a form is running.
    set_tournament_selected_query([] { return g_tournament; });
  }
  // Index of the one highlighted entry of a table (-1 none, -2 several).
  static int current(const FieldEntry* t) {
    int found = -1;
    // Display-only entries are looked at as well, so a highlight that strays onto one is found.
    for (int i = 0; t[i].handler || t[i].data; ++i) {
      if (!highlighted(t[i])) continue;
      if (found >= 0) return -2;
      found = i;
    }
    return found;
  }
  // Queues keys and a check that the cursor is then on entry `want`.
  void expect_on(const FieldEntry* t, std::vector<int> ks, int want, const char* what) {
    for (int k : ks) keys.key(k);
    // The check runs later, inside the form's loop, once the keys queued before it have been
    // handled. The values are therefore captured by copy, and the table must still exist then,
    // which is why local tables are static.
    keys.then([t, want, what] { EXPECT_EQ(current(t), want) << what; });
  }
  void select(const FieldEntry* t) {
    // Passes every callback. Tests of a form without them call select_form directly.
    result = select_form(t, &g_found, reset_cb, lookup_cb, done_cb, help_cb);
  }
  // Neither form answers -1 in these tests, so a form that was not run cannot pass for one that
  // ended with 0 or 1.
  int result = -1;
};

using SelectFormTest = LoopTest;

TEST_F(SelectFormTest, RequiredEmptyKeyFieldKeepsTheCursorAndEnterOpensTheLookup) {
  g_lookup_answer = 1;  // the user picks a record
  // The number is 0 and so counts as empty, which holds the cursor on this required field for the
  // next keys.
  expect_on(kKeyForm, {}, 0, "start");
  expect_on(kKeyForm, {key::Tab}, 0, "Tab");
  expect_on(kKeyForm, {key::Down, key::Right}, 0, "Down, Right");
  keys.key(key::Enter);
  select(kKeyForm);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(g_found, 1);
  // No second "reset": the form ended through the lookup's record and not through Esc.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"reset", "lookup 0 13"}));
  EXPECT_EQ(current(kKeyForm), -1);  // un-highlighted at the end
}

TEST_F(SelectFormTest, TypedValueMovesOnAfterFieldDone) {
  keys.type("5\r");
  expect_on(kKeyForm, {}, 1, "after the number");
  keys.type("AB\r");
  expect_on(kKeyForm, {}, 2, "after the name");
  keys.key(key::Esc);
  select(kKeyForm);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(g_rec.number, 5);
  EXPECT_STREQ(g_rec.a, "AB");
  // 53 and 65 are the codes of '5' and 'A', the keys that opened the edits. Field done follows
  // each handler that took its value, and the last reset comes from Esc.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"reset", "handler number 53", "done 0",
                                               "handler 1 65", "done 1", "reset"}));
}

TEST_F(SelectFormTest, HandlerSettingTheResultEndsTheForm) {
  // No Esc is queued: the form has to end by itself once the handler has set g_found.
  keys.type("7\r");
  select(kKeyForm);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(g_found, 1);
  EXPECT_EQ(text_at(13, 7, 2), " 7");  // fields shown again at the end
}

TEST_F(SelectFormTest, FieldDoneRefusingKeepsTheCursor) {
  // With a number already present the field is not empty, so field done's refusal is the one thing
  // that holds the cursor.
  g_rec.number = 3;
  g_done_answer = 0;
  expect_on(kKeyForm, {key::Enter, key::Tab}, 0, "field done said no");
  keys.type("4\r");
  expect_on(kKeyForm, {}, 0, "typed, field done said no");
  keys.key(key::Esc);
  select(kKeyForm);
  // The refusal holds the cursor but does not undo the value the handler stored.
  EXPECT_EQ(g_rec.number, 4);
}

TEST_F(SelectFormTest, EnterOnRequiredEmptyWithoutLookupDoesNothing) {
  // Enter is ignored without a sound, whereas F2 beeps as an invalid key.
  keys.key(key::Enter).key(key::F2);
  expect_on(kKeyForm, {}, 0, "no lookup");
  keys.key(key::Esc);
  EXPECT_EQ(select_form(kKeyForm, &g_found), 0);
  EXPECT_EQ(keys.events, std::vector<std::string>{kInvalidKeyText});  // from F2
}

TEST_F(SelectFormTest, Moves) {
  std::strcpy(g_rec.b, "filled");  // the required field is not empty
  // The steps run as one script, so each starts on the entry where the last one ended.
  expect_on(kGridForm, {key::Right}, 1, "Right on the row");
  expect_on(kGridForm, {key::Right}, 1, "Right at the row's end");
  expect_on(kGridForm, {key::Down}, 2, "Down to the next row");
  expect_on(kGridForm, {key::Right}, 3, "Right to the action field");
  // From column 40 on row 10, the entries on row 8 stand at 13 and 35, and 35 is the nearer.
  expect_on(kGridForm, {key::Up}, 1, "Up: nearest on an earlier row");
  expect_on(kGridForm, {key::Tab}, 2, "Tab");
  expect_on(kGridForm, {key::ShiftTab}, 1, "Shift-Tab");
  expect_on(kGridForm, {key::Left}, 0, "Left");
  expect_on(kGridForm, {key::Left}, 0, "Left at the row's start");
  expect_on(kGridForm, {key::Up}, 0, "Up on the first row");
  expect_on(kGridForm, {key::Down, key::Tab, key::Tab}, 3, "Tab to the last");
  expect_on(kGridForm, {key::Home}, 0, "Home");
  keys.key(key::Esc);
  select(kGridForm);
  EXPECT_EQ(result, 0);
}

TEST_F(SelectFormTest, DownAndRightDoNotPassOverARequiredEmptyField) {
  // The next row starts with entry 2, and the empty required entry 1 lies between, so the cursor
  // does not move at all.
  expect_on(kGridForm, {key::Down}, 0, "Down would pass over the required field");
  expect_on(kGridForm, {key::Right}, 1, "Right lands on it");
  expect_on(kGridForm, {key::Tab, key::Down}, 1, "cannot leave it");
  expect_on(kGridForm, {key::Up, key::ShiftTab}, 0, "backwards is free");
  keys.key(key::Esc);
  select(kGridForm);
}

TEST_F(SelectFormTest, ActionField) {
  std::strcpy(g_rec.b, "filled");
  keys.key(key::Down).key(key::Right);
  // x gives the beep. F2 does nothing here: no lookup is logged and no second beep follows.
  keys.key(key::Enter).type("x").key(key::F2);
  expect_on(kGridForm, {}, 3, "stays on the action field");
  keys.key(key::Esc);
  select(kGridForm);
  // The action handler returned 1, but no "done 3" follows, since the cursor does not leave the
  // field.
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"reset", "done 0", "done 2", "action 3 13", "reset"}));
  EXPECT_EQ(keys.events, std::vector<std::string>{kInvalidKeyText});  // the x
}

TEST_F(SelectFormTest, RequiredEmptyActionFieldCannotBeLeftForward) {
  // Static, because the script step below changes it without a capture and the static table holds
  // its address.
  static uint8_t flag = 0;
  // clang-format off
  static const FieldEntry form[] = {
      {action_handler, &flag,   13, 8, 3,  ff::Action | ff::Required | ff::U8},
      {text_handler,   g_rec.a, 13, 9, 10, kText},
      {},
  };
  // clang-format on
  expect_on(form, {key::Tab, key::Down}, 0, "empty");
  // Filled in while the form runs, to show that the required check looks at the value on each key
  // and not once at the start.
  keys.then([] { flag = 1; });
  expect_on(form, {key::Tab}, 1, "set");
  keys.key(key::Esc);
  select(form);
}

TEST_F(SelectFormTest, F2LookupEndsTheFormOrMovesOn) {
  std::strcpy(g_rec.a, "filled");
  // An answer of 0 moves the cursor on without asking field done, so no "done" stands in the log
  // below. It lands on a required empty field, where F2 still works.
  expect_on(kGridForm, {key::F2}, 1, "lookup found nothing: next entry");
  g_lookup_answer = 0;
  keys.then([] { g_lookup_answer = 2; }).key(key::F2);
  select(kGridForm);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(g_found, 2);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"reset", "lookup 0 316", "lookup 1 316"}));
}

TEST_F(SelectFormTest, EscWithACurrentRecordStartsAgain) {
  // The answer to the reset at the start is ignored: the form goes on as usual despite the 5.
  g_reset_answer = 5;
  std::strcpy(g_rec.b, "filled");
  keys.key(key::Tab);
  // reset_cb has cleared its answer by now, so it is set again just before the Esc it is meant
  // for.
  keys.then([] { g_reset_answer = 1; });  // a record was shown and is cleared
  expect_on(kGridForm, {key::Esc}, 0, "back to the first entry");
  keys.key(key::Esc);
  select(kGridForm);
  EXPECT_EQ(result, 0);
  // One reset at the start, one for the Esc that starts over and one for the Esc that ends the
  // form. Starting over does not call it a further time.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"reset", "done 0", "reset", "reset"}));
}

TEST_F(SelectFormTest, F1IsTheEventListWithATournamentAndElseTheHelp) {
  // Without a tournament F1 has no other use: the help pop-up, which any
  // key closes.
  keys.key(key::F1).then([] { EXPECT_TRUE(test::screen_contains("Keys")); });
  // This Esc closes the pop-up and does not reach the form, which goes on to take the next F1.
  keys.key(key::Esc).then([] {
    EXPECT_FALSE(test::screen_contains("Keys"));
    g_tournament = true;
  });
  keys.key(key::F1).key(key::Esc);
  select(kKeyForm);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"reset", "help", "reset"}));
}

TEST_F(SelectFormTest, OtherKeysAreInvalid) {
  keys.key(key::PgDn).key(key::CtrlF10).key(key::Esc);
  select(kKeyForm);
  EXPECT_EQ(keys.events, (std::vector<std::string>{kInvalidKeyText, kInvalidKeyText}));
}

// ---------------------------------------------------------------- edit_form

class EditFormTest : public LoopTest {
 protected:
  // edit_form takes the callback for other keys before the lookup, and has no reset, field done or
  // result variable.
  void edit() { result = edit_form(kDetailForm, other_cb, lookup_cb); }
};

TEST_F(EditFormTest, UpFromColumn18LandsOnTheLastFieldOfARowAt13And17) {
  expect_on(kDetailForm, {key::Tab, key::Tab}, 2, "on the field at column 18");
  // Row 7 has entries at columns 13 and 17. Neither matches 18, so the last one is taken.
  expect_on(kDetailForm, {key::Up}, 1, "Up");
  keys.key(key::Esc);
  edit();
  // Esc ends edit_form with 1, where select_form answers 0.
  EXPECT_EQ(result, 1);
}

TEST_F(EditFormTest, UpRules) {
  expect_on(kDetailForm, {key::Up}, 0, "first entry: nothing moves");
  expect_on(kDetailForm, {key::Tab, key::Up}, 0, "first row: the first entry");
  // End goes to entry 7 at column 20, and Up finds entry 4 at the same column.
  expect_on(kDetailForm, {key::End, key::Up}, 4, "same column on the row before");
  expect_on(kDetailForm, {key::End, key::Left, key::Up}, 3, "same column, first of its row");
  // From column 10 the row above offers only column 18, so entry 2 is both that row's last entry
  // and its only one.
  expect_on(kDetailForm, {key::Up}, 2, "no match: that row's last entry");
  keys.key(key::Esc);
  edit();
}

TEST_F(EditFormTest, DownRules) {
  expect_on(kDetailForm, {key::Down}, 2, "over the row to the next one");
  // The fields of row 12 cover columns 10-14, 20-29 and 35-39. Column 18 is in none of them, so
  // the row's first entry is taken.
  expect_on(kDetailForm, {key::Down}, 3, "column 18: 20-29 reaches it but not within: the first");
  expect_on(kDetailForm, {key::Tab, key::Down}, 7, "column 20 lies within 20-22");
  // End and two Lefts lead to entry 5 at column 35. The next row covers only 10-12 and 20-22.
  expect_on(kDetailForm, {key::Home, key::End, key::Left, key::Left, key::Down}, 6,
            "column 35: nothing reaches it: the first");
  expect_on(kDetailForm, {key::Down}, 7, "last row: the next entry");
  expect_on(kDetailForm, {key::Down}, 7, "last entry: nothing");
  keys.key(key::Esc);
  edit();
}

TEST_F(EditFormTest, TabEndHomeStayOnEditableEntries) {
  expect_on(kDetailForm, {key::ShiftTab, key::Left}, 0, "nothing before the first");
  // Entry 8 has data but no handler, so End stops at 7, before it.
  expect_on(kDetailForm, {key::End}, 7, "End: last entry with a handler");
  expect_on(kDetailForm, {key::Tab, key::Right}, 7, "not onto display-only entries");
  expect_on(kDetailForm, {key::Left}, 6, "Left");
  expect_on(kDetailForm, {key::Home}, 0, "Home");
  expect_on(kDetailForm, {key::Right}, 1, "Right");
  keys.key(key::Esc);
  edit();
  EXPECT_EQ(current(kDetailForm), -1);
}

TEST_F(EditFormTest, TypedCharacterGoesToTheHandlerAndShowsTheValue) {
  keys.type("hello\r");
  keys.then([] {
    EXPECT_EQ(current(kDetailForm), 1);
    EXPECT_EQ(text_at(13, 7, 2), "he");    // shown again after the key
    // Entry 6 shows g_rec.a too, so this proves that the other fields are drawn again and not just
    // the edited one.
    EXPECT_EQ(text_at(10, 14, 3), "he ");  // the same value in another field
  });
  // Esc in the handler's edit takes what was typed, then ends the form.
  keys.type("x\x1b");
  edit();
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(g_rec.a, "he");  // the editor cuts at the width
  EXPECT_STREQ(g_rec.b, "x");
  // One call for each edit, with the code of its first key ('h' is 104, 'x' is 120). The edit
  // itself reads the keys that follow.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"handler 0 104", "handler 1 120"}));
}

TEST_F(EditFormTest, EscTakesTheTypedValueOrStaysWhenTheHandlerRefusesIt) {
  // clang-format off
  static const FieldEntry form[] = {
      {text_handler,   g_rec.a,       13, 7, 10, kText},
      {number_handler, &g_rec.number, 13, 8, 2,  ff::Digits},
      {},
  };
  // clang-format on
  // 12 is out of range: refused, the form stays on the field.
  keys.key(key::Tab).type("12\x1b");
  expect_on(form, {}, 1, "refused: the form stays");
  // The same Esc that takes the 4 also ends the form, so no further key is queued.
  keys.type("4\x1b");
  result = edit_form(form);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(g_rec.number, 4);
  EXPECT_STREQ(g_rec.a, "");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"handler number 49", "handler number 52"}));
}

TEST_F(EditFormTest, AnEditOpenedByAHandlerBeyondItsFirstKeepsEscAsCancel) {
  // Only the edit of the field itself takes the text on Esc: a question the
  // handler asks afterwards is cancelled by Esc as always.
  static bool cancelled = false;
  // Describes the question's input and stands in no form table, so it needs neither data nor a
  // handler.
  static const FieldEntry asked{nullptr, nullptr, 0, 0, 5, kText};
  struct Handler {
    // A static member converts to the plain function pointer the table needs. It cannot capture,
    // hence the static `cancelled` and `asked`.
    static int run(const FieldEntry& e, int) {
      const char* t = edit_text(e);
      if (t == nullptr) return 0;
      std::strcpy(static_cast<char*>(e.data), t);
      // The field's text is already stored by now, so a cancelled question keeps the form on the
      // field but does not take "ab" back.
      return ask_text("More: ", asked, cancelled) != nullptr ? 1 : 0;
    }
  };
  // clang-format off
  static const FieldEntry form[] = {
      {Handler::run, g_rec.a, 13, 7, 10, kText},
      {},
  };
  // clang-format on
  keys.type("ab\rcd\x1b");
  expect_on(form, {}, 0, "the question was cancelled: the form stays");
  keys.key(key::Esc);
  result = edit_form(form);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(cancelled);
  EXPECT_STREQ(g_rec.a, "ab");
}

TEST_F(EditFormTest, EnterWithLookupOnEmptyFields) {
  std::strcpy(g_rec.b, "filled");
  // Enter on an empty field asks the lookup, and a 0 keeps the cursor here, unlike F2 in
  // select_form, which moves on.
  expect_on(kDetailForm, {key::Enter}, 0, "empty, lookup said no");
  g_lookup_answer = 0;
  keys.then([] { g_lookup_answer = 1; });
  expect_on(kDetailForm, {key::Enter}, 1, "empty, lookup took it");
  expect_on(kDetailForm, {key::Enter}, 2, "not empty: moves on");
  keys.key(key::Esc);
  edit();
  // Entry 1 was filled, so the third Enter asked no lookup.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"lookup 0 13", "lookup 0 13"}));
}

TEST_F(EditFormTest, EnterWithoutLookupMovesOn) {
  // Both fields are empty, but with no lookup to ask, Enter simply moves on.
  expect_on(kDetailForm, {key::Enter, key::Enter}, 2, "");
  keys.key(key::F2).key(key::Esc);
  EXPECT_EQ(edit_form(kDetailForm), 1);
  EXPECT_EQ(keys.events, std::vector<std::string>{kInvalidKeyText});  // F2
}

TEST_F(EditFormTest, ActionFieldEnterGoesToTheOtherKeyCallback) {
  g_other_answer = 1;  // would end the form for any other key
  // Five Tabs lead from entry 0 to the action field, entry 5.
  for (int i = 0; i < 5; ++i) keys.key(key::Tab);
  expect_on(kDetailForm, {key::Enter}, 5, "stays");
  keys.key(key::Esc);
  edit();
  // A callback that ends the form gives 0, so the 1 shows that Esc ended it and the answer to
  // Enter was ignored.
  EXPECT_EQ(result, 1);
  // The entry's own handler is not called on Enter, or "action 5 13" would stand here.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"other 5 13"}));
}

TEST_F(EditFormTest, ActionFieldRefusesTyping) {
  for (int i = 0; i < 5; ++i) keys.key(key::Tab);
  keys.type("a").key(key::Esc);
  g_other_answer = -1;
  edit();
  // A typed character also goes to the callback (97 is 'a'), and the beep comes from its negative
  // answer.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"other 5 97"}));
  EXPECT_EQ(keys.events, std::vector<std::string>{kInvalidKeyText});
}

TEST_F(EditFormTest, OtherKeyCallbackResults) {
  keys.key(key::CtrlF10);  // answered 0: ignored silently
  // The steps change the answer between keys, so one run covers all three kinds of answer in turn.
  keys.then([] { g_other_answer = -1; }).key(key::F3);
  keys.then([] { g_other_answer = 1; }).key(key::CtrlF10);
  edit();
  EXPECT_EQ(result, 0);  // ended by the callback
  EXPECT_EQ(g_calls, (std::vector<std::string>{"other 0 359", "other 0 317", "other 0 359"}));
  EXPECT_EQ(keys.events, std::vector<std::string>{kInvalidKeyText});
  EXPECT_EQ(current(kDetailForm), -1);
}

TEST_F(EditFormTest, OtherKeysWithoutCallbackAreInvalid) {
  keys.key(key::CtrlF10).key(key::Esc);
  EXPECT_EQ(edit_form(kDetailForm), 1);
  // One beep for two keys: Esc is handled by the form itself and needs no callback.
  EXPECT_EQ(keys.events, std::vector<std::string>{kInvalidKeyText});
}

TEST_F(EditFormTest, F1CallsTheSettableHookWhileATournamentIsSelected) {
  // Of the three F1 presses, the last is the one that finds both a hook and a tournament. The
  // first two do nothing and make no sound.
  keys.key(key::F1);  // no hook yet
  keys.then([] { set_edit_form_help([] { g_calls.push_back("event list"); }); });
  keys.key(key::F1);  // no tournament
  keys.then([] { g_tournament = true; }).key(key::F1).key(key::Esc);
  edit();
  EXPECT_EQ(g_calls, std::vector<std::string>{"event list"});
  EXPECT_TRUE(keys.events.empty());
}

TEST_F(EditFormTest, F2GoesToTheLookup) {
  keys.key(key::Tab).key(key::F2).key(key::Esc);
  edit();
  // F2 asks the lookup with its own key code, 316, which lets the callback tell it from Enter's
  // 13.
  EXPECT_EQ(g_calls, std::vector<std::string>{"lookup 1 316"});
}

TEST_F(EditFormTest, FieldsAreShownAtTheStart) {
  std::strcpy(g_rec.c, "ABCDE");
  // Queued ahead of any key, so the check sees the screen as the form first draws it. g_rec.c
  // stands in two entries: the display-only one, five wide, and entry 2, padded to eight.
  keys.then([] {
    EXPECT_EQ(text_at(60, 20, 5), "ABCDE");
    EXPECT_EQ(text_at(18, 10, 8), "ABCDE   ");
  });
  keys.key(key::Esc);
  edit();
}

}  // namespace
}  // namespace kv

#include "ui/message.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "config/settings.h"
#include "platform/keys.h"
#include "support/session.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {
namespace {

using MessageTest = test::HeadlessTest;

TEST_F(MessageTest, AskReturnsThePositionOfTheKey) {
  struct Case {
    int key;
    int answer;
  };
  const Case cases[] = {{'y', 2}, {'Y', 2}, {'n', 1}, {key::Esc, 0}};
  for (const auto& c : cases) {
    term.key(c.key);
    EXPECT_EQ(ask("Delete Event (Y/N)", "\33NY"), c.answer) << c.key;
  }
}

TEST_F(MessageTest, AskBeepsAndWaitsOnOtherKeys) {
  term.type("xq").then([&] { EXPECT_TRUE(test::screen_contains("Delete Event (Y/N)")); }).type("n");
  const int bells = term.bells();
  EXPECT_EQ(ask("Delete Event (Y/N)", "\33NY"), 1);
  EXPECT_EQ(term.bells() - bells, 3);  // before each key read: x, q, n
  EXPECT_FALSE(test::screen_contains("Delete Event"));
}

TEST_F(MessageTest, ExtendedKeysNeverAnswerAQuestion) {
  // F7 is 321 (low byte "A") and Del 339 (low byte "S").
  term.key(key::F7).key(key::Del).key('s');
  EXPECT_EQ(ask("Save or Abandon (S/A) ?", "\33SA"), 1);
}

TEST_F(MessageTest, KeysTypedBeforeAQuestionDoNotAnswerIt) {
  term.type_early("y").key('n');
  clock.sleep_ms(10);  // the user types y while the program is busy
  EXPECT_EQ(ask("Delete Event (Y/N)", "\33NY"), 1);
}

TEST_F(MessageTest, AskWithoutKeysTakesAnyKey) {
  term.key(key::F3);
  EXPECT_EQ(ask("Data Files Missing, any key to abort "), 0);
}

TEST_F(MessageTest, AskBoxIsSizedFromTheText) {
  term.then([&] {
        // "Confirm" is 7 long: width 13 at column (74 - 7) / 2 = 33.
        EXPECT_EQ(char_at(33, 12), 201);
        EXPECT_EQ(char_at(45, 12), 187);
        EXPECT_EQ(test::text_at(35, 13, 7), "Confirm");
        EXPECT_EQ(screen_image().cursor_col, 33 + 7 + 3);
      })
      .key(key::Esc);
  ask("Confirm", "\33NY");
}

TEST_F(MessageTest, MessageStaysForTheDelayAndIsRemoved) {
  set_message_delay(20);
  const int64_t start = clock.monotonic_ms();
  put_text(16, 13, "below");
  show_message("New data Files Created");
  EXPECT_EQ(clock.monotonic_ms() - start, 100 + 20 * 50);
  EXPECT_EQ(test::text_at(16, 13, 5), "below");
}

TEST_F(MessageTest, KeysTypedDuringAMessageAreKept) {
  term.type_early("abc").type("z");
  show_message("Press Enter to select");
  for (const int k : {'a', 'b', 'c', 'z'}) EXPECT_EQ(get_key(), k);
}

TEST_F(MessageTest, ShowErrorOutOfRangeGivesUndefinedError) {
  // Capture the text while the message stands, via the clock's sleep hook.
  std::string seen;
  clock.on_sleep = [&] {
    if (seen.empty()) seen = test::text_at(16, 13, 15);
  };
  show_error(static_cast<AppError>(55));
  EXPECT_EQ(seen, "Undefined error");
}

TEST_F(MessageTest, MessageNotShownWhenThreePopupsAreOpen) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(open_popup(BoxEntry{0, 5, 10, 3 | kFrame}), 1);
  const int64_t start = clock.monotonic_ms();
  show_message("lost");
  EXPECT_EQ(clock.monotonic_ms(), start);
  term.key('y');
  EXPECT_EQ(ask("lost too", "\33NY"), 0);
  EXPECT_EQ(get_key(), 'y');  // the key was not taken by the question
}

TEST_F(MessageTest, StatusBoxOpensUpdatesAndCloses) {
  EXPECT_EQ(status_box(nullptr, -1), 0);  // nothing open
  status_box("Printing page 1", 1);
  EXPECT_EQ(status_count(), 1);
  EXPECT_EQ(test::text_at(16, 13, 15), "Printing page 1");
  status_box("Printing page 2", 0);
  EXPECT_EQ(test::text_at(16, 13, 15), "Printing page 2");
  term.type("k");
  term.wait_key(10);  // the user presses a key in the meantime
  EXPECT_EQ(status_box(nullptr, 0), 'k');
  status_box(nullptr, -1);
  EXPECT_EQ(status_count(), 0);
  EXPECT_EQ(window_depth(), 0);
}

// Every message shows whole: a text wider than the standard box's 43
// characters gets a box widened around the same centre.
TEST_F(MessageTest, AMessageWiderThanTheBoxGetsAWiderBox) {
  struct Case {
    std::string text;
    int left;   // column of the box's left frame
    int right;  // column of its right frame
  };
  const Case cases[] = {
      {"Press Enter to select", 14, 60},
      {std::string(43, 'x'), 14, 60},
      {"WARNING: Event has too many seeds, adjusting", 13, 60},
      {"Masters Must have 17 to 40 entries for Doubles", 12, 61},
      {std::string(75, 'y'), 0, 78},
      {std::string(76, 'z'), 0, 79},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    put_text(0, 13, std::string(80, '.'));
    bool seen = false;
    clock.on_sleep = [&] {
      if (seen) return;
      seen = true;
      EXPECT_EQ(char_at(c.left, 12), 201);
      EXPECT_EQ(char_at(c.right, 12), 187);
      EXPECT_EQ(char_at(c.left, 14), 200);
      EXPECT_EQ(char_at(c.right, 14), 188);
      EXPECT_EQ(test::text_at(c.left + 2, 13, static_cast<int>(c.text.size())), c.text);
      EXPECT_EQ(char_at(c.left + 1, 13), ' ');
      EXPECT_EQ(char_at(c.right - 1, 13), ' ');
    };
    show_message(c.text);
    EXPECT_TRUE(seen);
    // Centred where the standard box is: the two margins differ by at most one.
    const int left_margin = c.left - 14;
    const int right_margin = 60 - c.right;
    if (c.left > 0 && c.right < 79) {
      EXPECT_LE(std::abs(left_margin - right_margin), 1);
    }
    EXPECT_EQ(window_depth(), 0);
    EXPECT_EQ(test::text_at(0, 13, 80), std::string(80, '.'));
  }
}

TEST_F(MessageTest, AStatusTextTooWideForItsBoxWidensIt) {
  const std::string wide = "Printing the draw sheets of every event, page 12";
  status_box("Printing page 1", 1);
  EXPECT_EQ(char_at(14, 12), 201);
  status_box(wide.c_str(), 0);
  EXPECT_EQ(window_depth(), 1);
  EXPECT_EQ(status_count(), 1);
  EXPECT_EQ(test::text_at(message_text_column(message_box(wide.size())), 13,
                          static_cast<int>(wide.size())),
            wide);
  EXPECT_EQ(char_at(message_box(wide.size()).column, 12), 201);
  // A shorter text after it stays in the wide box, the rest of the line blank.
  status_box("Done", 0);
  const BoxEntry box = message_box(wide.size());
  EXPECT_EQ(test::text_at(box.column + 2, 13, static_cast<int>(wide.size())),
            "Done" + std::string(wide.size() - 4, ' '));
  status_box(nullptr, -1);
  EXPECT_EQ(window_depth(), 0);
  EXPECT_EQ(status_count(), 0);
}

TEST_F(MessageTest, NestedStatusPopupsEachKeepTheirBox) {
  const std::string wide = "Reading the entries of every event in the tournament";
  status_box("Printing page 1", 1);
  status_box(wide.c_str(), 1);
  const BoxEntry inner = message_box(wide.size());
  EXPECT_EQ(char_at(inner.column, 12), 201);
  status_box(nullptr, -1);
  // The outer box takes the next text in its own place, the screen around it
  // as it was before the inner box.
  status_box("Printing page 2", 0);
  EXPECT_EQ(char_at(14, 12), 201);
  EXPECT_EQ(test::text_at(16, 13, 15), "Printing page 2");
  status_box(nullptr, -1);
  EXPECT_EQ(window_depth(), 0);
  EXPECT_EQ(char_at(inner.column, 12), ' ');
}

// A two-column menu like the main menu's.
int item(const FieldEntry&, int) {
  return 0;
}
// clang-format off
const FieldEntry kMenu[] = {
    {item, nullptr, 16, 9, 20, 0},   // 0
    {item, nullptr, 16, 10, 20, 0},  // 1
    {item, nullptr, 16, 13, 20, 0},  // 2
    {item, nullptr, 16, 17, 20, 0},  // 3
    {item, nullptr, 42, 9, 20, 0},   // 4
    {item, nullptr, 42, 12, 20, 0},  // 5
    {item, nullptr, 42, 17, 20, 0},  // 6
    {nullptr, nullptr, 0, 0, 0, 0},
};
// clang-format on

TEST_F(MessageTest, MenuMovesAndChooses) {
  struct Case {
    int start;
    std::vector<int> keys;
    int chosen;
  };
  const Case cases[] = {
      {0, {key::Down, key::Down}, 2},
      {0, {key::Up}, 0},
      {0, {key::End}, 6},
      {5, {key::Home}, 0},
      {6, {key::Down}, 6},
      {1, {key::Right}, 5},  // no item on row 10 on the right: next one below
      {2, {key::Right}, 6},  // row 13 -> row 17
      {5, {key::Left}, 1},   // row 12 -> nearest above on the left
      {4, {key::Left}, 0},   // same row
      {0, {key::Left}, 0},   // nothing further left
      {6, {key::Right}, 6},  // nothing further right
      {99, {}, 6},           // a start beyond the end takes the last item
  };
  for (const auto& c : cases) {
    for (int k : c.keys) term.key(k);
    term.key(key::Enter);
    EXPECT_EQ(run_menu(kMenu, c.start, false), c.chosen) << c.start;
  }
}

TEST_F(MessageTest, MenuEscOnlyWhenAllowed) {
  term.key(key::Esc);
  EXPECT_EQ(run_menu(kMenu, 0, true), -1);
  term.key(key::Esc).key(key::Down).key(key::Enter);
  EXPECT_EQ(run_menu(kMenu, 0, false), 1);
}

TEST_F(MessageTest, MenuHighlightsTheCurrentItem) {
  term.key(key::Down)
      .then([] {
        EXPECT_EQ(attr_at(16, 10), palette().csrbar);
        EXPECT_EQ(attr_at(35, 10), palette().csrbar);
        EXPECT_EQ(attr_at(16, 9), palette().fields);
      })
      .key(key::Enter);
  fill_attr(16, 9, 20, palette().fields);
  EXPECT_EQ(run_menu(kMenu, 0, false), 1);
}

TEST_F(MessageTest, MenuOtherKeysSayPressEnter) {
  std::string seen;
  clock.on_sleep = [&] {
    if (seen.empty()) seen = test::text_at(16, 13, 21);
  };
  term.type("x").key(key::Enter);
  run_menu(kMenu, 0, false);
  EXPECT_EQ(seen, "Press Enter to select");
}

}  // namespace
}  // namespace kv

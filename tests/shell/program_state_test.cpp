/*
 * Checks the state the modules keep for the whole process: that `reset_program_state` puts it
 * back, where configuration errors are reported, and how display settings reach the palette. The
 * tests change that state directly through its accessors, so those without a fixture call the
 * reset themselves to keep their values out of later tests.
 */
#include "shell/program_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/postcode_lookup.h"
#include "config/config.h"
#include "config/settings.h"
#include "data/data_files.h"
#include "data/file_error.h"
#include "support/session.h"
#include "ui/message.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {
namespace {

using ProgramState = test::HeadlessTest;

TEST_F(ProgramState, ResetPutsEveryModuleBack) {
  settings().msg_delay = 99;
  settings().csrbar = 5;
  palette().fields = 9;
  set_data_dir("elsewhere");
  set_postcode_state_filter("VIC");
  option_flags() = 0xFF;
  set_data_message_sink([](std::string_view) {});
  status_box("Working", 1);
  // The reset is only tested if a status box is really open beforehand.
  ASSERT_GT(status_count(), 0);

  reset_program_state();

  EXPECT_EQ(settings().msg_delay, Settings{}.msg_delay);
  EXPECT_EQ(settings().csrbar, Settings{}.csrbar);
  // The palette is compared with the default settings because it holds its own copy: the 9 was
  // written straight into it, so resetting the settings alone would leave it behind.
  EXPECT_EQ(palette().fields, Settings{}.fields);
  EXPECT_EQ(palette().csrbar, Settings{}.csrbar);
  EXPECT_EQ(data_dir(), ".");
  EXPECT_EQ(postcode_state_filter(), "");
  EXPECT_EQ(option_flags(), 0);
  EXPECT_EQ(status_count(), 0);
  // The shell's pop-up is the data-file sink again.
  screen_start();
  // The key must be queued before the report, which waits in its pop-up. `script_done` then proves
  // the pop-up came, as the check inside `then` would otherwise be skipped unnoticed.
  term.then([] { EXPECT_TRUE(test::screen_contains("TOURN.DTA: Disk full")); }).key('x');
  report_file_error("TOURN.DTA", 0);
  EXPECT_TRUE(term.script_done());
}

TEST_F(ProgramState, OptionFileErrorsInPopupModeAreShownAsPopups) {
  term.then([] { EXPECT_TRUE(test::screen_contains("Error in KV.PRM Line 2")); }).key('x');
  EXPECT_EQ(parse_config("KV.PRM", "[System]\nnonsense\n", main_keywords(), kReportPopup), 1);
  EXPECT_TRUE(term.script_done());
}

// Asks for the same pop-up mode as the test above, but with the hook removed the message lands in
// `text`.
TEST(ConfigPopupHook, WithoutAPopupTheErrorsGoToTheStream) {
  set_config_popup(nullptr);
  std::string text;
  EXPECT_EQ(parse_config("KV.PRM", "[System]\nnonsense\n", main_keywords(), kReportPopup, &text),
            1);
  EXPECT_EQ(text, "Error in KV.PRM Line 2\n");
  reset_program_state();
}

// 0x0107 keeps its low byte and becomes 7. The other values all differ, so two swapped fields
// would show.
TEST(PaletteFromSettings, TheLowByteOfEachDisplaySettingIsUsed) {
  reset_program_state();
  settings().shadow = 0x0107;
  settings().backgnd = 1;
  settings().header = 2;
  settings().fields = 3;
  settings().csrbar = 4;
  settings().errmsg = 5;
  settings().browse = 6;
  apply_settings_to_ui();
  const Palette& p = palette();
  EXPECT_EQ(
      std::vector<int>({p.shadow, p.backgnd, p.header, p.fields, p.csrbar, p.errmsg, p.browse}),
      std::vector<int>({7, 1, 2, 3, 4, 5, 6}));
  reset_program_state();
}

}  // namespace
}  // namespace kv

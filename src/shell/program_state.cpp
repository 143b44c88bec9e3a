/*
 * Connects the modules at run time and puts their kept state back to a known start. Data-file and
 * option-file messages are routed to pop-ups, failed changes to the critical-error question, and
 * group sheets to the scoring module's standings. reset_program_state runs the modules' resets and
 * then sets the hooks again, but leaves the change-retry hook empty, so install_change_retry has
 * to be called after it.
 */
#include "shell/program_state.h"

#include <string_view>

#include "admin/player_screen.h"
#include "admin/postcode_lookup.h"
#include "admin/postcode_screen.h"
#include "admin/seeding_screen.h"
#include "config/config.h"
#include "config/settings.h"
#include "data/data_files.h"
#include "data/file_error.h"
#include "draw/draw_menu.h"
#include "draw/random_coin.h"
#include "match/next_match.h"
#include "match/results_screen.h"
#include "match/scoring.h"
#include "platform/journal.h"
#include "print/critical_error.h"
#include "print/print_screen.h"
#include "print/printer.h"
#include "query/player_list_screen.h"
#include "ui/form.h"
#include "ui/message.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {

namespace {

// The message pop-up, waiting for any key.
void popup(std::string_view text) {
  // The precision bounds the read, since a string_view need not end in a null character, and a
  // percent sign in the text is printed as it is.
  message_printf("", "%.*s", static_cast<int>(text.size()), text.data());
}

}  // namespace

void install_change_retry() {
  if (change_retry() != nullptr) return;  // a caller's answer stays
  set_change_retry([](const FileFault& fault) {
    return critical_error_handler(kCriticalAllowFail | kCriticalAllowRetry, fault.code) ==
           CriticalAction::kRetry;
  });
}

void install_message_hooks() {
  // A sink a caller put in place (a test collecting the texts) stays.
  if (!data_message_sink()) set_data_message_sink(popup);
  // Replaced on every call, unlike the data sink above.
  set_config_popup(popup);
}

void apply_settings_to_ui() {
  const Settings& s = settings();
  // Palette entries are bytes, so only the low eight bits of a setting count: 112 stays 112, 300
  // becomes 44.
  const auto low = [](uint32_t c) { return static_cast<uint8_t>(c & 0xFF); };
  Palette& p = palette();
  p.shadow = low(s.shadow);
  p.backgnd = low(s.backgnd);
  p.header = low(s.header);
  p.fields = low(s.fields);
  p.csrbar = low(s.csrbar);
  p.errmsg = low(s.errmsg);
  p.browse = low(s.browse);
  set_message_delay(s.msg_delay);
}

int rank_group_for_sheets(const GroupRecord& group, int (*name_order)(int a, int b),
                          std::vector<GroupStanding>& rows) {
  std::vector<StandingRow> ranked;
  // Turns the three-way name_order into a "comes before" test: -1 gives true, 0 and 1 give false.
  // Without a name_order it is false for every pair.
  const int played = standings(ranked, group, settings().score_method, [name_order](int a, int b) {
    return name_order != nullptr && name_order(a, b) < 0;
  });
  // Rows left from an earlier group are dropped; the new ones keep the order of ranked.
  rows.clear();
  for (const StandingRow& r : ranked)
    rows.push_back({r.slot, r.player, r.partner, r.matches_played, r.matches_won, r.sets_played,
                    r.sets_won, r.games_played, r.games_won, r.tie_mark});
  return played;
}

void reset_program_state() {
  // config/
  settings_reset();
  // ui/ (screen_reset forgets the status pop-ups too)
  screen_reset();
  form_reset();
  // Has to follow settings_reset, because the palette takes copies of the settings.
  apply_settings_to_ui();
  // data/
  data_reset();
  set_data_dir(".");
  // the screens and engines
  player_screen_reset();
  set_next_match_finder(next_match_item);
  results_reset();
  seeding_screen_reset();
  postcode_lookup_reset();
  postcode_screen_reset();
  draw_menu_reset();
  random_coin_reset();
  printer_reset();
  print_screen_reset();
  set_group_ranking(rank_group_for_sheets);
  set_print_event_lists(nullptr, nullptr);
  set_player_list_printers(nullptr, nullptr);
  set_critical_abort(nullptr);
  set_change_retry(nullptr);
  // shell/
  set_data_message_sink(nullptr);
  // The sink must be null by now: install_message_hooks keeps one that is set, and a caller's sink
  // would outlive the reset.
  install_message_hooks();
}

}  // namespace kv

#include "shell/program_state.h"

#include <cstdlib>
#include <string_view>

#include "admin/pick_lists.h"
#include "admin/player_screen.h"
#include "admin/postcode_lookup.h"
#include "admin/postcode_screen.h"
#include "admin/seeding_screen.h"
#include "config/config.h"
#include "config/settings.h"
#include "data/data_files.h"
#include "data/file_error.h"
#include "draw/draw_menu.h"
#include "draw/view_draw.h"
#include "logic/next_match.h"
#include "logic/random_coin.h"
#include "logic/scoring.h"
#include "match/order_of_play_screen.h"
#include "match/results_screen.h"
#include "platform/history.h"
#include "platform/host.h"
#include "platform/journal.h"
#include "print/critical_error.h"
#include "print/mailing_labels.h"
#include "print/player_listing.h"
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

// Abort at the critical-error prompt: the terminal as it was found, status 2.
void critical_abort() {
  screen_restore();
  if (host().terminal) host().terminal->stop();
  std::exit(2);
}

static_assert(kPickedFic == kFicItem, "the print screen reads FIC lines of the event list");
int pick_print_event(const char* typed) {
  return pick_event(typed, nullptr, 3);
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

void reset_program_state() {
  // config/
  settings_reset();
  // ui/ (screen_reset forgets the status pop-ups too)
  screen_reset();
  form_reset();
  apply_settings_to_ui();
  // data/
  data_reset();
  set_data_dir(".");
  // the screens and engines
  postcode_lookup_reset();
  random_coin_reset();
  printer_reset();
  set_change_retry(nullptr);
  set_data_message_sink(nullptr);
  install_program_hooks();
}

void install_program_hooks() {
  install_message_hooks();
  install_change_retry();
  // The sideways calls between sibling layers: the edit forms' event list
  // and tournament check (ui/ to admin/), the print screen's event pick
  // (print/ to admin/), the player list's printers (query/ to print/), and
  // the match screens View Draw in the draw menu opens (draw/ to match/).
  pick_lists_install();
  set_print_event_lists(pick_print_event, event_list_help);
  set_player_list_printers(print_player_listing, print_mailing_labels);
  set_critical_abort(critical_abort);
  // Every change the program stores is kept in the folder's history.
  history_install();
  set_view_draw_opener(open_match_screen);
}

}  // namespace kv

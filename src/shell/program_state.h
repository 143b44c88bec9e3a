// The program's own state as a whole: every module that keeps something
// between calls is put back here, so a fixture (or a new start of kv_main)
// cannot forget one. A module that gains state adds its reset to
// reset_program_state().
#pragma once

namespace kv {

// Every module back to its start: settings at their defaults, the screen,
// messages, forms, the data files' memories, the screens' memories and the
// coin toss; the shell's reporting hooks in place (data-file and option-file
// messages as pop-ups) and the palette filled from the settings. The host
// (terminal, clock, random source, file system) is the caller's.
void reset_program_state();

// Puts the shell's reporting hooks in place (a data sink already set is
// kept): data-file messages and
// option-file errors appear as message pop-ups.
void install_message_hooks();

// Fills the screens' palette and the message delay from the settings; done
// again whenever the display settings change.
void apply_settings_to_ui();

}  // namespace kv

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

// Everything the program installs before it runs, in one place: the
// message and change-retry hooks below, the pick lists the edit forms and
// the print screen open, the player list's printers and the critical-error
// abort. kv_main calls it, and so does reset_program_state(), so a test
// runs what the real program runs.
void install_program_hooks();

// Puts the shell's reporting hooks in place (a data sink already set is
// kept): data-file messages and
// option-file errors appear as message pop-ups.
void install_message_hooks();

// A change of the data files that fails on a disk fault asks the
// critical-error question; Retry writes the whole change again. An answer a
// caller put in place (a test's) is kept.
void install_change_retry();

// Fills the screens' palette and the message delay from the settings; done
// again whenever the display settings change.
void apply_settings_to_ui();

}  // namespace kv

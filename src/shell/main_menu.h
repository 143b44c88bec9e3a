// The main screen and its menu.
#pragma once

#include "ui/field.h"

namespace kv {

extern const ScreenLayout kMainScreen;
// Fourteen items; ends with an all-empty entry.
extern const FieldEntry kMainMenu[];
constexpr int kQuitItem = 13;

// Runs the main menu until Quit; returns when the program should shut down.
void run_main_loop();

}  // namespace kv

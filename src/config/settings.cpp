/*
 * Keeps one Settings object for the whole process, handed out by reference; resets and colour
 * changes overwrite it in place.
 */
#include "config/settings.h"

namespace kv {

namespace {
Settings g_settings;
}

Settings& settings() {
  return g_settings;
}

void settings_reset() {
  g_settings = Settings{};
}

void settings_use_monochrome() {
  g_settings.shadow = 32;
  g_settings.backgnd = 2;
  g_settings.header = 32;
  g_settings.fields = 32;
  g_settings.csrbar = 1;
  g_settings.errmsg = 42;
  g_settings.browse = 32;
}

}  // namespace kv

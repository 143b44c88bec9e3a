// Feeds arbitrary bytes to the option file reader as KV.PRM and as a
// printer definition file. The stream mode writes into a string, so
// nothing reaches the terminal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/config.h"
#include "config/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string out;
  kv::settings_reset();
  const int main_errors =
      kv::parse_config("KV.PRM", text, kv::main_keywords(), kv::kReportStream, &out);
  const int printer_errors =
      kv::parse_config("FUZZ.PDF", text, kv::printer_keywords(), kv::kReportStream, &out);
  if (main_errors < 0 || printer_errors < 0) __builtin_trap();

  // What the reader stored must keep the shapes the printer layer relies on.
  const kv::Settings& s = kv::settings();
  for (const auto& e : s.linechar.entries)
    if (e && (e->empty() || e->size() > 40)) __builtin_trap();
  for (const std::string& name : s.pdf)
    if (!name.empty() && (name.size() < 3 || name.size() > 12)) __builtin_trap();
  if (s.msg_delay < 5 || s.msg_delay > 36) __builtin_trap();
  if (s.printer.init.bytes && s.printer.init.bytes->size() > 50) __builtin_trap();
  // Free the stored strings within the run, so the leak check stays quiet.
  kv::settings_reset();
  return 0;
}

// Shared fixture of the form engine tests: the headless screen with a
// terminal that records every beep, and the message shown with it.
#pragma once

#include <string>
#include <vector>

#include "support/session.h"
#include "ui/form.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv::test {

// Each beep is recorded as the text of the message pop-up standing at that
// moment, or "beep" when no pop-up is open.
class RecordingTerminal : public HeadlessTerminal {
 public:
  using HeadlessTerminal::HeadlessTerminal;
  // A check left in the script never ran: the program stopped before it.
  ~RecordingTerminal() override {
    EXPECT_EQ(pending_checks(), 0) << "screen checks in the key script never ran";
  }
  void bell() override {
    HeadlessTerminal::bell();
    if (window_depth() == 0) {
      events.push_back("beep");
      return;
    }
    std::string t = text_at(16, 13, 43);
    t.erase(t.find_last_not_of(' ') + 1);
    events.push_back(t);
  }
  std::vector<std::string> events;
};

class FormTest : public HeadlessTest {
 protected:
  FormTest() {
    set_host(Host{&keys, &clock, &random});
    keys.start();
    form_reset();
    clear_screen(0x17);
  }
  ~FormTest() override { form_reset(); }

  // True when the field's first cell carries the highlight colour.
  static bool highlighted(const FieldEntry& e) {
    return attr_at(e.column, e.row) == palette().csrbar;
  }

  RecordingTerminal keys{clock};
};

inline const std::string kInvalidKeyText = "Invalid key for this field";
inline const std::string kFieldInvalidText = "Field invalid or not complete";

}  // namespace kv::test

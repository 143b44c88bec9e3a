// The help pop-up: on Esc then "?" in every screen (and on F1 where F1 has
// no other use there) it names the keys of the loop running, the keys the
// screen handles itself, and what the field under the cursor takes. The
// texts come from the tables the loops and screens run on: the engine's
// key tables here, each screen's ScreenKey table, each field's help.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/field.h"

namespace kv {

// A key of one of the engine's loops and what it does there; ends at 0.
struct LoopKey {
  int key = 0;
  const char* help = nullptr;
};

// The keys of the form loops, the menus, the lists and the field editors.
extern const LoopKey kSelectFormKeys[];
extern const LoopKey kEditFormKeys[];
extern const LoopKey kMenuKeys[];
extern const LoopKey kListKeys[];
extern const LoopKey kTextEditKeys[];
extern const LoopKey kPatternEditKeys[];

// Runs the entry of table for key: its answer, or -1 when the table has
// none (as an other-key callback answers a key it has no use for).
int run_screen_key(const ScreenKey* table, const FieldEntry& entry, int key);
// The other-key callback of a screen whose keys are table.
template <const ScreenKey* Table>
int screen_keys(const FieldEntry& entry, int key) {
  return run_screen_key(Table, entry, key);
}

// While one lives, the help names the keys of table too (the innermost
// one's): a screen puts one in place around the loops its keys serve.
class ScreenKeysInHelp {
 public:
  explicit ScreenKeysInHelp(const ScreenKey* table);
  ~ScreenKeysInHelp();
  ScreenKeysInHelp(const ScreenKeysInHelp&) = delete;
  ScreenKeysInHelp& operator=(const ScreenKeysInHelp&) = delete;

 private:
  const ScreenKey* outer_;
};

// The lines of the help pop-up for the loop's keys and the field (null for
// none): "Keys", each key with its text, then what the field takes.
std::vector<std::string> help_lines(const LoopKey* loop, const FieldEntry* field);
// Shows them in a pop-up and waits for a key.
void show_help(const LoopKey* loop, const FieldEntry* field);

// The name of a key as the help shows it ("Ctrl-F10", "F2", "Y").
std::string key_name(int key);

// Every form and menu table of the program, registered where it is
// defined, so a check can find a field without help.
struct FormTable {
  const char* name;
  const FieldEntry* table;
  // The copy a registration holds of a table that lives in a screen's state
  // object (table points into it).
  std::vector<FieldEntry> kept;
};
std::vector<FormTable>& form_tables();
// The entries of a table up to and with its end entry.
std::vector<FieldEntry> table_copy(const FieldEntry* table);
struct FormTableRegistration {
  FormTableRegistration(const char* name, const FieldEntry* table) {
    form_tables().push_back({name, table, {}});
  }
  // A table of a screen's state, copied from a state made for the purpose.
  FormTableRegistration(const char* name, std::vector<FieldEntry> copy) {
    FormTable& t = form_tables().emplace_back(FormTable{name, nullptr, std::move(copy)});
    t.table = t.kept.data();
  }
};

}  // namespace kv

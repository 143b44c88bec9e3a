/*
 * Keeps the key tables of the input loops and builds the help pop-up from them. show_help gets its
 * text from help_lines, which lists the current screen's own keys first, then the keys of the loop
 * that asked, then the help of the field or menu item. The screen's keys come from a shared
 * pointer that ScreenKeysInHelp sets for its lifetime, while run_screen_key carries out such keys
 * from a table passed to it. A shared list of form tables and a function that copies a field table
 * complete it.
 */
#include "ui/help.h"

#include <algorithm>

#include "platform/key_map.h"
#include "platform/keys.h"
#include "ui/message.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {

// The empty last entry has key 0, which is where help_lines stops; each of these tables needs one.
const LoopKey kSelectFormKeys[] = {
    {key::Enter, "take the field; on an empty key field, find the record"},
    {key::Tab, "next field (also Right and Down)"},
    {key::ShiftTab, "field before (also Left and Up)"},
    {key::F2, "the list to choose from"},
    {key::F1, "the tournament's events (with a tournament chosen)"},
    {key::Esc, "start again, or leave the screen"},
    {key::Help, "this help (Esc then ?)"},
    {},
};

const LoopKey kEditFormKeys[] = {
    {key::Enter, "take the field and go on"},
    {key::Tab, "next field (Right too; Down the row below)"},
    {key::ShiftTab, "field before (Left too; Up the row above)"},
    {key::Home, "first field (End: the last)"},
    {key::F2, "the list to choose from"},
    {key::F1, "the tournament's events (with a tournament chosen)"},
    {key::Esc, "store the record (the field typed is taken first)"},
    {key::Help, "this help (Esc then ?)"},
    {},
};

const LoopKey kMenuKeys[] = {
    {key::Up, "item above (Down: below; Left, Right: other column)"},
    {key::Home, "first item (End: the last)"},
    {key::Enter, "choose the item"},
    {key::Esc, "back (not in the main menu)"},
    {key::Help, "this help (F1, or Esc then ?)"},
    {},
};

const LoopKey kListKeys[] = {
    {key::Up, "line above (Down: below)"}, {key::PgUp, "page before (Page Down: the next)"},
    {key::Enter, "choose the line"},       {key::Esc, "close the list"},
    {key::Help, "this help (Esc then ?)"}, {},
};

const LoopKey kTextEditKeys[] = {
    {key::Enter, "take what was typed"},
    {key::Backspace, "delete to the left (Delete: under the cursor)"},
    {key::Ins, "insert or overwrite"},
    {key::CtrlEnter, "the stored text again"},
    {key::CtrlEnd, "delete to the end (Ctrl-Home: to the start)"},
    {key::F2, "the list to choose from, where there is one"},
    {key::Esc, "leave the field"},
    {key::Help, "this help (Esc then ?)"},
    {},
};

// A plain character can serve as a key here, because key_name shows codes 33 to 126 as the
// character itself.
const LoopKey kPatternEditKeys[] = {
    {key::Enter, "take the date or time"},
    {'-', "next part of a date (also / and .; : in a time)"},
    {key::Backspace, "delete the last digit"},
    {key::Esc, "leave the field"},
    {key::Help, "this help (Esc then ?)"},
    {},
};

// An entry without a run function is passed over, so it can be there for the help alone. -1 means
// that no entry took the key, the same answer select_form and edit_form expect from other_key.
int run_screen_key(const ScreenKey* table, const FieldEntry& entry, int key) {
  for (const ScreenKey* k = table; k != nullptr && k->key != 0; ++k)
    if (k->key == key && k->run != nullptr) return k->run(entry, key);
  return -1;
}

namespace {
const ScreenKey* g_screen_keys = nullptr;
}  // namespace

// Remembers the table that was in force so that nested screens can each show their own keys. The
// table is not copied and must outlive this object.
ScreenKeysInHelp::ScreenKeysInHelp(const ScreenKey* table) : outer_(g_screen_keys) {
  g_screen_keys = table;
}
// Puts the outer table back, which works only if these objects end in the reverse order of their
// creation.
ScreenKeysInHelp::~ScreenKeysInHelp() {
  g_screen_keys = outer_;
}

std::string key_name(int key) {
  // Space (32) is left to the key map, as it would be invisible in the list.
  if (key > 32 && key < 127) return std::string(1, static_cast<char>(key));
  for (int i = 0; i < kKeyMapSize; ++i)
    if (kKeyMap[i].code == key) return kKeyMap[i].name;
  return "?";
}

namespace {

constexpr int kHelpWidth = 70;  // inside the frame
// Text gets 66 characters. Key help wraps at 54 beside the 12 for the key name, and field help at
// 64 behind its indent of two.
constexpr int kTextRoom = kHelpWidth - 4;
constexpr int kKeyColumn = 12;

// Words of text in lines of at most room characters.
std::vector<std::string> wrapped(const std::string& text, size_t room) {
  std::vector<std::string> out;
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    // The last word has no space after it; find then gives npos, and min turns that into the end
    // of the text.
    const size_t end = std::min(text.find(' ', i), text.size());
    const std::string word = text.substr(i, end - i);
    // The 1 counts the space between words: with room 10, "delete" and "left" need 11 and are
    // split over two lines. A word longer than room is not broken but gets a line to itself.
    if (!line.empty() && line.size() + 1 + word.size() > room) {
      out.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    i = end + 1;
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

void add_key(std::vector<std::string>& lines, int key, const char* help) {
  std::string name = key_name(key);
  name.resize(kKeyColumn, ' ');
  // The name stands on the first line only, with blanks under it on the rest. A key whose help is
  // null or empty yields no lines and so is not listed.
  for (const std::string& l : wrapped(help != nullptr ? help : "", kTextRoom - kKeyColumn)) {
    lines.push_back(name + l);
    name.assign(kKeyColumn, ' ');
  }
}

}  // namespace

std::vector<std::string> help_lines(const LoopKey* loop, const FieldEntry* field) {
  std::vector<std::string> lines;
  lines.emplace_back("Keys");
  for (const ScreenKey* k = g_screen_keys; k != nullptr && k->key != 0; ++k)
    add_key(lines, k->key, k->help);
  for (const LoopKey* k = loop; k != nullptr && k->key != 0; ++k) add_key(lines, k->key, k->help);
  if (field != nullptr && field->help != nullptr && field->help[0] != '\0') {
    lines.emplace_back("");
    // An entry with neither data nor type bits is taken for a menu item, which only changes the
    // heading.
    const bool menu = field->data == nullptr && (field->flags & ff::TypeMask) == 0;
    lines.emplace_back(menu ? "This item" : "This field");
    for (const std::string& l : wrapped(field->help, kTextRoom - 2)) lines.push_back("  " + l);
  }
  return lines;
}

void show_help(const LoopKey* loop, const FieldEntry* field) {
  std::vector<std::string> lines = help_lines(loop, field);
  constexpr size_t kMostLines = 20;
  // Lines are dropped from the end, so the field's help goes first. Twenty lines and the frame
  // make a height of 22, which puts the top at row 1; ten lines give 12 and row 6.
  if (lines.size() > kMostLines) lines.resize(kMostLines);
  const int height = static_cast<int>(lines.size()) + 2;
  const BoxEntry box{4, static_cast<uint8_t>(std::max(1, 12 - height / 2)),
                     static_cast<uint8_t>(kHelpWidth + 2), static_cast<uint8_t>(height | kFrame)};
  // Without a pop-up there is nothing to close, and no key is read.
  if (open_popup(box) == 0) return;
  for (size_t i = 0; i < lines.size(); ++i)
    put_text(box.column + 2, box.row + 1 + static_cast<int>(i), lines[i]);
  // The screen has to be shown before get_key waits. Whatever key comes closes the help and is not
  // passed on.
  screen_present();
  (void)get_key();
  close_popup();
}

std::vector<FormTable>& form_tables() {
  // Created on the first call, so the list exists even when static initialisers of other files use
  // it. Callers share this one list through the reference.
  static std::vector<FormTable> tables;
  return tables;
}

std::vector<FieldEntry> table_copy(const FieldEntry* table) {
  std::vector<FieldEntry> out;
  const FieldEntry* e = table;
  // Only an entry with both handler and data null ends the table, so display-only entries are
  // copied too. The end entry is added afterwards, which lets the copy be used as a field table
  // itself.
  for (; e->handler != nullptr || e->data != nullptr; ++e) out.push_back(*e);
  out.push_back(*e);
  return out;
}

}  // namespace kv

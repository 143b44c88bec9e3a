#include "platform/key_map.h"

#include "platform/cp437.h"
#include "platform/keys.h"

namespace kv {

namespace {

// Keys without a code of their own in the program: F11 arrives as a key no
// screen uses, F12 stands in for Ctrl-F10.
constexpr int kF11 = 256 + 133;
// Comes to 390, which the Ctrl-F10 row carries as its spare, so emit() delivers it as 359.
constexpr int kF12 = 256 + 134;

}  // namespace

// clang-format off
const KeyMapEntry kKeyMap[] = {
    // code          name                   ctrl  esc   spare  spare_name
    {key::CtrlC,     "Ctrl-C / Ctrl-Break", 0,    0,    0,     ""},
    {key::Backspace, "Backspace",           0,    0,    0,     ""},
    {key::Tab,       "Tab",                 0,    0,    0,     ""},
    {key::ShiftTab,  "Shift-Tab",           'P',  0,    0,     ""},
    {key::Enter,     "Enter",               0,    0,    0,     ""},
    {key::CtrlEnter, "Ctrl-Enter",          'J',  0,    0,     ""},
    {key::Esc,       "Esc",                 0,    0,    0,     ""},
    {key::F1,        "F1",                  0,    '1',  0,     ""},
    {key::F2,        "F2",                  0,    '2',  0,     ""},
    {key::F3,        "F3",                  0,    '3',  0,     ""},
    {key::F4,        "F4",                  0,    '4',  0,     ""},
    {key::Help,      "Help",                0,    '?',  0,     ""},
    {key::Undo,      "Undo",                'Z',  0,    0,     ""},
    {key::Redo,      "Redo",                'Y',  0,    0,     ""},
    {key::F10,       "F10",                 0,    '0',  0,     ""},
    {key::CtrlF10,   "Ctrl-F10",            'X',  0,    kF12,  "F12"},
    {key::Home,      "Home",                0,    0,    0,     ""},
    {key::End,       "End",                 0,    0,    0,     ""},
    {key::CtrlHome,  "Ctrl-Home",           'T',  0,    0,     ""},
    {key::CtrlEnd,   "Ctrl-End",            'E',  0,    0,     ""},
    {key::Up,        "Up",                  0,    0,    0,     ""},
    {key::Down,      "Down",                0,    0,    0,     ""},
    {key::Left,      "Left",                0,    0,    0,     ""},
    {key::Right,     "Right",               0,    0,    0,     ""},
    {key::CtrlLeft,  "Ctrl-Left",           'B',  0,    0,     ""},
    {key::CtrlRight, "Ctrl-Right",          'F',  0,    0,     ""},
    {key::PgUp,      "Page Up",             0,    0,    0,     ""},
    {key::PgDn,      "Page Down",           0,    0,    0,     ""},
    {key::Ins,       "Insert",              0,    0,    0,     ""},
    {key::Del,       "Delete",              0,    0,    0,     ""},
};
// Counted here, where the array's length is known; the header declares kKeyMap without a bound, so
// other files need this constant.
const int kKeyMapSize = sizeof kKeyMap / sizeof kKeyMap[0];

// No row may be the beginning of another: match() takes a full match at once, so the longer one
// would never be reached.
const KeySequence kKeySequences[] = {
    // Cursor keys in normal and application mode (every family).
    {"\033[A", key::Up},    {"\033OA", key::Up},
    {"\033[B", key::Down},  {"\033OB", key::Down},
    {"\033[C", key::Right}, {"\033OC", key::Right},
    {"\033[D", key::Left},  {"\033OD", key::Left},
    // Home and End: xterm, VT220 / PuTTY / Linux console / screen / tmux, rxvt.
    {"\033[H", key::Home},  {"\033OH", key::Home}, {"\033[1~", key::Home}, {"\033[7~", key::Home},
    {"\033[F", key::End},   {"\033OF", key::End},  {"\033[4~", key::End},  {"\033[8~", key::End},
    {"\033[2~", key::Ins},  {"\033[3~", key::Del},
    {"\033[5~", key::PgUp}, {"\033[6~", key::PgDn},
    {"\033[Z", key::ShiftTab},
    // F1-F4: xterm / screen / tmux, PuTTY and rxvt, the Linux console.
    {"\033OP", key::F1}, {"\033[11~", key::F1}, {"\033[[A", key::F1},
    {"\033OQ", key::F2}, {"\033[12~", key::F2}, {"\033[[B", key::F2},
    {"\033OR", key::F3}, {"\033[13~", key::F3}, {"\033[[C", key::F3},
    {"\033OS", key::F4}, {"\033[14~", key::F4}, {"\033[[D", key::F4},
    {"\033[15~", key::F5}, {"\033[[E", key::F5},
    {"\033[17~", key::F6}, {"\033[18~", key::F7}, {"\033[19~", key::F8},
    {"\033[20~", key::F9}, {"\033[21~", key::F10},
    {"\033[23~", kF11},    {"\033[24~", kF12},
    // Keys with Ctrl: xterm, its older form, rxvt.
    {"\033[1;5D", key::CtrlLeft},  {"\033[5D", key::CtrlLeft},  {"\033Od", key::CtrlLeft},
    {"\033[1;5C", key::CtrlRight}, {"\033[5C", key::CtrlRight}, {"\033Oc", key::CtrlRight},
    {"\033[1;5H", key::CtrlHome},  {"\033[1;5~", key::CtrlHome}, {"\033[7^", key::CtrlHome},
    {"\033[1;5F", key::CtrlEnd},   {"\033[4;5~", key::CtrlEnd},  {"\033[8^", key::CtrlEnd},
    {"\033[21;5~", key::CtrlF10},  {"\033[21^", key::CtrlF10},
};
const int kKeySequencesSize = sizeof kKeySequences / sizeof kKeySequences[0];

// kf12 gives kF12 and not key::CtrlF10, so that emit() swaps it through the spare column, as it
// does for the fixed sequence of F12.
const KeyCapability kKeyCapabilities[] = {
    {"kcuu1", key::Up},    {"kcud1", key::Down},  {"kcuf1", key::Right}, {"kcub1", key::Left},
    {"khome", key::Home},  {"kend", key::End},    {"kich1", key::Ins},   {"kdch1", key::Del},
    {"kpp", key::PgUp},    {"knp", key::PgDn},    {"kcbt", key::ShiftTab},
    {"kf1", key::F1},      {"kf2", key::F2},      {"kf3", key::F3},      {"kf4", key::F4},
    {"kf5", key::F5},      {"kf6", key::F6},      {"kf7", key::F7},      {"kf8", key::F8},
    {"kf9", key::F9},      {"kf10", key::F10},    {"kf11", kF11},        {"kf12", kF12},
    {"kf34", key::CtrlF10},
    {"kLFT5", key::CtrlLeft}, {"kRIT5", key::CtrlRight},
    {"kHOM5", key::CtrlHome}, {"kEND5", key::CtrlEnd},
};
const int kKeyCapabilitiesSize = sizeof kKeyCapabilities / sizeof kKeyCapabilities[0];
// clang-format on

std::string key_alternatives(const KeyMapEntry& e) {
  std::string out;
  const auto add = [&out](const std::string& s) { out += (out.empty() ? "" : " or ") + s; };
  if (e.esc) add(std::string("Esc ") + e.esc);
  if (e.spare) add(e.spare_name);
  if (e.ctrl) add(std::string("Ctrl-") + e.ctrl);
  return out;
}

// The order of the tests matters: 8, 13 and 0 would otherwise fall into the branch for control
// characters and find no row there.
int key_from_char(uint32_t ch) {
  if (ch == 127 || ch == 8) return key::Backspace;
  if (ch == '\r') return key::Enter;
  if (ch == 0) return key::CtrlC;  // the all-zero word of Ctrl-Break
  if (ch < 32) {
    // These three are key codes in their own right, and no row has their letters in its ctrl
    // column.
    if (ch == 3 || ch == 9 || ch == 27) return static_cast<int>(ch);
    // A control character is its letter minus 64: 26 belongs to 'Z' (90), whose row gives
    // key::Undo.
    for (int i = 0; i < kKeyMapSize; ++i)
      if (kKeyMap[i].ctrl && static_cast<uint32_t>(kKeyMap[i].ctrl - 64) == ch)
        return kKeyMap[i].code;
    return 0;
  }
  if (ch < 127) return static_cast<int>(ch);
  return unicode_to_cp437(static_cast<char32_t>(ch));
}

namespace {

// How far an unknown control sequence (Esc [ or Esc O, then parameters
// and one final character) has come, its last character just added.
enum class Progress { Open, Complete, Broken };

// Reads s[1] unchecked, so it needs at least two characters; feed() calls it only from the third
// one on.
Progress sequence_progress(const std::u32string& s) {
  constexpr size_t kLongest = 32;
  // The cap keeps a sequence without an end from swallowing input for good: the 33rd character
  // ends it, and all 33 are dropped.
  if (s.size() > kLongest) return Progress::Complete;
  const char32_t last = s.back();
  if (s[1] == '[' && s.size() >= 3 && s[2] == '[') {
    // The Linux console's function keys: Esc [ [ and one letter.
    if (s.size() == 3) return Progress::Open;
    return last >= 0x20 && last < 0x7F ? Progress::Complete : Progress::Broken;
  }
  // Another second character gets this far only through add_sequence(). Where such a sequence
  // would end is not known, so it is given up.
  if (s[1] != '[' && s[1] != 'O') return Progress::Broken;
  // '$' is 0x24 and would count as open in the next test, so this one has to come first.
  if (last == '$') return Progress::Complete;  // rxvt's shifted keys
  // Parameters keep the sequence open and a final character ends it: in Esc [ 1 ; 2 A the 2 leaves
  // it open, the A (0x41) completes it.
  if (last >= 0x20 && last <= 0x3F) return Progress::Open;
  if (last >= 0x40 && last <= 0x7E) return Progress::Complete;
  return Progress::Broken;
}

}  // namespace

void KeyDecoder::add_sequence(std::string_view text, int code) {
  // held_ starts with Esc and is compared only from its second character on, so other texts could
  // never match. Code 0 means "no key" to take().
  if (text.size() < 2 || text[0] != '\033' || code == 0) return;
  extra_.emplace_back(text, code);
}

// Writes code only for Exact. An exact match ends the search, so earlier tables win; a prefix does
// not, since a later row may still match in full.
KeyDecoder::Match KeyDecoder::match(int& code) const {
  Match best = Match::None;
  // seq against what is held: the same, or longer and starting with it.
  const auto consider = [&](auto seq, size_t len, int c) {
    if (len < held_.size()) return;
    // The cast goes through unsigned char because plain char may be signed, and a byte above 127
    // would then become a huge char32_t.
    for (size_t i = 0; i < held_.size(); ++i)
      if (static_cast<char32_t>(static_cast<unsigned char>(seq[i])) != held_[i]) return;
    if (len == held_.size()) {
      code = c;
      best = Match::Exact;
    } else {
      best = Match::Prefix;
    }
  };
  for (int i = 0; i < kKeySequencesSize && best != Match::Exact; ++i) {
    const std::string_view seq = kKeySequences[i].text;
    consider(seq, seq.size(), kKeySequences[i].code);
  }
  for (int i = 0; i < kKeyMapSize && best != Match::Exact; ++i) {
    // These sequences are complete after two characters, so '[' or 'O' in the esc column would cut
    // off the control sequences that begin with them.
    if (!kKeyMap[i].esc) continue;
    const char seq[2] = {'\033', kKeyMap[i].esc};
    consider(seq, 2, kKeyMap[i].code);
  }
  for (const auto& [seq, c] : extra_) {
    if (best == Match::Exact) break;
    consider(seq, seq.size(), c);
  }
  return best;
}

void KeyDecoder::emit(int code) {
  // The loop goes on with the replaced code, so a lower row that lists the new code as its spare
  // would replace it again.
  for (int i = 0; i < kKeyMapSize; ++i)
    if (kKeyMap[i].spare != 0 && kKeyMap[i].spare == code) code = kKeyMap[i].code;
  if (code != 0) keys_.push_back(code);
}

void KeyDecoder::feed(uint32_t ch) {
  if (held_.empty()) {
    if (ch == 27) {
      held_.push_back(U'\033');
      unknown_ = false;
    } else {
      emit(key_from_char(ch));
    }
    return;
  }
  held_.push_back(static_cast<char32_t>(ch));
  // Once a sequence is unknown the tables are not asked again; only its end is looked for.
  if (!unknown_) {
    int code = 0;
    switch (match(code)) {
      case Match::Exact:
        held_.clear();
        emit(code);
        return;
      case Match::Prefix:
        return;
      case Match::None:
        break;
    }
    // A second Esc comes here too: the first is delivered, and feed() holds the second as a new
    // start.
    if (held_.size() == 2) {
      // Esc then an ordinary key (Alt and a letter): Esc, then the key.
      held_.clear();
      emit(key::Esc);
      feed(ch);
      return;
    }
    unknown_ = true;
  }
  // A sequence this program has no use for (a modified key, a terminal
  // report) is dropped whole rather than delivered as typing.
  switch (sequence_progress(held_)) {
    case Progress::Open:
      return;
    case Progress::Complete:
      held_.clear();
      unknown_ = false;
      return;
    case Progress::Broken:
      // Cleared before feed(), so the character that broke the sequence counts as fresh input: an
      // Esc here starts the next sequence.
      held_.clear();
      unknown_ = false;
      feed(ch);
      return;
  }
}

void KeyDecoder::expire() {
  if (held_.empty()) return;
  const std::u32string held = held_;
  const bool unknown = unknown_;
  held_.clear();
  unknown_ = false;
  if (unknown || held.size() > 2) return;  // an unfinished sequence is dropped
  emit(key::Esc);
  // Esc and '[' with nothing after them become two keys. Calling key_from_char() and not feed()
  // makes sure nothing is held again.
  if (held.size() == 2) emit(key_from_char(held[1]));
}

int KeyDecoder::take() {
  if (keys_.empty()) return 0;
  const int k = keys_.front();
  keys_.pop_front();
  return k;
}

}  // namespace kv

// The postcodes screen: its layout, the one form used both to choose a
// record (select_form) and to correct it (edit_form), and the callbacks of
// both loops.

#include "admin/postcode_screen.h"

#include <cstring>

#include "admin/field_values.h"
#include "admin/postcode_lookup.h"
#include "data/app_error.h"
#include "data/postcode_file.h"
#include "data/values.h"
#include "platform/keys.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/message.h"
#include "ui/open_screen.h"
#include "ui/screen.h"

namespace kv {

namespace {

constexpr size_t kLocalityWidth = 25;
constexpr int kLowestCode = 800;
constexpr int kHighestCode = 9999;
constexpr std::string_view kDeleteQuestion = "Delete record (Y/N) ?";
constexpr std::string_view kEscNoYes = "\33NY";
constexpr int kAnswerYes = 2;

int locality_handler(const FieldEntry&, int);
int state_handler(const FieldEntry&, int);
int code_handler(const FieldEntry&, int);

// The edit copy, and the result word of select_form: 1 an existing record
// was chosen, 2 a new one was added.
struct PostcodeScreen {
  PostcodeScreen() = default;
  PostcodeScreen(const PostcodeScreen&) = delete;  // the tables point into it
  PostcodeScreen& operator=(const PostcodeScreen&) = delete;

  PostcodeRecord edit;
  int found = 0;

  // clang-format off
  FieldEntry form[4] = {
      {locality_handler, edit.locality,  13, 8, 25, 0x401F, "The locality (required); F2, or Enter on an empty field, finds one"},
      {state_handler,    edit.state,     41, 8, 3,  0x4001, "The state (ACT, NSW, NT, QLD, SA, TAS, VIC, WA)"},
      {code_handler,     &edit.postcode, 46, 8, 4,  0x4404, "The postcode, 4 digits"},
      {nullptr,          nullptr,          0,  0, 0,  0},
  };
  // clang-format on
};

PostcodeScreen& s() {
  return OpenScreen<PostcodeScreen>::state();
}

// Reads a record into the edit copy; true when it exists.
bool choose_record(int number) {
  const PostcodeRecord* r = number > 0 ? postcode_get(number) : nullptr;
  if (r == nullptr) return false;
  s().edit = *r;
  s().found = 1;
  return true;
}

// ---------------------------------------------------------------- field handlers

int locality_lookup(const FieldEntry&, const char* typed) {
  return choose_record(postcode_lookup(typed)) ? 1 : 0;
}

int locality_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e, locality_lookup);
  if (text == nullptr) return 0;
  const std::string locality = tidy_locality(text);
  if (locality.empty()) return 0;
  store_text(s().edit.locality, locality);
  return 1;
}

int state_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr || !is_state_code(text)) return 0;
  store_text(s().edit.state, text);
  return 1;
}

int code_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  const long code = decimal_value(text);
  if (code < kLowestCode || code > kHighestCode) return 0;
  s().edit.postcode = static_cast<int16_t>(code);
  return 1;
}

// ---------------------------------------------------------------- tables

// clang-format off
const LabelEntry kLabels[] = {
    {6,  1, "Post Codes"},
    {16, 7, "Locality"},
    {40, 7, "State"},
    {46, 7, "Code"},
    {0,  0, nullptr},
};

constexpr BoxEntry kBoxes[] = {
    {13, 8, 25, 1},
    {41, 8, 3,  1},
    {46, 8, 4,  1},
    {0,  0, 0,  0},
};

const ScreenLayout kLayout{kLabels, kBoxes};

const FormTableRegistration k_help_kForm("postcode_screen kForm", table_copy(PostcodeScreen{}.form));
// clang-format on

// ---------------------------------------------------------------- select_form callbacks

int form_reset_copy() {
  const int held = static_cast<unsigned char>(s().edit.locality[0]);
  s().edit = PostcodeRecord{};
  return held;
}

int form_lookup(const FieldEntry&, int) {
  return choose_record(postcode_lookup(s().edit.locality)) ? 1 : 0;
}

// Leaving the code field adds the typed locality; a refused add (the key
// exists, the file is full) leaves the form open.
int form_field_done(const FieldEntry& e) {
  if (e.data != &s().edit.postcode) return 1;
  if (!is_state_code(
          std::string_view(s().edit.state, strnlen(s().edit.state, sizeof s().edit.state))))
    return 0;
  s().edit.number = 0;
  if (postcode_add(s().edit) != 0) s().found = 2;
  return 1;
}

// ---------------------------------------------------------------- edit_form callback

int delete_postcode(const FieldEntry&, int) {
  if (ask(kDeleteQuestion, kEscNoYes) != kAnswerYes) return 0;
  if (postcode_delete(s().edit) == 0) return 0;
  s().edit = PostcodeRecord{};
  return 1;
}

constexpr ScreenKey kEditKeys[] = {
    {key::CtrlF10, delete_postcode, "delete the locality"},
    {},
};

// Esc at the end of the correction form. A key that compares as before
// (letter case aside) is written in place; a changed key moves the record in
// the index. A key that another record holds drops the edit (that record is
// not written over, so its letter case stays), and so does a move that
// failed: writing the record in place then would leave the index out of key
// order.
void store_edit() {
  const ReportMark mark;
  const PostcodeRecord* stored = postcode_get(s().edit.number);
  if (stored != nullptr && postcode_key_compare(*stored, s().edit) == 0) {
    if (postcode_update(s().edit) == 0) show_unreported_error(AppError::kUndefinedError, mark);
    return;
  }
  const int16_t number = s().edit.number;
  if (postcode_rekey(s().edit) == 0 && s().edit.number == number)
    show_unreported_error(AppError::kUndefinedError, mark);
}

}  // namespace

int postcodes_screen() {
  PostcodeScreen screen;
  const OpenScreen<PostcodeScreen> open(screen);
  draw_screen(kLayout);
  for (;;) {
    s().edit = PostcodeRecord{};
    if (select_form(s().form, &s().found, form_reset_copy, form_lookup, form_field_done) == 0)
      break;
    show_fields(s().form);
    const ScreenKeysInHelp keys(kEditKeys);
    if (edit_form(s().form, screen_keys<kEditKeys>) == 1) store_edit();
  }
  s().edit = PostcodeRecord{};
  return 1;
}

std::string tidy_locality(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  if (out.size() > kLocalityWidth) out.resize(kLocalityWidth);
  return out;
}

}  // namespace kv

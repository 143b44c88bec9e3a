// The form engine: showing field values, filtering typed characters, the
// text, date and time editors, and the two loops every screen runs on its
// field tables: select_form (fill in the key until a record is chosen) and
// edit_form (move through the fields of the chosen record).
//
// A field table is an array of FieldEntry ending with an entry whose handler
// and data are both null. Display-only entries (data but no handler) stand
// after all editable ones.
#pragma once

#include <cstdint>
#include <string_view>

#include "data/values.h"
#include "ui/field.h"

namespace kv {

// Callbacks of the loops. Lookups receive the entry and the key that asked
// for them (Enter 13 or F2 316).
using FormReset = int (*)();
using FormLookup = int (*)(const FieldEntry& entry, int key);
using FormFieldDone = int (*)(const FieldEntry& entry);
using FormHelp = void (*)();
using FormOtherKey = int (*)(const FieldEntry& entry, int key);
// The F2 lookup of edit_text: gets the field and the text typed so far;
// non-zero when it has dealt with the field (the edit then returns nothing).
using TextLookup = int (*)(const FieldEntry& entry, const char* text);

// Display.
void show_fields(const FieldEntry* table);
void show_field(const FieldEntry& entry);
// True when the entry's value is empty (no data, or a zero value).
bool field_empty(const FieldEntry& entry);

// The character to store for a typed key on a field with these flags
// (possibly with its case changed), or 0 when the field refuses it.
int char_accepted(int key, FieldFlags flags);

// Editors; they read keys with get_key, so a pushed-back key comes first.
// The edited text (valid until the next edit), or null when nothing was
// typed, on Esc, or when the lookup dealt with the field.
const char* edit_text(const FieldEntry& entry, TextLookup lookup = nullptr);
// A date, kUnknownValue for the lone A (fields with ff::Upper), or 0 for Esc
// and for Enter on an empty field.
PackedDate edit_date(const FieldEntry& entry);
// A time, kUnknownValue for a lone 0, or 0 for Esc and for Enter on nothing.
PackedTime edit_time(const FieldEntry& entry);

// Runs until *result becomes non-zero (returns 1) or the user leaves with
// Esc (returns 0). Any callback may be null. A key the field does not take
// goes to other_key, which answers -1 for a key it has no use for either
// (the key is then refused), as edit_form's does; it may set *result.
int select_form(const FieldEntry* table, int* result, FormReset reset = nullptr,
                FormLookup lookup = nullptr, FormFieldDone field_done = nullptr,
                FormHelp help = nullptr, FormOtherKey other_key = nullptr);
// Returns 1 on Esc (the caller stores the record), 0 when the other-key
// callback ended the form.
int edit_form(const FieldEntry* table, FormOtherKey other_key = nullptr,
              FormLookup lookup = nullptr);

// Called by edit_form on F1 (and by select_form's F1 check): the event list
// pop-up while a tournament is selected. Null by default.
void set_edit_form_help(FormHelp help);
// Tells the loops whether a tournament is selected (F1 only works then).
// Null by default, meaning none is.
void set_tournament_selected_query(bool (*query)());

// The prompt in the message box with the field right behind it, edited
// without a lookup; the text typed, or null (Esc, or no room for the pop-up).
const char* ask_text(std::string_view prompt, const FieldEntry& field);
// As above, telling an empty answer (null, cancelled false) from Esc or no
// room for the pop-up (null, cancelled true).
const char* ask_text(std::string_view prompt, const FieldEntry& field, bool& cancelled);

// Esc in edit_form ends the form and stores the record, so what was typed
// into the field under the cursor is taken first. edit_form arms the next
// edit before it calls a field handler; that edit then treats Esc as Enter
// (a date or time that is not complete is refused with its message and the
// edit goes on) and tells how it met Esc.
enum class EscEnd {
  kNone,     // the edit did not end on Esc
  kTook,     // Esc handed back what was typed
  kNothing,  // Esc with nothing typed
};
void editor_esc_takes_field();
// How the armed edit met Esc; disarms it.
EscEnd editor_esc_end();

// Puts the engine back to its state at start (tests).
void form_reset();

}  // namespace kv

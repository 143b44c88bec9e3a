// The postcode lookup list: finds localities in the postcode file while the
// user types, optionally only those of one state, and the small pop-up that
// picks that state.
#pragma once

#include <optional>
#include <string>

namespace kv {

// The record number of the chosen postcode record, or 0. text is what the
// user has typed so far (the start of a locality).
int postcode_lookup(const char* text);

// The chosen state text ("" for no state filter), or nothing on Esc.
// current is the state the bar starts on.
std::optional<std::string> pick_state(const char* current);

// The state filter of the lookup; it lasts from one lookup to the next.
const std::string& postcode_state_filter();
void set_postcode_state_filter(const std::string& state);

// No filter again (start of the program, tests).
void postcode_lookup_reset();

}  // namespace kv

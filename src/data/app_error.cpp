/*
 * Looks up the message of an AppError by using the code's number as the index of a fixed table, so
 * the strings have to stand in the order of the enum's values. The static_assert ties the table's
 * length to kUndefinedError, which must stay the last code; it cannot notice two strings that
 * changed places.
 */
#include "data/app_error.h"

#include <array>
#include <cstddef>

namespace kv {

namespace {
// clang-format off
constexpr std::array<const char*, 41> kAppErrorText = {
    "No error",
    "Invalid Tournament number (1 - 16)",
    "No Tournament selected",
    "Invalid Venue number (1 - 40)",
    "No such Venue",
    "Invalid event number (1 - 64)",
    "No such Event",
    "Entries exist, can't delete Event",
    "Results exist, can't delete Event",
    "Results exist, can't re-draw Event",
    "Not eligible to enter Event",
    "Already entered in event",
    "Event has been drawn",
    "No entries in Event",
    "Invalid seed number (1 - 16)",
    "Event has not been drawn",
    "Invalid Match number",
    "No result for previous round",
    "No result from main event",
    "Invalid key for this field",
    "Field invalid or not complete",
    "Event has no FIC",
    "Too may entries in event",
    "Not eligible to enter Tournament",
    "Access denied",
    "Unknown Query",
    "Incomplete Query",
    "Invalid Date",
    "Invalid Relational Operator",
    "Value out of range",
    "Missing quote",
    "Expected ')'",
    "Unmatched ')'",
    "Too many brackets",
    "Multible definition",
    "SQL internal error",
    "Unknown Field Name",
    "Ambiguous query",
    "Insuffient Memory",
    "Record Limit Exceeded",
    "Undefined error",
};
// clang-format on
static_assert(kAppErrorText.size() == static_cast<size_t>(AppError::kUndefinedError) + 1);
}  // namespace

const char* app_error_text(AppError code) {
  const int n = static_cast<int>(code);
  // Testing the int form catches negative and too large values alike: -1 and 41 both give the last
  // string, "Undefined error", which code 40 reaches by its own index.
  if (n < 0 || n >= static_cast<int>(kAppErrorText.size())) return kAppErrorText.back();
  return kAppErrorText[static_cast<size_t>(n)];
}

}  // namespace kv

// Program-wide result and message codes.
#pragma once

namespace kv {

enum class AppError : int {
  kOk = 0,
  kBadTournamentNumber = 1,
  kNoTournament = 2,
  kBadVenueNumber = 3,
  kNoSuchVenue = 4,
  kBadEventNumber = 5,
  kNoSuchEvent = 6,
  kEntriesExist = 7,
  kResultsExistDelete = 8,
  kResultsExistRedraw = 9,
  kNotEligible = 10,
  kAlreadyEntered = 11,
  kEventDrawn = 12,
  kNoEntries = 13,
  kBadSeed = 14,
  kNotDrawn = 15,
  kBadMatch = 16,
  kNoPreviousResult = 17,
  kNoMainResult = 18,
  kInvalidKey = 19,
  kFieldInvalid = 20,
  kNoFic = 21,
  kTooManyEntries = 22,
  kNotEligibleTournament = 23,
  kAccessDenied = 24,
  kUnknownQuery = 25,
  kIncompleteQuery = 26,
  kInvalidDate = 27,
  kBadRelOp = 28,
  kOutOfRange = 29,
  kMissingQuote = 30,
  kExpectedParen = 31,
  kUnmatchedParen = 32,
  kTooManyBrackets = 33,
  kMultipleDefinition = 34,
  kSqlInternal = 35,
  kUnknownField = 36,
  kAmbiguousQuery = 37,
  kNoMemory = 38,
  kRecordLimit = 39,
  kUndefinedError = 40,
};

// The message of a code; a value outside the list gives the text of
// kUndefinedError.
const char* app_error_text(AppError code);

}  // namespace kv

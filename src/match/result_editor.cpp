/*
 * Edits a match result key by key, directly in its array of bytes. Even fields hold the winner's
 * games and odd fields the loser's, and walk-over and retirement marks live in the loser's byte.
 * key() clears the old message, then moves between fields or changes the current byte; moves that
 * leave a set check it first. The fresh_ flag links the two: after a move the next digit replaces
 * the number, otherwise it is added to it.
 */
#include "match/result_editor.h"

#include <cstdio>

#include "platform/keys.h"

namespace kv {

namespace {

bool loser_field(int f) {
  return f % 2 == 1;
}

}  // namespace

std::string ResultEditor::field_text(int f) const {
  const int s = f / 2;
  const uint8_t w = result_[size_t(2 * s)];
  const uint8_t l = result_[size_t(2 * s + 1)];
  char text[8] = {};
  // The mark in the loser's byte decides the text of both fields, so the winner's side is blank.
  if (l == kWalkOverMark) return loser_field(f) ? " WO" : "  ";
  if (w == 0 && l == 0) return loser_field(f) ? "   " : "  ";
  if (!loser_field(f)) {
    std::snprintf(text, sizeof text, "%2u", static_cast<unsigned>(w));
  } else {
    std::snprintf(text, sizeof text, "%u%s", static_cast<unsigned>(l & 0x7F),
                  (l & kForfeitMark) != 0 ? "F" : "");
    // Pads to three characters, so 3 games with a retirement show as "3F ". The string copy is
    // needed because snprintf must not read from the buffer it writes.
    std::snprintf(text, sizeof text, "%-3s", std::string(text).c_str());
  }
  return text;
}

bool ResultEditor::set_sound(int s) {
  const uint8_t w = result_[size_t(2 * s)];
  const uint8_t l = result_[size_t(2 * s + 1)];
  // A marked set was not played out, so equal games such as 3-3F are accepted.
  if (l == kWalkOverMark || (l & kForfeitMark) != 0) return true;
  if (w == l && w != 0) {
    message_ = kInvalid;
    return false;
  }
  return true;
}

void ResultEditor::clear_from(int f) {
  for (int i = f; i < kResultFields; ++i) result_[size_t(i)] = 0;
}

void ResultEditor::forward() {
  if (!loser_field(field_)) {
    ++field_;
    fresh_ = true;
    return;
  }
  const int s = field_ / 2;
  // An empty or unsound set holds the cursor on its loser field, so sets are filled without gaps.
  if (set_empty(s) || !set_sound(s)) return;
  const uint8_t l = result_[size_t(field_)];
  if (l == kWalkOverMark || (l & kForfeitMark) != 0) {
    // A walk-over or a retirement is the last set.
    clear_from(field_ + 1);
    return;
  }
  if (field_ + 1 >= kResultFields) {
    if (check_result(result_) == ResultFault::kInconsistent) message_ = kInconsistent;
    return;
  }
  ++field_;
  fresh_ = true;
}

void ResultEditor::backward() {
  if (field_ == 0) return;
  // Going back from a winner field leaves the set, so the set is checked; going from loser to
  // winner field stays inside it and is free.
  if (!loser_field(field_) && !set_empty(field_ / 2) && !set_sound(field_ / 2)) return;
  --field_;
  fresh_ = true;
}

ResultEditor::Step ResultEditor::key(int k) {
  message_ = {};
  const bool loser = loser_field(field_);
  uint8_t& b = byte(field_);
  switch (k) {
    case key::Tab:
    case key::Enter:
    case key::Right:
      forward();
      return Step::kGoOn;
    case key::ShiftTab:
    case key::Left:
      backward();
      return Step::kGoOn;
    case key::PgUp:
    case key::PgDn:
      return Step::kSwap;
    case key::Home:
      field_ = 0;
      fresh_ = true;
      return Step::kGoOn;
    case key::End: {
      int s = 0;
      while (s + 1 < kResultSets && !set_empty(s)) ++s;
      // The winner field of the first empty set, or of the last set when the earlier ones are
      // filled: with two sets entered this is field 4.
      field_ = 2 * s;
      fresh_ = true;
      return Step::kGoOn;
    }
    case key::CtrlF10:
      result_ = {};
      field_ = 0;
      fresh_ = true;
      return Step::kGoOn;
    case key::Backspace:
      // Takes back the last character typed: the mark, else a digit.
      if (b == kWalkOverMark) {
        b = 0;
      } else if ((b & kForfeitMark) != 0) {
        b = static_cast<uint8_t>(b & 0x7F);
      } else {
        b = static_cast<uint8_t>(b / 10);
      }
      // The next digit joins what is left: 12 becomes 1, and typing 5 then gives 15.
      fresh_ = false;
      return Step::kGoOn;
    case key::Esc:
      if (result_empty(result_)) return Step::kDone;
      switch (check_result(result_)) {
        case ResultFault::kNone:
          return Step::kDone;
        case ResultFault::kInvalidSet:
          message_ = kInvalid;
          return Step::kGoOn;
        case ResultFault::kInconsistent:
          message_ = kInconsistent;
          return Step::kGoOn;
      }
      return Step::kGoOn;
    default:
      break;
  }
  if (k >= '0' && k <= '9') {
    const int digit = k - '0';
    int games = (fresh_ || b == kWalkOverMark) ? 0 : (b & 0x7F);
    games = games * 10 + digit;
    // A third digit starts the number again: 6 and 4 give 64, and a further 5 gives 5, not 645.
    if (games > 99) games = digit;
    b = static_cast<uint8_t>(games);
    fresh_ = false;
    // Games for the winner end a walk-over or retirement mark of the set.
    if (!loser) {
      uint8_t& l = byte(field_ + 1);
      if (l == kWalkOverMark) l = 0;
      l = static_cast<uint8_t>(l & 0x7F);
    }
    return Step::kGoOn;
  }
  if (k == 'F' || k == 'f') {
    if (!loser) {
      message_ = kWinnerForfeit;
      b = 0;
      fresh_ = true;
      return Step::kGoOn;
    }
    if (b == kWalkOverMark) b = 0;
    // The games typed before the mark are kept, and the later sets are cleared because a
    // retirement ends the match.
    b = static_cast<uint8_t>(b | kForfeitMark);
    clear_from(field_ + 1);
    return Step::kGoOn;
  }
  if (k == 'W' || k == 'w') {
    if (!loser) {
      message_ = kSecondField;
      return Step::kGoOn;
    }
    // A walk-over is the whole result: the match was not played.
    result_ = {};
    result_[1] = kWalkOverMark;
    field_ = 1;
    fresh_ = true;
    return Step::kGoOn;
  }
  message_ = kValidKeys;
  return Step::kGoOn;
}

}  // namespace kv

// The set-by-set result editor of the results screen, as a value that
// takes keys: ten fields, the winner's and the loser's games of five sets.
// A field takes 0-99; a loser field also "F" after its games (the loser
// retired: the set is the last one) or "W" (a walk-over: the whole result
// becomes the walk-over mark). Page Up and Page Down swap the sides; Esc
// ends the editing once the result is empty or sound.
#pragma once

#include <string>
#include <string_view>

#include "logic/progression.h"

namespace kv {

constexpr int kResultFields = 2 * kResultSets;

class ResultEditor {
 public:
  enum class Step {
    kGoOn,  // the editor goes on
    kSwap,  // the sides were swapped; the editor goes on
    kDone,  // Esc on an empty or sound result
  };

  explicit ResultEditor(const MatchResult& r = {}) : result_(r) {}

  Step key(int k);

  const MatchResult& result() const { return result_; }
  int field() const { return field_; }
  // The message the last key gave ("Invalid result" ...), empty for none.
  std::string_view message() const { return message_; }
  // The text of field f as the screen shows it (2 or 3 characters).
  std::string field_text(int f) const;

  static constexpr std::string_view kInvalid = "Invalid result";
  static constexpr std::string_view kInconsistent = "Inconsistent results";
  static constexpr std::string_view kWinnerForfeit = "Winner can't Forfeit";
  static constexpr std::string_view kSecondField = "Must be on 2nd field";
  static constexpr std::string_view kValidKeys = "Valid keys are 0-9 or W";

 private:
  uint8_t& byte(int f) { return result_[size_t(f)]; }
  bool set_empty(int s) const {
    return result_[size_t(2 * s)] == 0 && result_[size_t(2 * s + 1)] == 0;
  }
  // The set of a loser field as entered: false (with the message) when its
  // games are equal.
  bool set_sound(int s);
  void clear_from(int f);
  void forward();
  void backward();

  MatchResult result_;
  int field_ = 0;
  bool fresh_ = true;  // the next digit starts the field anew
  std::string_view message_;
};

}  // namespace kv

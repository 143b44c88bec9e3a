// A day's scheduling problem read from the current tournament's files: the
// matches to place (the unplayed matches of the chosen events that have no
// venue, day and time yet, and, when replanning from a time of the day,
// those of that day allocated from that time on), the matches that stay
// where they are (every match of the day with a time, of every event), and
// what each waits on. The day's scheduler (logic/scheduler.h) does the
// placing; the screen stores what the director accepts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/values.h"
#include "logic/scheduler.h"

namespace kv {

struct DayChoice {
  int day = 1;  // 1..99, counted from the tournament's first day
  std::vector<ScheduleCourt> courts;
  int first_start = 9 * 60;  // minutes from midnight
  int latest_start = 20 * 60;
  int singles_length = 60;
  int doubles_length = 60;
  int rest = 30;
  int from_time = -1;  // replan from this time of the day; -1 the whole day
  NumberSet events;    // the events whose matches are placed
  int budget = 400;
};

struct DayPlan {
  PackedDate date = 0;
  ScheduleRequest request;
  // Per match of the request: it held a time of the day, which it gives up
  // (replanning); placed or not, it leaves that time.
  std::vector<char> freed;
};

// Minutes from midnight of a packed time; -1 for none.
int time_minutes(PackedTime t);
PackedTime minutes_time(int minutes);

// A list of numbers as typed: "1-6", "1,2,5", "1-3, 7" (blanks allowed),
// each between lowest and highest; out receives them ascending, each once.
// False for anything else, or an empty list.
[[nodiscard]] bool parse_number_list(std::string_view text, int lowest, int highest,
                                     std::vector<int>& out);
// The list written back in that form, runs of three or more as "a-b".
std::string number_list_text(const std::vector<int>& numbers);

// Reads the current tournament's events into the plan of the day. False
// when the tournament has no first day, the day is outside 1..99, or a
// drawn event cannot be read.
[[nodiscard]] bool day_plan_build(const DayChoice& c, DayPlan& out);

// The events with an unplayed match that has no venue, day or time yet.
NumberSet day_plan_events();

}  // namespace kv

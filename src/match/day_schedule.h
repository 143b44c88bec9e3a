// "Schedule a Day", opened from Match Allocation with F3: the director
// chooses the day, the venues and their courts, the first and the latest
// start, the length of a match by type, the rest and the events (and, to
// replan after a delay, the time from which to replan); kv proposes an
// order of play for every match it can place (logic/scheduler.h) and
// shows it with the matches left out and why. Enter accepts it, stored as
// one change through the allocation's own store routine; Esc goes back to
// the choices. The choices but the day and the events are kept with the
// tournament as the next day's defaults.
#pragma once

#include "data/tourn_file.h"
#include "logic/day_plan.h"
#include "logic/scheduler.h"

namespace kv {

// Stores a proposal: every placed match takes its venue, day, time and
// court; a match that gave up its time to be replanned and was not placed
// again is left with none; the tournament keeps `keep`. One change: all of
// it or nothing. False when it could not be written (reported).
[[nodiscard]] bool store_day_plan(const DayPlan& plan, const ScheduleResult& s,
                                  const ScheduleDefaults& keep);

constexpr int kDayVenueRows = 4;
constexpr int kDayEventsWidth = 40;
constexpr int kDayCourtsWidth = 30;

// The screen's choices as its fields hold them, kept by Match Allocation
// while it stays open: filled from the tournament's defaults at the first
// opening, as the director left them at the next.
struct DayScheduleChoices {
  uint16_t day = 0;
  PackedTime first = 0;
  PackedTime latest = 0;
  uint16_t singles = 0;
  uint16_t doubles = 0;
  uint16_t rest = 0;
  PackedTime from = 0;
  char events[kDayEventsWidth + 1] = {};
  uint16_t venue[kDayVenueRows] = {};
  char courts[kDayVenueRows][kDayCourtsWidth + 1] = {};
  char names[kDayVenueRows][11] = {};
  char date_text[13] = {};
  bool started = false;  // the defaults are in
};

// The screen on the choices; 1 when the user leaves it (a proposal stored
// or not).
int day_schedule_screen(DayScheduleChoices& choices);

}  // namespace kv

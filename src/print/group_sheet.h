// Round robin group sheets: after the event's title page, each group on a
// sheet of its own with a cross table of every player against every other
// (the games of each set), the group's standings and the matches still to
// be played with their venue, time and date.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "data/group_record.h"
#include "logic/draw_texts.h"
#include "print/draw_sheet.h"

namespace kv {

// Prints the title page and every group of a drawn round robin event
// through the print job in progress: 0, or -1 when the job was stopped.
int print_round_robin_draw(DrawSheets& sheets, std::span<const GroupRecord> groups);

}  // namespace kv

// The web site of a data folder: every page and calendar file of every
// tournament read, as (path, bytes) pairs ready to be written into a site
// tree. Paths are made from numbers and from slugs of ASCII letters and
// digits alone, so a stored text never chooses where a file goes:
//
//   index.html                      the tournaments
//   style.css                       the one style sheet (no script anywhere)
//   t01/index.html                  a tournament: dates, venues, events, links
//   t01/events/03-mens-singles.html an event's draw (03.html leads there)
//   t01/days/index.html             the days of play
//   t01/days/2027-01-03.html        a day's order of play, by venue and court
//   t01/board.html                  today's matches in large type, refreshing
//   t01/players/index.html          the players in name order
//   t01/players/0123.html           a player's events, matches and next matches
//   t01/players/0123.ics            a player's matches as a calendar
//   t01/calendar.ics                every scheduled match as a calendar
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "web/site_data.h"

namespace kv {

struct SiteOptions {
  int64_t now = 0;           // seconds since 1970, UTC: "last updated" and today's date
  int32_t utc_offset = 0;    // seconds east of UTC at `now`
  int refresh_seconds = 30;  // the venue board's refresh
};

struct SiteFile {
  std::string path;
  std::string bytes;
};

// The slug of an event's page: its number (two digits) and its name in
// small ASCII letters and digits joined by '-', at most 40 characters
// ("03-mens-singles").
std::string event_slug(int number, std::string_view name_utf8);

std::vector<SiteFile> build_site(const SiteData& data, const SiteOptions& options);

}  // namespace kv

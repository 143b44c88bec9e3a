// What the pages are made from: the tournaments of a data folder with
// their venues, events and decoded draws, and the names of the players
// they hold, read whole into memory. The reader opens every file
// read-only, as the checker does: it takes no lock, so kv may work on the
// folder meanwhile, and it refuses to read while a change is unfinished
// (a journal lies in the folder).
//
// Of a player only what a draw sheet prints is kept: the names and the
// state. Address, telephone numbers, birth date and ID never leave the
// reader.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/draw.h"
#include "data/event_file.h"
#include "data/tourn_file.h"

namespace kv {

struct SitePlayer {
  int number = 0;
  std::string surname, given, state;  // UTF-8
  int order = 0;                      // place in name order among those read
};

struct SiteVenue {
  int number = 0;
  std::string name, abbrev;  // UTF-8
};

struct SiteEvent {
  EventRecord record;
  DrawData data;  // the draw area as stored
  Draw draw;      // decoded: the draw, or an undrawn event's entries
  bool drawn = false;
  // "Seed 123456789, drawn 2027-01-03 13:05" of the draw (and of its FIC)
  // as the folder's history records it; empty when it keeps none.
  std::string recorded;
  std::string fic_recorded;
};

struct SiteTournament {
  TournamentRecord record;
  std::vector<SiteVenue> venues;  // stored venues, by number
  std::vector<SiteEvent> events;  // by event number
  const SiteVenue* venue(int number) const;
};

struct SiteData {
  std::vector<SiteTournament> tournaments;
  std::unordered_map<int, SitePlayer> players;  // every player the tournaments hold
  uint32_t score_method = 1234;
  const SitePlayer* player(int number) const;
};

enum class ReadFault {
  kNone,
  kNoData,      // the folder holds no TOURN.DTA
  kJournal,     // a change is unfinished (KV.JNL): read again later
  kUnreadable,  // a file could not be read
  kDamaged,     // a file does not hold what its kind must
};

struct ReadOutcome {
  ReadFault fault = ReadFault::kNone;
  std::string why;  // the file and what is wrong with it
  bool ok() const { return fault == ReadFault::kNone; }
};

// Reads the folder: every tournament, or tournament `only` (1..16) alone.
ReadOutcome read_site_data(const std::string& dir, int only, SiteData& out);

}  // namespace kv

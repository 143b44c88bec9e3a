// The matches of a decoded draw, whatever its kind: the knockout nodes of a
// main draw or a FIC, or the matches of round robin groups. Screens that
// schedule, score or list matches find them here by their match number and
// read and write their scheduling fields without knowing the record layout.
// A DrawMatches is a view over a Draw (data/draw.h): it reads the draw's
// nodes and groups and its trees, and set_schedule changes the Draw, which
// the caller encodes to store.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "data/draw.h"
#include "data/event_file.h"

namespace kv {

// Where a match stands in its draw: a node index, or a group index with the
// match's index within the group.
struct MatchPlace {
  int number = 0;  // the match number within the draw (event-wide for groups)
  int round = 0;   // knockout: its round; groups: the group number
  int record = 0;  // node index, or group index
  int slot = -1;   // match index within the group; -1 for a node
  bool operator==(const MatchPlace&) const = default;
};

// The scheduling fields of a match.
struct MatchSchedule {
  int16_t venue = 0;
  uint16_t date = 0;
  uint16_t time = 0;
  uint16_t court = 0;
  bool operator==(const MatchSchedule&) const = default;
  // Venue, date or time still missing.
  bool incomplete() const { return venue == 0 || date == 0 || time == 0; }
};

// One side of a match: a player with a partner, a place waiting for the
// loser of a match (player 0x8000 + m), or nothing yet.
struct MatchSide {
  int16_t player = 0;
  int16_t partner = 0;
};

class DrawMatches {
 public:
  // The main draw of the event (fic false) or its FIC. draw must outlive
  // this and is changed by set_schedule. Check ok() before use: a draw
  // with no records (one that did not decode) has no matches.
  DrawMatches(const EventRecord& event, Draw& draw, bool fic);

  bool ok() const { return ok_; }
  bool groups() const { return groups_; }
  bool fic() const { return fic_; }
  // The highest match number the event record allows.
  int match_count() const { return match_count_; }
  const Draw& draw() const { return *draw_; }

  // Every match, in the order of the stored records.
  const std::vector<MatchPlace>& matches() const { return places_; }
  std::optional<MatchPlace> find(int number) const;

  MatchSchedule schedule(const MatchPlace& p) const;
  void set_schedule(const MatchPlace& p, const MatchSchedule& s);
  // A result is recorded for the match.
  bool played(const MatchPlace& p) const;
  // The two sides that meet in the match.
  MatchSide side(const MatchPlace& p, int which) const;

 private:
  const std::vector<DrawNode>& nodes() const { return fic_ ? draw_->fic : draw_->main; }
  std::vector<DrawNode>& nodes() { return fic_ ? draw_->fic : draw_->main; }

  Draw* draw_ = nullptr;
  bool fic_ = false;
  bool ok_ = false;
  bool groups_ = false;
  int match_count_ = 0;
  std::vector<MatchPlace> places_;
};

}  // namespace kv

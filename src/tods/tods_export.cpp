/*
 * Turns one stored tournament into a TODS document. Exporter.run opens the tournament's files and
 * builds the events first, because that step collects the players, pairs and courts which the
 * participant and venue lists are made from. A draw comes out as groups, as sections, or as one
 * tree with or without a feed-in consolation; the knockout forms share tree_structure, which reads
 * Tree views of the decoded node arrays. Ids are built from stored numbers, so a matchUp can name
 * another before that one is written. One Exporter serves one export, since its sets are never
 * cleared.
 */
#include "tods/tods_export.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "config/settings.h"
#include "data/draw.h"
#include "data/event_file.h"
#include "data/match_result.h"
#include "data/player_file.h"
#include "data/section_list.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "logic/draw_matches.h"
#include "logic/scoring.h"
#include "tods/tods_common.h"

namespace kv {

namespace {

// Indexed by section in the order of section_list, so the first name goes to the main section. A
// section past the eighth gets a plain numbered name instead.
constexpr const char* kCompassNames[] = {"East", "North East", "North", "North West",
                                         "West", "South West", "South", "South East"};

// Padded to five digits: player 42 gives kv-p00042. Entries, seeds, draw positions and the
// participant list all build the id here, which makes their references agree.
std::string player_id(int n) {
  return tods_id("kv-p%05d", n);
}
// The order of the two players is part of the id: 42 and 107 give kv-p00042-00107, and the reverse
// order gives another id. Callers pass player and partner as the entry record holds them.
std::string pair_id(int a, int b) {
  return tods_id("kv-p%05d-%05d", a, b);
}
// A partner above 0 makes the entry a pair; the event type is not asked.
std::string entry_participant(const EntryRecord& e) {
  return e.partner > 0 ? pair_id(e.player, e.partner) : player_id(e.player);
}

// The score of a stored result seen from side 1; winner 0 or 1.
Json score_of(const MatchResult& r, int winner) {
  // The result holds each set as games of the match winner and of the loser, so they are turned
  // back into sides here. With winner 1 and a stored set of 6-4, side 1 gets 4, side 2 gets 6,
  // winningSide is 2 and the two strings read 4-6 and 6-4.
  Json sets = Json::array();
  std::string text[2];
  for (int s = 0; s < kResultSets; ++s) {
    const int w = result_winner_games(r, s);
    const int l = result_loser_games(r, s);
    // The first set without games and without a forfeit mark ends the result. A forfeited set at
    // 0-0 is still written.
    if (w == 0 && l == 0 && !result_forfeit(r, s)) break;
    const int one = winner == 0 ? w : l;
    const int two = winner == 0 ? l : w;
    Json set = {{"setNumber", s + 1}, {"side1Score", one}, {"side2Score", two}};
    // A forfeited or level set names no winner. A set that the match winner lost goes to the other
    // side: with winner 1 and stored games 3-6, 2 - winner gives side 1.
    if (!result_forfeit(r, s) && w != l) set["winningSide"] = w > l ? winner + 1 : 2 - winner;
    sets.push_back(std::move(set));
    for (int k = 0; k < 2; ++k) {
      if (!text[k].empty()) text[k] += ' ';
      text[k] += std::to_string(k == 0 ? one : two) + "-" + std::to_string(k == 0 ? two : one);
    }
  }
  Json score = Json::object();
  score["sets"] = std::move(sets);
  score["scoreStringSide1"] = std::move(text[0]);
  score["scoreStringSide2"] = std::move(text[1]);
  return score;
}

// The walk-over is tested first, so it wins over a forfeit mark. A forfeit mark on any one set
// makes the whole match RETIRED.
const char* status_of(const MatchResult& r) {
  if (result_walk_over(r)) return "WALKOVER";
  for (int s = 0; s < kResultSets; ++s)
    if (result_forfeit(r, s)) return "RETIRED";
  return "COMPLETED";
}

// Holds the state of one export. The sets and maps at its end are filled while events are built
// and read by participants and venues, so the calls in run must keep their order. The document
// belongs to the caller and must outlive the object.
class Exporter {
 public:
  Exporter(int t, Json& doc) : t_(t), doc_(doc) {}

  // An unknown tournament number fails before the document is touched. A later failure in an event
  // leaves it partly filled, so it is complete only after true.
  bool run(std::string& failure) {
    const std::optional<TournamentRecord> rec = tourn_get(t_);
    if (!rec) {
      failure = "there is no tournament " + std::to_string(t_);
      return false;
    }
    // event_get and venue_get take no tournament number, so they depend on the tournament being
    // made current and its files being opened here first.
    if (!tourn_make_current(*rec) || !venue_open(t_) || !event_load_all()) {
      failure = "the files of tournament " + std::to_string(t_) + " cannot be read";
      return false;
    }
    tr_ = *rec;
    doc_ = Json::object();
    doc_["tournamentId"] = tods_id("kv-t%02d", t_);
    doc_["tournamentName"] = field_text(tr_.title);
    // A stored 0 stands for no date or no age limit; the key is then left out instead of being
    // written as 0.
    if (tr_.start_date != 0) doc_["startDate"] = iso_date(tr_.start_date);
    if (tr_.end_date != 0) doc_["endDate"] = iso_date(tr_.end_date);
    Json kvt = {{"state", field_text(tr_.state)}, {"pointsCategory", tr_.group}};
    if (tr_.age_date != 0) kvt["ageDate"] = iso_date(tr_.age_date);
    if (tr_.min_age != 0) kvt["minAge"] = tr_.min_age;
    if (tr_.max_age != 0) kvt["maxAge"] = tr_.max_age;
    doc_["extensions"] = Json::array({{{"name", kTournamentExtension}, {"value", kvt}}});
    // The events are kept in a local array until the lists they feed are written. Calling
    // participants or venues before this loop would give no participants and no courts.
    Json events = Json::array();
    for (int n = 1; n <= kEventCount; ++n) {
      // A number outside the event set, or one whose record cannot be got, is passed over. A drawn
      // event whose draw cannot be read stops the export.
      if (!set_test(tr_.event_set, n)) continue;
      EventRecord e;
      e.number = static_cast<int16_t>(n);
      if (!event_get(e)) continue;
      Json ev;
      if (!event(e, ev, failure)) return false;
      events.push_back(std::move(ev));
    }
    doc_["participants"] = participants();
    doc_["venues"] = venues();
    doc_["events"] = std::move(events);
    return true;
  }

 private:
  // ------------------------------------------------------------ participants

  void note_entry(const EntryRecord& e) {
    // Being sets, players_ and pairs_ hold someone who enters several events once, and give the
    // participants in ascending order of number.
    if (e.player > 0) players_.insert(e.player);
    if (e.partner > 0) {
      players_.insert(e.partner);
      pairs_.insert({e.player, e.partner});
    }
  }

  Json participants() {
    Json out = Json::array();
    // The individuals must come before the pairs: this loop fills names_, from which the pair loop
    // makes names of the form surname/surname. A number without a player record gets no
    // participant.
    for (const int n : players_) {
      const PlayerRecord* p = player_get(n);
      if (p == nullptr) continue;
      const std::string sname = field_text(p->sname);
      const std::string gname = field_text(p->gname);
      Json person = {{"personId", tods_id("kv-person-%05d", n)},
                     {"standardFamilyName", sname},
                     {"standardGivenName", gname}};
      // Any other stored letter leaves the key out.
      if (p->sex[0] == 'M' || p->sex[0] == 'F')
        person["sex"] = p->sex[0] == 'M' ? "MALE" : "FEMALE";
      if (p->born != 0) person["birthDate"] = iso_date(p->born);
      if (p->player_id != 0) person["tennisId"] = std::to_string(p->player_id);
      Json address = Json::object();
      // Empty parts are dropped one by one, and an address with no part left is dropped whole.
      const std::pair<const char*, std::string> lines[] = {{"addressLine1", field_text(p->addr1)},
                                                           {"addressLine2", field_text(p->addr2)},
                                                           {"addressLine3", field_text(p->addr3)},
                                                           {"state", field_text(p->state)}};
      for (const auto& [key, value] : lines)
        if (!value.empty()) address[key] = value;
      if (p->pcode != 0) address["postalCode"] = tods_id("%04d", p->pcode);
      if (!address.empty()) person["addresses"] = Json::array({address});
      Json contacts = Json::array();
      // A contact is written only when its telephone is filled; a name alone is not enough.
      if (p->phone_ah[0] != 0)
        contacts.push_back(
            {{"name", field_text(p->contact1)}, {"telephone", field_text(p->phone_ah)}});
      if (p->phone_bh[0] != 0)
        contacts.push_back(
            {{"name", field_text(p->contact2)}, {"telephone", field_text(p->phone_bh)}});
      if (!contacts.empty()) person["contacts"] = std::move(contacts);
      out.push_back({{"participantId", player_id(n)},
                     {"participantType", "INDIVIDUAL"},
                     {"participantRole", "COMPETITOR"},
                     {"participantName", gname.empty() ? sname : gname + " " + sname},
                     {"person", std::move(person)}});
      names_[n] = sname;
    }
    for (const auto& [a, b] : pairs_) {
      out.push_back({{"participantId", pair_id(a, b)},
                     {"participantType", "PAIR"},
                     {"participantRole", "COMPETITOR"},
                     {"participantName", names_[a] + "/" + names_[b]},
                     {"individualParticipantIds", Json::array({player_id(a), player_id(b)})}});
    }
    return out;
  }

  // ------------------------------------------------------------ venues

  Json venues() {
    Json out = Json::array();
    for (int v = 1; v <= kVenueCount; ++v) {
      VenueRecord r;
      r.number = static_cast<int16_t>(v);
      // Any answer other than v is taken as an unused venue number.
      if (venue_get(r) != v) continue;
      const std::string id = tods_id("kv-t%02d-v%02d", t_, v);
      Json courts = Json::array();
      // Only courts on which a match was scheduled are known, because time_items is what fills
      // courts_. A venue without matches still comes out, with an empty courts array.
      for (const int c : courts_[v])
        courts.push_back({{"courtId", tods_id("kv-t%02d-v%02d-c%02d", t_, v, c)},
                          {"courtName", "Court " + std::to_string(c)}});
      Json venue = {{"venueId", id},
                    {"venueName", field_text(r.name)},
                    {"venueAbbreviation", field_text(r.abbrev)},
                    {"courts", std::move(courts)}};
      Json address = Json::object();
      const std::pair<const char*, std::string> lines[] = {{"addressLine1", field_text(r.address1)},
                                                           {"addressLine2", field_text(r.address2)},
                                                           {"city", field_text(r.location)}};
      for (const auto& [key, value] : lines)
        if (!value.empty()) address[key] = value;
      if (!address.empty()) venue["addresses"] = Json::array({address});
      // contact1 goes out as the telephone and contact2 as the name; the importer reads them back
      // the same way round.
      if (r.contact1[0] != 0 || r.contact2[0] != 0) {
        Json contact = Json::object();
        if (r.contact1[0] != 0) contact["telephone"] = field_text(r.contact1);
        if (r.contact2[0] != 0) contact["name"] = field_text(r.contact2);
        venue["contacts"] = Json::array({contact});
      }
      out.push_back(std::move(venue));
    }
    return out;
  }

  // ------------------------------------------------------------ matches

  Json time_items(const MatchSchedule& s) {
    // Builds a match's schedule and, as a side effect, notes its court in courts_ for venues. Date
    // and time stand alone, but a court is written only with a valid venue, because the court id
    // contains the venue number.
    Json items = Json::array();
    if (s.date != 0 && s.date != kUnknownValue)
      items.push_back({{"itemType", kItemDate}, {"itemValue", iso_date(s.date)}});
    if (s.time != 0 && s.time != kUnknownValue)
      items.push_back({{"itemType", kItemTime}, {"itemValue", hh_mm(s.time)}});
    if (s.venue > 0 && s.venue <= kVenueCount) {
      items.push_back(
          {{"itemType", kItemVenue}, {"itemValue", tods_id("kv-t%02d-v%02d", t_, s.venue)}});
      // Court ids have two digits, and the importer takes 1 to 99 from them, so a larger number is
      // not written.
      if (s.court > 0 && s.court < 100) {
        courts_[s.venue].insert(s.court);
        items.push_back({{"itemType", kItemCourt},
                         {"itemValue", tods_id("kv-t%02d-v%02d-c%02d", t_, s.venue, s.court)}});
      }
    }
    return items;
  }

  void add_result(Json& mu, const MatchResult& r, int winner) {
    // A winner of 0 or 1 becomes side 1 or 2. A walk-over carries no score, and the importer asks
    // for none with that status.
    mu["matchUpStatus"] = status_of(r);
    mu["winningSide"] = winner + 1;
    if (!result_walk_over(r)) mu["score"] = score_of(r, winner);
  }

  // One knockout tree: the main draw, a section, or the FIC (feed_in: its
  // places are only the nodes that take an entry, with no byes).
  struct Tree {
    std::span<const DrawNode> nodes;  // the whole array the tree lies in
    // Offset of the root in nodes. The sums for children (2x + 1, 2x + 2) and parent ((x - 1) / 2)
    // hold for local indexes only, so first is added at the moment of access.
    int first = 0;
    // A full tree of L lines has 2L - 1 nodes: 8 lines give 15 nodes with the leaves at 7 to 14,
    // and (15 + 1) / 2 gives the 8 back.
    int size = 0;
    bool feed_in = false;
    std::string structure_id;
    std::string match_prefix;  // "kv-t01-e02-m" or "-f"
    std::string bye_prefix;
  };

  // Draw positions of a tree's places, by local node.
  static std::map<int, int> positions(const Tree& t, const std::vector<int>& entries) {
    std::map<int, int> dp;
    const int lines = (t.size + 1) / 2;
    if (!t.feed_in) {
      for (const int x : entries) dp[x] = first_line(x, lines);
      return dp;
    }
    std::vector<std::pair<int, int>> order;
    for (const int x : entries) order.push_back({first_line(x, lines), x});
    std::sort(order.begin(), order.end());
    for (size_t k = 0; k < order.size(); ++k) dp[order[k].second] = static_cast<int>(k) + 1;
    return dp;
  }

  // Works in three passes: places and seeds, then the draw position that came through each node,
  // then the matchUps. loser_target is keyed by the index in the whole node array, not by the
  // local node, so the sections of one draw can share a map.
  Json tree_structure(const Tree& t, const std::map<int, std::string>& loser_target,
                      const std::string& name, const char* stage, int sequence, bool seeds) {
    const int lines = (t.size + 1) / 2;
    const auto node = [&](int x) -> const DrawNode& { return t.nodes[size_t(t.first + x)]; };
    std::vector<int> entries;
    // A node without a match but with a player value is a place. A value below 0 still counts and
    // is written as a drawPosition without a participantId.
    for (int x = 0; x < t.size; ++x)
      if (node(x).match == 0 && node(x).player != 0) entries.push_back(x);
    const std::map<int, int> dp = positions(t, entries);
    std::set<int> taken;
    Json assignments = Json::array();
    Json seed_assignments = Json::array();
    for (const auto& [x, p] : dp) {
      Json a = {{"drawPosition", p}};
      const DrawNode& n = node(x);
      if (n.player > 0) {
        const EntryRecord e{n.player, n.partner, n.seed};
        a["participantId"] = entry_participant(e);
        if (seeds && n.seed > 0)
          seed_assignments.push_back({{"seedNumber", n.seed},
                                      {"seedValue", std::to_string(n.seed)},
                                      {"participantId", entry_participant(e)}});
      }
      assignments.push_back(std::move(a));
      taken.insert(p);
    }
    // Lines that no entry stands for become byes, so positions 1 to lines are all present. Feed-in
    // positions are numbered without gaps and need none.
    if (!t.feed_in)
      for (int p = 1; p <= lines; ++p)
        if (!taken.count(p)) assignments.push_back({{"drawPosition", p}, {"bye", true}});
    std::sort(assignments.begin(), assignments.end(), [](const Json& a, const Json& b) {
      return a["drawPosition"].get<int>() < b["drawPosition"].get<int>();
    });

    // The draw position that came through node x, or 0 while none has.
    std::vector<int> through(size_t(t.size), 0);
    // Children have higher indexes than their parent, so counting down settles both before the
    // parent is reached. A played match passes on the position of the child marked as won; an
    // unplayed one stays 0.
    for (int x = t.size - 1; x >= 0; --x) {
      const DrawNode& n = node(x);
      const auto at = dp.find(x);
      if (at != dp.end()) {
        through[size_t(x)] = at->second;
      } else if (2 * x + 2 < t.size && n.match != 0) {
        if (n.state & kNodePlayed)
          through[size_t(x)] =
              through[size_t((node(2 * x + 2).state & kNodeWon) ? 2 * x + 2 : 2 * x + 1)];
      } else if (!t.feed_in) {
        through[size_t(x)] = first_line(x, lines);  // a bye's place
      }
    }
    Json match_ups = Json::array();
    const int depth = tree_depth(lines);
    // The inner nodes are 0 to lines - 2. With 8 lines the depth is 3, so node 0 is round 3,
    // position 1, and node 4 on level 2 is round 1, position 4 - 3 + 1 = 2.
    for (int x = 0; x < lines - 1; ++x) {
      const DrawNode& n = node(x);
      if (n.match == 0 && t.feed_in) continue;
      const int level = node_level(x);
      // A feed-in structure numbers only the matches of a round, as the
      // factory does; every other tree each node of the round, byes too.
      int position = x - ((1 << level) - 1) + 1;
      if (t.feed_in) {
        position = 0;
        for (int y = (1 << level) - 1; y <= x; ++y) position += node(y).match != 0;
      }
      Json mu = {
          {"matchUpId", id_at(t, x)}, {"roundNumber", depth - level}, {"roundPosition", position}};
      // The left child goes first, so the first position belongs to side 1, in step with the
      // winner passed to add_result. A side not yet known is left out, which gives one position or
      // none.
      Json sides = Json::array();
      for (const int c : {2 * x + 1, 2 * x + 2})
        if (through[size_t(c)] != 0) sides.push_back(through[size_t(c)]);
      mu["drawPositions"] = std::move(sides);
      if (n.match == 0) {
        mu["matchUpStatus"] = "BYE";
      } else if (n.state & kNodePlayed) {
        add_result(mu, n.result, (node(2 * x + 2).state & kNodeWon) ? 1 : 0);
      } else {
        mu["matchUpStatus"] = "TO_BE_PLAYED";
      }
      // A bye has neither a schedule nor a loser to send on.
      if (n.match != 0) {
        Json items = time_items({n.venue, n.date, n.time, n.court});
        if (!items.empty()) mu["timeItems"] = std::move(items);
        const auto lt = loser_target.find(t.first + x);
        if (lt != loser_target.end()) mu["loserMatchUpId"] = lt->second;
      }
      if (x > 0) mu["winnerMatchUpId"] = id_at(t, (x - 1) / 2);
      mu["matchUpType"] = doubles_ ? "DOUBLES" : "SINGLES";
      match_ups.push_back(std::move(mu));
    }
    Json s = {{"structureId", t.structure_id},
              {"structureName", name},
              {"stage", stage},
              {"stageSequence", sequence},
              {"finishingPosition", "ROUND_OUTCOME"},
              {"matchUpType", doubles_ ? "DOUBLES" : "SINGLES"},
              {"positionAssignments", std::move(assignments)},
              {"matchUps", std::move(match_ups)}};
    if (seeds) s["seedAssignments"] = std::move(seed_assignments);
    return s;
  }

  // A match is named by its own number under the tree's prefix, so another tree can name it
  // without knowing its node. A node without a match is named by its local index.
  std::string id_at(const Tree& t, int x) const {
    const DrawNode& n = t.nodes[size_t(t.first + x)];
    if (n.match != 0) return t.match_prefix + std::to_string(n.match);
    return t.bye_prefix + std::to_string(x);
  }

  // The matchUp that takes the loser placed at local node x of tree t: the
  // first-round matchUp of its place (a feed-in tree: the parent match).
  std::string receiving(const Tree& t, int x) const {
    const int lines = (t.size + 1) / 2;
    if (t.feed_in) return x > 0 ? id_at(t, (x - 1) / 2) : id_at(t, 0);
    // Goes from the place down to its first leaf and then up one step. With 8 lines and x = 4 the
    // first line is 3, the leaf is 7 + 3 - 1 = 9 and the match is node 4; with x = 1 the leaf is 7
    // and the match is node 3.
    const int leaf = lines - 1 + first_line(x, lines) - 1;
    return id_at(t, (leaf - 1) / 2);
  }

  // ------------------------------------------------------------ events

  bool event(const EventRecord& e, Json& out, std::string& failure) {
    // Set before the draw is built, since draw, tree_structure and groups read it for matchUpType.
    doubles_ = e.type[0] == 'D';
    const std::string eid = tods_id("kv-t%02d-e%02d", t_, e.number);
    out = {{"eventId", eid},
           {"eventName", field_text(e.name1)},
           {"eventType", doubles_ ? "DOUBLES" : "SINGLES"}};
    const char sex = e.sex[0];
    out["gender"] = sex == 'M' ? "MALE" : sex == 'F' ? "FEMALE" : sex == 'X' ? "MIXED" : "ANY";
    if (e.abbrev[0] != 0) out["eventAbbreviation"] = field_text(e.abbrev);
    Json category = {{"categoryName", field_text(e.name2)}};
    if (e.max_age != 0) category["ageMax"] = e.max_age;
    if (e.min_age != 0) category["ageMin"] = e.min_age;
    out["category"] = std::move(category);
    // A stored 0 stands for the full capacity. The importer turns a limit of kMaxEntries or more
    // back into 0.
    out["entryProfile"] = {{"entriesLimit", e.max_entries == 0 ? kMaxEntries : e.max_entries}};

    Draw m;
    const bool drawn = event_is_drawn(e);
    if (drawn ? !event_read_draw(e, m) : false) {
      failure = "the draw of event " + std::to_string(e.number) + " cannot be read";
      return false;
    }
    std::vector<EntryRecord> entries;
    // Once an event is drawn its entries are collected from the draw; before that they are decoded
    // from the stored entry list.
    if (drawn) {
      entries = draw_entries(m, kMaxEntries);
    } else {
      DrawData d;
      if (e.main_count > 0 && event_load_draw(e, d) && draw_decode_entries(e, d, m))
        entries = m.entries;
    }
    Json list = Json::array();
    for (const EntryRecord& en : entries) {
      if (en.player <= 0) continue;
      note_entry(en);
      Json j = {{"participantId", entry_participant(en)},
                {"entryStatus", "DIRECT_ACCEPTANCE"},
                {"entryStage", "MAIN"}};
      // An undrawn event has no seedAssignments to carry a seed, so the seed travels as an
      // extension of the entry.
      if (!drawn && en.seed > 0)
        j["extensions"] = Json::array({{{"name", kSeedExtension}, {"value", en.seed}}});
      list.push_back(std::move(j));
    }
    // The draw definition takes its own copy of the entry list, so it must be built before the
    // list is moved into the event.
    if (drawn) {
      Json draws = Json::array();
      draws.push_back(draw(e, m, eid, list));
      out["drawDefinitions"] = std::move(draws);
    }
    out["entries"] = std::move(list);
    return true;
  }

  Json draw(const EventRecord& e, const Draw& m, const std::string& eid, const Json& entries) {
    const DrawKind kind = static_cast<DrawKind>(e.draw_kind);
    const std::string did = eid + "-d";
    Json kv = {{"kind", kKindNames[e.draw_kind]}, {"drawSize", e.draw_size}, {"seeds", e.seeds}};
    Json d = {{"drawId", did},
              {"drawName", field_text(e.name1) + " " + field_text(e.name2)},
              {"matchUpType", doubles_ ? "DOUBLES" : "SINGLES"},
              {"entries", entries}};
    Json structures = Json::array();
    Json links = Json::array();
    // Many matches of one round send their losers to the same structure and round; the set keeps
    // one link for each such combination.
    std::set<std::tuple<std::string, int, std::string, int>> link_set;
    const char* type = "SINGLE_ELIMINATION";
    if (m.groups) {
      type = "ROUND_ROBIN";
      kv["groupSize"] = e.group_size;
      structures.push_back(groups(e, m, eid));
    } else if (m.sections) {
      type = kind == DrawKind::kCompass ? "COMPASS" : "OTHER";
      const std::vector<SectionInfo> list = section_list(m.main);
      std::vector<Tree> trees;
      std::vector<int> depth(list.size(), 1);
      for (const SectionInfo& s : list) {
        Tree t{m.main,
               s.first,
               s.nodes,
               false,
               tods_id("%s-s%d", eid.c_str(), s.number),
               eid + "-m",
               tods_id("%s-s%d-b", eid.c_str(), s.number)};
        trees.push_back(t);
        // Needs a parent to stand before its sections in the list, because its depth must be
        // settled when a child adds 1 to it. A section without a parent keeps depth 1.
        if (s.parent > 0) depth[s.number - 1] = depth[size_t(s.parent - 1)] + 1;
      }
      // Which section a node lies in.
      const auto section_of = [&](int index) {
        // Needs the sections in ascending order of first: searching from the end, the first hit is
        // the section that holds the index.
        for (size_t k = list.size(); k-- > 0;)
          if (index >= list[k].first) return static_cast<int>(k);
        return 0;
      };
      std::map<int, std::string> targets;
      for (size_t k = 0; k < list.size(); ++k) {
        const Tree& t = trees[k];
        for (int x = 0; x < t.size; ++x) {
          const DrawNode& n = m.main[size_t(t.first + x)];
          if (n.match == 0 || n.link <= 0 || n.link >= static_cast<int>(m.main.size())) continue;
          const int ts = section_of(n.link);
          const Tree& tt = trees[size_t(ts)];
          // The loser's place may lie above the leaves of the target section. receiving names the
          // first-round matchUp under it, which is why the link's target round is 1.
          targets[t.first + x] = receiving(tt, n.link - tt.first);
          const int src_round = tree_depth((t.size + 1) / 2) - node_level(x);
          link_set.insert({t.structure_id, src_round, tt.structure_id, 1});
        }
      }
      for (size_t k = 0; k < list.size(); ++k) {
        const std::string name = kind == DrawKind::kCompass && k < std::size(kCompassNames)
                                     ? kCompassNames[k]
                                     : "Section " + std::to_string(k + 1);
        structures.push_back(tree_structure(trees[k], targets, name,
                                            k == 0 ? "MAIN" : "CONSOLATION", depth[k], k == 0));
      }
      if (kind == DrawKind::kKel) kv["sections"] = static_cast<int>(list.size());
    } else {
      Tree main{m.main,       0, static_cast<int>(m.main.size()), false, eid + "-s1", eid + "-m",
                eid + "-s1-b"};
      std::map<int, std::string> targets;
      if (!m.fic.empty()) {
        type = "FEED_IN_CHAMPIONSHIP_TO_R16";
        // The consolation has its own node array and match numbers, so its ids use -f where the
        // main draw uses -m. The bye prefix can be empty because tree_structure writes no matchUp
        // for a feed-in node without a match.
        Tree fic{m.fic, 0, static_cast<int>(m.fic.size()), true, eid + "-f1", eid + "-f", ""};
        const int main_depth = tree_depth((main.size + 1) / 2);
        const int fic_depth = tree_depth((fic.size + 1) / 2);
        for (int x = 0; x < main.size; ++x) {
          const DrawNode& n = m.main[size_t(x)];
          if (n.match == 0 || n.link <= 0 || n.link >= fic.size) continue;
          targets[x] = receiving(fic, n.link);
          // The link names a place in the consolation, and the match played from it is the parent
          // node. Losers of different main rounds may come in at different rounds, so the target
          // round is worked out from the parent's level.
          const int parent = (n.link - 1) / 2;
          link_set.insert({main.structure_id, main_depth - node_level(x), fic.structure_id,
                           fic_depth - node_level(parent)});
        }
        std::string name = field_text(e.fic_name1);
        if (name.empty()) name = "Consolation";
        structures.push_back(tree_structure(main, targets, "Main", "MAIN", 1, true));
        structures.push_back(tree_structure(fic, {}, name, "CONSOLATION", 2, false));
        kv["fic"] = true;
      } else {
        structures.push_back(tree_structure(main, targets, "Main", "MAIN", 1, true));
      }
    }
    for (const auto& [src, sr, tgt, tround] : link_set)
      links.push_back(
          {{"linkType", "LOSER"},
           {"source", {{"structureId", src}, {"roundNumber", sr}}},
           {"target",
            {{"structureId", tgt}, {"roundNumber", tround}, {"feedProfile", "TOP_DOWN"}}}});
    d["drawType"] = type;
    d["structures"] = std::move(structures);
    d["links"] = std::move(links);
    d["extensions"] = Json::array({{{"name", kDrawExtension}, {"value", std::move(kv)}}});
    return d;
  }

  Json groups(const EventRecord& e, const Draw& m, const std::string& eid) {
    Json items = Json::array();
    Json seeds = Json::array();
    const uint32_t method = settings().score_method;
    // Draw positions run on through the groups: after a first group of four, slot 1 of the second
    // group is position 5. Assignments and matchUps must add the same offset.
    int offset = 0;
    for (const GroupRecord& g : m.group) {
      const int players = group_player_count(g);
      std::vector<StandingRow> rows;
      const int played =
          standings(rows, g, method, [](int a, int b) { return player_order(a, b) < 0; });
      std::map<int, int> order;  // slot -> finishing place
      // Places are given only once the group has a played match, and then only to rows that have
      // played one.
      if (played > 0)
        for (size_t k = 0; k < rows.size(); ++k)
          if (rows[k].matches_played > 0) order[rows[k].slot] = static_cast<int>(k) + 1;
      Json assignments = Json::array();
      for (int s = 1; s <= players; ++s) {
        const EntryRecord& en = g.slots[size_t(s - 1)];
        Json a = {{"drawPosition", offset + s}};
        if (en.player > 0) {
          a["participantId"] = entry_participant(en);
          if (en.seed > 0)
            seeds.push_back({{"seedNumber", en.seed},
                             {"seedValue", std::to_string(en.seed)},
                             {"participantId", entry_participant(en)}});
        }
        const auto at = order.find(s);
        if (at != order.end())
          a["extensions"] =
              Json::array({{{"name", "tally"}, {"value", {{"groupOrder", at->second}}}}});
        assignments.push_back(std::move(a));
      }
      Json match_ups = Json::array();
      // A round is taken as players / 2 matches in a row: with four players, index 3 gives round 3
      // / 2 + 1 = 2 and position 3 % 2 + 1 = 2. The floor of 1 keeps the division defined for a
      // group of one.
      const int per_round = std::max(players / 2, 1);
      for (int k = 0; k < group_match_count(g); ++k) {
        const MatchRecord& r = g.match[size_t(k)];
        Json mu = {{"matchUpId", tods_id("%s-m%d", eid.c_str(), r.event_match)},
                   {"roundNumber", k / per_round + 1},
                   {"roundPosition", k % per_round + 1},
                   {"drawPositions", Json::array({offset + r.slot_a, offset + r.slot_b})},
                   {"matchUpType", doubles_ ? "DOUBLES" : "SINGLES"}};
        // Both the played flag and a winner are needed. winner holds a slot number, not a side, so
        // it is compared with slot_b to find side 2.
        if ((r.flags & kMatchPlayed) && r.winner != 0)
          add_result(mu, r.result, r.winner == r.slot_b ? 1 : 0);
        else
          mu["matchUpStatus"] = "TO_BE_PLAYED";
        Json items_t = time_items({r.venue, r.day, r.time, r.court});
        if (!items_t.empty()) mu["timeItems"] = std::move(items_t);
        match_ups.push_back(std::move(mu));
      }
      items.push_back({{"structureId", tods_id("%s-g%d", eid.c_str(), g.number)},
                       {"structureName", "Group " + std::to_string(g.number)},
                       {"structureType", "ITEM"},
                       {"finishingPosition", "WIN_RATIO"},
                       {"positionAssignments", std::move(assignments)},
                       {"matchUps", std::move(match_ups)}});
      offset += players;
    }
    (void)e;
    return {{"structureId", eid + "-s1"},
            {"structureName", "Groups"},
            {"structureType", "CONTAINER"},
            {"stage", "MAIN"},
            {"stageSequence", 1},
            {"finishingPosition", "WIN_RATIO"},
            {"matchUpType", doubles_ ? "DOUBLES" : "SINGLES"},
            {"seedAssignments", std::move(seeds)},
            {"structures", std::move(items)}};
  }

  int t_;
  Json& doc_;
  TournamentRecord tr_;
  bool doubles_ = false;
  std::set<int> players_;
  std::set<std::pair<int, int>> pairs_;
  std::map<int, std::string> names_;
  // Venue number to the courts seen there, filled by time_items for knockout and group matches
  // alike.
  std::map<int, std::set<int>> courts_;
};

}  // namespace

bool tods_export(int t, Json& doc, std::string& failure) {
  return Exporter(t, doc).run(failure);
}

std::string tods_text(const Json& doc) {
  // With the replace handler, stored text that is not valid UTF-8 comes out with replacement
  // characters; the default handler would throw.
  return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace kv

/*
 * Reads a TODS document and makes one new tournament of it. Importer.run goes through phases in a
 * fixed order: parse the text, turn it into plan structs while Reader collects problems, look the
 * players up in the register, and only then write everything inside one DataChange. A problem
 * stops the import; a draw that kv cannot hold is reported as left out instead. For a draw, kv's
 * own layout code builds the tree from the planned places, and results then enters the file's
 * results and schedule into it.
 */
#include "tods/tods_import.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "data/app_error.h"
#include "data/change.h"
#include "data/describe.h"
#include "data/draw.h"
#include "data/event_file.h"
#include "data/match_counts.h"
#include "data/match_result.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "logic/draw_matches.h"
#include "logic/fic.h"
#include "logic/knockout.h"
#include "logic/masters.h"
#include "logic/progression.h"
#include "logic/round_robin.h"
#include "logic/sections.h"
#include "tods/tods_common.h"

namespace kv {

namespace {

// ------------------------------------------------------------ reading

// Typed access to a document that records what is wrong, by pointer.
class Reader {
 public:
  // Holds a reference to the report's own list, so ok() also counts problems that were put there
  // directly.
  explicit Reader(std::vector<TodsProblem>& problems) : problems_(problems) {}

  void fail(const std::string& at, const std::string& why) {
    // Problems past the two hundredth are dropped. The list is not empty by then, so ok() still
    // answers false.
    if (problems_.size() < 200) problems_.push_back({at, why});
  }
  bool ok() const { return problems_.empty(); }

  // A null answer means either an absent key or a value of the wrong type; only the problem list
  // tells them apart. Callers carry on after it, so one run can report many problems.
  const JsonValue* object(const JsonValue& parent, const std::string& at, const char* key,
                          bool required) {
    const JsonValue* it = parent.find(key);
    if (it == nullptr) {
      if (required) fail(at, std::string("\"") + key + "\" is missing");
      return nullptr;
    }
    if (!it->is_object()) {
      fail(pointer_join(at, key), "must be an object");
      return nullptr;
    }
    return it;
  }
  const JsonValue* array(const JsonValue& parent, const std::string& at, const char* key) {
    const JsonValue* it = parent.find(key);
    if (it == nullptr) return nullptr;
    if (!it->is_array()) {
      fail(pointer_join(at, key), "must be an array");
      return nullptr;
    }
    return it;
  }
  // An explicit JSON null counts as a wrong type here, while number treats it as absent.
  std::optional<std::string> text(const JsonValue& parent, const std::string& at, const char* key,
                                  bool required) {
    const JsonValue* it = parent.find(key);
    if (it == nullptr) {
      if (required) fail(at, std::string("\"") + key + "\" is missing");
      return std::nullopt;
    }
    if (!it->is_string()) {
      fail(pointer_join(at, key), "must be a string");
      return std::nullopt;
    }
    return std::string(it->text());
  }
  // A text that may be missing (then def); another type is a problem.
  std::string text_or(const JsonValue& parent, const std::string& at, const char* key,
                      const std::string& def) {
    return text(parent, at, key, false).value_or(def);
  }
  // A true or false that may be missing (then false).
  bool flag(const JsonValue& parent, const std::string& at, const char* key) {
    const JsonValue* it = parent.find(key);
    if (it == nullptr) return false;
    if (!it->is_boolean()) {
      fail(pointer_join(at, key), "must be true or false");
      return false;
    }
    return it->boolean();
  }
  // A whole number lo..hi.
  std::optional<int> number(const JsonValue& parent, const std::string& at, const char* key, int lo,
                            int hi, bool required) {
    const JsonValue* it = parent.find(key);
    if (it == nullptr || it->is_null()) {
      if (required) fail(at, std::string("\"") + key + "\" is missing");
      return std::nullopt;
    }
    if (!it->is_number()) {
      fail(pointer_join(at, key), "must be a number");
      return std::nullopt;
    }
    const std::optional<int> v = whole_number(*it, lo, hi);
    if (!v)
      fail(pointer_join(at, key),
           "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v;
  }

 private:
  std::vector<TodsProblem>& problems_;
};

// The number after `marker` at the end of a kv id ("kv-t01-v03" -> 3 for
// "-v"), or 0.
int kv_id_number(const std::string& id, const char* marker) {
  // Uses the last occurrence of the marker and wants nothing but digits after it. "kv-t01-v03-c02"
  // gives 2 for "-c", but 0 for "-v", because "03-c02" is not a number. Ids that do not start with
  // kv- give 0, and the caller then picks a number itself.
  if (id.rfind("kv-", 0) != 0) return 0;
  const size_t at = id.rfind(marker);
  if (at == std::string::npos) return 0;
  int n = 0;
  size_t i = at + std::strlen(marker);
  if (i >= id.size()) return 0;
  for (; i < id.size(); ++i) {
    // The limit on n is tested before the next digit is added, so a long run of digits gives 0 and
    // cannot overflow.
    if (id[i] < '0' || id[i] > '9' || n > 9999) return 0;
    n = n * 10 + (id[i] - '0');
  }
  return n;
}

// Gives the first extension of that name that has a value. A list of the wrong type counts as no
// extension and is not reported.
const JsonValue* extension(const JsonValue& owner, std::string_view name) {
  const JsonValue* list = owner.find("extensions");
  if (list == nullptr || !list->is_array()) return nullptr;
  for (const JsonValue& e : *list)
    if (e.has_text("name", name))
      if (const JsonValue* value = e.find("value")) return value;
  return nullptr;
}

// ------------------------------------------------------------ the plan

struct PersonPlan {
  // The file's id stands for the person until match_players or write sets number. entry_of reads
  // that number, so both must have run before events are written.
  std::string id;  // participantId
  std::string at;
  PlayerRecord record;
  int number = 0;  // matched in the register, or added
  bool matched = false;
};

struct SidePlan {
  std::string participant;  // empty: a bye or unknown
};

// One matchUp, with or without a result; winning_side 0 means there is none to enter. dp is kept
// in ascending order when both places are known, 0 marks a place not given, and dp[0] is read as
// side 1.
struct ResultPlan {
  std::string at;
  std::string id;     // matchUpId
  std::string loser;  // loserMatchUpId: where its loser goes
  int structure = 0;  // index into the draw's structures
  int round = 0;
  int position = 0;
  int dp[2] = {0, 0};
  int winning_side = 0;  // 1 or 2
  // Held winner first: bytes 2s and 2s + 1 are the games of the match winner and of the loser in
  // set s, whichever side won.
  MatchResult result{};
  MatchSchedule schedule;
  bool has_schedule = false;
};

// lines is the highest draw position seen, not yet rounded to a power of two. A place without a
// participant has an empty string in position; a bye is in byes instead.
struct StructurePlan {
  std::string id;
  std::string at;
  std::string stage;
  int lines = 0;
  std::map<int, std::string> position;  // drawPosition -> participantId
  std::set<int> byes;
  std::vector<ResultPlan> matches;  // every matchUp with its result and schedule
  bool item = false;
  std::vector<StructurePlan> groups;  // a container's groups
};

// A loser link of the draw between two of its structures (by index).
struct LinkPlan {
  int source = 0;
  int round = 0;  // the source structure's round whose losers go
  int target = 0;
};

// A text in left_out means that the event comes in without this draw. It is no Reader problem, so
// the import goes on.
struct DrawPlan {
  std::string at;
  DrawKind kind = DrawKind::kNotDrawn;
  bool fic = false;
  int sections = 0;
  std::vector<StructurePlan> structures;
  std::vector<LinkPlan> links;
  std::map<std::string, int> seeds;  // participantId -> seed
  std::string left_out;              // why kv cannot hold it
};

// seeds holds what the entries' extensions say and is used only when the file has no draw for the
// event; otherwise the seeds of the draw plan take its place.
struct EventPlan {
  std::string at;
  std::string id;
  EventRecord record;
  std::vector<std::string> entries;  // participantIds in order
  std::map<std::string, int> seeds;  // undrawn: seeds of entries
  std::optional<DrawPlan> draw;
};

struct VenuePlan {
  std::string id;
  VenueRecord record;
  std::map<std::string, int> courts;  // courtId -> court number
};

// State of one import. The id sets cover the whole document, so a structure or matchUp id repeated
// in another event is found too.
class Importer {
 public:
  Importer(TodsImportReport& report) : report_(report), read_(report.problems) {}

  void run(std::string_view text, bool dry_run) {
    TodsDocument file;
    TodsProblem p;
    // A text that does not parse gives one problem and ends the import, with ran set on this way
    // out as well.
    if (!file.read(text, p)) {
      report_.problems.push_back(p);
      report_.ran = true;
      return;
    }
    report_.ran = true;
    const JsonValue& doc = file.root();
    if (!doc.is_object()) {
      read_.fail("", "a tournament record must be an object");
      return;
    }
    plan(doc);
    // The later phases look ids up without asking whether they exist, as entry_of does with at(),
    // so they may run only on a plan without problems.
    if (!read_.ok()) return;
    // Must come before match_players, which skips everyone who is not in used_.
    note_used();
    match_players();
    // Reports the draws that planning has already ruled out. Those that fail while being built are
    // reported by write_event.
    for (const EventPlan& e : events_)
      if (e.draw && !e.draw->left_out.empty()) {
        report_.lines.push_back("left out: " + e.draw->at + ": " + e.draw->left_out);
        ++report_.left_out;
      }
    if (!read_.ok()) return;
    write(dry_run);
  }

 private:
  // ---------------------------------------------------------- planning

  void unique(std::unordered_set<std::string>& seen, const std::string& id, const std::string& at,
              const char* what) {
    // A repeated id is recorded and the caller goes on reading; run stops once the whole document
    // has been planned.
    if (!seen.insert(id).second)
      read_.fail(at, std::string("repeats the ") + what + " \"" + id + "\"");
  }

  // Participants and venues are read before the events, because entries, draw places and schedules
  // are checked against their ids.
  void plan(const JsonValue& doc) {
    read_.text(doc, "", "tournamentId", true);
    tourn_.number = 0;
    if (auto name = read_.text(doc, "", "tournamentName", false)) put_field(tourn_.title, *name);
    // One loop serves both dates; the first letter of the key picks the field that takes the
    // value.
    for (const char* key : {"startDate", "endDate"}) {
      const auto d = read_.text(doc, "", key, false);
      if (!d) continue;
      const auto v = parse_iso_date(*d);
      if (!v) {
        read_.fail(pointer_join("", key), "is no date kv can hold (1980-2079)");
        continue;
      }
      (key[0] == 's' ? tourn_.start_date : tourn_.end_date) = *v;
    }
    if (const JsonValue* kvt = extension(doc, kTournamentExtension); kvt && kvt->is_object()) {
      const std::string at = "/extensions";
      if (auto s = read_.text(*kvt, at, "state", false)) put_field(tourn_.state, *s);
      if (auto g = read_.number(*kvt, at, "pointsCategory", 0, 9, false))
        tourn_.group = int16_t(*g);
      if (auto a = read_.number(*kvt, at, "minAge", 0, 99, false)) tourn_.min_age = int16_t(*a);
      if (auto a = read_.number(*kvt, at, "maxAge", 0, 99, false)) tourn_.max_age = int16_t(*a);
      // An age date that kv cannot hold is passed over, while a bad start or end date is a
      // problem.
      if (auto d = read_.text(*kvt, at, "ageDate", false))
        if (auto v = parse_iso_date(*d)) tourn_.age_date = *v;
    }
    participants(doc);
    venues(doc);
    if (const JsonValue* events = read_.array(doc, "", "events")) {
      if (events->size() > kEventCount)
        read_.fail("/events", "more events than a tournament holds (64)");
      // Stopping at kEventCount also keeps the search for a free event number in event within the
      // valid range.
      for (size_t i = 0; i < events->size() && i < kEventCount; ++i)
        event((*events)[i], pointer_join("/events", i));
    }
  }

  // Sorts the participants into pairs_, which holds two ids for each pair, and people_, which
  // holds a planned player record for each individual.
  void participants(const JsonValue& doc) {
    const JsonValue* list = read_.array(doc, "", "participants");
    if (!list) return;
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < list->size(); ++i) {
      const std::string at = pointer_join("/participants", i);
      const JsonValue& p = (*list)[i];
      if (!p.is_object()) {
        read_.fail(at, "must be an object");
        continue;
      }
      const auto id = read_.text(p, at, "participantId", true);
      if (!id) continue;
      unique(seen, *id, pointer_join(at, "participantId"), "participant");
      const std::string type = read_.text_or(p, at, "participantType", "INDIVIDUAL");
      if (type == "PAIR") {
        const JsonValue* ids = read_.array(p, at, "individualParticipantIds");
        if (!ids || ids->size() != 2 || !(*ids)[0].is_string() || !(*ids)[1].is_string()) {
          read_.fail(at, "a pair names exactly two individual participants");
          continue;
        }
        pairs_[*id] = {std::string((*ids)[0].text()), std::string((*ids)[1].text())};
        continue;
      }
      // Other participant types, such as a team, are no problem in themselves. An entry that names
      // one is refused later, as it is neither a pair nor a person.
      if (type != "INDIVIDUAL") {
        others_.insert(*id);
        continue;
      }
      const JsonValue* person = read_.object(p, at, "person", true);
      if (!person) continue;
      const std::string pat = pointer_join(at, "person");
      PersonPlan plan;
      plan.id = *id;
      plan.at = at;
      PlayerRecord& r = plan.record;
      const auto sname = read_.text(*person, pat, "standardFamilyName", true);
      if (sname) put_field(r.sname, *sname);
      if (auto g = read_.text(*person, pat, "standardGivenName", false)) put_field(r.gname, *g);
      if (auto b = read_.text(*person, pat, "birthDate", false)) {
        if (auto d = parse_iso_date(*b))
          r.born = *d;
        else
          read_.fail(pointer_join(pat, "birthDate"), "is no date kv can hold (1980-2079)");
      }
      const std::string sex = read_.text_or(*person, pat, "sex", "");
      // The record always gets a letter: anything but FEMALE, a missing value included, becomes M.
      put_field(r.sex, sex == "FEMALE" ? "F" : "M");
      if (auto t = read_.text(*person, pat, "tennisId", false)) {
        uint32_t v = 0;
        // Only one to seven digits are taken as a number. Any other text leaves player_id at 0,
        // and match_players then goes by name and birth date.
        bool digits = !t->empty() && t->size() <= 7;
        for (const char c : *t) {
          if (c < '0' || c > '9') digits = false;
          if (digits) v = v * 10 + uint32_t(c - '0');
        }
        if (digits) r.player_id = v;
      }
      if (const JsonValue* a = read_.array(*person, pat, "addresses");
          a && !a->empty() && (*a)[0].is_object()) {
        // Only the first address is read.
        const JsonValue& ad = (*a)[0];
        const std::string aat = pointer_join(pointer_join(pat, "addresses"), 0);
        put_field(r.addr1, read_.text_or(ad, aat, "addressLine1", ""));
        put_field(r.addr2, read_.text_or(ad, aat, "addressLine2", ""));
        put_field(r.addr3, read_.text_or(ad, aat, "addressLine3", ""));
        const std::string st = read_.text_or(ad, aat, "state", "");
        if (is_state_code(st)) put_field(r.state, st);
        const std::string pc = read_.text_or(ad, aat, "postalCode", "");
        // At most four digits are accepted, so stoi cannot overflow and the value fits the 16-bit
        // field.
        if (pc.size() <= 4 && !pc.empty() && std::all_of(pc.begin(), pc.end(), ::isdigit))
          r.pcode = static_cast<int16_t>(std::stoi(pc));
      }
      // Contacts are told apart by order: the first fills contact1 and phone_ah, the second
      // contact2 and phone_bh. Further ones are ignored.
      if (const JsonValue* c = read_.array(*person, pat, "contacts"))
        for (size_t k = 0; k < c->size() && k < 2; ++k) {
          if (!(*c)[k].is_object()) continue;
          const std::string cat = pointer_join(pointer_join(pat, "contacts"), k);
          put_field(k == 0 ? r.contact1 : r.contact2, read_.text_or((*c)[k], cat, "name", ""));
          put_field(k == 0 ? r.phone_ah : r.phone_bh, read_.text_or((*c)[k], cat, "telephone", ""));
        }
      people_.push_back(plan);
      // An index is kept, not a pointer, because people_ may move its elements while it grows.
      person_of_[*id] = people_.size() - 1;
    }
    // Checked after the loop because a pair may stand before its members in the file.
    for (const auto& [id, members] : pairs_)
      for (const std::string& m : {members.first, members.second})
        if (!person_of_.count(m))
          read_.fail("/participants", "the pair \"" + id + "\" names \"" + m +
                                          "\", who is no individual participant");
  }

  void venues(const JsonValue& doc) {
    const JsonValue* list = read_.array(doc, "", "venues");
    if (!list) return;
    std::unordered_set<std::string> seen;
    std::set<int> numbers;
    for (size_t i = 0; i < list->size(); ++i) {
      const std::string at = pointer_join("/venues", i);
      const JsonValue& v = (*list)[i];
      if (!v.is_object()) {
        read_.fail(at, "must be an object");
        continue;
      }
      const auto id = read_.text(v, at, "venueId", true);
      if (!id) continue;
      unique(seen, *id, pointer_join(at, "venueId"), "venue");
      // Stopping here also guarantees a free number from 1 to kVenueCount below, since numbers
      // grows together with venues_.
      if (venues_.size() >= kVenueCount) {
        read_.fail(at, "more venues than a tournament holds (40)");
        break;
      }
      VenuePlan plan;
      plan.id = *id;
      // A kv id keeps its number when it is in range and free: "kv-t01-v03" stays venue 3. Any
      // other id gets the lowest number not yet taken by the venues read before it.
      int n = kv_id_number(*id, "-v");
      if (n < 1 || n > kVenueCount || numbers.count(n)) {
        n = 1;
        while (numbers.count(n)) ++n;
      }
      numbers.insert(n);
      plan.record.number = static_cast<int16_t>(n);
      // A venue without a name is called by its id.
      put_field(plan.record.name, read_.text_or(v, at, "venueName", *id));
      put_field(plan.record.abbrev, read_.text_or(v, at, "venueAbbreviation", ""));
      if (const JsonValue* a = read_.array(v, at, "addresses");
          a && !a->empty() && (*a)[0].is_object()) {
        const std::string aat = pointer_join(pointer_join(at, "addresses"), 0);
        put_field(plan.record.address1, read_.text_or((*a)[0], aat, "addressLine1", ""));
        put_field(plan.record.address2, read_.text_or((*a)[0], aat, "addressLine2", ""));
        put_field(plan.record.location, read_.text_or((*a)[0], aat, "city", ""));
      }
      if (const JsonValue* c = read_.array(v, at, "contacts");
          c && !c->empty() && (*c)[0].is_object()) {
        const std::string cat = pointer_join(pointer_join(at, "contacts"), 0);
        put_field(plan.record.contact1, read_.text_or((*c)[0], cat, "telephone", ""));
        put_field(plan.record.contact2, read_.text_or((*c)[0], cat, "name", ""));
      }
      if (const JsonValue* courts = read_.array(v, at, "courts"))
        for (size_t k = 0; k < courts->size(); ++k) {
          const std::string cat = pointer_join(pointer_join(at, "courts"), k);
          if (!(*courts)[k].is_object()) {
            read_.fail(cat, "must be an object");
            continue;
          }
          const auto cid = read_.text((*courts)[k], cat, "courtId", true);
          if (!cid) continue;
          unique(court_ids_, *cid, pointer_join(cat, "courtId"), "court");
          int c = kv_id_number(*cid, "-c");
          // A court id without a usable number gets its place in the list: the third court becomes
          // court 3.
          if (c < 1 || c > 99) c = static_cast<int>(k) + 1;
          plan.courts[*cid] = c;
          // Maps the court to its venue number, so that a schedule that names only a court still
          // finds its venue.
          court_venue_[*cid] = n;
        }
      venue_of_[*id] = n;
      venues_.push_back(plan);
    }
  }

  // Reads one event into a plan. The entries come before the draw, because the draw's checks count
  // them. An event without an id or with an unknown type is not planned, and the problem recorded
  // for it stops the import.
  void event(const JsonValue& ev, const std::string& at) {
    if (!ev.is_object()) {
      read_.fail(at, "must be an object");
      return;
    }
    EventPlan plan;
    plan.at = at;
    const auto id = read_.text(ev, at, "eventId", true);
    if (!id) return;
    unique(event_ids_, *id, pointer_join(at, "eventId"), "event");
    plan.id = *id;
    EventRecord& e = plan.record;
    // Works as for venues: the number in a kv id is kept if it is valid and free, otherwise the
    // lowest free one is taken.
    int n = kv_id_number(*id, "-e");
    if (n < 1 || n > kEventCount || event_numbers_.count(n)) {
      n = 1;
      while (event_numbers_.count(n)) ++n;
    }
    event_numbers_.insert(n);
    e.number = static_cast<int16_t>(n);
    const std::string type = read_.text_or(ev, at, "eventType", "SINGLES");
    if (type != "SINGLES" && type != "DOUBLES") {
      read_.fail(pointer_join(at, "eventType"), "kv holds singles and doubles events only");
      return;
    }
    const bool doubles = type == "DOUBLES";
    put_field(e.type, doubles ? "D" : "S");
    const std::string gender = read_.text_or(ev, at, "gender", "ANY");
    // A gender other than the three named falls back by type: H for doubles and X for singles.
    put_field(e.sex, gender == "MALE"     ? "M"
                     : gender == "FEMALE" ? "F"
                     : gender == "MIXED"  ? "X"
                     : doubles            ? "H"
                                          : "X");
    put_field(e.name1, read_.text_or(ev, at, "eventName", *id));
    put_field(e.abbrev, read_.text_or(ev, at, "eventAbbreviation", ""));
    if (const JsonValue* c = read_.object(ev, at, "category", false)) {
      const std::string cat = pointer_join(at, "category");
      put_field(e.name2, read_.text_or(*c, cat, "categoryName", ""));
      if (auto a = read_.number(*c, cat, "ageMax", 0, 99, false)) e.max_age = uint8_t(*a);
      if (auto a = read_.number(*c, cat, "ageMin", 0, 99, false)) e.min_age = uint8_t(*a);
    }
    // A limit at or above kMaxEntries is stored as 0, the value that the export writes out as
    // kMaxEntries.
    if (const JsonValue* p = read_.object(ev, at, "entryProfile", false))
      if (auto m =
              read_.number(*p, pointer_join(at, "entryProfile"), "entriesLimit", 1, 100000, false))
        e.max_entries = static_cast<uint16_t>(*m >= kMaxEntries ? 0 : *m);
    if (const JsonValue* list = read_.array(ev, at, "entries")) {
      if (list->size() > kMaxEntries)
        read_.fail(pointer_join(at, "entries"), "more entries than an event holds (256)");
      std::unordered_set<std::string> seen;
      for (size_t i = 0; i < list->size() && i < kMaxEntries; ++i) {
        const std::string eat = pointer_join(pointer_join(at, "entries"), i);
        const JsonValue& en = (*list)[i];
        if (!en.is_object()) {
          read_.fail(eat, "must be an object");
          continue;
        }
        const auto pid = read_.text(en, eat, "participantId", true);
        if (!pid) continue;
        // kv's event holds the accepted entries that its draw takes; an
        // alternate, a withdrawal or a qualifying entry stays out of it.
        const std::string status = read_.text_or(en, eat, "entryStatus", "DIRECT_ACCEPTANCE");
        const std::string stage = read_.text_or(en, eat, "entryStage", "MAIN");
        // A withdrawn entry is dropped without a report line; the other entries that stay out get
        // one.
        if (status == "WITHDRAWN") continue;
        if (status == "ALTERNATE" || status == "UNGROUPED" || status == "UNPAIRED" ||
            stage != "MAIN") {
          report_.lines.push_back("not entered: " + eat + ": " + status + " in stage " + stage +
                                  ", not an entry of the main draw");
          continue;
        }
        unique(seen, *pid, pointer_join(eat, "participantId"), "entry of");
        const bool pair = pairs_.count(*pid) != 0;
        if (!pair && !person_of_.count(*pid)) {
          read_.fail(pointer_join(eat, "participantId"), "names no participant of the file");
          continue;
        }
        // Keeps the event uniform: a doubles event holds only pairs and a singles event only
        // individuals, so entry_of gives a partner exactly when the event is a doubles.
        if (pair != doubles) {
          read_.fail(pointer_join(eat, "participantId"),
                     doubles ? "a doubles event takes pairs" : "a singles event takes individuals");
          continue;
        }
        plan.entries.push_back(*pid);
        // A seed outside 1 to 16 is ignored and the entry itself is kept.
        if (const JsonValue* s = extension(en, kSeedExtension))
          if (const auto seed = whole_number(*s, 1, 16)) plan.seeds[*pid] = *seed;
      }
    }
    if (const JsonValue* draws = read_.array(ev, at, "drawDefinitions")) {
      // Only the first draw definition is read; each further one is counted as left out.
      if (draws->size() > 1) {
        for (size_t i = 1; i < draws->size(); ++i) {
          report_.lines.push_back(
              "left out: " + pointer_join(pointer_join(at, "drawDefinitions"), i) +
              ": kv holds one draw per event");
          ++report_.left_out;
        }
      }
      if (!draws->empty())
        plan.draw = draw((*draws)[0], pointer_join(pointer_join(at, "drawDefinitions"), 0), plan);
    }
    events_.push_back(std::move(plan));
  }

  // The matchUps and places of one structure.
  void structure(const JsonValue& s, const std::string& at, StructurePlan& out, int depth) {
    // Fills one structure plan and calls itself for the groups of a container. Places are read
    // before matchUps, and matchUps are kept even without a result, because their ids are needed
    // to check where losers go.
    if (!s.is_object()) {
      read_.fail(at, "must be an object");
      return;
    }
    const auto id = read_.text(s, at, "structureId", true);
    if (!id) return;
    unique(structure_ids_, *id, pointer_join(at, "structureId"), "structure");
    out.id = *id;
    out.at = at;
    out.stage = read_.text_or(s, at, "stage", "MAIN");
    if (const JsonValue* inner = read_.array(s, at, "structures")) {
      // The top call has depth 1 and its groups have depth 2, so a group that itself lists
      // structures is refused.
      if (depth > 1) {
        read_.fail(pointer_join(at, "structures"), "groups do not hold groups");
        return;
      }
      for (size_t i = 0; i < inner->size(); ++i) {
        StructurePlan g;
        structure((*inner)[i], pointer_join(pointer_join(at, "structures"), i), g, depth + 1);
        g.item = true;
        out.groups.push_back(std::move(g));
      }
    }
    std::unordered_set<std::string> placed;  // a structure places each participant once
    if (const JsonValue* pa = read_.array(s, at, "positionAssignments"))
      for (size_t i = 0; i < pa->size(); ++i) {
        const std::string pat = pointer_join(pointer_join(at, "positionAssignments"), i);
        const JsonValue& a = (*pa)[i];
        if (!a.is_object()) {
          read_.fail(pat, "must be an object");
          continue;
        }
        const auto dp = read_.number(a, pat, "drawPosition", 1, 1024, true);
        if (!dp) continue;
        if (out.position.count(*dp) || out.byes.count(*dp))
          read_.fail(pat, "repeats a draw position");
        // The size of the structure is taken from its highest position, so a final bye or empty
        // place must be listed for it to count.
        out.lines = std::max(out.lines, *dp);
        // The bye flag is asked first; with it set, a participantId on the same place is not read.
        if (read_.flag(a, pat, "bye")) {
          out.byes.insert(*dp);
        } else if (auto pid = read_.text(a, pat, "participantId", false)) {
          if (!pairs_.count(*pid) && !person_of_.count(*pid))
            read_.fail(pointer_join(pat, "participantId"), "names no participant of the file");
          else if (!placed.insert(*pid).second)
            read_.fail(pointer_join(pat, "participantId"),
                       "places \"" + *pid + "\" a second time in the structure");
          out.position[*dp] = *pid;
        } else {
          // A place without a participant is remembered as an empty string. That keeps it apart
          // from a bye, for instance where a loser of another structure is still to arrive.
          out.position[*dp] = "";
        }
      }
    if (const JsonValue* mus = read_.array(s, at, "matchUps"))
      for (size_t i = 0; i < mus->size(); ++i) {
        const std::string mat = pointer_join(pointer_join(at, "matchUps"), i);
        const JsonValue& mu = (*mus)[i];
        if (!mu.is_object()) {
          read_.fail(mat, "must be an object");
          continue;
        }
        const auto mid = read_.text(mu, mat, "matchUpId", true);
        if (mid) unique(match_ids_, *mid, pointer_join(mat, "matchUpId"), "matchUp");
        ResultPlan r;
        r.at = mat;
        r.round = read_.number(mu, mat, "roundNumber", 1, 16, !out.groups.empty() ? false : false)
                      .value_or(0);
        r.position = read_.number(mu, mat, "roundPosition", 1, 512, false).value_or(0);
        if (const JsonValue* dps = read_.array(mu, mat, "drawPositions")) {
          int k = 0;
          for (const JsonValue& v : *dps) {
            // Null stands for an unknown side and takes no slot: [null, 5] gives dp = {5, 0}.
            if (v.is_null()) continue;
            const std::optional<int> dp = whole_number(v, 1, 1024);
            if (!dp || k >= 2) {
              read_.fail(pointer_join(mat, "drawPositions"),
                         "holds at most two draw positions from 1 to 1024");
              break;
            }
            r.dp[k++] = *dp;
          }
          // Puts the lower position first, because results reads dp[0] as side 1. With only one
          // place known there is nothing to order.
          if (r.dp[0] > r.dp[1] && r.dp[1] != 0) std::swap(r.dp[0], r.dp[1]);
        }
        if (mid) {
          r.id = *mid;
          // Both kinds of link go into links_ for the loop check; the loser link is also kept in
          // the plan for the comparison with kv's draw. link_order_ takes each matchUp once, at
          // its first link.
          for (const char* link : {"winnerMatchUpId", "loserMatchUpId"})
            if (auto to = read_.text(mu, mat, link, false)) {
              auto& from = links_[*mid];
              if (from.empty()) link_order_.push_back(*mid);
              from.push_back({*to, pointer_join(mat, link)});
              if (link[0] == 'l') r.loser = *to;
            }
        }
        const std::string status = read_.text_or(mu, mat, "matchUpStatus", "TO_BE_PLAYED");
        const auto ws = read_.number(mu, mat, "winningSide", 1, 2, false);
        // A winning side on a BYE is ignored, since a bye has no result to enter.
        if (ws && status != "BYE") {
          r.winning_side = *ws;
          result_of(mu, mat, status, r);
        }
        schedule_of(mu, mat, r);
        out.matches.push_back(r);
      }
  }

  void result_of(const JsonValue& mu, const std::string& at, const std::string& status,
                 ResultPlan& r) {
    // A walk-over is a single mark in the second byte, with no games. DEFAULTED is stored the same
    // way.
    if (status == "WALKOVER" || status == "DEFAULTED") {
      r.result[1] = kWalkOverMark;
      return;
    }
    const JsonValue* score = read_.object(mu, at, "score", false);
    const JsonValue* sets =
        score ? read_.array(*score, pointer_join(at, "score"), "sets") : nullptr;
    // Any other status with a winning side, RETIRED included, needs at least one set.
    if (!sets || sets->empty()) {
      read_.fail(at, "a decided matchUp needs its score or a walk-over");
      r.winning_side = 0;
      return;
    }
    const std::string sat = pointer_join(pointer_join(at, "score"), "sets");
    if (sets->size() > kResultSets) {
      read_.fail(sat, "kv holds at most five sets");
      r.winning_side = 0;
      return;
    }
    int s = 0;
    for (size_t i = 0; i < sets->size(); ++i) {
      const JsonValue& set = (*sets)[i];
      const std::string at_i = pointer_join(sat, i);
      if (!set.is_object()) {
        read_.fail(at_i, "must be an object");
        continue;
      }
      const auto one = read_.number(set, at_i, "side1Score", 0, 99, true);
      const auto two = read_.number(set, at_i, "side2Score", 0, 99, true);
      if (!one || !two) continue;
      // Turns sides into winner and loser: for winning side 2 and a set of 4-6, w is 6 and l is 4,
      // and the bytes are stored in that order.
      const int w = r.winning_side == 1 ? *one : *two;
      const int l = r.winning_side == 1 ? *two : *one;
      // A set without games is skipped and the next one takes its slot, so no gap arises. The
      // export stops at the first empty set.
      if (w == 0 && l == 0) continue;
      r.result[size_t(2 * s)] = static_cast<uint8_t>(w);
      r.result[size_t(2 * s + 1)] = static_cast<uint8_t>(l);
      ++s;
    }
    // The mark goes on the loser's byte of the last stored set, 2s - 1 after s has been advanced:
    // with two sets that is byte 3.
    if (status == "RETIRED" && s > 0) r.result[size_t(2 * s - 1)] |= kForfeitMark;
    // kv's own check decides whether the stored form is a valid result. A result without any
    // stored set is refused as well.
    if (s == 0 || check_result(r.result) != ResultFault::kNone) {
      read_.fail(pointer_join(at, "score"), "is no score kv can hold for the winning side");
      r.winning_side = 0;
    }
  }

  void schedule_of(const JsonValue& mu, const std::string& at, ResultPlan& r) {
    // Collects the time items first and then lays the values of a schedule object over them, so
    // the schedule object wins where both give the same part.
    std::map<std::string, std::string> item;
    if (const JsonValue* items = read_.array(mu, at, "timeItems"))
      for (const JsonValue& t : *items)
        if (const JsonValue* type = t.find("itemType"), *value = t.find("itemValue");
            type && value && type->is_string() && value->is_string())
          item[std::string(type->text())] = std::string(value->text());
    if (const JsonValue* s = read_.object(mu, at, "schedule", false)) {
      const std::pair<const char*, std::string_view> keys[] = {{"scheduledDate", kItemDate},
                                                               {"scheduledTime", kItemTime},
                                                               {"venueId", kItemVenue},
                                                               {"courtId", kItemCourt}};
      for (const auto& [key, type] : keys)
        if (const JsonValue* v = s->find(key); v && v->is_string())
          item[std::string(type)] = std::string(v->text());
    }
    if (item.empty()) return;
    const auto get = [&](std::string_view k) {
      const auto it = item.find(std::string(k));
      return it == item.end() ? std::string() : it->second;
    };
    if (const std::string d = get(kItemDate); !d.empty()) {
      if (auto v = parse_iso_date(d))
        r.schedule.date = *v;
      else
        read_.fail(pointer_join(at, "timeItems"), "a scheduled date kv cannot hold: \"" + d + "\"");
    }
    if (const std::string t = get(kItemTime); !t.empty()) {
      // "09:30", or a date and time "2026-01-10T09:30".
      const size_t cut = t.find('T');
      if (auto v = parse_hh_mm(cut == std::string::npos ? t : t.substr(cut + 1)))
        r.schedule.time = *v;
      else
        read_.fail(pointer_join(at, "timeItems"), "a scheduled time kv cannot hold: \"" + t + "\"");
    }
    if (const std::string v = get(kItemVenue); !v.empty()) {
      const auto it = venue_of_.find(v);
      if (it == venue_of_.end())
        read_.fail(pointer_join(at, "timeItems"), "names no venue of the file: \"" + v + "\"");
      else
        r.schedule.venue = static_cast<int16_t>(it->second);
    }
    if (const std::string c = get(kItemCourt); !c.empty()) {
      const auto it = court_venue_.find(c);
      if (it == court_venue_.end()) {
        read_.fail(pointer_join(at, "timeItems"), "names no court of the file: \"" + c + "\"");
      } else {
        // A court alone is enough to set the venue. This works because the venue item has been
        // handled just before.
        if (r.schedule.venue == 0) r.schedule.venue = static_cast<int16_t>(it->second);
        for (const VenuePlan& vp : venues_)
          if (vp.record.number == it->second)
            r.schedule.court = static_cast<uint16_t>(vp.courts.at(c));
      }
    }
    r.has_schedule = true;
  }

  // Plans one draw in steps: structures, the loop check, links between structures, seeds, and last
  // the kv kind. A draw that is well formed but does not suit kv gets a left_out text and no
  // problem.
  DrawPlan draw(const JsonValue& d, const std::string& at, const EventPlan& ev) {
    DrawPlan plan;
    plan.at = at;
    if (!d.is_object()) {
      read_.fail(at, "must be an object");
      return plan;
    }
    if (auto id = read_.text(d, at, "drawId", true))
      unique(draw_ids_, *id, pointer_join(at, "drawId"), "draw");
    const JsonValue* list = read_.array(d, at, "structures");
    if (list)
      for (size_t i = 0; i < list->size(); ++i) {
        StructurePlan s;
        structure((*list)[i], pointer_join(pointer_join(at, "structures"), i), s, 1);
        plan.structures.push_back(std::move(s));
      }
    // Uses and then clears the links that the structures of this draw have just collected, so the
    // next draw starts with none.
    loops(d, at);
    draw_links(d, at, plan);
    // Seeds of every structure.
    for (size_t i = 0; list && i < list->size(); ++i) {
      const JsonValue& s = (*list)[i];
      if (!s.is_object()) continue;
      if (const JsonValue* seeds =
              read_.array(s, pointer_join(pointer_join(at, "structures"), i), "seedAssignments"))
        for (const JsonValue& a : *seeds)
          if (const JsonValue* pid = a.find("participantId"), *number = a.find("seedNumber");
              pid && number && pid->is_string()) {
            // The seeds of all top structures go into one map; a participant seeded twice keeps
            // the seed read last.
            if (const auto seed = whole_number(*number, 1, 16))
              plan.seeds[std::string(pid->text())] = *seed;
          }
    }
    const std::string type = read_.text_or(d, at, "drawType", "SINGLE_ELIMINATION");
    std::string kind_name;
    // The kv extension is asked first, because several kv kinds go out under the same drawType.
    // Only without a kind name there is the drawType translated.
    if (const JsonValue* kvd = extension(d, kDrawExtension); kvd && kvd->is_object()) {
      const std::string kat = pointer_join(at, "extensions");
      kind_name = read_.text_or(*kvd, kat, "kind", "");
      plan.fic = read_.flag(*kvd, kat, "fic");
      if (const JsonValue* sections = kvd->find("sections"))
        plan.sections = whole_number(*sections, 0, kMaxDrawSize).value_or(0);
    }
    if (kind_name.empty()) {
      if (type == "SINGLE_ELIMINATION")
        kind_name = "TA";
      else if (type == "COMPASS")
        kind_name = "COMPASS";
      else if (type == "ROUND_ROBIN")
        kind_name = "ROUND_ROBIN";
      else if (type.rfind("FEED_IN", 0) == 0 || type == "FIRST_MATCH_LOSER_CONSOLATION") {
        kind_name = "TA";
        plan.fic = true;
      }
    }
    // The loop starts at 1 and skips kFic: a consolation is carried by the fic flag and cannot be
    // the kind of a whole draw. A name that matches nothing leaves kNotDrawn.
    for (int k = 1; k < kDrawKindCount; ++k)
      if (kind_name == kKindNames[k] && k != to_int(DrawKind::kFic))
        plan.kind = static_cast<DrawKind>(k);
    // The tests run in this order because the later ones read structures[0], which exists only
    // after the test for an empty list.
    if (plan.kind == DrawKind::kNotDrawn)
      plan.left_out = "a draw of type " + type + " has no kv kind";
    else if (plan.structures.empty())
      plan.left_out = "the draw has no structures";
    else if (plan.kind == DrawKind::kRoundRobin && plan.structures[0].groups.empty())
      plan.left_out = "a round robin draw needs its groups";
    else if (plan.kind != DrawKind::kRoundRobin && !plan.structures[0].groups.empty())
      plan.left_out = "a knockout draw has no groups";
    else if (ev.entries.size() < 2)
      plan.left_out = "the event has fewer than two entries";
    return plan;
  }

  // The draw's loser links between its structures.
  void draw_links(const JsonValue& d, const std::string& at, DrawPlan& plan) {
    const JsonValue* list = read_.array(d, at, "links");
    if (!list) return;
    // Links name structures by id, while LinkPlan holds their index in plan.structures, so the
    // structures must all have been read.
    std::map<std::string, int> index;
    for (size_t i = 0; i < plan.structures.size(); ++i)
      index[plan.structures[i].id] = static_cast<int>(i);
    for (size_t i = 0; i < list->size(); ++i) {
      const std::string lat = pointer_join(pointer_join(at, "links"), i);
      const JsonValue& l = (*list)[i];
      if (!l.is_object()) {
        read_.fail(lat, "must be an object");
        continue;
      }
      // Other link types are passed over; only the way of the losers is compared with kv's
      // sections.
      if (read_.text_or(l, lat, "linkType", "") != "LOSER") continue;
      const JsonValue* src = read_.object(l, lat, "source", true);
      const JsonValue* tgt = read_.object(l, lat, "target", true);
      if (!src || !tgt) continue;
      LinkPlan link;
      bool known = true;
      // Runs over both ends of the link and writes the index found through slot into link.source
      // or link.target. known turns false if either end is unusable, after both have been looked
      // at.
      for (const auto& [end, key, slot] :
           {std::tuple{src, "source", &link.source}, std::tuple{tgt, "target", &link.target}}) {
        const std::string eat = pointer_join(lat, key);
        const auto sid = read_.text(*end, eat, "structureId", true);
        if (!sid) {
          known = false;
          continue;
        }
        const auto it = index.find(*sid);
        if (it == index.end()) {
          read_.fail(pointer_join(eat, "structureId"), "names no structure of the draw");
          known = false;
          continue;
        }
        *slot = it->second;
      }
      const auto round =
          read_.number(*src, pointer_join(lat, "source"), "roundNumber", 1, 16, true);
      if (!known || !round) continue;
      link.round = *round;
      // write_draw steps from a parent to another structure by these links, so source and target
      // must differ.
      if (link.source == link.target) {
        read_.fail(lat, "links a structure to itself");
        continue;
      }
      plan.links.push_back(link);
    }
  }

  // Links between matchUps that come back where they started.
  void loops(const JsonValue&, const std::string&) {
    // The ids are views of the links' own texts, which stay put meanwhile.
    std::unordered_map<std::string_view, int> state;  // 1 on the path, 2 done
    bool looped = false;
    for (const std::string& start : link_order_) {
      if (looped || state[start] == 2) continue;
      std::vector<std::pair<std::string_view, size_t>> stack{{start, 0}};
      state[start] = 1;
      while (!stack.empty()) {
        auto& [id, next] = stack.back();
        const auto it = links_.find(std::string(id));
        // Also true for an id without links of its own, such as a final.
        if (it == links_.end() || next >= it->second.size()) {
          // id refers to the stack's last element, so the state must be set before the pop.
          state[id] = 2;
          stack.pop_back();
          continue;
        }
        const auto& [to, at] = it->second[next++];
        int& seen = state[to];
        // One loop is enough: the flag makes the outer loop skip the other starting points.
        if (seen == 1) {
          read_.fail(at, "the links between matchUps loop back to \"" + to + "\"");
          looped = true;
          break;
        }
        if (seen == 0) {
          seen = 1;
          stack.push_back({to, 0});
        }
      }
    }
    // state holds views of these texts, so they are cleared only after the last use of it.
    links_.clear();
    link_order_.clear();
  }

  // ---------------------------------------------------------- players

  void match_players() {
    // Two lookups over the whole register: by player_id where that is not 0, and by folded
    // surname, given name and birth date. A person of the file is tried by id first and by name
    // only when that finds nobody.
    std::map<uint32_t, int> by_id;
    std::map<std::tuple<std::string, std::string, PackedDate>, int> by_name;
    // Raises ASCII letters to capitals and cuts blanks at the end, so case and padding do not
    // hinder a match. Other bytes are compared as they are.
    const auto fold = [](const char* s, size_t n) {
      std::string out;
      for (size_t i = 0; i < n && s[i] != 0; ++i)
        out += static_cast<char>(s[i] >= 'a' && s[i] <= 'z' ? s[i] - 32 : s[i]);
      while (!out.empty() && out.back() == ' ') out.pop_back();
      return out;
    };
    (void)player_scan(kPlayerCapacity, [&](int number, ConstBytes bytes) {
      const PlayerRecord p = decode_player(bytes);
      if (p.player_id != 0) by_id.emplace(p.player_id, number);
      // emplace keeps the first record met, so of two equal register entries the one scanned first
      // is used.
      by_name.emplace(
          std::make_tuple(fold(p.sname, sizeof p.sname), fold(p.gname, sizeof p.gname), p.born),
          number);
      return true;
    });
    for (PersonPlan& p : people_) {
      // People without an entry are neither matched nor added.
      if (!used_.count(p.id)) continue;
      int n = 0;
      if (p.record.player_id != 0) {
        const auto it = by_id.find(p.record.player_id);
        if (it != by_id.end()) n = it->second;
      }
      if (n == 0) {
        // The birth date is part of the key, so a person without one matches only a register
        // record without one.
        const auto it = by_name.find({fold(p.record.sname, sizeof p.record.sname),
                                      fold(p.record.gname, sizeof p.record.gname), p.record.born});
        if (it != by_name.end()) n = it->second;
      }
      const std::string name = field_text(p.record.gname) + " " + field_text(p.record.sname);
      if (n != 0) {
        p.number = n;
        p.matched = true;
        report_.lines.push_back("matched: " + p.at + " " + name + " as player " +
                                std::to_string(n));
      } else if (p.record.sname[0] == 0) {
        read_.fail(p.at, "a new player needs a surname");
      } else {
        report_.lines.push_back("added: " + p.at + " " + name);
      }
    }
  }

  // ---------------------------------------------------------- writing

  // The tournament written as one change. A dry run goes the same way, so
  // it meets every refusal and every draw left out, and leaves the change
  // without its commit: nothing reaches the disk.
  void write(bool dry_run) {
    int slot = 0;
    // Takes the lowest tournament number without a record; an existing tournament is never
    // replaced.
    for (int t = 1; t <= kTournamentCount && slot == 0; ++t)
      if (!tourn_get(t)) slot = t;
    if (slot == 0) {
      read_.fail("", "every tournament slot is in use");
      return;
    }
    // Each return between here and the commit leaves the change uncommitted, a refused venue,
    // player or event included.
    DataChange change;
    tourn_.number = static_cast<int16_t>(slot);
    change.describe("Import: tournament " + tournament_label(tourn_));
    if (tourn_add(tourn_) != slot) return failed("the tournament could not be added");
    const std::optional<TournamentRecord> added = tourn_get(slot);
    if (!added || !tourn_make_current(*added) || !venue_open(slot) || !event_load_all())
      return failed("the new tournament could not be opened");
    // The number must come out as planned, because the schedules in the plan already hold it.
    for (const VenuePlan& v : venues_)
      if (venue_add(v.record) != v.record.number) return failed("a venue could not be added");
    // Players go in before the events: entry_of reads the number that is set here for the new
    // ones, and matched ones already have theirs.
    for (PersonPlan& p : people_) {
      if (!used_.count(p.id) || p.matched) continue;
      PlayerRecord r = p.record;
      const int n = player_add(r);
      if (n <= 0) return failed("the player " + p.at + " could not be added");
      p.number = n;
    }
    for (EventPlan& e : events_)
      if (!write_event(e)) return;
    if (dry_run) return;
    if (!change.commit()) return failed("the change could not be written");
    report_.written = true;
    report_.tournament = slot;
  }

  void failed(const std::string& why) { read_.fail("", why); }

  // Turns a participant id into register numbers, with seed 0. The id must be known and its
  // players numbered; at() would throw on an unknown id.
  EntryRecord entry_of(const std::string& pid) const {
    const auto pair = pairs_.find(pid);
    if (pair != pairs_.end())
      return {int16_t(people_[person_of_.at(pair->second.first)].number),
              int16_t(people_[person_of_.at(pair->second.second)].number), 0};
    return {int16_t(people_[person_of_.at(pid)].number), 0, 0};
  }

  // Adds the event and its entries, reads them back as stored, and then either keeps it undrawn
  // with its seeds or builds the draw. False stops the whole import; a draw that cannot be held
  // still gives true.
  bool write_event(EventPlan& plan) {
    EventRecord e = plan.record;
    if (!event_add(e)) {
      failed(plan.at + ": the event could not be added");
      return false;
    }
    for (const std::string& pid : plan.entries) {
      const EntryRecord en = entry_of(pid);
      const AppError rc = event_add_entry(e.number, en.player, en.partner);
      if (rc != AppError::kOk) {
        read_.fail(plan.at, "the entry of \"" + pid + "\" is refused: " + app_error_text(rc));
        return false;
      }
    }
    // event_add_entry is given only the number, so this copy knows nothing of the added entries
    // and is read afresh.
    e.number = plan.record.number;
    if (!event_get(e)) return false;
    DrawData d;
    Draw m;
    if (!plan.entries.empty() && (!event_load_draw(e, d) || !draw_decode_entries(e, d, m))) {
      failed(plan.at + ": the entries could not be read back");
      return false;
    }
    // Each participant's entry as the event file holds it (a pair in kv's order).
    std::map<std::string, EntryRecord> stored;
    // A pair is looked for in both orders, since the stored one may differ from the file's.
    // Everything after this works with the stored form.
    for (const std::string& pid : plan.entries) {
      const EntryRecord want = entry_of(pid);
      for (const EntryRecord& en : m.entries)
        if ((en.player == want.player && en.partner == want.partner) ||
            (en.player == want.partner && en.partner == want.player))
          stored[pid] = en;
    }
    const std::map<std::string, int>& seeds = plan.draw ? plan.draw->seeds : plan.seeds;
    // Here the event stays undrawn, so its seeds are written into the entry list. Where a draw is
    // to be built they go into stored further down.
    if (!seeds.empty() && !(plan.draw && plan.draw->left_out.empty())) {
      for (EntryRecord& en : m.entries)
        for (const auto& [pid, seed] : seeds)
          if (stored.count(pid) && stored[pid].player == en.player) en.seed = int16_t(seed);
      DrawData out;
      // An undrawn event's main data is its entries, one fixed-size record after another.
      out.main.resize(m.entries.size() * kEntryRecordSize);
      for (size_t i = 0; i < m.entries.size(); ++i)
        encode_entry(
            m.entries[i],
            std::span<uint8_t>(out.main).subspan(i * kEntryRecordSize).first<kEntryRecordSize>());
      out.main_count = static_cast<int>(m.entries.size());
      e.seeds = static_cast<int16_t>(std::count_if(
          m.entries.begin(), m.entries.end(), [](const EntryRecord& x) { return x.seed != 0; }));
      if (!event_save_draw(e, out)) return false;
    }
    if (!plan.draw || !plan.draw->left_out.empty()) return true;
    // write_draw copies these records into groups and nodes, so the seeds must be on them before
    // it is called.
    for (auto& [pid, en] : stored) {
      const auto s = seeds.find(pid);
      en.seed = s == seeds.end() ? 0 : int16_t(s->second);
    }
    std::string why;
    // The text decides between two kinds of failure: with a reason the draw is reported and the
    // import goes on, without one the import stops.
    if (!write_draw(e, *plan.draw, stored, why)) {
      if (why.empty()) return false;
      // kv cannot hold this draw: the event comes in undrawn.
      report_.lines.push_back("left out: " + plan.draw->at + ": " + why);
      ++report_.left_out;
    }
    return true;
  }

  // The node of each entry of a knockout structure: the highest node whose
  // other lines are byes. Empty with the reason when the places do not
  // form a kv tree.
  std::vector<std::pair<int, std::string>> entry_nodes(const StructurePlan& s, int lines,
                                                       std::string& why) {
    std::vector<std::pair<int, std::string>> out;
    std::vector<char> bye(size_t(lines + 1), 0);
    // A line that the file does not mention counts as a bye, which also fills up a draw whose
    // highest position is below the power of two.
    for (int l = 1; l <= lines; ++l) bye[size_t(l)] = s.byes.count(l) || !s.position.count(l);
    const auto all_byes = [&](int node) {
      const int level = node_level(node);
      const int span = 1 << (tree_depth(lines) - level);
      const int from = first_line(node, lines);
      for (int l = from; l < from + span; ++l)
        if (!bye[size_t(l)]) return false;
      return true;
    };
    // A match between two subtrees of byes would bring nobody forward, so such a layout is
    // refused.
    for (int x = 0; x < lines - 1; ++x)
      if (all_byes(2 * x + 1) && all_byes(2 * x + 2)) {
        why = "two byes meet in round " + std::to_string(tree_depth(lines) - node_level(x));
        return {};
      }
    for (const auto& [dp, pid] : s.position) {
      int x = lines - 1 + dp - 1;
      while (x > 0) {
        const int sib = (x & 1) ? x + 1 : x - 1;
        if (!all_byes(sib)) break;
        x = (x - 1) / 2;
      }
      out.push_back({x, pid});
    }
    return out;
  }

  // Builds the draw of one event from its places, saves it, adds the feed-in consolation if there
  // is one, and passes on to results. Where kv's layout and the file's differ, why gets the
  // reason.
  bool write_draw(EventRecord& e, const DrawPlan& plan,
                  const std::map<std::string, EntryRecord>& stored, std::string& why) {
    const StructurePlan& main = plan.structures[0];
    std::vector<int> to_file;  // a sectioned draw: kv section -> the file's structure
    // A sectioned draw: the first rounds of each of the file's structures
    // that are byes alone, which kv's smaller section leaves out.
    std::vector<int> shift(plan.structures.size(), 0);
    DrawOutcome out;
    const int count = static_cast<int>(stored.size());
    if (plan.kind == DrawKind::kRoundRobin) {
      RoundRobinDraw rr;
      // The next match number. It runs on through the groups, so the matches are numbered across
      // the event and next - 1 is their total.
      int next = 1;
      int largest = 0;
      for (const StructurePlan& g : main.groups) {
        GroupRecord rec;
        rec.number = static_cast<uint16_t>(rr.groups.size() + 1);
        // The map runs in ascending draw position, so the lowest position of a group becomes slot
        // 1. group_match in results counts the places in the same way.
        for (const auto& [dp, pid] : g.position) {
          // An empty place has an empty id, which is not in stored, so a group with an open place
          // is refused here.
          if (rec.players >= kGroupSlots || !stored.count(pid)) {
            why = "a group of more than 8, or a place that names no entry";
            return false;
          }
          rec.slots[size_t(rec.players++)] = stored.at(pid);
        }
        if (rec.players < kSmallestGroup) {
          why = "a group of fewer than two";
          return false;
        }
        largest = std::max<int>(largest, rec.players);
        next = lay_out_group_matches(rec, next);
        rr.groups.push_back(rec);
      }
      rr.status = DrawStatus::kDrawn;
      rr.draw_kind = to_int(DrawKind::kRoundRobin);
      rr.draw_size = static_cast<int16_t>(rr.groups.size());
      rr.group_size = static_cast<uint8_t>(largest);
      rr.seeds = static_cast<int16_t>(std::count_if(
          stored.begin(), stored.end(), [](const auto& x) { return x.second.seed != 0; }));
      rr.entries = static_cast<uint16_t>(count);
      rr.main_matches = rr.main_unplayed = static_cast<uint16_t>(next - 1);
      rr.main_count = static_cast<uint16_t>(rr.groups.size());
      rr.main_size = kGroupRecordSize;
      out = round_robin_outcome(rr, e);
    } else {
      // Rounds up to a power of two: a highest position of 13 gives a draw of 16 lines.
      int lines = 1;
      while (lines < main.lines) lines *= 2;
      if (lines < 2 || lines > kMaxDrawSize) {
        why = "a draw of " + std::to_string(main.lines) + " lines";
        return false;
      }
      const std::vector<std::pair<int, std::string>> places = entry_nodes(main, lines, why);
      if (places.empty()) return false;
      std::vector<int16_t> nodes;
      std::vector<EntryRecord> list;
      for (const auto& [x, pid] : places) {
        if (!stored.count(pid)) {
          why = "a place that names no entry of the event";
          return false;
        }
        nodes.push_back(static_cast<int16_t>(x));
        list.push_back(stored.at(pid));
      }
      // A structure places each participant once and every place named an entry, so equal counts
      // mean that all entries are in the draw.
      if (static_cast<int>(list.size()) != count) {
        why = "the draw does not hold every entry of the event";
        return false;
      }
      const int seeds = static_cast<int>(std::count_if(
          list.begin(), list.end(), [](const EntryRecord& x) { return x.seed != 0; }));
      KnockoutDraw kd;
      if (plan.kind == DrawKind::kTa || plan.kind == DrawKind::kMasters) {
        if (plan.kind == DrawKind::kMasters) {
          // Unlike a TA draw, a Masters draw takes its size from masters_shape, by event type and
          // number of entries.
          const MastersShape shape = masters_shape(e.type[0], count);
          if (shape.lines != lines) {
            why = "no Masters draw of " + std::to_string(count) + " entries has " +
                  std::to_string(lines) + " lines";
            return false;
          }
        } else if (lines != draw_size_for(count)) {
          why = "a TA draw of " + std::to_string(count) + " entries has " +
                std::to_string(draw_size_for(count)) + " lines";
          return false;
        }
        if (!allocate_draw_nodes(kd, 2 * lines - 1)) return false;
        tree_init_positions(kd.nodes);
        place_on_seed_places(kd.nodes, nodes, list);
        // number_tree answers with the next free number after starting at 1, so 1 is taken off to
        // get the number of matches. 8 lines use 15 nodes.
        finish_draw(kd, plan.kind, lines, seeds, count, number_tree(kd.nodes, 0, lines) - 1);
      } else {
        if (lines != draw_size_for(count)) {
          why = "the main section of " + std::to_string(count) + " entries has " +
                std::to_string(draw_size_for(count)) + " lines";
          return false;
        }
        // The entries kv's Compass engine takes: a full draw, or three
        // quarters of one.
        if (plan.kind == DrawKind::kCompass && count != lines && 2 * count != lines + lines / 2) {
          why = "kv's Compass of " + std::to_string(lines) + " lines takes " +
                std::to_string(lines) + " or " + std::to_string(lines / 2 + lines / 4) +
                " entries, not " + std::to_string(count);
          return false;
        }
        // -1 means that the section limit is not known and has to be searched for; a Compass has a
        // fixed one.
        int limit = plan.kind == DrawKind::kCompass ? kCompassSections : -1;
        std::vector<SectionInfo> sections;
        // A structure of byes alone (the file keeps every structure of the
        // full draw) has no section in kv, which makes one only where two
        // or more players arrive.
        const int wanted = static_cast<int>(std::count_if(
            plan.structures.begin(), plan.structures.end(), [](const StructurePlan& sp) {
              // A structure without any listed place is counted too, since nothing says that it
              // holds byes alone.
              return sp.lines == 0 || static_cast<int>(sp.byes.size()) < sp.lines;
            }));
        // For a Compass the loop runs once. Otherwise the limits 0, 1, 2 and so on up to count are
        // tried, and the first plan with the wanted number of sections is taken.
        for (int l = (limit < 0 ? 0 : limit); l <= (limit < 0 ? count : limit) && sections.empty();
             ++l) {
          std::vector<SectionInfo> p = plan_sections(count, l);
          if (static_cast<int>(p.size()) == wanted) sections = p;
          if (limit < 0 && l == 0 && static_cast<int>(p.size()) != wanted) continue;
        }
        // A Compass whose structures with players are not as many as kv's
        // sections: where the file links its structures, kv's sections are
        // laid out all the same and the first of them whose losers the file
        // sends nowhere (or elsewhere) is named below.
        const std::string count_differs =
            "kv's Compass of " + std::to_string(count) + " entries has " +
            std::to_string(plan_sections(count, kCompassSections).size()) +
            " sections, each of the players that reach it; the file's draw has " +
            std::to_string(wanted) + " structures";
        const bool laid_anyway = sections.empty() && plan.kind == DrawKind::kCompass;
        if (laid_anyway) {
          if (plan.links.empty()) {
            why = count_differs;
            return false;
          }
          sections = plan_sections(count, kCompassSections);
        }
        if (sections.empty()) {
          why = "no section plan of kv has " + std::to_string(wanted) + " sections for " +
                std::to_string(count) + " entries";
          return false;
        }
        // All sections lie one after another in a single node array, each from its own first, so
        // the array needs the sum of their sizes.
        int total = 0;
        for (const SectionInfo& s : sections) total += s.nodes;
        if (!allocate_draw_nodes(kd, total)) return false;
        for (const SectionInfo& s : sections)
          tree_init_positions(std::span<DrawNode>(kd.nodes).subspan(s.first, s.nodes));
        place_on_seed_places(std::span<DrawNode>(kd.nodes).subspan(0, sections[0].nodes), nodes,
                             list);
        bool byes_fit = true;
        std::string unlike;  // the first section unlike the file's structure, and how
        // kv's sections in their order of creation, each the file's
        // structure that takes the same losers: those of the same round of
        // the structure that is its parent.
        to_file.assign(sections.size(), -1);
        // The main section is the file's first structure. The others stay at -1 until the callback
        // finds theirs.
        to_file[0] = 0;
        // Called while the sections are being linked: it finds the file's structure for the new
        // section and marks its byes in the tree. It cannot stop the caller, so a mismatch clears
        // byes_fit and keeps only the first reason.
        const auto byes = [&](std::span<DrawNode> tree, int number, int needed) {
          const SectionInfo& sec = sections[size_t(number - 1)];
          const SectionInfo& par = sections[size_t(sec.parent - 1)];
          // The parent's round whose losers found this section, counted from 1 at the first round:
          // a parent of 8 lines with its cursor on level 1 gives 3 - 1 = 2.
          const int round = tree_depth((par.nodes + 1) / 2) - node_level(par.level_cursor);
          const int from = to_file[size_t(sec.parent - 1)];
          int file = -1;
          std::map<int, int> least;  // structure -> its least source round from `from`
          for (const LinkPlan& l : plan.links)
            if (l.source == from && from >= 0)
              least[l.target] =
                  least.count(l.target) ? std::min(least[l.target], l.round) : l.round;
          // A structure fed from several rounds belongs to the earliest of them. The file's parent
          // may begin with rounds of byes that kv leaves out, so its shift is added: kv's round 1
          // under a shift of 1 is the file's round 2.
          for (const auto& [target, r] : least)
            if (r == round + shift[size_t(std::max(from, 0))]) file = target;
          if (plan.links.empty()) file = number - 1;  // no links: the order of the file
          // Each structure may serve one section only, so one that is already taken counts as not
          // found. A section whose parent was not found has from at -1 and, with links in the
          // file, ends here too.
          if (file < 0 || file >= static_cast<int>(plan.structures.size()) ||
              std::count(to_file.begin(), to_file.end(), file) > 0) {
            if (byes_fit)
              unlike = "no structure of the file takes the losers of round " +
                       std::to_string(round + (from >= 0 ? shift[size_t(from)] : 0)) + " of " +
                       (from >= 0 ? plan.structures[size_t(from)].at : plan.at);
            byes_fit = false;
            return;
          }
          to_file[size_t(number - 1)] = file;
          const StructurePlan& sp = plan.structures[size_t(file)];
          const int l = tree_leaves(tree);
          // The file's structure may be larger than kv's section by rounds
          // of byes alone: each block of its positions that one match of
          // kv's first round stands for holds one player at most, the rest
          // byes. A block of byes alone is a bye of kv's section.
          int k = 0;
          while (l > 0 && (l << k) < sp.lines && k < 16) ++k;
          std::set<int> reduced;
          // l << k must hit the size exactly. A section of 4 lines fits a structure of 16 with k =
          // 2.
          bool blocks_fit = (l << k) == sp.lines;
          // With l = 4 and k = 2, block 2 covers positions 5 to 8. Four byes make it a bye of the
          // section and three leave one player; fewer would mean a match that kv does not have.
          for (int b = 1; blocks_fit && b <= l; ++b) {
            int in_block = 0;
            for (int d = (b - 1) << k; d < b << k; ++d) in_block += sp.byes.count(d + 1) ? 1 : 0;
            if (in_block == 1 << k)
              reduced.insert(b);
            else if (in_block < (1 << k) - 1)
              blocks_fit = false;
          }
          if (!blocks_fit && byes_fit) {
            unlike = sp.at + " has " + std::to_string(sp.lines) +
                     " draw positions where kv's section of its players has " + std::to_string(l);
            byes_fit = false;
            return;
          }
          // Kept for the sections below this one and for results, which takes k off the file's
          // round numbers.
          shift[size_t(file)] = k;
          int marked = 0;
          for (const int b : reduced) {
            if (b < 1 || b > l) continue;
            // With 4 lines, block 2 is leaf 3 + 2 - 1 = 4 and its neighbour is leaf 3. Both leaves
            // of the pair get the mark, so a pair already marked is skipped and not counted twice.
            const int leaf = l - 1 + b - 1;
            const int sib = (leaf & 1) ? leaf + 1 : leaf - 1;
            if (tree[leaf].state == kNodeByePair) continue;
            tree[leaf].state = kNodeByePair;
            tree[sib].state = kNodeByePair;
            ++marked;
          }
          // kv tells how many byes its section needs; another number means a different set of
          // players reaches it.
          if (marked != needed && byes_fit) {
            unlike = sp.at + " has " + std::to_string(reduced.size()) + " byes where kv's has " +
                     std::to_string(needed);
            byes_fit = false;
          }
        };
        const int matches = link_and_number_sections(kd.nodes, sections, seeds, byes);
        // Checked after the call because the callback can only record a mismatch.
        if (matches <= 0 || !byes_fit) {
          why = "its consolation sections are not laid out as kv lays out its sections";
          if (!unlike.empty()) why += ": " + unlike;
          return false;
        }
        if (laid_anyway) {  // every section of kv found its structure, and the file has more
          why = count_differs;
          return false;
        }
        finish_draw(kd, plan.kind, lines, seeds, count, matches);
      }
      out = knockout_outcome(kd, e);
    }
    if (out.status != DrawStatus::kDrawn) {
      why = "kv could not build the draw";
      return false;
    }
    EventRecord drawn = out.event;
    // The draw is saved as built, without results. results saves it again with the counts that the
    // file's results and schedule change.
    if (!event_save_draw_counted(drawn, out.data(), out.change)) return false;
    e = drawn;
    DrawData data = out.data();
    // The consolation is the second structure of the file. It is not laid out from the file's
    // places: kv's engine builds it from the saved main draw, and results then compares the
    // losers' ways.
    if (plan.fic && plan.structures.size() > 1 &&
        (plan.kind == DrawKind::kTa || plan.kind == DrawKind::kMasters)) {
      const FeedChoice choice = feed_choice(e.draw_kind, e.draw_size, e.type[0] == 'D');
      // Only the consolation is left out here; the main draw stays and its results are still
      // entered.
      if (choice.table == nullptr) {
        report_.lines.push_back("left out: " + plan.structures[1].at +
                                ": kv has no feed-in consolation for a draw of " +
                                std::to_string(e.draw_size));
        ++report_.left_out;
      } else {
        DrawRandom* none = nullptr;
        (void)none;
        // The engine asks for a source of random numbers. This one ignores its seed and answers 0,
        // so importing the same file gives the same consolation.
        class NoRandom final : public Random {
         public:
          void seed(uint32_t) override {}
          int next() override { return 0; }
        } source;
        DrawRandom rng(source);
        std::vector<EntryRecord> empty;
        const DrawOutcome f = fic_engine({e, empty, &data, 0, 0, rng, {}});
        if (f.status != DrawStatus::kDrawn) {
          why = "kv could not build its feed-in consolation";
          return false;
        }
        EventRecord with = f.event;
        if (!event_save_draw_counted(with, f.data(), f.change)) return false;
        // From here on the event record and the draw data include the consolation, which results
        // needs to find its matches.
        e = with;
        data = f.data();
      }
    }
    return results(e, data, plan, to_file, shift, why);
  }

  // Results and schedule onto the built draw, then one write with the
  // counters that move.
  bool results(EventRecord& e, DrawData& data, const DrawPlan& plan,
               const std::vector<int>& to_file, const std::vector<int>& shift, std::string& why) {
    // Works on the decoded draw in memory: first each matchUp of the file is tied to a kv match,
    // then results are entered, then schedules, and at the end the draw is saved once.
    Draw m;
    if (!draw_decode(e, data, m)) return false;
    struct Pending {
      const ResultPlan* r;
      MatchKey key;
      const StructurePlan* s;
    };
    std::vector<Pending> pending;
    std::vector<std::pair<MatchKey, const ResultPlan*>> scheduled;
    // Finds the match of two places by the slots of a group, in either order, and answers with its
    // number in the event. 0 means that the two do not meet, which is also the answer when the
    // matchUp names no places.
    const auto group_match = [&](const StructurePlan& g, size_t gi, const ResultPlan& r) -> int {
      // The slots of the two places, in the group's order of places.
      int slots[2] = {0, 0};
      for (int k = 0; k < 2; ++k) {
        int s = 1;
        for (const auto& [dp, pid] : g.position) {
          (void)pid;
          if (dp == r.dp[k]) slots[k] = s;
          ++s;
        }
      }
      const GroupRecord& rec = m.group[gi];
      for (int k = 0; k < group_match_count(rec); ++k) {
        const MatchRecord& mr = rec.match[size_t(k)];
        if ((mr.slot_a == slots[0] && mr.slot_b == slots[1]) ||
            (mr.slot_a == slots[1] && mr.slot_b == slots[0]))
          return mr.event_match;
      }
      return 0;
    };
    if (m.groups) {
      const StructurePlan& c = plan.structures[0];
      for (size_t gi = 0; gi < c.groups.size() && gi < m.group.size(); ++gi)
        for (const ResultPlan& r : c.groups[gi].matches) {
          const int number = group_match(c.groups[gi], gi, r);
          if (number == 0) {
            why = "a group matchUp between places that do not meet";
            return false;
          }
          if (r.winning_side != 0) pending.push_back({&r, {false, number}, &c.groups[gi]});
          if (r.has_schedule) scheduled.push_back({{false, number}, &r});
        }
    } else {
      std::vector<SectionInfo> list;
      if (m.sections) list = section_list(m.main);
      // kv's node of every matchUp of the file: (FIC, index in its array).
      std::unordered_map<std::string, std::pair<bool, int>> node_of;
      struct Placed {
        const ResultPlan* r;
        const StructurePlan* s;
        bool fic;
        int index;
      };
      std::vector<Placed> placed;
      // With sections there is one tree for each; otherwise the main draw, and the consolation if
      // it was built.
      const size_t trees = m.sections ? list.size() : (m.fic.empty() ? 1 : 2);
      for (size_t k = 0; k < trees; ++k) {
        // kv's section k is the structure found for it in write_draw, which may stand elsewhere in
        // the file. Without sections the order of the file is used.
        const size_t si = m.sections ? size_t(to_file.at(k)) : k;
        if (si >= plan.structures.size()) break;
        const StructurePlan& s = plan.structures[si];
        const bool fic = !m.sections && k == 1;
        const std::vector<DrawNode>& nodes = fic ? m.fic : m.main;
        const int first = m.sections ? list[k].first : 0;
        const int size = m.sections ? list[k].nodes : static_cast<int>(nodes.size());
        const int lines = (size + 1) / 2;
        const int skip = m.sections && si < shift.size() ? shift[si] : 0;
        for (const ResultPlan& ro : s.matches) {
          // A round of byes alone that kv's section leaves out: its matchUp
          // stands for the match of kv's first round that its player
          // reaches, which takes the losers sent to it.
          if (ro.round >= 1 && ro.round <= skip) {
            if (ro.winning_side != 0) {
              why = "a result for a matchUp that kv plays as a bye (" + ro.at + ")";
              return false;
            }
            // With skip 2, a matchUp of round 1, position 5 gives (5 - 1) / 4 + 1 = 2, and one of
            // round 2, position 3 gives (3 - 1) / 2 + 1 = 2: both lead into the second match of
            // kv's first round.
            const int q = (ro.position - 1) / (1 << (skip - ro.round + 1)) + 1;
            if (!ro.id.empty() && ro.position >= 1 && q <= lines / 2)
              node_of[ro.id] = {false, first + round_node(1, q, lines)};
            continue;
          }
          const ResultPlan& r = ro;
          // Takes off the rounds of byes that kv's section does not have, so round 3 with skip 2
          // is kv's round 1.
          const int round = r.round - skip;
          int x = -1;
          // A round or position that the file leaves out is 0 and fails this test, and so does one
          // beyond the tree.
          if (round >= 1 && r.position >= 1 && (1 << round) <= 2 * lines &&
              r.position <= lines >> round) {
            if (fic) {
              // A feed-in structure counts only its matches in a round.
              const int level = tree_depth(lines) - round;
              int seen = 0;
              // Runs over the nodes of one level and counts those with a match until the wanted
              // position is reached, the counterpart of the numbering in the export.
              for (int y = (1 << level) - 1; y < std::min(2 * ((1 << level) - 1) + 1, size); ++y)
                if (nodes[size_t(y)].match != 0 && ++seen == r.position) x = y;
            } else {
              x = round_node(round, r.position, lines);
            }
          }
          if (x < 0 || x >= size) {
            // A matchUp that carries nothing to store may lie outside kv's draw; with a result or
            // schedule it makes the draw impossible to hold.
            if (r.winning_side == 0 && !r.has_schedule) continue;
            why = "kv's draw has no match at round " + std::to_string(r.round) + " position " +
                  std::to_string(r.position) + " (" + r.at + ")";
            return false;
          }
          // Ids must be recorded for all trees before the losers are compared, since a loser may
          // go to a structure read later.
          if (!r.id.empty()) node_of[r.id] = {fic, first + x};
          placed.push_back({&ro, &s, fic, first + x});
        }
      }
      // The losers go where the file sends them.
      for (const Placed& p : placed) {
        const DrawNode& n = (p.fic ? m.fic : m.main)[size_t(p.index)];
        if (p.r->loser.empty() || n.match == 0) continue;
        // The comparison is by node: both the file's target and kv's own must exist and be the
        // same match.
        const auto target = node_of.find(p.r->loser);
        const std::optional<std::pair<bool, int>> kv_target = receiving(m, list, p.fic, p.index);
        if (target == node_of.end() || !kv_target || *kv_target != target->second) {
          why = "the loser of " + p.r->at + " goes elsewhere than in kv's draw";
          return false;
        }
      }
      for (const Placed& p : placed) {
        const DrawNode& n = (p.fic ? m.fic : m.main)[size_t(p.index)];
        // A node without a match is a bye in kv. A schedule on it is dropped, a result refuses the
        // draw.
        if (n.match == 0) {
          if (p.r->winning_side != 0) {
            why = "a result for a matchUp that kv plays as a bye";
            return false;
          }
          continue;
        }
        if (p.r->winning_side != 0) pending.push_back({p.r, {p.fic, n.match}, p.s});
        if (p.r->has_schedule) scheduled.push_back({{p.fic, n.match}, p.r});
      }
    }
    bool main_results = false;
    bool fic_results = false;
    // The file may list a final before its semi-finals, so the results are entered in passes. Each
    // pass takes the matches whose sides are known, which makes others ready for the same or the
    // next pass.
    while (!pending.empty()) {
      bool progress = false;
      for (size_t i = 0; i < pending.size();) {
        const Pending& p = pending[i];
        if (match_ready(m, p.key) != AppError::kOk) {
          ++i;
          continue;
        }
        MatchView view;
        if (!match_view(m, p.key, view)) return false;
        // The file's sides must be kv's: its winner by participant.
        int winner = p.r->winning_side - 1;
        // With both places given, the winner is found by who it is, so sides that stand the other
        // way round in kv still get the right one. Otherwise the file's side number is used as it
        // is.
        if (p.r->dp[0] != 0 && p.r->dp[1] != 0) {
          const auto who = [&](int dp) {
            const auto it = p.s->position.find(dp);
            return it == p.s->position.end() ? EntryRecord{} : entry_for(it->second);
          };
          const EntryRecord a = who(p.r->dp[0]);
          const EntryRecord b = who(p.r->dp[1]);
          const EntryRecord& w = winner == 0 ? a : b;
          const auto same = [](const EntryRecord& x, const EntryRecord& y) {
            // Pairs count as equal in either order of their players.
            return x.player == y.player || (x.player == y.partner && x.partner == y.player);
          };
          if (same(view.side[0], w))
            winner = 0;
          else if (same(view.side[1], w))
            winner = 1;
          else {
            why = "the winner of " + p.r->at + " is not in that match in kv";
            return false;
          }
        }
        const ResultStep step = apply_result(m, p.key, winner, p.r->result);
        if (step.answer != ResultAnswer::kStored) {
          why = "the result of " + p.r->at + " cannot be entered in kv";
          return false;
        }
        (p.key.fic ? fic_results : main_results) = true;
        // The next element moves into index i, so i is not advanced. p refers into the vector and
        // must not be used after this.
        pending.erase(pending.begin() + static_cast<long>(i));
        progress = true;
      }
      // A whole pass without a stored result means that the rest waits for matches which the file
      // does not decide.
      if (!progress) {
        why =
            "the result of " + pending.front().r->at + " has no match in kv whose sides are known";
        return false;
      }
    }
    // Schedules go on after the results, through one DrawMatches for the main draw and one for the
    // consolation.
    for (const bool fic : {false, true}) {
      DrawMatches dm(e, m, fic);
      if (!dm.ok()) continue;
      for (const auto& [key, r] : scheduled) {
        if (key.fic != fic) continue;
        const std::optional<MatchPlace> place = dm.find(key.number);
        if (place) dm.set_schedule(*place, r->schedule);
      }
    }
    DrawData next = data;
    draw_encode(m, next);
    // With neither results nor schedules the saved draw is already right and no second save is
    // made.
    if (!main_results && !fic_results && scheduled.empty()) return true;
    MatchCountChange c;
    // The counters are changed by difference: what stood before goes into gone and what stands now
    // into come. Both venue counts are taken from the draw data, before and after.
    c.gone = event_match_counts(e);
    c.venues_gone = count_venue_matches(e, data);
    Draw after;
    if (!draw_decode(e, next, after)) return false;
    // The other counts stay as they were; only the unplayed matches are counted anew, from the
    // draw decoded back out of next.
    c.come = c.gone;
    c.come.main_unplayed = unplayed(after, false);
    c.come.fic_unplayed = unplayed(after, true);
    c.venues_come = count_venue_matches(e, next);
    EventRecord out = e;
    // A status bit is set only for the part that got a result; schedules alone do not set one.
    if (main_results) out.status = static_cast<uint8_t>(out.status | kStatusMainResults);
    if (fic_results) out.status = static_cast<uint8_t>(out.status | kStatusFicResults);
    if (!event_save_draw_counted(out, next, c)) return false;
    e = out;
    return true;
  }

  // The match of kv's draw that takes the loser of the match at `index`
  // (of the FIC or the main array): the first match of the place it is
  // fed to.
  static std::optional<std::pair<bool, int>> receiving(const Draw& m,
                                                       const std::vector<SectionInfo>& list,
                                                       bool fic, int index) {
    // Losers of the consolation go nowhere.
    if (fic) return std::nullopt;
    const int link = m.main[size_t(index)].link;
    if (link <= 0) return std::nullopt;
    if (!m.sections) {
      if (link >= static_cast<int>(m.fic.size())) return std::nullopt;
      // The link is the place in the consolation, and its parent node is the match. The first
      // value of the pair says that the index belongs to the FIC array.
      return std::pair{true, (link - 1) / 2};
    }
    for (size_t k = list.size(); k-- > 0;) {
      if (link < list[k].first || link >= list[k].first + list[k].nodes) continue;
      const int lines = (list[k].nodes + 1) / 2;
      const int leaf = lines - 1 + first_line(link - list[k].first, lines) - 1;
      if (leaf == 0) return std::nullopt;
      return std::pair{false, list[k].first + (leaf - 1) / 2};
    }
    return std::nullopt;
  }

  // Counts numbered matches without the played flag, in the groups or in the asked node array.
  // Byes have match 0 and do not count.
  static int unplayed(const Draw& m, bool fic) {
    int n = 0;
    if (m.groups && !fic) {
      for (const GroupRecord& g : m.group)
        for (int k = 0; k < group_match_count(g); ++k)
          n += g.match[size_t(k)].event_match > 0 && !(g.match[size_t(k)].flags & kMatchPlayed);
      return n;
    }
    for (const DrawNode& node : fic ? m.fic : m.main)
      n += node.match > 0 && !(node.state & kNodePlayed);
    return n;
  }

  EntryRecord entry_for(const std::string& pid) const {
    // A place that is empty or not in the structure gives a blank entry, where entry_of would
    // throw.
    if (!pairs_.count(pid) && !person_of_.count(pid)) return {};
    return entry_of(pid);
  }

 public:
  // Notes each entered participant and, for a pair, both its players. match_players looks for
  // person ids only, so without the two members the players of a pair would be passed over.
  void note_used() {
    for (const EventPlan& e : events_)
      for (const std::string& pid : e.entries) {
        used_.insert(pid);
        const auto pair = pairs_.find(pid);
        if (pair != pairs_.end()) {
          used_.insert(pair->second.first);
          used_.insert(pair->second.second);
        }
      }
  }

 private:
  TodsImportReport& report_;
  Reader read_;
  TournamentRecord tourn_;
  std::vector<PersonPlan> people_;
  // Index into people_. It stays valid because people_ is only added to while planning.
  std::unordered_map<std::string, size_t> person_of_;
  std::map<std::string, std::pair<std::string, std::string>> pairs_;
  std::unordered_set<std::string> others_;
  std::unordered_set<std::string> used_;
  std::vector<VenuePlan> venues_;
  // Venue and court ids of the file to kv's venue numbers, complete before the first event is
  // read.
  std::unordered_map<std::string, int> venue_of_;
  std::unordered_map<std::string, int> court_venue_;
  std::unordered_set<std::string> court_ids_, event_ids_, structure_ids_, match_ids_, draw_ids_;
  std::set<int> event_numbers_;
  // The draw's links between matchUps (to, where), by the matchUp they
  // leave, in the order of the file.
  std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>> links_;
  std::vector<std::string> link_order_;
  std::vector<EventPlan> events_;
};

}  // namespace

// The importer keeps references into report, so the report is made first and returned after the
// run. It comes back in the same way after a failure, a dry run or a finished import.
TodsImportReport tods_import(std::string_view text, bool dry_run) {
  TodsImportReport report;
  Importer importer(report);
  importer.run(text, dry_run);
  return report;
}

}  // namespace kv

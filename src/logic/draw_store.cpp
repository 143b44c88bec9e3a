/*
 * Makes draws that can be repeated, and stores them with a note saying how. draw_from_seed runs
 * the kind's engine with randomness taken only from the recipe's seed, and records or replays the
 * answers to its questions. draw_inputs_digest condenses what the engine was given, so a later run
 * can tell whether its inputs are the same. draw_note_text and parse_draw_note carry recipe and
 * digest to and from one line of text, and the store functions save the event within a DataChange.
 */
#include "logic/draw_store.h"

#include <charconv>
#include <cstring>

#include "data/change.h"
#include "data/describe.h"
#include "data/tourn_file.h"
#include "data/values.h"

namespace kv {

namespace {

// 64-bit FNV-1a: each byte is XORed in before the multiplication. Numbers go in as eight bytes,
// lowest first, so the digest does not depend on the machine's byte order or integer sizes.
struct Fnv {
  uint64_t h = 0xCBF29CE484222325ULL;
  void byte(uint8_t b) {
    h ^= b;
    h *= 0x100000001B3ULL;
  }
  void bytes(std::span<const uint8_t> b) {
    for (uint8_t x : b) byte(x);
  }
  void number(int64_t v) {
    for (int i = 0; i < 8; ++i) byte(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
  }
};

// The value of "key=" in a note's words; nullopt when it is missing.
std::optional<std::string_view> word(std::string_view text, std::string_view key) {
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view w = text.substr(at, end - at);
    // The '=' must follow the key directly, so a longer word that merely begins with the key does
    // not match. "answers=" still matches and gives an empty value, which differs from a missing
    // key.
    if (w.size() > key.size() && w.substr(0, key.size()) == key && w[key.size()] == '=')
      return w.substr(key.size() + 1);
    at = end + 1;
  }
  return std::nullopt;
}

template <typename T>
bool number_of(std::optional<std::string_view> w, T& out, int base = 10) {
  if (!w || w->empty()) return false;
  const auto [p, ec] = std::from_chars(w->data(), w->data() + w->size(), out, base);
  // The whole word has to be digits: "12x" stops early and is refused.
  return ec == std::errc{} && p == w->data() + w->size();
}

}  // namespace

// The seed and the answers are not part of the digest; it covers the kind, its arguments, the
// event record, the entries and any stored draw. As an engine may reorder the list and rewrite
// seeds, digests compare only when taken from the list as it was before the draw.
uint64_t draw_inputs_digest(const EventRecord& ev, std::span<const EntryRecord> list,
                            const DrawData* stored, const DrawRecipe& r) {
  Fnv f;
  f.number(static_cast<int>(r.kind));
  f.number(r.extra);
  f.number(r.seed_mode);
  std::array<uint8_t, kEventRecordSize> record{};
  encode_event(ev, record);
  f.bytes(record);
  // The count goes in ahead of the entries, so the list's length is part of the digest too.
  f.number(static_cast<int64_t>(list.size()));
  for (const EntryRecord& e : list) {
    uint8_t b[kEntryRecordSize];
    encode_entry(e, b);
    f.bytes(b);
  }
  if (stored != nullptr) {
    f.number(stored->main_count);
    f.number(stored->draw_kind);
    f.bytes(stored->main);
    f.number(stored->fic_count);
    f.number(stored->fic_kind);
    f.bytes(stored->fic);
  }
  return f.h;
}

DrawOutcome draw_from_seed(const EventRecord& ev, std::span<EntryRecord> list,
                           const DrawData* stored, DrawRecipe& r, const DrawQuestion& confirm) {
  const DrawEngine engine = draw_engine(r.kind);
  if (engine == nullptr) return DrawOutcome{};
  SeedRandom source(r.seed);
  DrawRandom rng(source);
  size_t asked = 0;
  std::string given;
  const DrawQuestion answer = [&](std::string_view question) {
    bool yes = false;
    if (confirm) {
      yes = confirm(question);
      given += yes ? 'Y' : 'N';
    } else {
      // Without confirm the recorded answers are replayed in order, and a question past their end
      // is answered no: with "YN" a third question gets no.
      yes = asked < r.answers.size() && r.answers[asked] == 'Y';
    }
    ++asked;
    return yes;
  };
  DrawOutcome out = engine({ev, list, stored, r.extra, r.seed_mode, rng, answer});
  // Only a run that asked for real replaces the recorded answers; a replay leaves them as they
  // were.
  if (confirm) r.answers = given;
  return out;
}

std::string draw_note_text(const DrawNote& n) {
  return text_printf("draw %s kind=%d extra=%d mode=%d answers=%s seed=%u digest=%016llx",
                     n.file.c_str(), static_cast<int>(n.recipe.kind), n.recipe.extra,
                     n.recipe.seed_mode, n.recipe.answers.c_str(), n.recipe.seed,
                     static_cast<unsigned long long>(n.digest));
}

std::optional<DrawNote> parse_draw_note(std::string_view text) {
  if (!text.starts_with("draw ")) return std::nullopt;
  DrawNote n;
  const size_t end = text.find(' ', 5);
  if (end == std::string_view::npos) return std::nullopt;
  n.file = std::string(text.substr(5, end - 5));
  int kind = 0;
  const std::optional<std::string_view> answers = word(text, "answers");
  // The words may stand in any order after the file name, but each of these must be present and
  // fully numeric, the digest in hexadecimal. Kind 0, not drawn, is refused. Missing answers are
  // accepted and stay empty.
  if (!number_of(word(text, "kind"), kind) || !number_of(word(text, "extra"), n.recipe.extra) ||
      !number_of(word(text, "mode"), n.recipe.seed_mode) ||
      !number_of(word(text, "seed"), n.recipe.seed) ||
      !number_of(word(text, "digest"), n.digest, 16) || kind < 1 || kind >= kDrawKindCount)
    return std::nullopt;
  n.recipe.kind = static_cast<DrawKind>(kind);
  if (answers) n.recipe.answers = std::string(*answers);
  return n;
}

bool store_made_draw(EventRecord& ev, const DrawOutcome& out, const DrawNote& note) {
  DataChange change;
  const EventRecord& e = out.event;
  if (note.recipe.kind == DrawKind::kFic) {
    change.describe("FIC: " + event_label(e) + text_printf(" (%d lines)", int(e.fic_draw_size)));
  } else if (note.recipe.kind == DrawKind::kRoundRobin) {
    change.describe("Draw: " + event_label(e) +
                    text_printf(" (round robin, groups of %d)", int(e.group_size)));
  } else {
    change.describe("Draw: " + event_label(e) + " (" + draw_kind_facts(note.recipe.kind).name +
                    text_printf(", %d lines)", int(e.draw_size)));
  }
  history_note(draw_note_text(note));
  EventRecord next = out.event;
  // The commit is tried only after the save succeeded, and ev takes the new record only after
  // both, so on failure the caller's record is unchanged.
  if (!event_save_draw_counted(next, out.data(), out.change) || !change.commit()) return false;
  ev = next;
  return true;
}

bool store_undraw(EventRecord& ev, const DrawData& d, const MatchCountChange& c) {
  DataChange change;
  change.describe("Undraw: " + event_label(ev));
  // The save works on a copy for the same reason as in store_made_draw: ev must keep its old
  // values when the save or the commit fails.
  EventRecord next = ev;
  if (!event_save_draw_counted(next, d, c) || !change.commit()) return false;
  ev = next;
  return true;
}

}  // namespace kv

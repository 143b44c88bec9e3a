// Draws anyone can re-check: each draw recorded in the history (its seed,
// its argument and answers, the digest of its inputs; logic/draw_store.h)
// is made again from the inputs as they were before it, which the history
// gives back (the event file taken back through the changes since), and
// compared with the draw stored.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/history.h"

namespace kv {

enum class DrawVerdict {
  kExact,      // the stored draw is exactly what the seed gives
  kEdited,     // as the seed gave it, then moved in Edit Draw: detail says what moved
  kDiffers,    // it differs otherwise: detail says how
  kUnchecked,  // it cannot be made again: detail says why
};

struct DrawCheck {
  std::string file;   // "T01/E03.DTA"
  std::string event;  // "Men's Singles", "Men's Singles FIC" (code page 437)
  bool fic = false;
  uint32_t seed = 0;
  int64_t time_ms = 0;  // when it was drawn
  DrawVerdict verdict = DrawVerdict::kUnchecked;
  std::string detail;
};

// The current draws of dir that came from a recorded draw, each checked.
// False (with failure) when the history or the files cannot be read.
[[nodiscard]] bool verify_draws(const std::string& dir, std::vector<DrawCheck>& out,
                                std::string& failure);

// The seed and time of the last draw recorded for an event file (its FIC's
// when fic) among the changes done: "Seed 123456789, drawn 2027-01-03
// 13:05", or empty when the history keeps none.
std::string recorded_draw_text(const std::string& dir, const std::string& file, bool fic);
// The same from a history already read (a reader of many events reads it once).
std::string recorded_draw_text(const HistoryList& h, const std::string& file, bool fic);
// Reads of the history of dir only what recorded_draw_text needs: the
// entries' times and the draws' notes (history_read_notes).
[[nodiscard]] bool history_read_draw_notes(const std::string& dir, HistoryList& out);

// One line of kvcheck --verify-draws for a check (UTF-8).
std::string draw_check_line(const DrawCheck& c);

// `kvcheck --verify-draws [DIR]`: a line per recorded draw and a summary.
// Exit status 0 every draw as its seed gives it (or moved in Edit Draw), 1
// a draw differs or cannot be made again, 2 could not run.
int kvverify_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kv

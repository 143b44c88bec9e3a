// Compass and KEL draws: a main knockout section and consolation sections
// built from the losers of its rounds, and of theirs in turn. The sections
// are stored one after another as complete trees; a section's positions are
// its own (root 0), links between sections are indices into the whole array.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "data/entry_record.h"
#include "data/section_list.h"
#include "logic/draw_random.h"
#include "logic/knockout.h"

namespace kv {

constexpr int kCompassSections = 8;

inline constexpr std::string_view kCompassEntriesMessage = "Entries must be 16, 24, 32, 48, 64...";

// The sections a draw of `entries` entries is made of, main section first,
// with their node ranges and final rounds; limit 0 means no limit on their
// number. Their level cursors are where linking starts.
std::vector<SectionInfo> plan_sections(int entries, int limit);

// How many further sections a section may lead to within a limit, from its
// number alone.
int section_allowance(int number, int limit);

// How the byes of a section after the main one are laid out before its
// losers' places are handed out: the draw spreads them at random
// (spread_byes); a draw read back from elsewhere puts them where it found
// them. Gets the section's tree, its number and the byes it needs.
using SectionByes = std::function<void(std::span<DrawNode> tree, int section, int byes)>;

// Links every section after the main one to the rounds of its parent whose
// losers it takes, then numbers the matches of all sections. The main
// section is filled and every section's positions are set. Answers the
// matches, 0 when there are more than a loser's place can name, -1 when a
// section's losers do not fit it.
int link_and_number_sections(std::span<DrawNode> nodes, std::vector<SectionInfo>& plan, int seeds,
                             const SectionByes& byes);

// A Compass draw (eight sections; the entries must fill a power of two or
// three quarters of one) or a KEL draw (with the given limit on the
// number of sections, 0 for none). The list is sorted by seed, its seeds
// renumbered and its unseeded part shuffled. The sections are returned in
// *sections when asked for.
KnockoutDraw draw_sections(std::span<EntryRecord> list, DrawKind kind, int limit, int seed_mode,
                           DrawRandom& rng, std::vector<SectionInfo>* sections = nullptr);

// The Compass and KEL engines under the common engine contract; the
// argument is the section limit (8 for Compass).
DrawOutcome compass_engine(const DrawInput& in);
DrawOutcome kel_engine(const DrawInput& in);

}  // namespace kv

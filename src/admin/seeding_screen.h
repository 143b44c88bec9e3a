// The "Player Seeding" screen: gives seed numbers 1 to 16 to the entries of
// an undrawn event of the current tournament, moves a seed from one entry
// to another and removes seeds.
#pragma once

namespace kv {

// 0 at once (with "No Tournament selected") when none is current, else 1
// when the user leaves with Esc.
int seeding_screen();

}  // namespace kv

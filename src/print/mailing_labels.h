// Mailing labels: name and address of each player of a data set, laid out
// in rows of one to four labels side by side by the "Mailing Labels"
// settings, on sheets of Join rows or on continuous labels (Join 0).
#pragma once

#include <span>

namespace kv {

// Prints a label for each player that can be read, in the list's order, as
// one print job (started at the first such player). 1 when the job ran to
// its end, 0 when there was nothing to print, the job did not start or the
// user stopped it.
int print_mailing_labels(std::span<const int> players);

}  // namespace kv

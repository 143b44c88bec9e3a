// The name of each section of a Compass or KEL draw, as the sheets print it
// over the section and the web pages head it.
#pragma once

#include <span>
#include <string>

#include "data/draw_kind.h"
#include "data/draw_node.h"
#include "data/section_list.h"

namespace kv {

// The title of section s: the point of the compass of a Compass section;
// for KEL the main draw, or the section and the matches it takes its
// losers from.
std::string section_title(std::span<const DrawNode> nodes, const SectionInfo& s, DrawKind kind);

}  // namespace kv

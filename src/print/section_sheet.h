// Draw sheets of Compass and KEL draws: every section of the draw is a
// knockout tree of its own, printed with its title. Sections small enough
// share a sheet; a section too large for one sheet is cut into joined
// sheets of its own. The sheets of the whole draw are numbered in one run.
#pragma once

#include <span>
#include <string>

#include "data/draw_kind.h"
#include "data/draw_node.h"
#include "data/section_list.h"
#include "logic/draw_texts.h"
#include "print/draw_sheet.h"

namespace kv {

// Prints the title page and the sections of a Compass or KEL main draw
// through the print job in progress: 0, or -1 when the draw has no
// sections, its sheets cannot hold it (the sheets' notices say why), or
// the job was stopped.
int print_sectioned_draw(DrawSheets& sheets, std::span<const DrawNode> nodes, DrawKind kind);

}  // namespace kv

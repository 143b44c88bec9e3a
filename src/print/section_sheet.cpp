#include "print/section_sheet.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "config/settings.h"
#include "print/printer.h"

namespace kv {

namespace {

std::span<const DrawNode> tree_of(std::span<const DrawNode> nodes, const SectionInfo& s) {
  return nodes.subspan(s.first, s.nodes);
}

// Sections printed together: one multi-sheet section, or a run of sections
// sharing one sheet.
struct SheetGroup {
  size_t first = 0;
  size_t count = 0;
  bool own_sheets = false;
};

}  // namespace

int print_sectioned_draw(DrawSheets& sheets, std::span<const DrawNode> nodes, DrawKind kind) {
  const std::vector<SectionInfo> sections = section_list(nodes);
  if (sections.empty()) return -1;
  const KoDrawSection& ko = settings().ko_draw;
  const int h = code_height(ko.ctl);
  const int c = code_width(ko.ctl);
  const int hh = code_height(ko.hdr);
  const int sheet_height = static_cast<int>(ko.papl * ko.join);
  const int marg = static_cast<int>(ko.marg);
  const int line_limit = (sheet_height - 3 * h - 3 * hh - 2 * marg) / h;
  const int char_limit = static_cast<int>(ko.pagw) / c;
  const int papl = std::max(static_cast<int>(ko.papl), 1);

  // A section on one sheet counts its lines; one needing k sheets counts -k.
  std::vector<int> size;
  for (const SectionInfo& s : sections) {
    const std::span<const DrawNode> tree = tree_of(nodes, s);
    const std::vector<int> roots = sheets.cut(tree, line_limit, char_limit);
    if (roots.empty()) return -1;  // the sheets hold the notices
    size.push_back(roots.size() == 1 ? sheets.layout(tree, 0).lines
                                     : -static_cast<int>(roots.size()));
  }

  // As many of the following sections as fit one sheet, trying all that
  // are left, then half as many, and so on; one always goes.
  std::vector<SheetGroup> groups;
  int total = 0;
  for (size_t k = 0; k < sections.size();) {
    if (size[k] < 0) {
      groups.push_back({k, 1, true});
      total -= size[k];
      ++k;
      continue;
    }
    size_t g = sections.size() - k;
    for (; g > 1; g /= 2) {
      int lines = 0;
      bool whole = true;
      for (size_t i = k; i < k + g; ++i) {
        whole = whole && size[i] >= 0;
        lines += size[i];
      }
      if (whole && lines * h + 2 * marg + 3 * h + static_cast<int>(g) * 3 * hh <= sheet_height)
        break;
    }
    groups.push_back({k, g, false});
    ++total;
    k += g;
  }

  sheets.set_sheets(0, total);
  sheets.print_title_page(total, nodes);
  for (const SheetGroup& g : groups) {
    if (printer_stopped()) break;
    const SectionInfo& first = sections[g.first];
    if (g.own_sheets) {
      sheets.print_knockout_draw(tree_of(nodes, first), section_title(nodes, first, kind));
      continue;
    }
    int lines = 0;
    for (size_t i = g.first; i < g.first + g.count; ++i) lines += size[i];
    int fill = (lines * h + static_cast<int>(g.count) * 3 * hh + 3 * h) % papl;
    if (fill != 0) fill = papl - fill;
    const int sheet = sheets.sheets_printed() + 1;
    sheets.set_sheets(sheet, total);
    sheets.print_sheet_header(fill / 2, sheet, total, 0);
    for (size_t i = g.first; i < g.first + g.count; ++i) {
      sheets.print_section_title(section_title(nodes, sections[i], kind));
      sheets.print_tree_bracket(tree_of(nodes, sections[i]));
    }
    sheets.finish_sheet(fill - fill / 2);
  }
  return printer_stopped() ? -1 : 0;
}

}  // namespace kv

#include "data/draw.h"

#include <algorithm>

#include "data/bytes.h"
#include "data/section_list.h"

namespace kv {

namespace {

bool decode_nodes(ConstBytes in, int count, std::vector<DrawNode>& out) {
  if (count < 0 || in.size() != size_t(count) * kDrawNodeSize) return false;
  out.resize(size_t(count));
  return draw_nodes_decode(in, out);
}

}  // namespace

bool draw_decode(const EventRecord& e, const DrawData& d, Draw& out) {
  out = Draw{};
  out.draw_kind = e.draw_kind;
  const DrawKindFacts* facts = draw_kind_facts(e.draw_kind);
  if (facts == nullptr || facts->record_size == 0 || facts->shape == DrawShape::kEntryList)
    return false;
  if (facts->shape == DrawShape::kGroups) {
    out.groups = true;
    if (d.main_count < 0 || d.main.size() != size_t(d.main_count) * kGroupRecordSize) return false;
    out.group.resize(size_t(d.main_count));
    for (int g = 0; g < d.main_count; ++g)
      out.group[size_t(g)] = group_record_decode(
          ConstBytes(d.main).subspan(size_t(g) * kGroupRecordSize).first<kGroupRecordSize>());
  } else {
    if (!decode_nodes(d.main, d.main_count, out.main)) return false;
    out.sections = facts->shape == DrawShape::kSections;
    const int n = d.main_count;
    out.tree_first.assign(size_t(n), 0);
    out.tree_size.assign(size_t(n), n);
    if (out.sections) {
      for (const SectionInfo& s : section_list(out.main)) {
        const int end = std::min<int>(s.first + s.nodes, n);
        for (int i = s.first; i < end; ++i) {
          out.tree_first[size_t(i)] = s.first;
          out.tree_size[size_t(i)] = end - s.first;
        }
      }
    }
  }
  if (d.fic_count > 0 && !decode_nodes(d.fic, d.fic_count, out.fic)) return false;
  return true;
}

bool draw_decode_entries(const EventRecord& e, const DrawData& d, Draw& out) {
  out = Draw{};
  out.draw_kind = e.draw_kind;
  if (event_is_drawn(e)) return false;
  out.entries = stored_entries(d, std::min<int>(e.entries, kMaxEntries));
  return true;
}

void draw_encode(const Draw& m, DrawData& d) {
  if (m.groups) {
    d.main.assign(m.group.size() * kGroupRecordSize, 0);
    for (size_t g = 0; g < m.group.size(); ++g)
      group_record_encode(m.group[g],
                          Bytes(d.main).subspan(g * kGroupRecordSize).first<kGroupRecordSize>());
  } else {
    d.main.assign(m.main.size() * kDrawNodeSize, 0);
    (void)draw_nodes_encode(m.main, d.main);
  }
  if (!m.fic.empty()) {
    d.fic.assign(m.fic.size() * kDrawNodeSize, 0);
    (void)draw_nodes_encode(m.fic, d.fic);
  }
}

bool event_read_draw(const EventRecord& e, Draw& out) {
  DrawData d;
  if (event_load_draw(e, d) == 0) return false;
  return event_is_drawn(e) ? draw_decode(e, d, out) : draw_decode_entries(e, d, out);
}

}  // namespace kv

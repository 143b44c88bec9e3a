#include "print/pdf_document.h"

#include <strings.h>

#include <algorithm>
#include <array>

#include "platform/cairo_library.h"
#include "platform/cp437.h"

namespace kv {

namespace {

// A font face of the process, found once and kept: fontconfig's match and
// the font file's loading are the slow part of a small document. Each code
// page character's glyphs are looked up once too, so drawing text is
// placing glyphs, with no text to turn into glyphs on every call.
struct Face {
  std::string family;
  bool bold = false;
  cairo_font_face_t* face = nullptr;  // null: no font found
  double advance = 0;                 // of a character, as a part of the size
  // The glyphs of each code (almost always one), and its UTF-8 text.
  std::array<std::vector<unsigned long>, 256> glyphs;
  std::array<std::string, 256> utf8;
};

// The faces found so far. At exit they are released with cairo's and
// fontconfig's own state, which those libraries otherwise keep to the end
// in a form leak checkers take for lost.
struct Faces {
  std::vector<Face*> list;
  Faces() = default;
  Faces(const Faces&) = delete;
  Faces& operator=(const Faces&) = delete;
  ~Faces() {
    const CairoLibrary* c = cairo_library();
    for (Face* f : list) {
      if (f->face && c) c->cairo_font_face_destroy(f->face);
      delete f;
    }
    if (c) {
      c->cairo_debug_reset_static_data();
      c->FcFini();
    }
  }
};

bool has_family(const CairoLibrary& c, FcPattern* font, const std::string& family) {
  FcChar8* name = nullptr;
  for (int i = 0; c.FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0) return true;
  return false;
}

// fontconfig's best font for a family; null when it has none with a file.
FcPattern* match_font(const CairoLibrary& c, const char* family, bool bold) {
  FcPattern* want = c.FcPatternCreate();
  if (!want) return nullptr;
  c.FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  c.FcPatternAddInteger(want, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  c.FcPatternAddInteger(want, FC_SLANT, FC_SLANT_ROMAN);
  c.FcConfigSubstitute(nullptr, want, FcMatchPattern);
  c.FcDefaultSubstitute(want);
  FcResult result = FcResultNoMatch;
  FcPattern* font = c.FcFontMatch(nullptr, want, &result);
  c.FcPatternDestroy(want);
  FcChar8* file = nullptr;
  if (font && c.FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
    c.FcPatternDestroy(font);
    font = nullptr;
  }
  return font;
}

// The face at 1000 units, unhinted: its advance and glyphs are measured on it.
cairo_scaled_font_t* unit_font(const CairoLibrary& c, cairo_font_face_t* face) {
  cairo_matrix_t size, ctm;
  c.cairo_matrix_init_scale(&size, 1000, 1000);
  c.cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* options = c.cairo_font_options_create();
  c.cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  c.cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_scaled_font_t* font = c.cairo_scaled_font_create(face, &size, &ctm, options);
  c.cairo_font_options_destroy(options);
  return font;
}

// The advance of a character and the glyphs of every code; false when the
// face gives no advance.
bool measure(const CairoLibrary& c, Face& f) {
  cairo_scaled_font_t* font = unit_font(c, f.face);
  cairo_text_extents_t e{};
  c.cairo_scaled_font_text_extents(font, "0", &e);
  bool ok = c.cairo_scaled_font_status(font) == CAIRO_STATUS_SUCCESS && e.x_advance > 0;
  if (ok) f.advance = e.x_advance / 1000;
  for (int code = 1; ok && code < 256; ++code) {
    const char ch = static_cast<char>(code);
    f.utf8[size_t(code)] = cp437_to_utf8(std::string_view(&ch, 1));
    const std::string& u = f.utf8[size_t(code)];
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (c.cairo_scaled_font_text_to_glyphs(font, 0, 0, u.data(), static_cast<int>(u.size()),
                                           &glyphs, &count, nullptr, nullptr,
                                           nullptr) == CAIRO_STATUS_SUCCESS) {
      for (int g = 0; g < count; ++g) f.glyphs[size_t(code)].push_back(glyphs[g].index);
      c.cairo_glyph_free(glyphs);
    }
  }
  f.utf8[0] = " ";
  c.cairo_scaled_font_destroy(font);
  return ok;
}

// The face of a family, or of fontconfig's monospace font where the family
// is not installed.
const Face& face_of(const CairoLibrary& c, const std::string& family, bool bold) {
  static Faces faces;
  for (const Face* f : faces.list)
    if (f->family == family && f->bold == bold) return *f;
  Face* f = new Face{family, bold, nullptr, 0, {}, {}};
  faces.list.push_back(f);
  FcPattern* font = match_font(c, family.c_str(), bold);
  if (font && !has_family(c, font, family)) {
    c.FcPatternDestroy(font);
    font = match_font(c, "monospace", bold);
  }
  if (font) {
    cairo_font_face_t* face = c.cairo_ft_font_face_create_for_pattern(font);
    c.FcPatternDestroy(font);
    f->face = face;
    if (c.cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS || !measure(c, *f)) {
      c.cairo_font_face_destroy(face);
      f->face = nullptr;
      f->advance = 0;
    }
  }
  return *f;
}

cairo_status_t append(void* out, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The scaled fonts of one document: one per face, size and stretch, made
// once, so that text of a size set before costs no font lookup.
class ScaledFonts {
 public:
  explicit ScaledFonts(const CairoLibrary& c) : c_(c) {}
  ScaledFonts(const ScaledFonts&) = delete;
  ScaledFonts& operator=(const ScaledFonts&) = delete;
  ~ScaledFonts() {
    for (const Entry& e : list_) c_.cairo_scaled_font_destroy(e.font);
  }
  // The face at size points, each character `advance` wide.
  cairo_scaled_font_t* get(const Face& face, double size, double advance) {
    for (const Entry& e : list_)
      if (e.face == &face && e.size == size && e.advance == advance) return e.font;
    cairo_matrix_t m, ctm;
    c_.cairo_matrix_init_scale(&m, advance / face.advance, size);
    c_.cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* options = c_.cairo_font_options_create();
    c_.cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    c_.cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_scaled_font_t* font = c_.cairo_scaled_font_create(face.face, &m, &ctm, options);
    c_.cairo_font_options_destroy(options);
    list_.push_back({&face, size, advance, font});
    return font;
  }

 private:
  struct Entry {
    const Face* face;
    double size, advance;
    cairo_scaled_font_t* font;
  };
  const CairoLibrary& c_;
  std::vector<Entry> list_;
};

// The glyphs of a run of code page 437 text, one character per advance from
// (x, y), whatever widths the font gives them. Blanks are left out of the
// text (their cells stay empty; a reader of the file finds the gap), so
// that every character left is exactly its glyphs.
struct RunGlyphs {
  std::string utf8;
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;

  void make(const Face& face, double x, double y, double advance, std::string_view cp437) {
    utf8.clear();
    glyphs.clear();
    clusters.clear();
    for (size_t i = 0; i < cp437.size(); ++i) {
      const auto code = static_cast<uint8_t>(cp437[i]);
      const std::vector<unsigned long>& g = face.glyphs[code];
      if (code == ' ' || code == 0 || g.empty()) continue;
      const std::string& u = face.utf8[code];
      utf8 += u;
      for (const unsigned long index : g)
        glyphs.push_back({index, x + static_cast<double>(i) * advance, y});
      clusters.push_back({static_cast<int>(u.size()), static_cast<int>(g.size())});
    }
  }
};

// A straight stroke of the page, kept to be drawn with the others of its
// width in one path; strokes that continue one another along one line
// become one.
struct Segment {
  double width;
  double at;        // y of a horizontal segment, x of a vertical one
  double from, to;  // along it, from <= to
};

constexpr double kJoin = 1e-6;  // points: ends this close meet

// Sorts and joins the segments of one direction.
void join_segments(std::vector<Segment>& s) {
  std::sort(s.begin(), s.end(), [](const Segment& a, const Segment& b) {
    if (a.width != b.width) return a.width < b.width;
    if (a.at != b.at) return a.at < b.at;
    return a.from < b.from;
  });
  size_t out = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (out > 0) {
      Segment& last = s[out - 1];
      if (last.width == s[i].width && last.at == s[i].at && s[i].from <= last.to + kJoin) {
        last.to = std::max(last.to, s[i].to);
        continue;
      }
    }
    s[out++] = s[i];
  }
  s.resize(out);
}

}  // namespace

void PdfDocument::begin_page() {
  pages_.emplace_back();
}

void PdfDocument::text(double x, double y, double size, double scale, bool bold,
                       std::string_view cp437) {
  if (cp437.empty()) return;
  if (pages_.empty()) begin_page();
  pages_.back().push_back({Kind::kText, bold, x, y, size, scale, 0, std::string(cp437)});
}

void PdfDocument::line(double x1, double y1, double x2, double y2, double width) {
  if (pages_.empty()) begin_page();
  pages_.back().push_back({Kind::kLine, false, x1, y1, x2, y2, width, {}});
}

void PdfDocument::rect(double x, double y, double w, double h, double gray) {
  if (pages_.empty()) begin_page();
  pages_.back().push_back({Kind::kRect, false, x, y, w, h, gray, {}});
}

std::string PdfDocument::bytes() const {
  const CairoLibrary* lib = cairo_library();
  if (lib == nullptr) return {};
  const CairoLibrary& c = *lib;
  std::string out;
  cairo_surface_t* surface =
      c.cairo_pdf_surface_create_for_stream(append, &out, paper_.width, paper_.height);
  // No creation date: the same drawing gives the same file.
  c.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "");
  cairo_t* cr = c.cairo_create(surface);
  bool drawn = true;
  {
    // The regular and the bold face, looked up at their first use.
    const Face* faces[2] = {nullptr, nullptr};
    ScaledFonts fonts(c);
    cairo_scaled_font_t* current = nullptr;
    RunGlyphs run;
    std::vector<Segment> across, down;
    std::vector<const Op*> rects;
    // Cairo's user space has its origin at the top left, y downwards.
    const double h = paper_.height;
    for (size_t i = 0; i < pages_.size(); ++i) {
      if (i > 0) c.cairo_show_page(cr);
      across.clear();
      down.clear();
      rects.clear();
      for (const Op& op : pages_[i]) {
        switch (op.kind) {
          case Kind::kText: {
            const int k = op.bold ? 1 : 0;
            if (faces[k] == nullptr) faces[k] = &face_of(c, family_, op.bold);
            const Face& face = *faces[k];
            if (face.face == nullptr) break;
            const double advance = kPdfFontAdvance * op.c * op.d / 100;
            cairo_scaled_font_t* font = fonts.get(face, op.c, advance);
            if (font != current) {
              c.cairo_set_scaled_font(cr, font);
              current = font;
            }
            run.make(face, op.a, h - op.b, advance, op.text);
            if (!run.glyphs.empty())
              c.cairo_show_text_glyphs(cr, run.utf8.data(), static_cast<int>(run.utf8.size()),
                                       run.glyphs.data(), static_cast<int>(run.glyphs.size()),
                                       run.clusters.data(), static_cast<int>(run.clusters.size()),
                                       cairo_text_cluster_flags_t{});
            break;
          }
          case Kind::kLine:
            if (op.b == op.d)
              across.push_back({op.e, h - op.b, std::min(op.a, op.c), std::max(op.a, op.c)});
            else if (op.a == op.c)
              down.push_back(
                  {op.e, op.a, std::min(h - op.b, h - op.d), std::max(h - op.b, h - op.d)});
            else {
              c.cairo_set_line_width(cr, op.e);
              c.cairo_move_to(cr, op.a, h - op.b);
              c.cairo_line_to(cr, op.c, h - op.d);
              c.cairo_stroke(cr);
            }
            break;
          case Kind::kRect:
            rects.push_back(&op);
            break;
        }
      }
      // The filled rectangles, one path per gray.
      std::stable_sort(rects.begin(), rects.end(),
                       [](const Op* a, const Op* b) { return a->e < b->e; });
      for (size_t r = 0; r < rects.size();) {
        const double gray = rects[r]->e;
        for (; r < rects.size() && rects[r]->e == gray; ++r)
          c.cairo_rectangle(cr, rects[r]->a, h - rects[r]->b - rects[r]->d, rects[r]->c,
                            rects[r]->d);
        c.cairo_set_source_rgb(cr, gray, gray, gray);
        c.cairo_fill(cr);
      }
      c.cairo_set_source_rgb(cr, 0, 0, 0);
      // The strokes, one path per width.
      join_segments(across);
      join_segments(down);
      for (int pass = 0; pass < 2; ++pass) {
        const std::vector<Segment>& list = pass == 0 ? across : down;
        for (size_t s = 0; s < list.size();) {
          const double width = list[s].width;
          for (; s < list.size() && list[s].width == width; ++s) {
            if (pass == 0) {
              c.cairo_move_to(cr, list[s].from, list[s].at);
              c.cairo_line_to(cr, list[s].to, list[s].at);
            } else {
              c.cairo_move_to(cr, list[s].at, list[s].from);
              c.cairo_line_to(cr, list[s].at, list[s].to);
            }
          }
          c.cairo_set_line_width(cr, width);
          c.cairo_stroke(cr);
        }
      }
    }
    drawn = c.cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    c.cairo_destroy(cr);
  }
  c.cairo_surface_finish(surface);
  const bool written = c.cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  c.cairo_surface_destroy(surface);
  return drawn && written ? out : std::string();
}

}  // namespace kv

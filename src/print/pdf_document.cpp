#include "print/pdf_document.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include "platform/cp437.h"

namespace kv {

namespace {

// A font face of the process, found once and kept: fontconfig's match and
// the font file's loading are the slow part of a small document.
struct Face {
  std::string family;
  bool bold = false;
  cairo_font_face_t* face = nullptr;  // null: no font found
  double advance = 0;                 // of a character, as a part of the size
};

// The faces found so far. At exit they are released with cairo's and
// fontconfig's own state, which those libraries otherwise keep to the end
// in a form leak checkers take for lost.
struct Faces {
  std::vector<Face> list;
  Faces() = default;
  Faces(const Faces&) = delete;
  Faces& operator=(const Faces&) = delete;
  ~Faces() {
    for (const Face& f : list)
      if (f.face) cairo_font_face_destroy(f.face);
    cairo_debug_reset_static_data();
    FcFini();
  }
};

bool has_family(FcPattern* font, const std::string& family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0) return true;
  return false;
}

// fontconfig's best font for a family; null when it has none with a file.
FcPattern* match_font(const char* family, bool bold) {
  FcPattern* want = FcPatternCreate();
  if (!want) return nullptr;
  FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(want, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(want, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(nullptr, want, &result);
  FcPatternDestroy(want);
  FcChar8* file = nullptr;
  if (font && FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
    FcPatternDestroy(font);
    font = nullptr;
  }
  return font;
}

double advance_of(cairo_font_face_t* face) {
  cairo_matrix_t size, ctm;
  cairo_matrix_init_scale(&size, 1000, 1000);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_scaled_font_t* font = cairo_scaled_font_create(face, &size, &ctm, options);
  cairo_font_options_destroy(options);
  cairo_text_extents_t e{};
  cairo_scaled_font_text_extents(font, "0", &e);
  const bool ok = cairo_scaled_font_status(font) == CAIRO_STATUS_SUCCESS && e.x_advance > 0;
  cairo_scaled_font_destroy(font);
  return ok ? e.x_advance / 1000 : 0;
}

// The face of a family, or of fontconfig's monospace font where the family
// is not installed.
Face face_of(const std::string& family, bool bold) {
  static Faces faces;
  for (const Face& f : faces.list)
    if (f.family == family && f.bold == bold) return f;
  Face f{family, bold, nullptr, 0};
  FcPattern* font = match_font(family.c_str(), bold);
  if (font && !has_family(font, family)) {
    FcPatternDestroy(font);
    font = match_font("monospace", bold);
  }
  if (font) {
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(font);
    FcPatternDestroy(font);
    const double advance =
        cairo_font_face_status(face) == CAIRO_STATUS_SUCCESS ? advance_of(face) : 0;
    if (advance > 0) {
      f.face = face;
      f.advance = advance;
    } else {
      cairo_font_face_destroy(face);
    }
  }
  faces.list.push_back(f);
  return f;
}

cairo_status_t append(void* out, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Glyphs of UTF-8 text one character per advance from (x, y), whatever
// widths the font gives them.
void show_text(cairo_t* cr, const Face& face, double x, double y, double size, double advance,
               const std::string& utf8) {
  cairo_set_font_face(cr, face.face);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, advance / face.advance, size);
  cairo_set_font_matrix(cr, &m);
  cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
  cairo_glyph_t* glyphs = nullptr;
  int glyph_count = 0;
  cairo_text_cluster_t* clusters = nullptr;
  int cluster_count = 0;
  cairo_text_cluster_flags_t flags{};
  if (cairo_scaled_font_text_to_glyphs(font, x, y, utf8.data(), static_cast<int>(utf8.size()),
                                       &glyphs, &glyph_count, &clusters, &cluster_count,
                                       &flags) != CAIRO_STATUS_SUCCESS)
    return;
  // Each cluster is one character; its glyphs start at its cell.
  int g = 0;
  for (int c = 0; c < cluster_count; ++c)
    for (int k = 0; k < clusters[c].num_glyphs && g < glyph_count; ++k, ++g)
      glyphs[g].x = x + c * advance;
  cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs, glyph_count,
                         clusters, cluster_count, flags);
  cairo_glyph_free(glyphs);
  cairo_text_cluster_free(clusters);
}

}  // namespace

void PdfDocument::begin_page() {
  pages_.emplace_back();
}

void PdfDocument::text(double x, double y, double size, double scale, bool bold,
                       std::string_view cp437) {
  if (cp437.empty()) return;
  if (pages_.empty()) begin_page();
  pages_.back().push_back({Kind::kText, bold, x, y, size, scale, 0, cp437_to_utf8(cp437)});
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
  std::string out;
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(append, &out, paper_.width, paper_.height);
  // No creation date: the same drawing gives the same file.
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "");
  cairo_t* cr = cairo_create(surface);
  // The regular and the bold face, looked up at their first use.
  Face faces[2];
  bool found[2] = {false, false};
  // Cairo's user space has its origin at the top left, y downwards.
  const double h = paper_.height;
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (i > 0) cairo_show_page(cr);
    for (const Op& op : pages_[i]) {
      switch (op.kind) {
        case Kind::kText: {
          const int k = op.bold ? 1 : 0;
          if (!found[k]) {
            faces[k] = face_of(family_, op.bold);
            found[k] = true;
          }
          if (faces[k].face)
            show_text(cr, faces[k], op.a, h - op.b, op.c, kPdfFontAdvance * op.c * op.d / 100,
                      op.text);
          break;
        }
        case Kind::kLine:
          cairo_set_line_width(cr, op.e);
          cairo_move_to(cr, op.a, h - op.b);
          cairo_line_to(cr, op.c, h - op.d);
          cairo_stroke(cr);
          break;
        case Kind::kRect:
          cairo_set_source_rgb(cr, op.e, op.e, op.e);
          cairo_rectangle(cr, op.a, h - op.b - op.d, op.c, op.d);
          cairo_fill(cr);
          cairo_set_source_rgb(cr, 0, 0, 0);
          break;
      }
    }
  }
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return drawn && written ? out : std::string();
}

}  // namespace kv

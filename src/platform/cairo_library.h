// cairo (with its FreeType font faces and PDF surface) and fontconfig,
// loaded when the PDF device is first used rather than linked in: a kv that
// never writes a PDF never loads them, nor the libraries they bring. The
// functions are those the headers declare, so every call through the table
// is checked against them at compile time.
#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <string>

namespace kv {

// clang-format off
#define KV_CAIRO_FUNCTIONS(X)                                                               \
  X(cairo_create) X(cairo_destroy) X(cairo_status) X(cairo_show_page)                      \
  X(cairo_set_line_width) X(cairo_move_to) X(cairo_line_to) X(cairo_stroke) X(cairo_fill)  \
  X(cairo_new_path) X(cairo_set_source_rgb) X(cairo_rectangle)                             \
  X(cairo_set_font_face) X(cairo_set_font_matrix) X(cairo_set_scaled_font)                 \
  X(cairo_show_glyphs) X(cairo_show_text_glyphs)                                           \
  X(cairo_glyph_free) X(cairo_text_cluster_free)                                           \
  X(cairo_matrix_init_scale) X(cairo_matrix_init_identity)                                 \
  X(cairo_font_options_create) X(cairo_font_options_destroy)                               \
  X(cairo_font_options_set_hint_metrics) X(cairo_font_options_set_hint_style)              \
  X(cairo_font_face_destroy) X(cairo_font_face_status)                                     \
  X(cairo_scaled_font_create) X(cairo_scaled_font_destroy) X(cairo_scaled_font_status)     \
  X(cairo_scaled_font_text_extents) X(cairo_scaled_font_text_to_glyphs)                    \
  X(cairo_ft_font_face_create_for_pattern)                                                 \
  X(cairo_pdf_surface_create_for_stream) X(cairo_pdf_surface_set_metadata)                 \
  X(cairo_surface_finish) X(cairo_surface_status) X(cairo_surface_destroy)                 \
  X(cairo_debug_reset_static_data)
#define KV_FONTCONFIG_FUNCTIONS(X)                                                          \
  X(FcPatternCreate) X(FcPatternDestroy) X(FcPatternAddString) X(FcPatternAddInteger)      \
  X(FcPatternGetString) X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontMatch)        \
  X(FcFini)
// clang-format on

struct CairoLibrary {
#define KV_CAIRO_POINTER(name) decltype(&::name) name = nullptr;
  KV_CAIRO_FUNCTIONS(KV_CAIRO_POINTER)
  KV_FONTCONFIG_FUNCTIONS(KV_CAIRO_POINTER)
#undef KV_CAIRO_POINTER
};

// The library files looked for, and the Debian packages that hold them.
constexpr const char* kCairoFile = "libcairo.so.2";
constexpr const char* kCairoPackage = "libcairo2";
constexpr const char* kFontconfigFile = "libfontconfig.so.1";
constexpr const char* kFontconfigPackage = "libfontconfig1";

// The functions, loaded at the first call; null when a library or one of
// its functions is missing (every later call answers the same at once).
const CairoLibrary* cairo_library();
// Why cairo_library() answered null, for the user: "PDF output needs
// libcairo2: cannot load libcairo.so.2".
const std::string& cairo_library_error();

// Tests: the files to load instead (a name that does not exist shows the
// message); empty names put the real ones back. Takes effect at the next
// cairo_library() call.
void set_cairo_library_files(std::string cairo, std::string fontconfig);

}  // namespace kv

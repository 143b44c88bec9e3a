/*
 * Collects a report's characters as pages in memory, in the settings' own units, and turns them
 * into points once the document is rendered. put, new_line and code move one shared cursor (x_,
 * y_) over the last page of pages_; put adds text runs and line-drawing cells there, while
 * new_line and code cut pages. code also keeps the page length and width that start_page gives to
 * the next page. document renders the pages up to the last that holds anything, and finish hands
 * those bytes to the file once.
 */
#include "print/pdf_pages.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/sysinfo.h"

namespace kv {

namespace {

// A line's baseline below its top, and the largest font size, as parts of
// the line's height.
constexpr double kBaseline = 0.78;
constexpr double kMaxSize = 0.9;

// Arms of the line-drawing characters 179..218 from their centre: up,
// down, left, right; 0 none, 1 single, 2 double.
// clang-format off
constexpr std::array<const char*, 40> kArms = {
  "1100", "1110", "1120", "2210", "0210", "0120", "2220", "2200", "0220", "2020",  // 179..188
  "2010", "1020", "0110", "1001", "1011", "0111", "1101", "0011", "1111", "1102",  // 189..198
  "2201", "2002", "0202", "2022", "0222", "2202", "0022", "2222", "1022", "2011",  // 199..208
  "0122", "0211", "2001", "1002", "0102", "0201", "2211", "1122", "1010", "0101",  // 209..218
};
// clang-format on

bool is_drawing(uint8_t c) {
  return c >= kLineCharFirst && c <= kLineCharLast;
}

// The page length and width of the section a code belongs to (0: not
// given by the section).
struct Geometry {
  uint32_t feeds = 0;
  uint32_t width = 0;
};

// Codes are matched by address, not by their bytes, so callers must pass the settings' own
// PrinterCode objects: a copy finds no section. Two sections with the same bytes still stay apart.
bool geometry_of(const PrinterCode& code, Geometry& out) {
  const Settings& s = settings();
  struct Row {
    std::array<const PrinterCode*, 4> codes;
    Geometry geometry;
  };
  // A page of labels is one label's height times the joined rows: height 12 with a join of 6 makes
  // 72 feeds.
  const uint32_t advice_rows = s.advice_labels.join;
  const uint32_t mailing_rows = s.mailing_labels.join;
  const Row rows[] = {
      {{&s.draw_sheets.init, &s.draw_sheets.hdr, &s.draw_sheets.ctl, &s.draw_sheets.feed},
       {s.draw_sheets.papl, s.draw_sheets.pagw}},
      {{&s.ko_draw.init, &s.ko_draw.hdr, &s.ko_draw.ctl, nullptr},
       {s.ko_draw.papl, s.ko_draw.pagw}},
      {{&s.rr_draw.init, &s.rr_draw.hdr, &s.rr_draw.ctl, nullptr},
       {s.rr_draw.papl, s.rr_draw.pagw}},
      {{&s.event_list.init, &s.event_list.feed, nullptr, nullptr}, {s.event_list.papl, 0}},
      {{&s.entry_list.init, &s.entry_list.feed, nullptr, nullptr}, {s.entry_list.papl, 0}},
      {{&s.player_list.init, &s.player_list.feed, nullptr, nullptr}, {s.player_list.papl, 0}},
      {{&s.result_list.init, &s.result_list.feed, nullptr, nullptr}, {s.result_list.papl, 0}},
      {{&s.score_sheets.init, &s.score_sheets.feed, nullptr, nullptr}, {s.score_sheets.papl, 0}},
      {{&s.point_sheets.init, &s.point_sheets.feed, nullptr, nullptr}, {s.point_sheets.papl, 0}},
      {{&s.advice_labels.init, &s.advice_labels.feed, nullptr, nullptr},
       {s.advice_labels.height * advice_rows, s.advice_labels.width * 2}},
      {{&s.mailing_labels.init, &s.mailing_labels.feed, nullptr, nullptr},
       {s.mailing_labels.height * mailing_rows, s.mailing_labels.width * s.mailing_labels.cols}},
  };
  for (const Row& r : rows)
    for (const PrinterCode* c : r.codes)
      if (c == &code) {
        out = r.geometry;
        return true;
      }
  return false;
}

// The width of a page of no stated width: 80 characters.
uint32_t default_width() {
  // A pitch of 12 units gives 960. The floor of 1 keeps the width above zero.
  return 80 * std::max<uint32_t>(settings().printer.h_pitch, 1);
}

}  // namespace

PaperSize locale_paper() {
  return platform_locale_paper() == LocalePaper::kLetter ? kPaperLetter : kPaperA4;
}

// Until a section's code arrives, pages take the knockout draw's geometry. The page length is at
// least 1 here, and code stores no zero later; the loop in new_line relies on that to end.
PdfPages::PdfPages(std::string path, PaperSize paper)
    : file_(std::move(path)),
      paper_(paper),
      page_feeds_(std::max<uint32_t>(settings().ko_draw.papl, 1)),
      page_width_(settings().ko_draw.pagw ? settings().ko_draw.pagw : default_width()) {
  start_page();
}

// Resets y_ but not x_: new_line has zeroed x_ before it gets here, and the form feed branch of
// code does so afterwards.
void PdfPages::start_page() {
  Page p;
  p.feeds = page_feeds_;
  p.width = page_width_;
  pages_.push_back(std::move(p));
  y_ = 0;
}

void PdfPages::end_page() {
  start_page();
}

// Attribute characters change the state for what follows and take up no cell. A carriage return
// moves x_ alone, so the characters after it overprint the same line.
void PdfPages::put(char c) {
  const auto u = static_cast<uint8_t>(c);
  switch (u) {
    case kUnderlineOn:
      underline_ = true;
      return;
    case kUnderlineOff:
      underline_ = false;
      return;
    case kBoldOn:
      bold_ = true;
      return;
    case kBoldOff:
      bold_ = false;
      return;
    case '\r':
      x_ = 0;
      return;
    default:
      break;
  }
  const Settings& s = settings();
  const uint32_t w = std::max<uint32_t>(s.char_width, 1);
  const uint32_t h = std::max<uint32_t>(s.line_height, 1);
  Page& page = pages_.back();
  if (is_drawing(u)) {
    page.cells.push_back({x_, y_, w, h, u});
  } else {
    // Other control characters still take a cell, shown as a blank, so the columns after them stay
    // in place.
    const char shown = u < 32 || u == 127 ? ' ' : c;
    // A character joins the last run when it has the same line, size and attributes and starts
    // where that run ends. With width 12, three characters from 0 end at 36: one at 36 joins, but
    // after a line-drawing cell x_ is 48 and a new run starts.
    Run* last = page.runs.empty() ? nullptr : &page.runs.back();
    if (last && last->y == y_ && last->width == w && last->height == h && last->bold == bold_ &&
        last->underline == underline_ && last->x + last->width * last->text.size() == x_)
      last->text += shown;
    else
      page.runs.push_back({x_, y_, w, h, bold_, underline_, std::string(1, shown)});
  }
  x_ += w;
  page.extent = std::max(page.extent, x_);
}

// Feeds beyond the page end carry over to the next page: on pages of 72 feeds, y_ 70 plus 12 is
// 82, which becomes y_ 10. The rest is taken before end_page, which zeroes y_. A long jump can
// pass several pages and leave them blank.
void PdfPages::new_line(uint32_t feeds) {
  x_ = 0;
  y_ += feeds;
  while (y_ >= pages_.back().feeds) {
    const uint32_t rest = y_ - pages_.back().feeds;
    end_page();
    y_ = rest;
  }
}

void PdfPages::code(const PrinterCode& code) {
  Geometry g;
  if (geometry_of(code, g)) {
    // A section without a page length keeps the one in force, while a section without a width
    // falls back to the default width.
    if (g.feeds != 0) page_feeds_ = g.feeds;
    page_width_ = g.width != 0 ? g.width : default_width();
    Page& page = pages_.back();
    // An untouched page takes the new geometry in place, so a code sent at the top leaves no blank
    // page behind. A page already begun keeps its own, and a change of width alone waits for the
    // next page.
    if (page.empty() && y_ == 0) {
      page.feeds = page_feeds_;
      page.width = page_width_;
    } else if (page.feeds != page_feeds_ && y_ != 0) {
      // A report of another page length starts on a page of its own.
      end_page();
    }
  }
  // Comes after the geometry, so a page begun by this code's form feed already has the new size. A
  // second form feed in the same code finds an empty page at its top and adds none.
  if (code.bytes && code.bytes->find('\f') != std::string::npos) {
    // A form feed ends the page; at the top of an empty page it has
    // nothing to end.
    for (const char c : *code.bytes)
      if (c == '\f' && !(pages_.back().empty() && y_ == 0)) end_page();
    x_ = 0;
  }
}

void PdfPages::render(PdfDocument& doc, const Page& page) const {
  doc.begin_page();
  const double top = paper_.height - kPdfMargin;
  // Points per horizontal unit: A4 leaves 523.28 points between the margins, about 0.545 for each
  // of 960 units. A line longer than the stated width raises extent and shrinks the whole page, so
  // it stays out of the margin.
  const double hs =
      (paper_.width - 2 * kPdfMargin) / std::max<uint32_t>(std::max(page.width, page.extent), 1);
  const double vs = (paper_.height - 2 * kPdfMargin) / std::max<uint32_t>(page.feeds, 1);

  // The runs of a line that share a font go out as one text, the cells
  // between them (line drawing, blanks) as blanks, which draw nothing.
  std::string text;
  for (size_t i = 0; i < page.runs.size();) {
    const Run& first = page.runs[i];
    text = first.text;
    uint32_t end = first.x + first.width * static_cast<uint32_t>(first.text.size());
    size_t j = i + 1;
    for (; j < page.runs.size(); ++j) {
      const Run& r = page.runs[j];
      // A run that overprints the text so far or lies off its character grid goes out separately,
      // since blanks could not place it. Testing r.x < end first also keeps the unsigned
      // subtraction from wrapping. With end 36 and width 12, a run at 60 gets two blanks.
      if (r.y != first.y || r.width != first.width || r.height != first.height ||
          r.bold != first.bold || r.x < end || (r.x - end) % r.width != 0)
        break;
      text.append((r.x - end) / r.width, ' ');
      text += r.text;
      end = r.x + r.width * static_cast<uint32_t>(r.text.size());
    }
    const double cw = first.width * hs, lh = first.height * vs;
    // Takes the smaller of the size that fills the cell's width and the one the line height
    // allows; scale then stretches the text to its cells. A cell 6 points wide and 9 high gives
    // 8.1 rather than 9.97, stretched to about 123 percent.
    const double size = std::min(cw / kPdfFontAdvance, lh * kMaxSize);
    const double scale = 100.0 * cw / (kPdfFontAdvance * size);
    const double base = top - (first.y + kBaseline * first.height) * vs;
    doc.text(kPdfMargin + first.x * hs, base, size, scale, first.bold, text);
    // Underline does not split the joined text, so it is drawn run by run here. The loop also
    // moves i on to the first run not yet drawn.
    for (; i < j; ++i) {
      const Run& r = page.runs[i];
      if (!r.underline) continue;
      const double x = kPdfMargin + r.x * hs;
      const double uy = base - 0.14 * size;
      doc.line(x, uy, x + cw * static_cast<double>(r.text.size()), uy, 0.06 * size);
    }
  }

  for (const Cell& c : page.cells) {
    const double cw = c.width * hs, lh = c.height * vs;
    const double x0 = kPdfMargin + c.x * hs, x1 = x0 + cw;
    // PDF heights grow upwards, so the bottom y1 is the smaller value and is the corner that rect
    // needs.
    const double y0 = top - c.y * vs, y1 = y0 - lh;  // top and bottom
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    switch (c.ch) {
      case 176:
        doc.rect(x0, y1, cw, lh, 0.75);
        continue;
      case 177:
        doc.rect(x0, y1, cw, lh, 0.5);
        continue;
      case 178:
        doc.rect(x0, y1, cw, lh, 0.25);
        continue;
      case 219:
        doc.rect(x0, y1, cw, lh, 0);
        continue;
      case 220:
        doc.rect(x0, y1, cw, lh / 2, 0);
        continue;
      case 221:
        doc.rect(x0, y1, cw / 2, lh, 0);
        continue;
      case 222:
        doc.rect(cx, y1, cw / 2, lh, 0);
        continue;
      case 223:
        doc.rect(x0, cy, cw, lh / 2, 0);
        continue;
      default:
        break;
    }
    // The cases above take 176..178 and 219..223; what is left must lie in 179..218, or the index
    // leaves the table. 218 reads entry 39, "0101": one arm down and one to the right.
    const char* arms = kArms[static_cast<size_t>(c.ch - 179)];
    const double lw = std::max(0.4, std::min(cw, lh) * 0.08);
    const double d = std::min(cw, lh) * 0.15;
    // Double strokes stand d to either side of the centre, so where one occurs the arms must reach
    // that much further. A cell of 6 by 12 points has lw 0.48 and d 0.9, hence an overrun of 1.14
    // instead of 0.24.
    const bool any_double = std::string_view(arms).find('2') != std::string_view::npos;
    // Arms reach past the centre so that corners close.
    const double over = any_double ? d + lw / 2 : lw / 2;
    auto vertical = [&](char kind, double from, double to) {
      if (kind == '1') doc.line(cx, from, cx, to, lw);
      if (kind == '2') {
        doc.line(cx - d, from, cx - d, to, lw);
        doc.line(cx + d, from, cx + d, to, lw);
      }
    };
    auto horizontal = [&](char kind, double from, double to) {
      if (kind == '1') doc.line(from, cy, to, cy, lw);
      if (kind == '2') {
        doc.line(from, cy - d, to, cy - d, lw);
        doc.line(from, cy + d, to, cy + d, lw);
      }
    };
    vertical(arms[0], y0, cy - over);
    vertical(arms[1], cy + over, y1);
    horizontal(arms[2], x0, cx + over);
    horizontal(arms[3], cx - over, x1);
  }
}

// Blank pages between filled ones count; trailing ones do not, such as the page begun by a closing
// form feed.
size_t PdfPages::filled_pages() const {
  size_t last = pages_.size();
  while (last > 0 && pages_[last - 1].empty()) --last;
  return last;
}

// An empty result means either that no page holds anything or that rendering failed; finish tells
// them apart by filled_pages.
std::string PdfPages::document() const {
  const size_t last = filled_pages();
  if (last == 0) return {};
  PdfDocument doc(paper_);
  for (size_t i = 0; i < last; ++i) render(doc, pages_[i]);
  return doc.bytes();
}

bool PdfPages::finish(bool discard) {
  if (discard) return file_.finish(true);
  // written_ keeps a retry after a failed file write from adding the bytes a second time. A failed
  // rendering leaves it false, so the next call renders again.
  if (!written_) {
    const std::string bytes = document();
    if (bytes.empty() && filled_pages() > 0) {
      // Rendering ran out of memory: a failed write, which may be retried.
      render_error_ = ENOMEM;
      return false;
    }
    // Clears the error of an earlier attempt, so that last_error reports the file's own state
    // again.
    render_error_ = 0;
    written_ = true;
    // Kept in memory until the file is written, which cannot fail here.
    static_cast<void>(file_.put(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0));
  }
  return file_.finish(false);
}

}  // namespace kv

#include "print/report_sheet.h"

#include <algorithm>
#include <string>
#include <vector>

#include "config/settings.h"
#include "data/draw.h"
#include "data/draw_kind.h"
#include "data/player_file.h"
#include "data/section_list.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "print/printer.h"

namespace kv {

namespace {

// Code page 437 characters of the frame.
constexpr char kDoubleRule = '\xCD', kSingleRule = '\xC4';
constexpr char kDoubleBar = '\xBA', kSingleBar = '\xB3';

struct FrameKind {
  char fill, left, separator, right;
};
constexpr FrameKind kTopRule{kDoubleRule, '\xC9', '\xD1', '\xBB'};
constexpr FrameKind kTitles{' ', kDoubleBar, kSingleBar, kDoubleBar};
constexpr FrameKind kRowRule{kSingleRule, '\xC7', '\xC5', '\xB6'};
constexpr FrameKind kBottomRule{kDoubleRule, '\xC8', '\xCF', '\xBC'};

std::string frame(const FrameKind& k) {
  return frame_line(k.fill, k.left, k.separator, k.right);
}

// The column titles and where they start.
struct ColumnTitle {
  int at;
  std::string_view text;
};
constexpr ColumnTitle kColumnTitles[] = {
    {2, "First Name"}, {15, "Surname"},      {38, "ID No."},
    {53, "Address"},   {88, "Phone Number"}, {108, "Born"},
};

// The finishing place of the nodes first..last of a tree; the FIC names
// only the places down to the quarter-finals.
struct Place {
  int first, last;
  const char* main;
  const char* fic;
};
// clang-format off
constexpr Place kPlaces[] = {
    {0,  0,  "Winner",           "FIC Winner"},
    {1,  2,  "Runner-up",        "FIC Runner-up"},
    {3,  6,  "Semi finalist",    "FIC Semi finalist"},
    {7,  14, "Quarter finalist", "FIC Quarter finalist"},
    {15, 30, "Round of 16",      nullptr},
    {31, 62, "Round of 32",      nullptr},
};
// clang-format on

// The label of node i, or null past the places the sheet names.
const char* place_label(int i, bool fic) {
  for (const Place& p : kPlaces)
    if (i >= p.first && i <= p.last) return fic ? p.fic : p.main;
  return nullptr;
}

// The tournament's points category; a value outside 0..9 (which no screen
// stores) counts as none.
int points_category() {
  const int g = tourn_working().group;
  return g >= 0 && g <= 9 ? g : 0;
}

// How many nodes of the tree the sheet looks at: junior (under 18) events
// of a graded tournament count down to the quarter-finals, others to the
// round of 32; a FIC counts less the higher the category.
int row_limit(bool fic, int category, int max_age) {
  if (!fic) return category != 0 && max_age == 18 ? 15 : 63;
  if (category == 0) return 31;
  return category <= 3 ? 15 : 3;
}

// The particulars of a player as printed; all empty when the record cannot
// be read, so the row still shows that the place was reached.
struct Particulars {
  std::string gname, sname, addr1, addr2, state, phone_bh, phone_ah;
  uint32_t id = 0;
  uint16_t pcode = 0;
  PackedDate born = 0;
};

Particulars particulars(int number) {
  Particulars out;
  const PlayerRecord* p = player_get(number);
  if (p == nullptr) return out;
  out.gname = stored_text(p->gname);
  out.sname = stored_text(p->sname);
  out.addr1 = stored_text(p->addr1);
  out.addr2 = stored_text(p->addr2);
  out.state = stored_text(p->state);
  out.phone_bh = stored_text(p->phone_bh);
  out.phone_ah = stored_text(p->phone_ah);
  out.id = p->player_id;
  out.pcode = static_cast<uint16_t>(p->pcode);
  out.born = p->born;
  return out;
}

// The two lines of a player's row. Numbers longer than their columns (IDs
// of more than 7 digits, postcodes of more than 4, which no screen enters)
// are cut so the frame stays in place.
std::string player_lines(int number, const char* label) {
  const Particulars p = particulars(number);
  std::string s = text_printf("\n%c %-33s %c %7s %c %-34.34s %c BH %-16.16s %c %8s %c", kDoubleBar,
                              label, kSingleBar, "", kSingleBar, p.addr1.c_str(), kSingleBar,
                              p.phone_bh.c_str(), kSingleBar, "", kDoubleBar);
  s += text_printf("\n%c %-12.12s %-20.20s %c", kDoubleBar, p.gname.c_str(), p.sname.c_str(),
                   kSingleBar);
  if (p.id != 0)
    s.append(" ")
        .append(text_printf("%07lu", static_cast<unsigned long>(p.id)).substr(0, 7))
        .append(" ");
  else
    s += text_printf(" %-7s ", "");
  s += text_printf("%c %-25.25s", kSingleBar, p.addr2.c_str());
  s += text_printf(" %-3.3s ", p.state.c_str());
  s += p.pcode != 0 ? text_printf("%04u", unsigned(p.pcode)).substr(0, 4) + " " : "     ";
  s += text_printf("%c AH %-16.16s ", kSingleBar, p.phone_ah.c_str());
  s += text_printf("%c %-8.8s %c", kSingleBar, date_text(p.born), kDoubleBar);
  return s;
}

// The pages of one sheet and the lines sent on the page in progress.
class SheetPages {
 public:
  SheetPages(const EventRecord& e, bool fic)
      : group_(settings().point_sheets),
        event_(e),
        fic_(fic),
        row_height_(e.type[0] == 'D' ? 8 : 6) {}

  // The head: Init, Marg empty lines, the title, the tournament, the
  // event, the top rule and the column titles (Marg + 8 lines).
  void begin() {
    lines_ = 0;
    rows_ = 0;
    printer_code(group_.init);
    text(std::string(group_.marg, '\n'));
    text(text_printf("\n%48s %cEVENT REPORT SHEET%c", "", kBoldOn, kBoldOff));
    text("\n");
    const TournamentRecord& t = tourn_working();
    text(text_printf("\nTournament Name:  %-40.40s %40s Date: %s\n", stored_text(t.title).c_str(),
                     "", date_text(t.start_date)));
    const int category = points_category();
    std::string line = "\nNational Points Category: ";
    line += category != 0 ? text_printf("%2u", unsigned(category)) : "  ";
    line += text_printf("%18s Event: %d  %-25.25s %16s Age Group: ", "", int(event_.number),
                        stored_text(fic_ ? event_.fic_name1 : event_.name1).c_str(), "");
    if (event_.max_age != 0) line += text_printf("%d", int(event_.max_age));
    text(line + "\n");
    text_line(frame(kTopRule));
    std::string titles = frame(kTitles);
    for (const ColumnTitle& c : kColumnTitles) titles.replace(size_t(c.at), c.text.size(), c.text);
    text_line(titles);
  }

  // The foot: the bottom rule, an empty line and the program's name; then
  // Feed, or without one line feeds up to the start of the next page.
  void end() {
    text_line(frame(kBottomRule));
    text("\n");
    text(text_printf("\n%45s %c%s%c\r", "", kBoldOn, kListFooter.data(), kBoldOff));
    const int papl = static_cast<int>(group_.papl);
    if (printer_code(group_.feed) <= 0 && papl > 0) {
      const int r = lines_ % papl;
      if (r != 0) printer_text(std::string(size_t(papl - r), '\n'));
    }
  }

  // A row is begun on a new page unless it and the foot still fit on this
  // one. A page that holds no row yet takes it however long the head is:
  // breaking there would only add a page with nothing on it. With Papl 0
  // the paper is endless.
  void before_row() {
    const int64_t papl = group_.papl;
    if (papl == 0 || rows_ == 0 || lines_ + row_height_ < papl) return;
    end();
    begin();
  }

  // A row separator, the player under the label and, in doubles, the
  // partner with no label.
  void row(const DrawNode& node, const char* label) {
    if (node.player <= 0) return;
    text_line(frame(kRowRule));
    text(player_lines(node.player, label));
    if (node.partner > 0) text(player_lines(node.partner, ""));
    ++rows_;
  }

 private:
  void text(const std::string& t) {
    printer_text(t);
    lines_ += static_cast<int>(std::count(t.begin(), t.end(), '\n'));
  }
  // t on a line of its own: a new line, then t.
  void text_line(const std::string& t) {
    std::string line(1, '\n');
    line += t;
    text(line);
  }

  const PointSheetsSection& group_;
  const EventRecord& event_;
  bool fic_;
  int row_height_;  // a row's own lines and the foot's
  int lines_ = 0;
  int rows_ = 0;
};

bool decided(const std::vector<DrawNode>& tree) {
  return !tree.empty() && tree[0].player > 0;
}

// The sheets of one event, when it is a drawn knockout-style event whose
// draw can be read.
void event_sheets(const EventRecord& e, bool main_sheet) {
  if (!event_is_drawn(e) || e.draw_kind == to_int(DrawKind::kRoundRobin)) return;
  const DrawKindFacts* kind = draw_kind_facts(e.draw_kind);
  if (kind == nullptr || kind->record_size != kDrawNodeSize) return;
  DrawData d;
  if (!event_load_draw(e, d)) return;
  // The nodes of each block, no more than its bytes hold.
  Draw m;
  (void)draw_decode_stored(d, m);
  if (main_sheet) {
    std::vector<DrawNode> tree = m.main;
    // A Compass or KEL block holds the consolation sections after the main
    // one; only the main section's places count.
    if (kind->shape == DrawShape::kSections) {
      const std::vector<SectionInfo> sections = section_list(tree);
      if (sections.empty() || sections[0].first != 0)
        tree.clear();
      else
        tree.resize(sections[0].nodes);
    }
    if (decided(tree)) print_report_sheet(e, false, tree);
  }
  if ((e.status & kStatusFic) != 0 && !printer_stopped()) {
    const std::vector<DrawNode>& tree = m.fic;
    if (decided(tree)) print_report_sheet(e, true, tree);
  }
}

}  // namespace

std::string frame_line(char fill, char left, char separator, char right) {
  std::string line(kSheetWidth, fill);
  line.front() = left;
  for (const int at : kSheetSeparators) line[size_t(at)] = separator;
  line.back() = right;
  return line;
}

void print_report_sheet(const EventRecord& e, bool fic, std::span<const DrawNode> tree) {
  SheetPages pages(e, fic);
  const size_t n = std::min(tree.size(), size_t(row_limit(fic, points_category(), e.max_age)));
  pages.begin();
  for (size_t i = 0; i < n && !printer_stopped(); ++i) {
    const char* label = place_label(static_cast<int>(i), fic);
    if (label == nullptr) break;
    const DrawNode& node = tree[i];
    // The champion, and below the final only those who lost where they
    // stand: of the two finalists the loser is the runner-up, and so on.
    if (node.player <= 0 || (i != 0 && (node.state & kNodeLost) == 0)) continue;
    pages.before_row();
    pages.row(node, label);
  }
  pages.end();
}

int print_report_sheets(int n, bool fic, PrintJobStart start) {
  if (n < 0 || n > kEventCount) return 0;
  if (start == nullptr) start = printer_start;
  const bool main_sheet = n == 0 || !fic;
  if (start() != 0) return 0;
  for (int k = n != 0 ? n : 1; k <= kEventCount && !printer_stopped(); ++k) {
    EventRecord e;
    e.number = static_cast<int16_t>(k);
    if (event_get(e)) event_sheets(e, main_sheet);
    if (n != 0) break;
  }
  if (printer_stopped()) {
    printer_stop(-1);
    return 0;
  }
  printer_stop(0);
  return 1;
}

}  // namespace kv

// Feeds arbitrary bytes to the draw sheets as the draw nodes of a tree, the
// sections of a Compass or KEL draw, or the groups of a round robin draw
// (as a damaged event file would hold them) and prints them through a job
// on a device that keeps nothing; the first bytes choose the print options,
// the kind of draw and event and the sheet size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/settings.h"
#include "data/draw_node.h"
#include "data/group_record.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "platform/printer.h"
#include "print/draw_sheet.h"
#include "print/group_sheet.h"
#include "print/printer.h"
#include "print/section_sheet.h"
#include "shell/program_state.h"
#include "ui/screen.h"

namespace {

class NullPrinter final : public kv::PrinterDevice {
 public:
  kv::PutResult put(const uint8_t*, size_t, int) override { return kv::PutResult::kSent; }
  int status() override { return 0; }
  int64_t bytes_taken() const override { return 0; }
  bool finish(bool) override { return true; }
  int last_error() const override { return 0; }
};

bool any_player(int n, kv::SheetPlayer& out) {
  if (n <= 0 || n % 7 == 0) return false;
  out = {"Surname" + std::to_string(n), "Given", n % 3 ? "VIC" : ""};
  return true;
}

bool any_venue(int n, std::string& abbrev) {
  abbrev = "V" + std::to_string(n);
  return n % 2 == 1;
}

int any_order(int a, int b) {
  return a - b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  static kv::VirtualClock clock;
  static kv::HeadlessTerminal term(clock);
  kv::set_host(kv::Host{&term, &clock, nullptr});
  kv::screen_reset();
  kv::screen_start();
  kv::settings_reset();
  kv::Settings& s = kv::settings();
  s.printer.v_pitch = 1;
  s.ko_draw.papl = 40 + data[2] % 100;
  s.ko_draw.pagw = 40 + data[3] % 200;
  s.ko_draw.ctl.v = data[3] % 4;
  s.rr_draw.papl = 20 + data[2] % 60;
  s.rr_draw.pagw = 80 + data[3] % 200;
  s.rr_draw.ctl.v = data[2] % 3;

  const size_t count = (size - 4) / kv::kDrawNodeSize;
  std::vector<kv::DrawNode> nodes(count);
  for (size_t i = 0; i < count; ++i)
    nodes[i] = kv::draw_node_decode(std::span<const uint8_t, kv::kDrawNodeSize>(
        data + 4 + i * kv::kDrawNodeSize, kv::kDrawNodeSize));
  kv::SheetEvent e;
  e.tournament = "Fuzz";
  e.number = data[0] % 65;
  e.doubles = data[0] & 0x80;
  e.fic = data[1] & 1;
  e.prune = data[1] & 2;
  e.indicate_state = data[1] & 4;
  e.seeds = data[1] >> 4;
  if (kv::printer_start_on(std::make_unique<NullPrinter>(), "FUZZ", kv::PrinterLineEnds::kFile) !=
      0)
    return 0;
  e.indicate_seeds = data[1] & 8;
  kv::DrawSheets sheets(e, kv::SheetLookup{any_player, any_venue, any_order});
  switch (data[0] % 4) {
    case 0: {
      std::vector<kv::GroupRecord> groups;
      for (size_t at = 4; at + kv::kGroupRecordSize <= size; at += kv::kGroupRecordSize)
        groups.push_back(kv::group_record_decode(
            std::span<const uint8_t, kv::kGroupRecordSize>(data + at, kv::kGroupRecordSize)));
      kv::print_round_robin_draw(sheets, groups);
      break;
    }
    case 1:
      kv::print_sectioned_draw(sheets, nodes,
                               data[1] & 8 ? kv::DrawKind::kKel : kv::DrawKind::kCompass);
      break;
    default:
      sheets.print_knockout_draw(nodes);
  }
  kv::printer_stop(0);
  kv::set_host(kv::Host{});
  return 0;
}

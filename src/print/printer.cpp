#include "print/printer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

#include "config/config.h"
#include "data/file_error.h"
#include "platform/cairo_library.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/printer.h"
#include "print/critical_error.h"
#include "print/pdf_pages.h"
#include "ui/field.h"
#include "ui/message.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {

namespace {

// clang-format off
constexpr BoxEntry kStatusBox{14, 12, 47, 4 | kFrame};
constexpr int kPromptColumn = 16, kPromptRow = 13, kWarningRow = 14;
constexpr int kDeviceNameColumn = 48, kDeviceNameWidth = 12;
constexpr BoxEntry kDeviceBoxBase{18, 10, 19, 0 | kFrame};
constexpr int kDeviceItemColumn = 20, kDeviceFirstRow = 11, kDeviceItemWidth = 15;
// The most items the device pop-up holds: its shadow takes the last row of
// the screen, its frame the one above. Spooler queues fill what the other
// items leave (12 with no definition file and no port).
constexpr int kDeviceMaxItems = kScreenRows - 2 - kDeviceFirstRow;
constexpr int kDeviceTitleColumn = 20;

constexpr const char* kPressSpace   = "Press Space to start printing  ";
constexpr const char* kHitAnyKey    = "Hit any key to stop printing   ";
constexpr const char* kContinueAsk  = "Continue printing (Y/N) ?      ";
constexpr const char* kDeviceTitle  = " Select Device ";
constexpr const char* kNoPort       = "No port available";
constexpr int kPromptBlanks = 31, kWarningBlanks = 32;

// The warning shown for a status, first match wins.
struct Warning { int bit; const char* text; };
constexpr Warning kWarnings[] = {
    {kPrinterOffLine,    "WARNING: Printer is off line    "},
    {kPrinterOutOfPaper, "WARNING: Printer is out of paper"},
    {kPrinterNotReady,   "WARNING: Printer is not ready   "},
    {kPrinterError,      "WARNING: Printer error          "},
};
// clang-format on

// How long a port may keep a byte waiting before the user is asked again,
// and the slice of each wait.
constexpr int64_t kPortTimeoutMs = 5000;
constexpr int kPortWaitMs = 50;

// Print state bits. N to the question stops the job at once (there is no
// state between "stop requested" and "stopped": the next output call finds
// the job stopped and returns, and the report unwinds).
constexpr int kAsking = 1;
constexpr int kStopped = 4;

// The kinds of item of the device menu, in the order they are offered.
enum class DeviceKind { kDefinition, kPort, kQueue, kPdf, kFile };

constexpr const char* kPdfItem = "PDF";

struct DeviceItem {
  DeviceKind kind;
  std::string name;   // as shown, and as the status pop-up names the device
  PrinterPort port;   // for a port
  std::string queue;  // for a spooler queue: its name as the spooler has it
};

struct Job {
  std::unique_ptr<PrinterDevice> device;
  std::unique_ptr<PageDevice> pages;  // instead of device
  std::string name;                   // where the job goes, as the status pop-up names it
  long lines = 0;                     // line feeds sent
  bool is_file = false;
  bool active = false;
  int state = 0;
  bool init_pending = false;
  int last_status = 0;
  // Bytes for the device not sent yet: they go in one write at the end of
  // each output call (or once kOutputChunk are waiting), not one by one.
  std::string out;
};

constexpr size_t kOutputChunk = 4096;

struct Choice {
  DeviceKind kind = DeviceKind::kPort;
  std::string name = "LPT1";
  std::string queue;   // the spooler queue's own name
  int definition = 0;  // index into the Pdf list
};

Choice g_choice;
Job g_job;

// ------------------------------------------------------------ status pop-up

void put_prompt(const char* text) {
  put_text(kPromptColumn, kPromptRow, text);
}

// The screen's clock is put right while printing, as it is while the
// program waits for a key: once a second, not at every piece of text.
int64_t g_clock_shown = -1;

void print_clock() {
  const int64_t now = host().clock ? host().clock->wall_seconds() : 0;
  if (now == g_clock_shown) return;
  g_clock_shown = now;
  update_clock();
}

void printer_status_line() {
  print_clock();
  const int st = g_job.device && !g_job.is_file ? g_job.device->status() : 0;
  if (st == g_job.last_status) return;
  g_job.last_status = st;
  const char* text = nullptr;
  for (const Warning& w : kWarnings)
    if (st & w.bit) {
      text = w.text;
      break;
    }
  if (text)
    put_text(kPromptColumn, kWarningRow, text);
  else
    fill_chars(kPromptColumn, kWarningRow, kWarningBlanks, ' ');
}

// A key pressed while printing puts the question up; 1 when it did.
int poll_key() {
  print_clock();
  if ((g_job.state & kAsking) || peek_key() == 0) return 0;
  read_key_raw();
  put_prompt(kContinueAsk);
  g_job.state |= kAsking;
  return 1;
}

void mark_stopped() {
  g_job.state = kStopped;
}

// Settles the state: 0 go on, non-zero the job is stopped.
int handle_user() {
  if (g_job.state & kStopped) return 2;
  if (g_job.state == 0) {
    printer_status_line();
    return 0;
  }
  for (;;) {
    printer_status_line();
    const int k = get_key();
    if (shutdown_requested() || k == 'N' || k == 'n') {
      mark_stopped();
      fill_chars(kPromptColumn, kPromptRow, kPromptBlanks, ' ');
      return 1;
    }
    if (k == 'Y' || k == 'y') {
      g_job.state = 0;
      put_prompt(kHitAnyKey);
      return 0;
    }
  }
}

// A device write that failed: the user retries, fails (the job stops) or
// aborts the program.
bool retry_after_failure(const PrinterDevice& dev) {
  if (critical_error_handler(kCriticalAllowFail | kCriticalAllowRetry, dev.last_error(),
                             dev.error_text()) == CriticalAction::kRetry)
    return true;
  mark_stopped();
  return false;
}

// ------------------------------------------------------------ output

bool flush_output();

bool send_raw(const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!printer_byte(bytes[i])) return false;
  return true;
}

bool send_string(const std::string& s) {
  return send_raw(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// Sends a code's bytes and makes its width and height current.
bool send_code(const PrinterCode& code) {
  Settings& s = settings();
  if (code.h != 0) s.char_width = code.h;
  s.line_height = code.v == 0 ? 1 : code.v;
  if (g_job.pages) {
    g_job.pages->code(code);
    return true;
  }
  return send_string(*code.bytes);
}

// The pending Init of the printer goes first in a job.
bool send_init() {
  if (!g_job.init_pending) return true;
  g_job.init_pending = false;
  const PrinterCode& init = settings().printer.init;
  return !init.has_bytes() || send_code(init);
}

bool stopped() {
  return !g_job.active || (g_job.state & kStopped) != 0;
}

// ------------------------------------------------------------ device menu

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The menu's items; the spooler's queues as many as there is room for.
std::vector<DeviceItem> device_items(const std::vector<std::string>& queues) {
  std::vector<DeviceItem> items;
  const PdfList& pdf = settings().pdf;
  if (!pdf[0].empty()) {
    if (g_choice.definition < 0 || g_choice.definition >= kPdfCount ||
        pdf[static_cast<size_t>(g_choice.definition)].empty())
      g_choice.definition = 0;
    items.push_back(
        {DeviceKind::kDefinition, upper(pdf[static_cast<size_t>(g_choice.definition)]), {}});
  }
  for (const PrinterPort& p : printer_ports().list())
    items.push_back({DeviceKind::kPort, p.name, p, {}});
  // Room is kept for the two items after the queues, "PDF" and the file.
  const size_t room =
      static_cast<size_t>(std::max(0, kDeviceMaxItems - 2 - static_cast<int>(items.size())));
  for (size_t i = 0; i < queues.size() && i < room; ++i)
    items.push_back(
        {DeviceKind::kQueue, data_text(queues[i]).substr(0, kDeviceItemWidth), {}, queues[i]});
  items.push_back({DeviceKind::kPdf, kPdfItem, {}});
  items.push_back({DeviceKind::kFile, next_file_name(), {}});
  return items;
}

void next_definition() {
  const PdfList& pdf = settings().pdf;
  int next = g_choice.definition + 1;
  if (next >= kPdfCount || pdf[static_cast<size_t>(next)].empty()) next = 0;
  g_choice.definition = next;
}

int item_handler(const FieldEntry&, int) {
  return 0;
}

// The chosen item, or null for Esc.
std::unique_ptr<DeviceItem> choose_device() {
  // Asked once: a spooler may take a moment to answer.
  const std::vector<std::string> queues = printer_queues().list();
  for (;;) {
    const std::vector<DeviceItem> items = device_items(queues);
    BoxEntry box = kDeviceBoxBase;
    box.hf = static_cast<uint8_t>((items.size() + 2) | kFrame);
    std::vector<FieldEntry> menu;
    int start = static_cast<int>(items.size()) - 1;
    for (size_t i = 0; i < items.size(); ++i) {
      menu.push_back({item_handler, nullptr, kDeviceItemColumn,
                      static_cast<uint8_t>(kDeviceFirstRow + i), kDeviceItemWidth, 0});
      const DeviceKind kind = items[i].kind;
      const bool current = kind == g_choice.kind &&
                           (kind != DeviceKind::kPort || items[i].name == g_choice.name) &&
                           (kind != DeviceKind::kQueue || items[i].queue == g_choice.queue);
      if (current) start = static_cast<int>(i);
    }
    menu.push_back({});
    if (!open_popup(box)) return nullptr;
    for (int r = box.row; r < box.row + box.height(); ++r)
      fill_attr(box.column, r, box.width, palette().fields);
    put_text(kDeviceTitleColumn, box.row, kDeviceTitle);
    for (size_t i = 0; i < items.size(); ++i)
      put_text(kDeviceItemColumn, kDeviceFirstRow + static_cast<int>(i),
               items[i].name.substr(0, kDeviceItemWidth));
    const int chosen = run_menu(menu.data(), start, true);
    close_popup();
    if (chosen < 0) return nullptr;
    const DeviceItem& item = items[static_cast<size_t>(chosen)];
    if (item.kind == DeviceKind::kDefinition) {
      next_definition();
      continue;
    }
    g_choice.kind = item.kind;
    g_choice.name = item.kind == DeviceKind::kPdf ? next_pdf_file_name() : item.name;
    g_choice.queue = item.queue;
    return std::make_unique<DeviceItem>(item);
  }
}

}  // namespace

std::string data_text(std::string_view stored) {
  std::string out(stored);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = ' ';
  }
  return out;
}

namespace {

// True when no file has the name (an open that fails otherwise counts as
// taken).
bool name_free(const std::string& name) {
  const FileHandle h = files().open_read(name);
  if (h != kNoFile) {
    files().close(h);
    return false;
  }
  return files().last_error() == dos::kFileNotFound;
}

// The first numbered name with the suffix whose number neither a plain nor
// a PDF file has taken: the two kinds share one sequence.
std::string next_numbered_name(const char* suffix) {
  char plain[24];
  char pdf[24];
  for (unsigned n = 1; n <= 999; ++n) {
    std::snprintf(plain, sizeof plain, "FILE.%03u", n);
    std::snprintf(pdf, sizeof pdf, "FILE.%03u.pdf", n);
    if (name_free(plain) && name_free(pdf)) break;
  }
  return std::string(plain) + suffix;
}

// Where a delivered job went, for the message that closes it.
std::string delivery_text(const Job& job) {
  auto counted = [](long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  if (job.pages) return job.name + ", " + counted(job.pages->page_count(), "page", "pages");
  if (job.is_file) return job.name + ", " + counted(job.lines, "line", "lines");
  return "Sent to " + job.name;
}

}  // namespace

std::string next_file_name() {
  return next_numbered_name("");
}

std::string next_pdf_file_name() {
  return next_numbered_name(".pdf");
}

const std::string& printer_device_name() {
  return g_choice.name;
}

int printer_start() {
  if (g_job.active) return -1;
  const std::unique_ptr<DeviceItem> item = choose_device();
  if (!item) return -1;

  const std::string& definition = settings().pdf[static_cast<size_t>(g_choice.definition)];
  int open_error = 0;
  if (!definition.empty() &&
      read_config(definition, printer_keywords(), kReportPopup, {}, &open_error) == -1) {
    // Named with the system's reason, as the data files are.
    message_printf("", "ERROR in %s: %s", definition.c_str(), dos_error_text(open_error));
    return -1;
  }

  if (item->kind == DeviceKind::kPort) {
    std::unique_ptr<PrinterDevice> port = printer_ports().open(item->port);
    if (!port) {
      show_message(kNoPort);
      return -1;
    }
    return printer_start_on(std::move(port), item->name, PrinterLineEnds::kPrinter);
  }
  if (item->kind == DeviceKind::kQueue) {
    // The spooler passes the bytes on untouched: the port's line ends.
    return printer_start_on(std::make_unique<QueuePrinter>(printer_queues(), item->queue),
                            item->name, PrinterLineEnds::kPrinter);
  }
  // A file that cannot be made asks, as a write that fails does.
  const auto made = [](const auto& device) {
    return device->ok() || critical_error_handler(kCriticalAllowFail | kCriticalAllowRetry,
                                                  device->last_error()) != CriticalAction::kRetry;
  };
  if (item->kind == DeviceKind::kPdf) {
    // The PDF device's libraries are loaded now, at its first job.
    if (cairo_library() == nullptr) {
      show_message(cairo_library_error());
      return -1;
    }
    auto pdf = std::make_unique<PdfPages>(g_choice.name, locale_paper());
    while (!made(pdf)) pdf = std::make_unique<PdfPages>(g_choice.name, locale_paper());
    if (!pdf->ok()) return -1;
    return printer_start_on_pages(std::move(pdf), g_choice.name);
  }
  auto file = std::make_unique<FilePrinter>(item->name);
  while (!made(file)) file = std::make_unique<FilePrinter>(item->name);
  if (!file->ok()) return -1;
  return printer_start_on(std::move(file), item->name, PrinterLineEnds::kFile);
}

namespace {

// Opens the status pop-up on a job whose device is in place; for a printer
// waits for Space. 0 when printing has started.
int begin_job(Job job, const std::string& name) {
  g_clock_shown = -1;
  job.active = true;
  job.name = name;
  job.init_pending = true;
  g_job = std::move(job);
  Settings& s = settings();
  s.char_width = s.printer.h_pitch;
  s.line_height = s.printer.v_pitch;
  s.column = 0;
  s.line = 0;

  if (!open_popup(kStatusBox)) {
    if (g_job.device) static_cast<void>(g_job.device->finish(true));
    if (g_job.pages) static_cast<void>(g_job.pages->finish(true));
    g_job = Job{};
    return -1;
  }
  put_text(kDeviceNameColumn, kPromptRow, name.substr(0, kDeviceNameWidth));
  if (!g_job.is_file) {
    put_prompt(kPressSpace);
    for (;;) {
      printer_status_line();
      Terminal* term = host().terminal;
      if (peek_key() == 0) {
        if (term == nullptr || term->hung_up() || shutdown_requested()) {
          printer_stop(-1);
          return -1;
        }
        screen_present();
        term->wait_key(250);
        continue;
      }
      const int k = read_key_raw();
      if (k == 27) {
        printer_stop(-1);
        return -1;
      }
      if (k == ' ') break;
    }
  }
  put_prompt(kHitAnyKey);
  // Shown now: the device (a spooler that is slow to answer, say) may keep
  // the job waiting before the program next waits for a key.
  screen_present();
  return 0;
}

}  // namespace

int printer_start_on(std::unique_ptr<PrinterDevice> device, const std::string& name,
                     PrinterLineEnds ends) {
  if (g_job.active || !device) return -1;
  Job job;
  job.device = std::move(device);
  job.is_file = ends == PrinterLineEnds::kFile;
  return begin_job(std::move(job), name);
}

int printer_start_on_pages(std::unique_ptr<PageDevice> device, const std::string& name) {
  if (g_job.active || !device) return -1;
  Job job;
  job.pages = std::move(device);
  job.is_file = true;  // starts at once, never waits for a printer
  return begin_job(std::move(job), name);
}

bool printer_stop(int flag) {
  if (!g_job.active) return true;
  bool delivered = true;
  // Whatever an output call left waiting goes first (none does but for a
  // call cut short); a job given up drops it.
  if (flag == 0) static_cast<void>(flush_output());
  g_job.out.clear();
  const bool discard = flag != 0 || (g_job.state & kStopped) != 0;
  auto finish = [](bool d) {
    return g_job.pages ? g_job.pages->finish(d) : g_job.device->finish(d);
  };
  auto error = [] { return g_job.pages ? g_job.pages->last_error() : g_job.device->last_error(); };
  auto error_text = [] { return g_job.pages ? std::string() : g_job.device->error_text(); };
  for (;;) {
    if (finish(discard)) break;
    if (critical_error_handler(kCriticalAllowFail | kCriticalAllowRetry, error(), error_text()) ==
        CriticalAction::kRetry)
      continue;
    static_cast<void>(finish(true));
    delivered = false;
    break;
  }
  const bool written =
      g_job.pages ? g_job.pages->page_count() > 0 : g_job.device->bytes_taken() > 0;
  const std::string went = delivery_text(g_job);
  g_job = Job{};
  close_popup();
  if (delivered && !discard && written) show_message(went);
  return delivered;
}

bool printer_stopped() {
  return g_job.active && (g_job.state & kStopped) != 0;
}

bool printer_active() {
  return g_job.active;
}

bool printer_byte(uint8_t byte) {
  if (stopped()) return false;
  if (g_job.pages) return true;  // raw bytes mean nothing on a page
  g_job.out.push_back(static_cast<char>(byte));
  return g_job.out.size() < kOutputChunk || flush_output();
}

namespace {

// Sends the bytes waiting for the device, waiting for a printer as needed;
// false when the job stopped meanwhile (what was not sent is dropped).
bool flush_output() {
  if (g_job.out.empty()) return !stopped();
  if (stopped()) {
    g_job.out.clear();
    return false;
  }
  PrinterDevice& dev = *g_job.device;
  const auto* bytes = reinterpret_cast<const uint8_t*>(g_job.out.data());
  const size_t n = g_job.out.size();
  const auto give_up = [] {
    g_job.out.clear();
    return false;
  };
  if (g_job.is_file) {
    for (;;) {
      const PutResult r = dev.put(bytes, n, 0);
      if (r == PutResult::kSent) break;
      if (!retry_after_failure(dev)) return give_up();
    }
    g_job.out.clear();
    return true;
  }
  size_t sent = 0;
  for (;;) {
    // Waits for the port while no key is pressed and the time-out lasts; a
    // device that takes part of the bytes has them counted, and the wait
    // starts again.
    int64_t start = host().clock ? host().clock->monotonic_ms() : 0;
    PutResult r = PutResult::kNotReady;
    for (;;) {
      const int64_t before = dev.bytes_taken();
      r = dev.put(bytes + sent, n - sent, kPortWaitMs);
      const int64_t taken = dev.bytes_taken() - before;
      if (r == PutResult::kSent) {
        sent = n;
        break;
      }
      if (taken > 0) {
        sent = std::min(n, sent + static_cast<size_t>(taken));
        if (host().clock) start = host().clock->monotonic_ms();
      }
      if (r != PutResult::kNotReady) break;
      if (poll_key()) break;
      if (!host().clock || host().clock->monotonic_ms() - start > kPortTimeoutMs) break;
    }
    if (r == PutResult::kSent) {
      if (g_job.last_status != 0) {
        fill_chars(kPromptColumn, kWarningRow, kWarningBlanks, ' ');
        g_job.last_status = 0;
      }
      g_job.out.clear();
      return true;
    }
    if (r == PutResult::kFailed) {
      if (!retry_after_failure(dev)) return give_up();
      continue;
    }
    if (handle_user() != 0) return give_up();
  }
}

}  // namespace

int printer_code(const PrinterCode& code) {
  if (!code.has_bytes() || stopped()) return -1;
  poll_key();
  if (!send_init()) return -1;
  if ((g_job.state & kAsking) && handle_user() != 0) return -1;
  if (!send_code(code) || !flush_output()) return -1;
  return static_cast<int>(code.bytes->size());
}

int printer_text(std::string_view text) {
  if (stopped()) return 0;
  poll_key();
  if (!send_init()) return 0;
  Settings& s = settings();
  const PrinterSection& p = s.printer;
  for (const char c : text) {
    if (c == 0) break;
    if ((g_job.state & kAsking) && handle_user() != 0) return 0;
    const auto ch = static_cast<unsigned char>(c);
    if (g_job.pages) {
      // The characters as the report wrote them; the counting is the same.
      if (ch == '\n') {
        g_job.lines += s.line_height;
        g_job.pages->new_line(s.line_height);
        s.column = 0;
        s.line += s.line_height;
        continue;
      }
      g_job.pages->put(c);
      if (ch == '\r')
        s.column = 0;
      else if (ch < 20 || ch > 23)
        s.column += s.char_width;
      continue;
    }
    bool ok = true;
    if (const std::string* mapped = s.linechar.find(ch)) {
      ok = send_string(*mapped);
      s.column += s.char_width;
    } else if (ch >= 20 && ch <= 23) {
      const PrinterCode* codes[] = {&p.uline_on, &p.uline_off, &p.bold_on, &p.bold_off};
      const PrinterCode& code = *codes[ch - 20];
      if (code.has_bytes()) ok = send_string(*code.bytes);
    } else if (ch == '\n') {
      // A file keeps the host's line ends; a printer needs the return too.
      if (!g_job.is_file) ok = printer_byte('\r');
      s.column = 0;
      for (uint32_t i = 0; ok && i < s.line_height; ++i) {
        ok = printer_byte('\n');
        ++s.line;
        ++g_job.lines;
      }
    } else {
      ok = printer_byte(ch);
      s.column = ch == '\r' ? 0 : s.column + s.char_width;
    }
    if (!ok) return 0;
  }
  return flush_output() ? 1 : 0;
}

void printer_reset() {
  if (g_job.active && g_job.device) static_cast<void>(g_job.device->finish(true));
  if (g_job.active && g_job.pages) static_cast<void>(g_job.pages->finish(true));
  g_job = Job{};
  g_choice = Choice{};
}

}  // namespace kv

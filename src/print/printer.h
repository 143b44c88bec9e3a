// The print job: the device menu, the printer definition file read for the
// job, the status pop-up with its warnings, the translation of report text
// into printer codes, the position counters the reports lay their pages out
// by, and interruption at any key.
//
// A job runs printer_start, any number of printer_code and printer_text
// calls, then printer_stop. Once the user has stopped a job (N to
// "Continue printing (Y/N) ?", or Fail at a device error) it stays stopped:
// every later output call returns at once, and the report, which checks
// printer_stopped() where it loops, unwinds and ends the job with
// printer_stop(-1).
//
// Report text may hold, besides printable characters: 10 new line, 13
// carriage return, 20/21 underline on/off, 22/23 bold on/off and the
// line-drawing characters 176..223. Text taken from the data files must go
// through data_text() first, so nothing stored can reach the printer as a
// control code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "platform/printer.h"

namespace kv {

// In-band characters of report text.
constexpr char kUnderlineOn = 20;
constexpr char kUnderlineOff = 21;
constexpr char kBoldOn = 22;
constexpr char kBoldOff = 23;

// The printable form of stored text: every control character (0..31, 127)
// becomes a blank.
std::string data_text(std::string_view stored);

// Chooses the device, reads the printer definition file, opens the device
// and, for a printer port, waits for Space. 0 when printing has started
// (the status pop-up stays open until printer_stop), -1 when the user
// cancelled or the device could not be opened.
[[nodiscard]] int printer_start();
// How a device takes the end of a line: a printer needs a carriage return
// before the line feeds and is started with Space; a file keeps the host's
// line ends (line feeds alone) and starts at once.
enum class PrinterLineEnds { kPrinter, kFile };
// Starts a job on a device already open (printer_start does this once the
// user has chosen; tests and further kinds of device come in here).
[[nodiscard]] int printer_start_on(std::unique_ptr<PrinterDevice> device, const std::string& name,
                                   PrinterLineEnds ends);
// A device that lays the report out on pages itself (a PDF, say). It gets
// the report's characters before any translation into printer codes: the
// printable ones, the attribute characters 20..23 and the line-drawing
// characters 176..223 as they are, each new line with the line feeds it
// advances, and every code sent (whose bytes are the printer's, but whose
// width and height, and a form feed among its bytes, give the geometry).
class PageDevice {
 public:
  virtual ~PageDevice() = default;
  virtual void put(char c) = 0;
  virtual void new_line(uint32_t feeds) = 0;
  virtual void code(const PrinterCode& code) = 0;
  // As PrinterDevice::finish.
  [[nodiscard]] virtual bool finish(bool discard) = 0;
  virtual int last_error() const = 0;
  // The pages that hold anything so far.
  virtual int page_count() const = 0;
};
// Starts a job on a page device (no Space to wait for).
[[nodiscard]] int printer_start_on_pages(std::unique_ptr<PageDevice> device,
                                         const std::string& name);
// Ends the job: closes the device and the status pop-up. A file is removed
// when nothing was written or the flag is non-zero. A job delivered is
// named in a message: the file with its pages or lines ("FILE.003.pdf, 4
// pages", "FILE.002, 132 lines"), or the printer it went to. Answers false when the
// output could not be delivered (the user failed a device error).
bool printer_stop(int flag);
// True once the user has stopped the job in progress.
bool printer_stopped();
// True between printer_start and printer_stop.
bool printer_active();

// Sends a code, making its width and height current: the code's length, or
// -1 when it has no bytes or the job is stopped.
int printer_code(const PrinterCode& code);
// Prints text with translation and counting: 1, or 0 when stopped.
int printer_text(std::string_view text);
// One byte to the device, waiting for the printer as needed; false when
// the job stopped meanwhile.
bool printer_byte(uint8_t byte);

// The first FILE.001 .. FILE.999 that does not exist yet (FILE.999 when
// all do).
std::string next_file_name();
// The first FILE.001.pdf .. FILE.999.pdf that does not exist yet.
std::string next_pdf_file_name();
// The name of the device the next job starts on ("LPT1" at first).
const std::string& printer_device_name();

// Forgets the device and definition-file choices (start, tests).
void printer_reset();

}  // namespace kv

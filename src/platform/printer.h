// Printer devices: what a print job sends its bytes to. The host's printer
// ports (the Linux parallel and USB printer class devices) and a numbered
// output file are devices here; the print layer above chooses one per job
// and sees only this interface, so a test can put a scripted device in the
// place of the host's ports, and further kinds (a spooler queue, a page
// device) join as further implementations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

// Warning bits of a device's status; 0 means ready.
constexpr int kPrinterError = 0x08;
constexpr int kPrinterOffLine = 0x10;
constexpr int kPrinterOutOfPaper = 0x20;
constexpr int kPrinterNotReady = 0x80;

enum class PutResult {
  kSent,      // the device took the bytes
  kNotReady,  // nothing taken within the wait; try again
  kFailed,    // a write error the device cannot get past by waiting
};

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // Sends n bytes, waiting at most wait_ms for the device to take them.
  [[nodiscard]] virtual PutResult put(const uint8_t* bytes, size_t n, int wait_ms) = 0;
  // 0 when ready, else the warning bits above.
  virtual int status() = 0;
  // Bytes taken so far in this job.
  virtual int64_t bytes_taken() const = 0;
  // Ends the job on the device. discard: the output is not wanted (a file
  // is removed). false when the bytes could not all be delivered; the
  // DOS extended error code of the failure is then in last_error().
  [[nodiscard]] virtual bool finish(bool discard) = 0;
  virtual int last_error() const = 0;
};

// A printer port the host has, as the device menu offers it.
struct PrinterPort {
  std::string name;  // "LPT1", "LPT2", "LPT3", "USB1", ...
  std::string path;  // the host's device node
};

// The host's printer ports: those present and writable now.
class PrinterPorts {
 public:
  virtual ~PrinterPorts() = default;
  virtual std::vector<PrinterPort> list() = 0;
  // An open port, or null when it cannot be opened.
  virtual std::unique_ptr<PrinterDevice> open(const PrinterPort& port) = 0;
};

// The ports in use: the host's own unless a test put others in place.
PrinterPorts& printer_ports();
// Puts ports in place; nullptr restores the host's own.
void set_printer_ports(PrinterPorts* ports);

// A numbered output file of a print job, written through the file layer.
// The job's bytes are kept in memory and written, with a flush to the
// disk, when the job ends, so a failed write or flush is retried by
// writing the whole file again rather than trusting part of it.
class FilePrinter final : public PrinterDevice {
 public:
  // Creates (or empties) the file; ok() tells whether that worked.
  explicit FilePrinter(std::string path);
  ~FilePrinter() override;
  bool ok() const { return handle_ >= 0; }
  const std::string& path() const { return path_; }
  PutResult put(const uint8_t* bytes, size_t n, int wait_ms) override;
  int status() override { return 0; }
  int64_t bytes_taken() const override { return static_cast<int64_t>(data_.size()); }
  // Writes and flushes the file (or removes it when discarded or empty).
  // A failure leaves the handle open, so finish may be called again.
  bool finish(bool discard) override;
  int last_error() const override { return error_; }
  // Gives up after a failure: closes and removes the file.
  void abandon();

 private:
  std::string path_;
  int handle_ = -1;
  std::string data_;
  int error_ = 0;
};

}  // namespace kv

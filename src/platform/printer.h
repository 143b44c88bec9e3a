// Printer devices: what a print job sends its bytes to. The host's printer
// ports (the Linux parallel and USB printer class devices), the queues of
// the host's print spooler and a numbered output file are devices here;
// the print layer above chooses one per job and sees only this interface,
// so a test can put scripted ports and queues in the place of the host's.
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
  // The host's own words for the last failure, where it has any (a
  // spooler's message); outside text, so the caller makes it printable.
  virtual std::string error_text() const { return {}; }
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

// One job on a spooler queue, as the spooler takes it: the bytes go as they
// come, and nothing prints until the job is ended.
class QueueJob {
 public:
  virtual ~QueueJob() = default;
  [[nodiscard]] virtual bool write(const uint8_t* bytes, size_t n) = 0;
  // Closes the job's document: the spooler prints it.
  [[nodiscard]] virtual bool end() = 0;
  // Withdraws the job, so nothing of it prints.
  virtual void cancel() = 0;
  // The spooler's text for the last failure.
  virtual std::string error_text() const = 0;
};

struct QueueOpen {
  std::unique_ptr<QueueJob> job;  // null when the job could not be opened
  std::string error;              // the spooler's text then
};

// The host's print spooler: its queue names, in the spooler's order, and
// jobs on them. The names come from outside: they are shown only after
// being made printable, and go to the spooler as they are, never to a shell.
class PrinterQueues {
 public:
  virtual ~PrinterQueues() = default;
  virtual std::vector<std::string> list() = 0;
  [[nodiscard]] virtual QueueOpen open(const std::string& queue) = 0;
};

// The queues in use: the host's spooler unless a test put others in place.
PrinterQueues& printer_queues();
// Puts queues in place (nullptr restores the host's); returns the ones set
// before, nullptr for the host's.
PrinterQueues* set_printer_queues(PrinterQueues* queues);

// A print job on a spooler queue, sent raw: the bytes are exactly those a
// port would get. The spooler job is opened with the first bytes sent, and
// the bytes go to it in slices of kSlice. The device keeps every byte of
// the job, so after a failed write or end the next call (the user's Retry)
// withdraws the failed spooler job and sends the whole job again from the
// start on a new one; a discarded job is withdrawn and nothing prints. A
// queue is always ready: it has no status bits.
class QueuePrinter final : public PrinterDevice {
 public:
  static constexpr size_t kSlice = 4096;
  QueuePrinter(PrinterQueues& queues, std::string queue);
  ~QueuePrinter() override;
  PutResult put(const uint8_t* bytes, size_t n, int wait_ms) override;
  int status() override { return 0; }
  int64_t bytes_taken() const override { return static_cast<int64_t>(data_.size()); }
  bool finish(bool discard) override;
  int last_error() const override { return error_; }
  std::string error_text() const override { return error_text_; }

 private:
  // Sends what the spooler job has not had yet, opening a job first (and
  // withdrawing a failed one) as needed; false on failure.
  bool send_pending();
  bool fail(std::string text);
  void withdraw();

  PrinterQueues& queues_;
  std::string queue_;
  std::unique_ptr<QueueJob> job_;
  std::string data_;
  size_t sent_ = 0;      // bytes of data_ the spooler job has
  bool failed_ = false;  // the spooler job failed: the next call starts again
  bool done_ = false;    // ended or discarded
  int error_ = 0;
  std::string error_text_;
};

// A numbered output file of a print job, written through the file layer.
// The job's bytes are kept in memory and written, with a flush to the
// disk, when the job ends, so a failed write or flush is retried by
// writing the whole file again rather than trusting part of it.
class FilePrinter final : public PrinterDevice {
 public:
  // Creates (or empties) the file's temporary twin, ".NAME" beside it; ok()
  // tells whether that worked. The job takes its own name only when it is
  // whole and on the disk, so a job cut short (a kill, a failed write)
  // never leaves a file under the name, and a failed start leaves nothing.
  explicit FilePrinter(std::string path);
  ~FilePrinter() override;
  bool ok() const { return open_; }
  const std::string& path() const { return path_; }
  PutResult put(const uint8_t* bytes, size_t n, int wait_ms) override;
  int status() override { return 0; }
  int64_t bytes_taken() const override { return static_cast<int64_t>(data_.size()); }
  // Writes and flushes the temporary file and gives it the job's name (or
  // removes it when discarded or empty). A failure keeps the job, so
  // finish may be called again: it writes the whole file again, or, when
  // only the folder's flush after the renaming failed, flushes again.
  bool finish(bool discard) override;
  int last_error() const override { return error_; }
  // Gives up after a failure: nothing of the job is left.
  void abandon();

 private:
  std::string path_;
  std::string temporary_;
  int handle_ = -1;
  bool open_ = false;    // the job is in hand (not finished or abandoned)
  bool placed_ = false;  // renamed into place; the folder's flush failed
  std::string data_;
  int error_ = 0;
};

}  // namespace kv

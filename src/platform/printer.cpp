#include "platform/printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/cups_queues.h"
#include "platform/files.h"

namespace kv {

namespace {

// The device nodes looked at, in menu order: the parallel ports first (as
// LPT1..LPT3), then the USB printer class devices.
struct PortNode {
  const char* name;
  const char* path;
};
// clang-format off
constexpr PortNode kPortNodes[] = {
    {"LPT1", "/dev/lp0"},     {"LPT2", "/dev/lp1"},     {"LPT3", "/dev/lp2"},
    {"USB1", "/dev/usb/lp0"}, {"USB2", "/dev/usb/lp1"}, {"USB3", "/dev/usb/lp2"},
};
// clang-format on

// The printer status byte of the lp and usblp drivers, turned into warning
// bits: busy and selected arrive inverted, error active low.
int warning_bits(int st) {
  int w = 0;
  if ((st & LP_PBUSY) == 0) w |= kPrinterNotReady;
  if (st & LP_POUTPA) w |= kPrinterOutOfPaper;
  if ((st & LP_PSELECD) == 0) w |= kPrinterOffLine;
  if ((st & LP_PERRORP) == 0) w |= kPrinterError;
  return w;
}

class PortPrinter final : public PrinterDevice {
 public:
  explicit PortPrinter(int fd) : fd_(fd) {}
  ~PortPrinter() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PutResult put(const uint8_t* bytes, size_t n, int wait_ms) override {
    while (n > 0) {
      pollfd p{fd_, POLLOUT, 0};
      const int r = ::poll(&p, 1, wait_ms);
      if (r < 0 && errno == EINTR) return PutResult::kNotReady;
      if (r < 0) return fail(dos::kWriteFault);
      if (r == 0) return PutResult::kNotReady;
      const ssize_t w = ::write(fd_, bytes, n);
      if (w < 0) {
        if (errno != EAGAIN && errno != EINTR) return fail(dos::kWriteFault);
        // The parallel port driver answers poll at once even while the
        // printer is busy: wait here, so the caller does not spin.
        ::poll(nullptr, 0, wait_ms);
        return PutResult::kNotReady;
      }
      taken_ += w;
      bytes += w;
      n -= static_cast<size_t>(w);
    }
    return PutResult::kSent;
  }
  int status() override {
    int st = 0;
    if (::ioctl(fd_, LPGETSTATUS, &st) != 0) return 0;  // no status to report
    return warning_bits(st);
  }
  int64_t bytes_taken() const override { return taken_; }
  bool finish(bool) override {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }
  int last_error() const override { return error_; }

 private:
  PutResult fail(int code) {
    error_ = code;
    return PutResult::kFailed;
  }
  int fd_;
  int64_t taken_ = 0;
  int error_ = 0;
};

class HostPorts final : public PrinterPorts {
 public:
  std::vector<PrinterPort> list() override {
    std::vector<PrinterPort> out;
    for (const PortNode& n : kPortNodes)
      if (::access(n.path, W_OK) == 0) out.push_back({n.name, n.path});
    return out;
  }
  std::unique_ptr<PrinterDevice> open(const PrinterPort& port) override {
    const int fd = ::open(port.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    return std::make_unique<PortPrinter>(fd);
  }
};

HostPorts g_host_ports;
PrinterPorts* g_ports = nullptr;
PrinterQueues* g_queues = nullptr;

}  // namespace

PrinterPorts& printer_ports() {
  return g_ports ? *g_ports : g_host_ports;
}

void set_printer_ports(PrinterPorts* ports) {
  g_ports = ports;
}

PrinterQueues& printer_queues() {
  static const std::unique_ptr<PrinterQueues> host = make_cups_queues();
  return g_queues ? *g_queues : *host;
}

PrinterQueues* set_printer_queues(PrinterQueues* queues) {
  return std::exchange(g_queues, queues);
}

// ------------------------------------------------------------ QueuePrinter

QueuePrinter::QueuePrinter(PrinterQueues& queues, std::string queue)
    : queues_(queues), queue_(std::move(queue)) {}

QueuePrinter::~QueuePrinter() {
  withdraw();
}

PutResult QueuePrinter::put(const uint8_t* bytes, size_t n, int) {
  if (done_) return PutResult::kFailed;
  const size_t before = data_.size();
  data_.append(reinterpret_cast<const char*>(bytes), n);
  if (!failed_ && data_.size() - sent_ < kSlice) return PutResult::kSent;
  if (send_pending()) return PutResult::kSent;
  // The caller offers these bytes again if the user retries.
  data_.resize(before);
  return PutResult::kFailed;
}

bool QueuePrinter::finish(bool discard) {
  if (done_) return true;
  if (discard) {
    withdraw();
    done_ = true;
    return true;
  }
  if (data_.empty()) {
    done_ = true;  // nothing to print: no spooler job was opened
    return true;
  }
  if (!send_pending()) return false;
  if (!job_->end()) return fail(job_->error_text());
  job_.reset();
  done_ = true;
  return true;
}

bool QueuePrinter::send_pending() {
  if (failed_) {
    // Whatever the failed job holds is withdrawn: the job starts again.
    withdraw();
    failed_ = false;
  }
  if (!job_) {
    QueueOpen opened = queues_.open(queue_);
    if (!opened.job) return fail(std::move(opened.error));
    job_ = std::move(opened.job);
    sent_ = 0;
  }
  while (sent_ < data_.size()) {
    const size_t n = std::min(kSlice, data_.size() - sent_);
    if (!job_->write(reinterpret_cast<const uint8_t*>(data_.data()) + sent_, n))
      return fail(job_->error_text());
    sent_ += n;
  }
  return true;
}

bool QueuePrinter::fail(std::string text) {
  failed_ = true;
  error_ = dos::kWriteFault;
  error_text_ = std::move(text);
  return false;
}

void QueuePrinter::withdraw() {
  if (job_) job_->cancel();
  job_.reset();
  sent_ = 0;
}

// ------------------------------------------------------------ FilePrinter

namespace {

// The name a job is written under until it is whole: the file's own name
// with a dot before it, beside it in the same folder.
std::string temporary_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t at = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, at) + "." + path.substr(at);
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

FilePrinter::FilePrinter(std::string path)
    : path_(std::move(path)), temporary_(temporary_name(path_)) {
  handle_ = files().create(temporary_);
  if (handle_ < 0) error_ = files().last_error();
  open_ = handle_ >= 0;
}

FilePrinter::~FilePrinter() {
  if (open_) abandon();
}

PutResult FilePrinter::put(const uint8_t* bytes, size_t n, int) {
  if (!open_) return PutResult::kFailed;
  data_.append(reinterpret_cast<const char*>(bytes), n);
  return PutResult::kSent;
}

bool FilePrinter::finish(bool discard) {
  if (!open_) return true;
  FileSystem& fs = files();
  if (discard || data_.empty()) {
    abandon();
    return true;
  }
  auto failed = [&] {
    error_ = fs.last_error();
    return false;
  };
  if (!placed_) {
    // The whole file every time: after a failure nothing written before
    // counts. Only a whole, flushed file takes the job's name.
    if (handle_ < 0) {
      handle_ = fs.create(temporary_);
      if (handle_ < 0) return failed();
    }
    if (!fs.seek(handle_, 0) ||
        fs.write(handle_, data_.data(), data_.size()) != static_cast<int64_t>(data_.size()) ||
        !fs.commit(handle_))
      return failed();
    fs.close(handle_);
    handle_ = -1;
    if (!fs.rename(temporary_, path_)) {
      const int code = fs.last_error();
      // The name moved, but its folder was not flushed: that is tried
      // again; otherwise the whole file is written again.
      const FileHandle h = fs.open_read(temporary_);
      if (h != kNoFile) {
        fs.close(h);
        error_ = code;
        return false;
      }
      placed_ = true;
      error_ = code;
      return false;
    }
  } else if (!fs.sync_dir(folder_of(path_))) {
    return failed();
  }
  open_ = false;
  return true;
}

void FilePrinter::abandon() {
  if (!open_) return;
  FileSystem& fs = files();
  if (handle_ >= 0) fs.close(handle_);
  handle_ = -1;
  open_ = false;
  // Nothing of an abandoned job stays: its temporary file, or the file it
  // had become when only the folder's flush failed.
  static_cast<void>(fs.remove(placed_ ? path_ : temporary_));
}

}  // namespace kv

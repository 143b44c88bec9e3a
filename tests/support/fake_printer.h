// A printer device for tests: it keeps every byte it takes, and a test
// scripts when it is not ready (with which status bits), when a write fails,
// and what happens as each byte arrives. Beside it, ports and spooler
// queues to put in the place of the host's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "platform/printer.h"

namespace kv::test {

// What the device saw; it outlives the device, which the print job owns.
struct FakePrinterLog {
  std::string bytes;
  bool finished = false;
  bool discarded = false;
  // Before the device takes byte number `bytes.size()`: put attempts that
  // still answer "not ready" (each one waits its time on the clock), and
  // the status the device reports meanwhile.
  int not_ready_puts = 0;
  int status_while_waiting = 0;
  // Put attempts that still fail with a write fault.
  int failing_puts = 0;
  // Called with the byte's position before each byte is taken.
  std::function<void(size_t)> on_byte;
  // Calls of put, however many bytes each carried.
  int puts = 0;
};

class FakePrinter final : public PrinterDevice {
 public:
  explicit FakePrinter(FakePrinterLog& log) : log_(log) {}
  PutResult put(const uint8_t* bytes, size_t n, int wait_ms) override {
    ++log_.puts;
    for (size_t i = 0; i < n; ++i) {
      if (log_.on_byte) log_.on_byte(log_.bytes.size());
      if (log_.failing_puts > 0) {
        --log_.failing_puts;
        return PutResult::kFailed;
      }
      if (log_.not_ready_puts > 0) {
        --log_.not_ready_puts;
        if (host().clock) host().clock->sleep_ms(wait_ms);
        return PutResult::kNotReady;
      }
      log_.bytes += static_cast<char>(bytes[i]);
    }
    return PutResult::kSent;
  }
  int status() override { return log_.not_ready_puts > 0 ? log_.status_while_waiting : 0; }
  int64_t bytes_taken() const override { return static_cast<int64_t>(log_.bytes.size()); }
  bool finish(bool discard) override {
    log_.finished = true;
    log_.discarded = discard;
    return true;
  }
  int last_error() const override { return 29; }  // write fault

 private:
  FakePrinterLog& log_;
};

// Ports for the device menu: the names given, each opening a FakePrinter
// that writes into the same log.
class FakePorts final : public PrinterPorts {
 public:
  FakePorts(FakePrinterLog& log, std::vector<std::string> names) : log_(log), names_(names) {
    set_printer_ports(this);
  }
  ~FakePorts() override { set_printer_ports(nullptr); }
  std::vector<PrinterPort> list() override {
    std::vector<PrinterPort> out;
    for (const auto& n : names_) out.push_back({n, "fake:" + n});
    return out;
  }
  std::unique_ptr<PrinterDevice> open(const PrinterPort&) override {
    return std::make_unique<FakePrinter>(log_);
  }

 private:
  FakePrinterLog& log_;
  std::vector<std::string> names_;
};

// What a fake spooler saw: every job opened, in order.
struct FakeQueueJobLog {
  std::string queue;
  std::string bytes;
  int writes = 0;
  bool ended = false;
  bool cancelled = false;
};
struct FakeQueueLog {
  std::vector<FakeQueueJobLog> jobs;
  // Calls still to fail, each with error as the spooler's text.
  int failing_opens = 0;
  int failing_writes = 0;
  int failing_ends = 0;
  std::string error = "Printer is stopped";
};

class FakeQueueJob final : public QueueJob {
 public:
  FakeQueueJob(FakeQueueLog& log, size_t index) : log_(log), index_(index) {}
  bool write(const uint8_t* bytes, size_t n) override {
    FakeQueueJobLog& job = log_.jobs[index_];
    if (job.ended || job.cancelled) return false;
    ++job.writes;
    if (log_.failing_writes > 0) {
      --log_.failing_writes;
      return false;
    }
    job.bytes.append(reinterpret_cast<const char*>(bytes), n);
    return true;
  }
  bool end() override {
    FakeQueueJobLog& job = log_.jobs[index_];
    if (job.ended || job.cancelled) return false;
    if (log_.failing_ends > 0) {
      --log_.failing_ends;
      return false;
    }
    job.ended = true;
    return true;
  }
  void cancel() override {
    FakeQueueJobLog& job = log_.jobs[index_];
    if (!job.ended) job.cancelled = true;
  }
  std::string error_text() const override { return log_.error; }

 private:
  FakeQueueLog& log_;
  size_t index_;
};

// A spooler with the queues given, in place of the host's while it lives.
class FakeQueues final : public PrinterQueues {
 public:
  FakeQueues(FakeQueueLog& log, std::vector<std::string> names)
      : log_(log), names_(std::move(names)), before_(set_printer_queues(this)) {}
  ~FakeQueues() override { set_printer_queues(before_); }
  std::vector<std::string> list() override { return names_; }
  QueueOpen open(const std::string& queue) override {
    if (log_.failing_opens > 0) {
      --log_.failing_opens;
      return {nullptr, log_.error};
    }
    log_.jobs.push_back({queue});
    return {std::make_unique<FakeQueueJob>(log_, log_.jobs.size() - 1), {}};
  }

 private:
  FakeQueueLog& log_;
  std::vector<std::string> names_;
  PrinterQueues* before_;
};

}  // namespace kv::test

#include "platform/cups_queues.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/cups_library.h"

namespace kv {

namespace {

#if KV_HAVE_CUPS

// The library's functions; reached only once cups_library() has loaded them.
const CupsLibrary& cups() {
  return *cups_library();
}

// How long a connection may take to open, and the spooler to answer or
// take data, before the call gives up.
constexpr int kConnectMs = 3000;
constexpr double kReplySeconds = 5.0;
constexpr const char* kJobTitle = "kv";

// The terminal is the program's: a spooler that asks for a password gets
// none, instead of a prompt written over the screen.
const char* no_password(const char*, http_t*, const char*, const char*, void*) {
  return nullptr;
}

constexpr const char* kNoSpooler = "Print spooler not answering";

// A connection to the spooler; null when there is none to be had.
http_t* connect_spooler(const std::string& server) {
  cups().cupsSetPasswordCB2(no_password, nullptr);
  const char* host = server.empty() ? cups().cupsServer() : server.c_str();
  http_t* http = cups().httpConnect2(host, cups().ippPort(), nullptr, AF_UNSPEC,
                                     cups().cupsEncryption(), 1, kConnectMs, nullptr);
  if (http != nullptr) cups().httpSetTimeout(http, kReplySeconds, nullptr, nullptr);
  return http;
}

// The spooler's words for the last failed request. A request that got no
// answer (the spooler went away) carries only the system's text for the
// broken connection, which would mislead: when the spooler cannot be
// reached again, that is what the user is told.
std::string cups_error(const std::string& server) {
  const ipp_status_t status = cups().cupsLastError();
  const char* text = cups().cupsLastErrorString();
  std::string error = text != nullptr && *text != 0 ? text : "Print spooler error";
  if (status == IPP_STATUS_ERROR_INTERNAL || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
    http_t* again = connect_spooler(server);
    if (again == nullptr) return kNoSpooler;
    cups().httpClose(again);
  }
  return error;
}

// A stopped queue (disabled by its administrator, or by the spooler after
// its printer failed) takes jobs but holds them until it is started again,
// so a job sent there would print at some later moment nobody chose: the
// spooler's words for the stop, or empty when the queue is not stopped (or
// cannot be asked, in which case the job's own calls will say why).
std::string queue_stopped(http_t* http, const std::string& queue) {
  char uri[HTTP_MAX_URI];
  if (cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                              cups().ippPort(), "/printers/%s",
                              queue.c_str()) != HTTP_URI_STATUS_OK)
    return {};
  ipp_t* request = cups().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char* const kAsked[] = {"printer-state", "printer-state-message"};
  cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2,
                       nullptr, kAsked);
  ipp_t* reply = cups().cupsDoRequest(http, request, "/");  // takes the request
  std::string text;
  if (reply != nullptr) {
    ipp_attribute_t* state = cups().ippFindAttribute(reply, "printer-state", IPP_TAG_ENUM);
    if (state != nullptr && cups().ippGetInteger(state, 0) == IPP_PSTATE_STOPPED) {
      text = "Queue stopped";
      ipp_attribute_t* why = cups().ippFindAttribute(reply, "printer-state-message", IPP_TAG_TEXT);
      const char* words = why != nullptr ? cups().ippGetString(why, 0, nullptr) : nullptr;
      if (words != nullptr && *words != 0) text += std::string(": ") + words;
    }
    cups().ippDelete(reply);
  }
  return text;
}

// One raw job: created and its document started when opened, the bytes
// written as they come, the document closed at the end. The document
// connection stays open from start to end; a job withdrawn midway has that
// connection dropped (the document is never closed) and is cancelled over
// a connection of its own.
class CupsJob final : public QueueJob {
 public:
  CupsJob(std::string server, std::string queue, http_t* http, int id)
      : server_(std::move(server)), queue_(std::move(queue)), http_(http), id_(id) {}
  ~CupsJob() override { cancel(); }

  bool write(const uint8_t* bytes, size_t n) override {
    if (http_ == nullptr) return failed("The print job is closed");
    if (cups().cupsWriteRequestData(http_, reinterpret_cast<const char*>(bytes), n) ==
        HTTP_STATUS_CONTINUE)
      return true;
    return failed(cups_error(server_));
  }

  bool end() override {
    if (http_ == nullptr) return failed("The print job is closed");
    const ipp_status_t st = cups().cupsFinishDocument(http_, queue_.c_str());
    if (st >= IPP_STATUS_REDIRECTION_OTHER_SITE) return failed(cups_error(server_));
    // A queue stopped while the job was sent holds it: it is withdrawn at
    // once, before the queue can be started and print it behind a retry.
    if (std::string stopped = queue_stopped(http_, queue_); !stopped.empty()) {
      cancel();
      return failed(std::move(stopped));
    }
    cups().httpClose(http_);
    http_ = nullptr;
    id_ = 0;  // the spooler has it now
    return true;
  }

  void cancel() override {
    if (http_ != nullptr) cups().httpClose(http_);
    http_ = nullptr;
    if (id_ == 0) return;
    if (http_t* http = connect_spooler(server_)) {
      static_cast<void>(cups().cupsCancelJob2(http, queue_.c_str(), id_, 0));
      cups().httpClose(http);
    }
    id_ = 0;
  }

  std::string error_text() const override { return error_; }

 private:
  bool failed(std::string text) {
    error_ = std::move(text);
    return false;
  }
  std::string server_;
  std::string queue_;
  http_t* http_;
  int id_;
  std::string error_;
};

class CupsQueues final : public PrinterQueues {
 public:
  explicit CupsQueues(std::string server) : server_(std::move(server)) {}

  std::vector<std::string> list() override {
    std::vector<std::string> names;
    // Without the library the menu has no queues, as without a spooler.
    if (cups_library() == nullptr) return names;
    http_t* http = connect_spooler(server_);
    if (http == nullptr) return names;
    cups_dest_t* dests = nullptr;
    const int n = cups().cupsGetDests2(http, &dests);
    for (int i = 0; i < n; ++i) {
      const cups_dest_t& d = dests[i];
      // An instance is the same queue with other options; a printer found
      // on the network has no queue yet to take a raw job.
      if (d.instance != nullptr || d.name == nullptr) continue;
      const char* type = cups().cupsGetOption("printer-type", d.num_options, d.options);
      if (type != nullptr && (std::strtol(type, nullptr, 10) & CUPS_PRINTER_DISCOVERED) != 0)
        continue;
      names.emplace_back(d.name);
    }
    cups().cupsFreeDests(n, dests);
    cups().httpClose(http);
    return names;
  }

  QueueOpen open(const std::string& queue) override {
    if (cups_library() == nullptr) return {nullptr, cups_library_error()};
    http_t* http = connect_spooler(server_);
    if (http == nullptr) return {nullptr, kNoSpooler};
    if (std::string stopped = queue_stopped(http, queue); !stopped.empty()) {
      cups().httpClose(http);
      return {nullptr, std::move(stopped)};
    }
    const int id = cups().cupsCreateJob(http, queue.c_str(), kJobTitle, 0, nullptr);
    if (id == 0) {
      std::string error = cups_error(server_);
      cups().httpClose(http);
      return {nullptr, std::move(error)};
    }
    auto job = std::make_unique<CupsJob>(server_, queue, http, id);
    if (cups().cupsStartDocument(http, queue.c_str(), id, kJobTitle, CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE)
      return {nullptr, cups_error(server_)};  // the job withdraws itself
    return {std::move(job), {}};
  }

 private:
  std::string server_;
};

#else

class CupsQueues final : public PrinterQueues {
 public:
  explicit CupsQueues(std::string) {}
  std::vector<std::string> list() override { return {}; }
  QueueOpen open(const std::string&) override {
    return {nullptr, "Built without print spooler support"};
  }
};

#endif

}  // namespace

std::unique_ptr<PrinterQueues> make_cups_queues(std::string server) {
  return std::make_unique<CupsQueues>(std::move(server));
}

}  // namespace kv

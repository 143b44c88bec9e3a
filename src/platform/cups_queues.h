// The host's print spooler, CUPS, reached through libcups: the only code
// that speaks to it. Built without libcups (a machine without its
// development files), the spooler has no queues and opens no jobs.
#pragma once

#include <memory>
#include <string>

#include "platform/printer.h"

namespace kv {

// The spooler at server (a host name, or the path of its local socket);
// empty: the one the user's CUPS configuration names. Every call connects
// afresh with a bounded wait, so a spooler that is absent or stuck costs a
// few seconds at most, and one that is absent offers no queues. Jobs are
// sent raw: the spooler passes the bytes to the printer untouched.
std::unique_ptr<PrinterQueues> make_cups_queues(std::string server = {});

}  // namespace kv

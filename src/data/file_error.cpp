/*
 * Turns numeric file error codes into readable text and passes the messages on to one replaceable
 * receiver. A report builds "name: text" from the code table and hands it to data_message, which
 * counts it and calls the sink if one is set. The sink and the counter are shared by the whole
 * program, so a sink has to be set before the first message that should be seen.
 */
#include "data/file_error.h"

#include "platform/files.h"

namespace kv {

namespace {

struct DosText {
  int code;
  const char* text;
};

// clang-format off
constexpr DosText kDosText[] = {
    {0, "Disk full"},
    {1, "Function number invalid"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "Access denied"},
    {6, "Invalid handle"},
    {7, "Memory control block destroyed"},
    {8, "Insufficient memory"},
    {9, "Memory block address invalid"},
    {10, "Environment invalid"},
    {11, "Format invalid"},
    {12, "Access code invalid"},
    {13, "Data invalid"},
    {15, "Invalid drive"},
    {16, "Attempted to remove current directory"},
    {17, "Not same device"},
    {18, "No more files"},
    {19, "Disk write-protected"},
    {20, "Unknown unit"},
    {21, "Drive not ready"},
    {22, "Unknown command"},
    {23, "Data error"},
    {24, "Bad request structure length"},
    {25, "Seek error"},
    {26, "Unknwon media type"},
    {27, "Sector not found"},
    {28, "Printer out of paper"},
    {29, "Write fault"},
    {30, "Read fault"},
    {31, "General failure"},
    {32, "Sharing violation"},
    {33, "Lock violation"},
    {34, "Disk change invalid"},
    {35, "FCB unavailable"},
    {36, "Sharing buffer overflow"},
    {38, "Cannot complete file operation"},
    {50, "Network request not supported"},
    {51, "Remote computer not listening"},
    {52, "Duplicate name on network"},
    {53, "Network name not found"},
    {54, "Network busy"},
    {55, "Network device no longer exists"},
    {56, "Network BIOS command limit exceeded"},
    {57, "Network adapter hardware error"},
    {58, "Incorrect response from network"},
    {59, "Unexpected network error"},
    {60, "Incompatible remote adapter"},
    {61, "Print queue full"},
    {62, "Queue not full"},
    {63, "Not enough space to print file"},
    {64, "Network name was deleted"},
    {65, "Network: Access denied"},
    {66, "Network device type incorrect"},
    {67, "Network name not found"},
    {68, "Network name limit exceeded"},
    {69, "Network BIOS session limit exceeded"},
    {70, "Temporarily paused"},
    {71, "Network request not accepted"},
    {72, "Print/disk redirection paused"},
    {73, "Invalid network version"},
    {74, "Account expired"},
    {75, "Password expired"},
    {76, "Login attempt invalid at this time"},
    {80, "File exists"},
    {82, "Cannot make directory"},
    {83, "Fail on INT 24h"},
    {84, "Too many redirections"},
    {85, "Duplicate redirection"},
    {86, "Invalid password"},
    {87, "Invalid parameter"},
    {88, "Network write fault"},
    {89, "Function not supported on network"},
    {90, "Required system component not installed"},
};
// clang-format on

DataMessageSink g_sink;
// Only ever goes up, so a caller can compare two readings to learn whether anything was reported
// in between.
uint64_t g_shown = 0;

}  // namespace

// Searches the table by code rather than indexing it, since the numbers have gaps: 13 gives "Data
// invalid", while 14 has no row and gives "Unknown error". Code 0 is an error here, "Disk full",
// not success.
const char* dos_error_text(int code) {
  for (const DosText& t : kDosText) {
    if (t.code == code) return t.text;
  }
  return "Unknown error";
}

// Reads the last error before any other work, so a file call made by the sink cannot change the
// code reported.
int report_file_error(std::string_view name) {
  return report_file_error(name, files().last_error());
}

// Returns the code unchanged, so a caller can report and pass it on in one step. For example
// "T01/E03.DTA" with code 5 sends "T01/E03.DTA: Access denied".
int report_file_error(std::string_view name, int code) {
  // "%s %s": the name with its colon, then the text.
  std::string text(name);
  text += ": ";
  text += dos_error_text(code);
  data_message(text);
  return code;
}

// The text may belong to a local string of the caller, as in report_file_error, so a sink that
// keeps it must copy it.
void data_message(std::string_view text) {
  // Counted before the sink runs and even when there is none, so the count does not depend on
  // delivery.
  ++g_shown;
  if (g_sink) g_sink(text);
}

uint64_t data_messages_shown() {
  return g_shown;
}

// Replaces the previous sink; an empty one stops delivery but not the counting.
void set_data_message_sink(DataMessageSink sink) {
  g_sink = std::move(sink);
}

// Returned by value, so a caller can keep the current sink, set another for a while and put the
// first back.
DataMessageSink data_message_sink() {
  return g_sink;
}

}  // namespace kv

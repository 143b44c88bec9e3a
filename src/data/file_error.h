// Reporting of failed file calls and of damaged data files.
//
// A failed call, or a read or write that moved fewer bytes than asked, is
// shown as "NAME: text" with the DOS error text of the last failed call; the
// message waits for a key. Every such message of the data files goes to one
// replaceable sink: the program puts the message pop-up there, tests
// collect the texts. The data files never show anything themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kv {

// The DOS text of an extended error code; "Unknown error" for one not listed.
const char* dos_error_text(int code);

// Shows "NAME: text" for the file layer's last error and answers its code.
int report_file_error(std::string_view name);
// The same for a given code.
int report_file_error(std::string_view name, int code);

// Shows a data-file message that waits for a key.
void data_message(std::string_view text);

// How many data messages have been shown (or sent to the sink) so far.
uint64_t data_messages_shown();

// Taken before a data call: reported() then tells whether the data files
// have shown a message since, so a screen whose call failed adds its own
// pop-up only when nothing has said why. A failed change shows one pop-up.
class ReportMark {
 public:
  ReportMark() : at_(data_messages_shown()) {}
  bool reported() const { return data_messages_shown() != at_; }

 private:
  uint64_t at_;
};

// Where data messages go; with an empty function they go nowhere.
using DataMessageSink = std::function<void(std::string_view)>;
void set_data_message_sink(DataMessageSink sink);
// The sink in place, so a caller can put it back.
DataMessageSink data_message_sink();

}  // namespace kv

// libcups, loaded when the device menu first asks the spooler for its
// queues rather than linked in: a kv that never prints to a queue never
// loads it, nor what it brings (gnutls, krb5, avahi). The functions are
// those cups.h declares, so calls through the table are checked against
// the header at compile time. Only cups_queues.cpp uses it.
#pragma once

#include <string>

#if KV_HAVE_CUPS

#include <cups/cups.h>

namespace kv {

// clang-format off
#define KV_CUPS_FUNCTIONS(X)                                                                \
  X(cupsCancelJob2) X(cupsCreateJob) X(cupsDoRequest) X(cupsEncryption)                    \
  X(cupsFinishDocument) X(cupsFreeDests) X(cupsGetDests2) X(cupsGetOption)                 \
  X(cupsLastError) X(cupsLastErrorString) X(cupsServer) X(cupsSetPasswordCB2)              \
  X(cupsStartDocument) X(cupsWriteRequestData)                                             \
  X(httpAssembleURIf) X(httpClose) X(httpConnect2) X(httpSetTimeout)                       \
  X(ippAddString) X(ippAddStrings) X(ippDelete) X(ippFindAttribute) X(ippGetInteger)       \
  X(ippGetString) X(ippNewRequest) X(ippPort)
// clang-format on

struct CupsLibrary {
#define KV_CUPS_POINTER(name) decltype(&::name) name = nullptr;
  KV_CUPS_FUNCTIONS(KV_CUPS_POINTER)
#undef KV_CUPS_POINTER
};

}  // namespace kv

#endif

namespace kv {

constexpr const char* kCupsFile = "libcups.so.2";
constexpr const char* kCupsPackage = "libcups2";

#if KV_HAVE_CUPS
// The functions, loaded at the first call; null when the library or one of
// its functions is missing.
const CupsLibrary* cups_library();
#endif
// Why cups_library() answered null: "Print spooler queues need libcups2:
// cannot load libcups.so.2"; empty when it loaded (or was not tried).
const std::string& cups_library_error();
// Tests: the file to load instead; empty puts the real one back.
void set_cups_library_file(std::string file);

}  // namespace kv

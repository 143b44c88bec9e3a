// Process-level services: signals, handle check, resource figures.
#pragma once

#include <cstddef>
#include <string>

namespace kv {

// Ignores the interrupt keys' signals (Ctrl-C arrives as key 3 instead),
// SIGPIPE and SIGXFSZ (a write past the file-size limit fails as a full
// disk), and turns SIGTERM and SIGHUP into a pending shut-down request.
// Every other signal that ends the process restores the terminal first.
void install_signal_handlers();
// True once SIGTERM or SIGHUP has arrived.
bool platform_signal_pending();
// Called from a crash signal before the process dies (terminal restore).
void set_crash_restore(void (*restore)());

// Opens the null device 15 times to make sure enough handles are free.
// 0: fine; 1: too many open files; 2: other failure (text in error).
int check_file_handles(std::string& error);

size_t platform_free_stack();
size_t platform_free_memory();
// Records the stack's starting point (call early in main).
void platform_mark_stack_base(const void* base);

// Ends the process at once (used when an orderly shut-down cannot finish).
[[noreturn]] void platform_emergency_exit();

// An environment variable, or empty when not set.
std::string platform_getenv(const char* name);

}  // namespace kv

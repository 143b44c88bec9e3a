// Start-up, command line, main menu and shut-down.
#pragma once

namespace kv {

// The real program: puts the host's terminal, clock and random source in
// place and runs kv_main.
int run_program(int argc, char** argv);

// Runs the program over whatever host() holds; returns the exit status.
int kv_main(int argc, char** argv);

}  // namespace kv

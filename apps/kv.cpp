// kv: the tournament director's program.
#include "shell/app.h"

int main(int argc, char** argv) {
  return kv::run_program(argc, argv);
}

#include "shell/app.h"

namespace kv {

int run_program(int, char**) { return 0; }
int kv_main(int, char**) { return 0; }

}  // namespace kv

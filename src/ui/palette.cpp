/*
 * Keeps one shared palette, built on first call and changeable by callers.
 */
#include "ui/palette.h"

namespace kv {

Palette& palette() {
  static Palette p;
  return p;
}

}  // namespace kv

// The site's one style sheet: the layout of every page on a phone, a
// desktop screen, the venue board and paper. No script and nothing from
// elsewhere: system fonts only.
#pragma once

#include <string_view>

namespace kv {

std::string_view site_style();

}  // namespace kv

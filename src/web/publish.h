// kvpublish: the web site of a data folder, written whole beside the one
// published before and switched in with one rename, once or on every change
// kv stores (--watch).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "web/site_data.h"
#include "web/site_pages.h"

namespace kv {

struct PublishOutcome {
  bool ok = false;
  bool retry = false;  // the folder was in the middle of a change: read again later
  std::string why;     // what failed, naming the file and the reason
  int files = 0;
  int64_t bytes = 0;
};

// Reads the folder (tournament `only`, 0 for all) and publishes its site
// at `site`. On any failure the site published before stays as it was.
// With flush, the new site is on the disk before it is switched in.
PublishOutcome publish_site(const std::string& dir, const std::string& site, int only,
                            const SiteOptions& options, bool flush = false);

// The program: kvpublish [DIR] -o SITE [-t N] [--watch] [--sync]. Answers the exit
// status: 0 published, 1 a publish failed, 2 wrong arguments or the
// folder cannot be read at all.
int kvpublish_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kv

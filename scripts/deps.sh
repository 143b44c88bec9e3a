# Installs the Debian packages the build needs when they are missing.
# Sourced by run.sh and test.sh; takes the package names as arguments.
kv_install_missing() {
  local missing=()
  local pkg
  # A name counts as present when a package of that name is installed, or
  # an installed package provides it (a Node.js build that brings its npm).
  local provided
  provided="$(dpkg-query -W -f='${Status}\t${Provides}\n' 2>/dev/null |
    grep "^install ok installed" | cut -f2 | tr ',' '\n' | sed 's/ *(.*//; s/^ *//')"
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
      grep -qx -- "$pkg" <<<"$provided" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# libcups2-dev: the print spooler's queues (kv builds without them when it
# is missing). cairo renders the PDF device's pages in DejaVu Sans Mono,
# which fontconfig finds in fonts-dejavu-core.
KV_BUILD_PACKAGES=(cmake g++ make pkg-config libncurses-dev libcups2-dev libcairo2-dev fonts-dejavu-core nlohmann-json3-dev libsimdjson-dev zlib1g-dev)
# nlohmann-json3-dev writes the JSON of the open tournament data exchange
# (kvtods) and libsimdjson-dev reads it; zlib1g-dev: the CRC-32 of the journal
# and the history.
# binutils' readelf checks that the programs start without the print
# libraries; qpdf and poppler-utils read the PDF output back for the tests; the
# spooler test starts a print spooler of its own (cups-daemon) and sets up
# its raw queue with the spooler's own tools (cups-client); lld links the
# sanitizer build's programs faster than ld.
KV_TEST_PACKAGES=(binutils libgtest-dev libgmock-dev libbenchmark-dev tmux clang-format qpdf poppler-utils cups-daemon cups-client lld)
# The web site's tests: Debian's Chromium driven by playwright-core from
# npm (node and npm), the Nu Html Checker's jar on Debian's Java, and
# Python's icalendar reading the calendar files back.
# (node and npm come through kv_install_node.)
KV_WEB_TEST_PACKAGES=(chromium default-jre-headless python3-icalendar)
# The fuzz targets: clang with its libFuzzer runtime (Debian 12 ships it
# with the sanitizer runtimes in libclang-rt-14-dev).
KV_FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# The benchmarks: Google Benchmark, and sqlite3 as the query benchmarks' reference;
# the start-up benchmark runs sqlite3's command line and /usr/bin/time (time).
KV_BENCH_PACKAGES=(libbenchmark-dev libsqlite3-dev sqlite3 time)
# The exchange tests' peer (tests/tods/peer): node and npm. A node that
# brings its own npm conflicts with Debian's npm package, so each is
# installed only when its command is missing.
kv_install_node() {
  command -v node >/dev/null || kv_install_missing nodejs
  command -v npm >/dev/null || kv_install_missing npm
}

#!/usr/bin/env bash
# The published sample site in a real browser and through the Nu Html
# Checker: kvdemo fills a folder, kvpublish writes its site, vnu-jar (on
# Debian's Java) checks every page and the style sheet, and check_site.mjs
# drives Debian's Chromium through playwright-core. Screenshots go to
# BUILD/web-shots. Every tool is required: a missing one fails the test.
# Usage: run.sh BUILD
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
for tool in node npm java /usr/bin/chromium; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh installs it)"; exit 1; }
done
# The pinned packages, installed from the lockfile beside the build.
modules="$build/web-browser"
mkdir -p "$modules"
cp "$here/package.json" "$here/package-lock.json" "$here/check_site.mjs" "$modules/"
if ! cmp -s "$here/package-lock.json" "$modules/node_modules/.kv-lock" 2>/dev/null; then
  (cd "$modules" && npm ci --no-audit --no-fund --ignore-scripts >/dev/null)
  cp "$here/package-lock.json" "$modules/node_modules/.kv-lock"
fi
vnu="$modules/node_modules/vnu-jar/build/dist/vnu.jar"
[ -f "$vnu" ] || { echo "FAIL: vnu.jar is missing after npm ci"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"
"$build/kvdemo" "$work/data" >/dev/null
"$build/kvpublish" "$work/data" -o "$work/site"

# Every page and the style sheet: no error.
if ! java -jar "$vnu" --errors-only --skip-non-html --also-check-css "$work/site/" 2>"$work/vnu.txt"; then
  head -n 40 "$work/vnu.txt"
  echo "FAIL: the Nu Html Checker found errors"
  exit 1
fi
pages="$(find -L "$work/site" -name '*.html' | wc -l)"
echo "vnu: $pages pages without an error"

rm -rf "$build/web-shots"
# Run beside its node_modules, where its imports are found.
node "$modules/check_site.mjs" "$work/site" "$build/web-shots"

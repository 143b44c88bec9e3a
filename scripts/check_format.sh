#!/usr/bin/env bash
# Fails when a C++ source or header differs from what clang-format makes of
# it with the root .clang-format; lists the places. With --fix, formats the
# files in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."

format="${CLANG_FORMAT:-clang-format}"
if ! command -v "$format" >/dev/null; then
  echo "check_format: $format is not installed" >&2
  exit 2
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  mapfile -t sources < <(find apps bench fuzz src tests -name '*.cpp' -o -name '*.h' | sort)
fi
[ ${#sources[@]} -eq 0 ] && exit 0

if [ "${1:-}" = "--fix" ]; then
  "$format" -i "${sources[@]}"
  exit 0
fi

# --dry-run prints one warning per place that would change.
report="$("$format" --dry-run "${sources[@]}" 2>&1)" || true
if [ -n "$report" ]; then
  echo "$report" | grep -E '^[^ ].*: warning:' || echo "$report"
  places="$(echo "$report" | grep -c ': warning:' || true)"
  files="$(echo "$report" | grep ': warning:' | cut -d: -f1 | sort -u | wc -l)"
  echo "check_format: $places places in $files files differ from .clang-format" \
    "(scripts/check_format.sh --fix formats them)" >&2
  exit 1
fi

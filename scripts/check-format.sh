#!/bin/sh
# Checks that every C and C++ source in the tree is as .clang-format writes it
# (clang-format 14, as Debian 12 ships it: another version may lay lines out
# differently).  --fix formats the sources in place instead.
#   scripts/check-format.sh [--fix]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mode=check
[ "${1:-}" = --fix ] && mode=fix
command -v clang-format >/dev/null 2>&1 || { echo "check-format: clang-format is not installed (scripts/setup.sh)" >&2; exit 2; }
files=$(git ls-files '*.c' '*.cpp' '*.h')
[ -n "$files" ] || { echo "check-format: no sources found (not a git checkout?)" >&2; exit 2; }
if [ "$mode" = fix ]; then
    # shellcheck disable=SC2086
    clang-format -i $files
    echo "check-format: formatted $(echo "$files" | wc -l) file(s)"
    exit 0
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
# shellcheck disable=SC2086
if clang-format --dry-run --Werror $files 2>"$report"; then
    echo "check-format: $(echo "$files" | wc -l) file(s) formatted"
    exit 0
fi
grep -E ': error:' "$report" | sed 's/:[0-9]*:[0-9]*: error:.*//' | sort -u | sed 's/^/check-format: not formatted: /' >&2
echo "check-format: run scripts/check-format.sh --fix" >&2
exit 1

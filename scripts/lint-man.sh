#!/usr/bin/env bash
# Checks the manual pages in doc/: mandoc's lint and groff's warnings (tables through
# tbl) say nothing, and neither formatter makes a line wider than 80 columns.
#
#   scripts/lint-man.sh [page...]     (default: every doc/*.1)
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- doc/*.1
status=0
fail() {
    echo "lint-man.sh: $1" >&2
    status=1
}
for page in "$@"; do
    if ! out=$(mandoc -T lint "$page" 2>&1) || [ -n "$out" ]; then
        fail "$page: mandoc -T lint:"$'\n'"$out"
    fi
    if ! out=$(groff -t -man -Tutf8 -ww -z "$page" 2>&1) || [ -n "$out" ]; then
        fail "$page: groff -t -man -ww:"$'\n'"$out"
    fi
    # Both at their default width for an 80-column terminal, bold and underline taken out.
    for formatter in "groff -t -man -Tascii -P-cbou" "mandoc -T ascii"; do
        widest=$($formatter "$page" 2>/dev/null | sed 's/.\x08//g' |
            awk '{ if (length > w) w = length } END { print w + 0 }')
        [ "$widest" -le 80 ] || fail "$page: ${formatter%% *} makes a line of $widest columns"
    done
done
exit "$status"

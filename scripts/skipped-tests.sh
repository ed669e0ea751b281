#!/usr/bin/env bash
# Lists every test that skipped itself, with the reason it gave, from GoogleTest output:
# a build directory (the log of its last ctest run, Testing/Temporary/LastTest.log) or
# any file holding a test binary's output. ctest itself shows a skipped test only as
# "Skipped"; the reason is in the test's output, which ctest prints only for failures.
#
#   scripts/skipped-tests.sh build [more builds or logs...]
set -euo pipefail
status=0
for source in "$@"; do
    log=$source
    [ -d "$source" ] && log=$source/Testing/Temporary/LastTest.log
    if [ ! -f "$log" ]; then
        echo "skipped-tests.sh: no test log at $log" >&2
        status=2
        continue
    fi
    # GoogleTest prints "<file>:<line>: Skipped", then the message, then
    # "[  SKIPPED ] Suite.Name (<n> ms)"; a Windows build's lines may end in CR LF.
    found=$(awk '
        { sub(/\r$/, "") }
        /^\[ RUN      \] / { name = substr($0, 14); reason = ""; taking = 0; next }
        /: Skipped$/ { taking = 1; next }
        /^\[  SKIPPED \] .* \([0-9]+ ms\)$/ {
            print "  " name ": " (reason == "" ? "(no reason given)" : reason)
            taking = 0
            next
        }
        taking { reason = reason (reason == "" ? "" : " ") $0 }
    ' "$log" | sort)
    if [ -n "$found" ]; then
        echo "$(wc -l <<<"$found") test(s) skipped in $source, and why:"
        echo "$found"
    fi
done
exit "$status"

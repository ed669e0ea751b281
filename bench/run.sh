#!/usr/bin/env bash
# Times areaflag against a C baseline that makes only the system calls the work needs.
#
#   bench/run.sh            (AREAFLAG_BENCH_RUNS=9, AREAFLAG_BENCH_DIR=/var/tmp,
#                            AREAFLAG_BENCH_BUILD=build-bench change the defaults;
#                            AREAFLAG_BENCH_RAW=1 also prints every run)
#
# In one run it builds a release areaflag and areaflag-cmd, the baseline (bench/baseline.c),
# the pseudo-terminal runner (bench/ptyrun.c) and the data maker (bench/make_data.c); makes
# a data file of 32,767 records in a fresh directory on an ordinary file system; and times
# both programs side by side, alternating which goes first and whether the run sets or
# clears bit 4 (so every run really changes the records of its range), first over areas
# 1 to 32,767, then over areas 1 to 100 to show the fixed cost. Each program runs alone
# on its own fresh pseudo-terminal, which the runner drains as fast as it is written.
# The page cache is used as it is (no cache is dropped between runs).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
runs=${AREAFLAG_BENCH_RUNS:-9}
build=${AREAFLAG_BENCH_BUILD:-$top/build-bench}
parent=${AREAFLAG_BENCH_DIR:-/var/tmp}
areas=32767
small=100
marker='Processing File Area #'

echo "building (release) in $build ..." >&2
mkdir -p "$build"
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DAREAFLAG_TESTS=OFF &&
    cmake --build "$build" -j "$(nproc)" --target areaflag areaflag-cmd; } >"$build/bench-build.log" 2>&1; then
    cat "$build/bench-build.log" >&2
    exit 1
fi
tools=$build/bench
mkdir -p "$tools"
for program in ptyrun baseline make_data; do
    cc -O2 -std=c11 -Wall -Wextra -Wpedantic -Werror -o "$tools/$program" "bench/$program.c"
done

work=$(mktemp -d "$parent/areaflag-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
fstype=$(findmnt -n -o FSTYPE --target "$work" 2>/dev/null || stat -f -c %T "$work")
if [ "$fstype" = tmpfs ] || [ "$fstype" = ramfs ]; then
    echo "warning: $work is on $fstype; the figures leave out the disk (set AREAFLAG_BENCH_DIR)" >&2
fi
for side in areaflag baseline; do
    mkdir -p "$work/$side/MWORK"
done
"$tools/make_data" "$work/areaflag/MWORK/FAREA.DAT" "$areas"
cp "$work/areaflag/MWORK/FAREA.DAT" "$work/baseline/MWORK/FAREA.DAT"

export COMSPEC=$build/tools/cmd/areaflag-cmd
export TERM=xterm

# One timed run of one side: appends "side last wall first bytes maxrss_kib" to results.
results=$work/results
: >"$results"
run_side() {
    local side=$1 switch=$2 last=$3 line
    # Nothing dirty from an earlier run is written back during this one.
    sync
    if [ "$side" = areaflag ]; then
        printf '%s\r\n%s\r\n1\r\n%s\r\n' "$work/areaflag" "$switch" "$last" >"$work/run.cfg"
        line=$("$tools/ptyrun" "$marker" "$build/areaflag" "$work/run.cfg")
    else
        line=$("$tools/ptyrun" "$marker" "$tools/baseline" "$work/baseline" "$switch" 1 "$last")
    fi
    local wall first bytes rss status
    eval "$(echo "$line" | tr ' ' '\n' | grep -E '^(wall|first|bytes|maxrss_kib|status)=' |
        sed 's/^maxrss_kib/rss/')"
    if [ "$status" != 0 ] || [ "$first" = -1.000000 ]; then
        echo "error: $side $switch 1-$last: $line" >&2
        exit 1
    fi
    echo "$side $last $wall $first $bytes $rss" >>"$results"
}

# The switch alternates over all runs of a side, so every run changes every record of
# its range (the ranges start at 1 and the larger one goes first).
count=0
for last in "$areas" "$small"; do
    for ((k = 1; k <= runs; k++)); do
        count=$((count + 1))
        if ((count % 2)); then switch=on; else switch=off; fi
        if ((k % 2)); then order="areaflag baseline"; else order="baseline areaflag"; fi
        for side in $order; do
            run_side "$side" "$switch" "$last"
        done
        printf '.' >&2
    done
done
echo >&2

# Both sides did the same work: the data files and their backups must match byte for byte.
cmp -s "$work/areaflag/MWORK/FAREA.DAT" "$work/baseline/MWORK/FAREA.DAT" ||
    { echo "error: the data files differ after the runs" >&2; exit 1; }
backup=$(find "$work/areaflag/MWORK" -maxdepth 1 -iname farea.001 | head -1)
cmp -s "$backup" "$work/baseline/MWORK/FAREA.001" ||
    { echo "error: the backups differ after the runs" >&2; exit 1; }

# median SIDE LAST FIELD: the median over the runs of one column (3 wall, 4 first, 5 bytes,
# 6 rss, 7 the loop = wall - first).
median() {
    awk -v side="$1" -v last="$2" -v field="$3" '
        $1 == side && $2 == last { print (field == 7 ? $3 - $4 : $field) }' "$results" |
        sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

row() {
    local label=$1 last=$2 field=$3 a b
    a=$(median areaflag "$last" "$field")
    b=$(median baseline "$last" "$field")
    awk -v l="$label" -v a="$a" -v b="$b" 'BEGIN {
        printf "  %-8s %11.1f %11.1f %8.3f\n", l, a * 1000, b * 1000, (b > 0 ? a / b : 0) }'
}

table() {
    local last=$1
    printf 'areas 1 to %-6s  areaflag ms  baseline ms    ratio\n' "$last"
    row backup "$last" 4
    row loop "$last" 7
    row total "$last" 3
}

# System calls per area, counted with strace over two short ranges (not timed): the calls
# of a 2,000-area run less those of a 1,000-area run, divided by 1,000.
calls_per_area() {
    local side=$1 n total=()
    command -v strace >/dev/null || { echo "(strace missing)"; return; }
    for n in 1000 2000; do
        sync
        if [ "$side" = areaflag ]; then
            printf '%s\r\n%s\r\n1\r\n%s\r\n' "$work/areaflag" on "$n" >"$work/run.cfg"
            "$tools/ptyrun" "$marker" strace -f -c -o "$work/calls.$n" "$build/areaflag" "$work/run.cfg" >/dev/null
        else
            "$tools/ptyrun" "$marker" strace -f -c -o "$work/calls.$n" "$tools/baseline" "$work/baseline" on 1 "$n" >/dev/null
        fi
        total+=("$(awk '$NF == "total" { print $4 }' "$work/calls.$n")")
    done
    awk -v a="${total[0]}" -v b="${total[1]}" 'BEGIN { printf "%.2f\n", (b - a) / 1000 }'
}

echo
echo "areaflag benchmark: $runs alternated runs per side and range, medians"
echo "machine: $(nproc) CPUs, $(uname -sr), data in $work ($fstype)"
echo "page cache as it is: nothing dropped; sync before every run, so no run writes back another's data"
echo "backup: from the start until the runner reads the first progress line (start-up, count,"
echo "        copy of the 128 MiB file to a temporary name, fsync, rename, directory fsync);"
echo "        the pty hands bytes on through a kernel work queue, so the split may lag by a few ms"
echo "loop:   the rest of the run (per area: progress line, open, read, write, close)"
echo "(each figure is the median of its own column, so backup and loop need not add up to total)"
echo
table "$areas"
echo
table "$small"
echo
lines=$((areas - small))
for side in areaflag baseline; do
    big=$(median "$side" "$areas" 5)
    little=$(median "$side" "$small" 5)
    awk -v s="$side" -v big="$big" -v little="$little" -v lines="$lines" 'BEGIN {
        printf "terminal bytes per progress line, %-8s %6.2f\n", s, (big - little) / lines }'
done
echo "  ((bytes of a $areas-area run - bytes of a $small-area run) / $lines; the line itself"
echo "   is 25 to 29 characters, and its line end 2)"
for side in areaflag baseline; do
    rss=$(awk -v s="$side" '$1 == s { if ($6 > m) m = $6 } END { print m }' "$results")
    awk -v s="$side" -v r="$rss" 'BEGIN { printf "peak memory (max RSS), %-8s %6.1f MiB\n", s, r / 1024 }'
done
for side in areaflag baseline; do
    printf 'system calls per area, %-8s %s\n' "$side" "$(calls_per_area "$side")"
done
if [ "${AREAFLAG_BENCH_RAW:-0}" = 1 ]; then
    echo
    echo "every run, in order: side, last area, wall s, first progress line s, bytes, max RSS KiB"
    cat "$results"
fi

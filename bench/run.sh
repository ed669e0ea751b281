#!/usr/bin/env bash
# Times areaflag against two C loops that make only the system calls the work needs.
#
#   bench/run.sh            (AREAFLAG_BENCH_RUNS=9, AREAFLAG_BENCH_SLOW_RUNS=3,
#                            AREAFLAG_BENCH_DIR=/var/tmp, AREAFLAG_BENCH_BUILD=build-bench
#                            change the defaults; AREAFLAG_BENCH_RAW=1 also prints every run;
#                            AREAFLAG_BENCH_BEFORE=PATH adds a side "before": another build
#                            of areaflag, such as the program before a change, run in the
#                            same rounds)
#
# In one run it builds a release areaflag and areaflag-cmd, the baselines
# (bench/baseline.c), the pseudo-terminal runner (bench/ptyrun.c), the launcher that
# refuses openat2 (bench/no_openat2.c) and the data maker (bench/make_data.c); makes a
# data file of 32,767 records for each side in a fresh directory on an ordinary file
# system; and times five sides in the same rounds, first over areas 1 to 32,767, then over
# areas 1 to 100 to show the fixed cost:
#   areaflag  the program, COMSPEC naming areaflag-cmd;
#   careful   the careful C loop: the specified calls plus the checks of a run that trusts
#             no file (the backup compared with the data file, an open that follows no
#             link and one statx per open checked against the counted file) and the locks
#             of a run that shares its board (the run lock, a shared lock of the whole file
#             for the backup, and per area a write lock of the record), and the data file
#             flushed (fdatasync) after the last area, as areaflag flushes it;
#   floor     the careful loop without its progress writes (one line before the loop
#             marks its start): the least the careful work costs;
#   unlocked  the careful loop without the locks, so that their cost shows;
#   bare      the bare C loop: the specified calls alone, a line per area;
#   refused   areaflag again, under a seccomp filter that refuses openat2, as old kernels
#             and some container runtimes do (bench/no_openat2.c).
# Every round runs each side once, the order turned by one side per round, and the
# switch alternates from round to round (so every run really changes the records of its
# range). Each program runs alone on its own fresh pseudo-terminal, which the runner
# drains as fast as it is written. The page cache is used as it is (no cache is dropped
# between runs).
#
# Then the slow terminal: areaflag over areas 1 to 32,767 on a pseudo-terminal read at
# 1,920 bytes a second (a 19,200-baud modem line), 11,520 (a 115,200-baud line) and
# 115,200 (a thin link), against the same run on a drained one, the two in turn in
# AREAFLAG_BENCH_SLOW_RUNS rounds each. The paced run's time is until the program ends;
# when the terminal has read the last byte is shown beside it, and its ratio to the
# drained run. Last, the writes areaflag makes to the
# terminal in a run (its frames), counted with strace over one run of each kind.
#
# The phases are told apart in the timed runs themselves: the interpreter's "1 file(s)
# copied" line on the terminal ends the backup (the baselines write the same line at the
# same point), and the first record the loop writes (seen through inotify by the runner)
# ends the check that comes between the copy and the loop. So "check" is the time from the copy's end to the first progress
# line: the interpreter's exit and the wait for it, and whatever the run checks before it
# changes a record (for the careful loop, the comparison of the backup with the data
# file); nothing is added to a run to mark it.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
runs=${AREAFLAG_BENCH_RUNS:-9}
build=${AREAFLAG_BENCH_BUILD:-$top/build-bench}
parent=${AREAFLAG_BENCH_DIR:-/var/tmp}
areas=32767
small=100
marker='Processing File Area #'
copied='1 file(s) copied'
sides=(areaflag careful floor bare refused unlocked)
before=${AREAFLAG_BENCH_BEFORE:-}
[ -n "$before" ] && sides+=(before)
slowRuns=${AREAFLAG_BENCH_SLOW_RUNS:-3}
rates=(1920 11520 115200)

echo "building (release) in $build ..." >&2
mkdir -p "$build"
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DAREAFLAG_TESTS=OFF &&
    cmake --build "$build" -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target areaflag areaflag-cmd; } >"$build/bench-build.log" 2>&1; then
    cat "$build/bench-build.log" >&2
    exit 1
fi
tools=$build/bench
mkdir -p "$tools"
for program in ptyrun baseline make_data no_openat2; do
    cc -O2 -std=c11 -Wall -Wextra -Wpedantic -Werror -o "$tools/$program" "bench/$program.c"
done

work=$(mktemp -d "$parent/areaflag-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
fstype=$(findmnt -n -o FSTYPE --target "$work" 2>/dev/null || stat -f -c %T "$work")
if [ "$fstype" = tmpfs ] || [ "$fstype" = ramfs ]; then
    echo "warning: $work is on $fstype; the figures leave out the disk (set AREAFLAG_BENCH_DIR)" >&2
fi
"$tools/make_data" "$work/data" "$areas"
for side in "${sides[@]}" paced; do
    mkdir -p "$work/$side/MWORK"
    cp "$work/data" "$work/$side/MWORK/FAREA.DAT"
done
rm "$work/data"

export COMSPEC=$build/tools/cmd/areaflag-cmd
export TERM=xterm

# The command line of one side for a run over areas 1 to LAST, after the runner's own
# arguments; WRAP goes in front of the program (strace when counting calls).
command_of() {
    local side=$1 switch=$2 last=$3
    shift 3
    case $side in
        areaflag | refused | paced | before)
            printf '%s\r\n%s\r\n1\r\n%s\r\n' "$work/$side" "$switch" "$last" >"$work/$side.cfg"
            if [ "$side" = refused ]; then
                echo "$tools/no_openat2" "$@" "$build/areaflag" "$work/$side.cfg"
            elif [ "$side" = before ]; then
                echo "$@" "$before" "$work/$side.cfg"
            else
                echo "$@" "$build/areaflag" "$work/$side.cfg"
            fi
            ;;
        careful | bare | floor | unlocked)
            echo "$@" "$tools/baseline" "$side" "$work/$side" "$switch" 1 "$last"
            ;;
    esac
}

# One timed run of one side: appends "side last round wall early first bytes maxrss_kib
# exited" to results. With RATE (bytes a second) the terminal is read at that pace, and
# the side is named "paced" and the rate.
results=$work/results
: >"$results"
run_side() {
    local side=$1 switch=$2 last=$3 round=$4 rate=${5:-} line name=$1 pace=()
    if [ -n "$rate" ]; then
        pace=(-r "$rate")
        name=paced$rate
    else
        # The loop's start is its first record written: areaflag shows its progress a few
        # times a second, and a short run only at its end.
        pace=(-w "$work/$side/MWORK/FAREA.DAT")
    fi
    # Nothing dirty from an earlier run is written back during this one.
    sync
    # shellcheck disable=SC2046 # the paths hold no blanks: mktemp's and the build's own
    line=$("$tools/ptyrun" "${pace[@]}" -e "$copied" "$marker" $(command_of "$side" "$switch" "$last"))
    local wall exited early first bytes rss status
    eval "$(echo "$line" | tr ' ' '\n' | grep -E '^(wall|exited|early|first|bytes|maxrss_kib|status)=' |
        sed 's/^maxrss_kib/rss/')"
    if [ "$status" != 0 ] || [ "$first" = -1.000000 ] || [ "$early" = -1.000000 ]; then
        echo "error: $side $switch 1-$last: $line" >&2
        exit 1
    fi
    echo "$name $last $round $wall $early $first $bytes $rss $exited" >>"$results"
}

case $work$build in
    *[[:space:]]*)
        echo "error: the bench needs paths without blanks: $work, $build" >&2
        exit 1
        ;;
esac

# The switch alternates from round to round, so every run changes every record of its
# range (the ranges start at 1 and the larger one goes first); the order of the sides
# turns by one each round.
count=0
for last in "$areas" "$small"; do
    for ((k = 0; k < runs; k++)); do
        count=$((count + 1))
        if ((count % 2)); then switch=on; else switch=off; fi
        for ((i = 0; i < ${#sides[@]}; i++)); do
            run_side "${sides[(i + k) % ${#sides[@]}]}" "$switch" "$last" "$k"
        done
        printf '.' >&2
    done
done
echo >&2

# Every side of the fast rounds did the same work: the data files and their backups must
# match byte for byte.
for side in "${sides[@]}"; do
    cmp -s "$work/areaflag/MWORK/FAREA.DAT" "$work/$side/MWORK/FAREA.DAT" ||
        { echo "error: the data files of areaflag and $side differ after the runs" >&2; exit 1; }
    backup=$(find "$work/$side/MWORK" -maxdepth 1 -iname farea.001 | head -1)
    cmp -s "$work/bare/MWORK/FAREA.001" "$backup" ||
        { echo "error: the backups of bare and $side differ after the runs" >&2; exit 1; }
done

# The slow terminal, each rate in its own rounds: the paced run and the drained one in
# turn, the switch alternating for each data file.
for rate in "${rates[@]}"; do
    for ((k = 0; k < slowRuns; k++)); do
        count=$((count + 1))
        if ((count % 2)); then switch=on; else switch=off; fi
        if ((k % 2)); then
            run_side areaflag "$switch" "$areas" "s$rate.$k"
            run_side paced "$switch" "$areas" "s$rate.$k" "$rate"
        else
            run_side paced "$switch" "$areas" "s$rate.$k" "$rate"
            run_side areaflag "$switch" "$areas" "s$rate.$k"
        fi
        printf '.' >&2
    done
done
echo >&2

# The value of one column of a result line: 4 wall, 5 early, 6 first, 7 bytes, 8 rss,
# 9 exited; and the phases: backup (early), check (first - early), loop (wall - first),
# total (wall), run (exited: until the program ended, for a paced terminal).
# shellcheck disable=SC2016 # awk expressions, expanded by awk
column_of() {
    case $1 in
        backup) echo '$5' ;;
        check) echo '$6 - $5' ;;
        loop) echo '$4 - $6' ;;
        total) echo '$4' ;;
        run) echo '$9' ;;
        bytes) echo '$7' ;;
    esac
}

values() {
    local side=$1 last=$2 what=$3 rounds=${4:-fast}
    awk -v side="$side" -v last="$last" -v rounds="$rounds" "\$1 == side && \$2 == last &&
        (rounds == \"fast\" ? \$3 !~ /^s/ : index(\$3, rounds) == 1) { print $(column_of "$what") }" "$results"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# "median (lowest-highest)" of the ratios side A / side B of one phase, round by round.
ratios() {
    local a=$1 b=$2 last=$3 what=$4
    # A paced side is compared with the drained run of its own rounds; other sides are
    # compared in the fast rounds.
    awk -v a="$a" -v b="$b" -v last="$last" "\$2 == last && (\$1 == a || \$1 == b) {
            if (\$1 == a) x[\$3] = $(column_of "$what"); else y[\$3] = $(column_of "${5:-$what}") }
        END { for (r in x) if (r in y) print (y[r] >= 0.001 ? x[r] / y[r] : \"-\") }" "$results" |
        sort -g | awk '$1 == "-" { none = 1 } $1 != "-" { v[++n] = $1 } END {
            # A phase that takes less than a millisecond on side B has no ratio to speak of.
            if (none || n == 0) { printf "%16s", "-"; exit }
            m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
            printf "%5.2f (%.2f-%.2f)", m, v[1], v[n] }'
}

row() {
    local label=$1 last=$2 side
    printf '  %-7s' "$label"
    for side in "${sides[@]}"; do
        printf ' %9.1f' "$(values "$side" "$last" "$label" | median | awk '{ print $1 * 1000 }')"
    done
    printf '   %s' "$(ratios areaflag careful "$last" "$label")"
    printf '   %s' "$(ratios areaflag floor "$last" "$label")"
    printf '   %s' "$(ratios areaflag bare "$last" "$label")"
    printf '   %s' "$(ratios refused areaflag "$last" "$label")"
    printf '   %s' "$(ratios careful unlocked "$last" "$label")"
    [ -z "$before" ] || printf '   %s' "$(ratios areaflag before "$last" "$label")"
    printf '\n'
}

table() {
    local last=$1 phase
    local side
    printf 'areas 1 to %-6s  ms:' "$last"
    for side in "${sides[@]}"; do printf ' %9s' "$side"; done
    printf '   areaflag/careful   areaflag/floor     areaflag/bare      refused/areaflag   careful/unlocked'
    [ -z "$before" ] || printf '   areaflag/before'
    printf '\n'
    for phase in backup check loop total; do
        row "$phase" "$last"
    done
}

# The slow terminal: per rate the paced run until the program ended, the drained run of
# the same rounds, their ratio, when the paced terminal had everything, and the bytes.
slow_table() {
    local rate
    [ "$slowRuns" -gt 0 ] || return 0
    printf 'areas 1 to %-6s  ms: paced run  drained   paced/drained      terminal done   done/drained       bytes paced  drained\n' "$areas"
    for rate in "${rates[@]}"; do
        printf '  %6s B/s %10.1f %9.1f   %s %12.1f   %s %12s %8s\n' "$rate" \
            "$(values "paced$rate" "$areas" run "s$rate." | median | awk '{ print $1 * 1000 }')" \
            "$(values areaflag "$areas" total "s$rate." | median | awk '{ print $1 * 1000 }')" \
            "$(ratios "paced$rate" areaflag "$areas" run total)" \
            "$(values "paced$rate" "$areas" total "s$rate." | median | awk '{ print $1 * 1000 }')" \
            "$(ratios "paced$rate" areaflag "$areas" total total)" \
            "$(values "paced$rate" "$areas" bytes "s$rate." | median)" \
            "$(values areaflag "$areas" bytes "s$rate." | median)"
    done
}

# The writes areaflag makes to its standard error, the terminal, over one 32,767-area run
# (strace stops the program at those calls alone); with RATE on a terminal read at that pace.
frames_per_run() {
    local rate=${1:-} pace=()
    command -v strace >/dev/null || { echo "(strace missing)"; return; }
    [ -n "$rate" ] && pace=(-r "$rate")
    sync
    # shellcheck disable=SC2046
    "$tools/ptyrun" "${pace[@]}" "$marker" $(command_of paced on "$areas" strace -f --seccomp-bpf -e trace=write -o "$work/writes") >/dev/null
    awk 'NR == 1 { pid = $1 } $1 == pid && $2 ~ /^write\(2,/ { n++ } END { print n + 0 }' "$work/writes"
}

# System calls per area, counted with strace over two short ranges (not timed): the calls
# of a 2,000-area run less those of a 1,000-area run, divided by 1,000.
calls_per_area() {
    local side=$1 n total=()
    command -v strace >/dev/null || { echo "(strace missing)"; return; }
    for n in 1000 2000; do
        sync
        # shellcheck disable=SC2046
        "$tools/ptyrun" "$marker" $(command_of "$side" on "$n" strace -f -c -o "$work/calls.$n") >/dev/null
        total+=("$(awk '$NF == "total" { print $4 }' "$work/calls.$n")")
    done
    awk -v a="${total[0]}" -v b="${total[1]}" 'BEGIN { printf "%.2f\n", (b - a) / 1000 }'
}

echo
echo "areaflag benchmark: $runs rounds per range, each side once a round, medians"
echo "machine: $(nproc) CPUs, $(uname -sr), data in $work ($fstype), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "page cache as it is: nothing dropped; sync before every run, so no run writes back another's data"
echo "backup: from the start until the interpreter's \"$copied\" line (start-up, count,"
echo "        copy of the 128 MiB file to a temporary name, fsync, rename, directory fsync)"
echo "check:  from there to the loop's first record written (the interpreter's exit, the comparison"
echo "        of the backup with the data file where a side makes one)"
echo "loop:   the rest of the run (per area: progress line, open, read, write, close, and"
echo "        for areaflag and careful the statx of the open file; after the last area,"
echo "        areaflag, careful, floor and unlocked flush the data file with fdatasync)"
echo "the pty hands bytes on through a kernel work queue, so the backup's end may lag by a few ms;"
echo "each figure is the median of its own column, so the phases need not add up to the total;"
echo "ratios: the median over the rounds of the ratio within a round (lowest-highest)"
echo
table "$areas"
echo
table "$small"
echo
slow_table

# The locks' own cost: the careful loop less the same loop without them, per area.
careful_loop=$(values careful "$areas" loop | median)
unlocked_loop=$(values unlocked "$areas" loop | median)
awk -v c="$careful_loop" -v u="$unlocked_loop" -v n="$areas" 'BEGIN {
    printf "the record lock, per area (careful loop - unlocked loop) / %d: %.2f us\n", n, (c - u) * 1e6 / n }'
echo
lines=$((areas - small))
echo "terminal bytes per run of $areas areas (drained): $(values areaflag "$areas" bytes | median)"
echo "frames (writes to the terminal) per run of $areas areas: drained $(frames_per_run)," \
    "read at 115200 B/s $(frames_per_run 115200)"
for side in "${sides[@]}"; do
    big=$(values "$side" "$areas" bytes | median)
    little=$(values "$side" "$small" bytes | median)
    awk -v s="$side" -v big="$big" -v little="$little" -v lines="$lines" 'BEGIN {
        printf "terminal bytes per progress line, %-8s %6.2f\n", s, (big - little) / lines }'
done
echo "  ((bytes of a $areas-area run - bytes of a $small-area run) / $lines; the line itself"
echo "   is 25 to 29 characters, and its line end 2)"
# The peak resident set of every run of a side: where the system places the libraries
# changes from run to run how many of their pages are counted, so the median and the
# lowest and highest are given.
for side in "${sides[@]}"; do
    awk -v s="$side" '$1 == s { print $8 }' "$results" | sort -n | awk -v s="$side" '
        { v[++n] = $1 }
        END {
            m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
            printf "peak memory (max RSS), %-8s %6.2f MiB (%.2f-%.2f)\n", s, m / 1024, v[1] / 1024, v[n] / 1024
        }'
done
for side in "${sides[@]}"; do
    printf 'system calls per area, %-8s %s\n' "$side" "$(calls_per_area "$side")"
done
if [ "${AREAFLAG_BENCH_RAW:-0}" = 1 ]; then
    echo
    echo "every run, in order: side, last area, round, wall s, copy's end s, first progress line s,"
    echo "bytes, max RSS KiB"
    cat "$results"
fi

#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan and UBSan) into build-fuzz and runs
# every target for the given number of seconds (default 60), all at once, each on a copy of
# its seed corpus, so that the corpus in the repository never grows. The inputs kept in
# fuzz/regressions/<target>/ are run first. Fails when any target finds anything; what it
# found is kept in build-fuzz/findings/.
#
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
case "$seconds" in
    '' | *[!0-9]*) echo "fuzz.sh: seconds must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac

scripts/install-deps.sh fuzz
cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DAREAFLAG_FUZZ=ON -DAREAFLAG_TESTS=OFF -DAREAFLAG_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j "$(nproc)"

# The longest input worth trying, per target: numbers need no more than a few hundred
# bytes; joins and configuration lines reach past MaxTextLength; a record is 4096 bytes.
declare -A max_len=(
    [text_to_number]=1024
    [text_operations]=33000
    [run_config]=20000
    [dos_names]=600
    [field_accessors]=4400
)

findings=$PWD/build-fuzz/findings
rm -rf "$findings"
mkdir -p "$findings"
work=$(mktemp -d "${TMPDIR:-/tmp}/areaflag-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT

targets=()
for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    targets+=("$name")
done

status=0
for name in "${targets[@]}"; do
    regressions=fuzz/regressions/$name
    if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
        echo "== $name: regression inputs"
        if ! build-fuzz/fuzz/fuzz_"$name" -artifact_prefix="$findings/$name-" \
            "$regressions"/* >"$work/$name.regressions.log" 2>&1; then
            tail -n 40 "$work/$name.regressions.log"
            echo "fuzz.sh: $name fails on a regression input" >&2
            status=1
        fi
    fi
done

pids=()
for name in "${targets[@]}"; do
    corpus=$work/corpus-$name
    mkdir -p "$corpus"
    cp fuzz/corpus/"$name"/* "$corpus"/
    options=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1
        -max_len="${max_len[$name]:-4096}" -artifact_prefix="$findings/$name-")
    [ -f fuzz/dictionaries/"$name".dict ] && options+=(-dict=fuzz/dictionaries/"$name".dict)
    echo "== $name: ${seconds}s"
    build-fuzz/fuzz/fuzz_"$name" "${options[@]}" "$corpus" >"$work/$name.log" 2>&1 &
    pids+=($!)
done

for i in "${!targets[@]}"; do
    name=${targets[$i]}
    if wait "${pids[$i]}"; then
        runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$work/$name.log" | grep -Eo '[0-9]+$' || true)
        echo "== $name: no finding (${runs:-?} inputs)"
    else
        status=1
        cp "$work/$name.log" "$findings/$name.log"
        tail -n 40 "$work/$name.log"
        echo "fuzz.sh: $name found a fault; see $findings/" >&2
    fi
done
exit "$status"

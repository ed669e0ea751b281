#!/usr/bin/env bash
# Installs what is missing, checks the clang-format layout and the manual pages, builds
# areaflag with warnings as errors and runs the whole test suite on the normal build, on
# a build with ASan and UBSan and on release builds with the flags a distribution uses
# (g++ and clang), runs every fuzz target for a minute, and runs the Windows build under
# Wine, and builds and checks the .deb. Works in a fresh clone and in a used one, before
# or after scripts/demo.sh. Its last line says how each leg went and how long it all
# took, also when a leg fails (the script then stops there and exits non-zero); the
# line above it counts the CTest tests of the builds: passed, skipped, failed.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# Each leg runs to its end or stops the script (set -e); the summary is printed on the
# way out either way.
started=$SECONDS
results=()
current_leg=
tests_passed=0
tests_skipped=0
tests_failed=0
summarize() {
    local status=$?
    [ -n "$current_leg" ] && results+=("$current_leg FAILED")
    local elapsed=$((SECONDS - started)) joined
    joined=$(IFS=,; echo "${results[*]}" | sed 's/,/, /g')
    echo "$tests_passed passed, $tests_skipped skipped, $tests_failed failed"
    printf 'test.sh: %s in %dm%02ds\n' "${joined:-nothing run}" $((elapsed / 60)) $((elapsed % 60))
    exit "$status"
}
trap summarize EXIT
leg() {
    current_leg=$1
    shift
    "$@"
    results+=("$current_leg ok")
    current_leg=
}

leg deps scripts/install-deps.sh test

# Layout is clang-format's, everywhere.
check_layout() { git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror; }
leg layout check_layout

# The manual pages: clean for mandoc and groff, and no wider than 80 columns.
leg man scripts/lint-man.sh

# Builds one directory and runs every test in it. Each directory is configured with
# every option it depends on, so that whatever its cache holds (tests left off by
# demo.sh or by hand, another build type) the same build is tested; a directory that
# configures without tests fails instead of passing on no tests at all.
test_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -DAREAFLAG_TESTS=ON -DAREAFLAG_WERROR=ON -DAREAFLAG_FUZZ=OFF "$@"
    cmake --build "$dir" -j "$jobs"
    local log=$dir/ctest-summary.log status=0
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" | tee "$log" ||
        status=$?
    # "100% tests passed, 0 tests failed out of 224", where CTest counts a skipped test
    # as passed; each skipped one is listed below it as "  148 - Suite.Name (Skipped)".
    local counts skipped
    counts=$(sed -nE 's/.* tests passed, ([0-9]+) tests? failed out of ([0-9]+)$/\1 \2/p' "$log")
    skipped=$(grep -cE '^[[:space:]]+[0-9]+ - .* \(Skipped\)$' "$log" || true)
    if [ -n "$counts" ]; then
        set -- $counts
        tests_failed=$((tests_failed + $1))
        tests_skipped=$((tests_skipped + skipped))
        tests_passed=$((tests_passed + $2 - $1 - skipped))
    fi
    [ "$status" -eq 0 ] || return "$status"
    scripts/skipped-tests.sh "$dir"
}

leg build test_build build -DAREAFLAG_SANITIZE=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
leg sanitize test_build build-sanitize -DAREAFLAG_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

# The README's other command, on the build just tested: the demo ends with exit status 0
# and areaflag-list finds bit 4 changed in areas 5 and 7 and no other byte.
check_demo() {
    local out
    out=$(scripts/demo.sh </dev/null 2>&1) || { echo "$out"; return 1; }
    grep -qx '2 of 12 areas differ in bit 4. No other byte differs.' <<<"$out" ||
        { echo "$out"; echo "demo.sh: not the change the demo makes" >&2; return 1; }
}
leg demo check_demo

# Release builds with a distribution's hardening flags. g++ warns differently at -O2
# (a distribution's level) and at -O3 (CMake's Release), so it builds both.
hardening="-D_FORTIFY_SOURCE=2 -fstack-protector-strong"
release_build() {
    local dir=$1 c=$2 cxx=$3 level=$4
    test_build "$dir" -DAREAFLAG_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER="$c" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_C_FLAGS="$hardening" -DCMAKE_CXX_FLAGS="$hardening" \
        -DCMAKE_C_FLAGS_RELEASE="$level -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="$level -DNDEBUG"
}
leg release-gcc-O2 release_build build-release-gcc gcc g++ -O2
leg release-gcc-O3 release_build build-release-gcc-O3 gcc g++ -O3
leg release-clang-O3 release_build build-release-clang clang clang++ -O3

# A short run of every fuzz target (clang, libFuzzer with ASan and UBSan).
leg fuzz scripts/fuzz.sh 60

# The Windows build, cross-compiled and run under Wine with cmd.exe making the backup.
leg windows scripts/windows-test.sh

# The .deb: built, checked by lintian, its files and fields checked, and installed.
leg package scripts/package-test.sh

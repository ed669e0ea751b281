#!/usr/bin/env bash
# Installs what is missing, builds areaflag with warnings as errors, runs the whole test
# suite twice (on the normal build and on a build with ASan and UBSan), runs every fuzz
# target for a minute, and runs the Windows build under Wine. Works in a fresh clone and
# in a used one, before or after scripts/demo.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
jobs=$(nproc)

# Layout is clang-format's, everywhere.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

# Builds one directory and runs every test in it. Each directory is configured with
# every option it depends on, so that whatever its cache holds (tests left off by
# demo.sh or by hand, another build type) the same build is tested; a directory that
# configures without tests fails instead of passing on no tests at all.
test_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -DAREAFLAG_TESTS=ON -DAREAFLAG_WERROR=ON -DAREAFLAG_FUZZ=OFF "$@"
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs"
    scripts/skipped-tests.sh "$dir"
}

test_build build -DAREAFLAG_SANITIZE=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
test_build build-sanitize -DAREAFLAG_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

# A short run of every fuzz target (clang, libFuzzer with ASan and UBSan).
scripts/fuzz.sh 60

# The Windows build, cross-compiled and run under Wine with cmd.exe making the backup.
scripts/windows-test.sh

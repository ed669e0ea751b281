#!/usr/bin/env bash
# Installs what is missing, checks the clang-format layout and the manual pages, builds
# areaflag with warnings as errors and runs the whole test suite on the normal build, on
# a build with ASan and UBSan and on release builds with the flags a distribution uses
# (g++ and clang), runs every fuzz target for a minute, and runs the Windows build under
# Wine. Works in a fresh clone and in a used one, before or after scripts/demo.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
jobs=$(nproc)

# Layout is clang-format's, everywhere.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

# The manual pages: clean for mandoc and groff, and no wider than 80 columns.
scripts/lint-man.sh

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
release_build build-release-gcc gcc g++ -O2
release_build build-release-gcc-O3 gcc g++ -O3
release_build build-release-clang clang clang++ -O3

# A short run of every fuzz target (clang, libFuzzer with ASan and UBSan).
scripts/fuzz.sh 60

# The Windows build, cross-compiled and run under Wine with cmd.exe making the backup.
scripts/windows-test.sh

# The .deb: built, its files and fields checked, and installed.
scripts/package-test.sh

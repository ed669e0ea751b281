#!/usr/bin/env bash
# Installs what is missing, builds areaflag with warnings as errors, runs the whole test
# suite twice (on the normal build and on a build with ASan and UBSan), runs every fuzz
# target for a minute, and runs the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
jobs=$(nproc)

# Layout is clang-format's, everywhere.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

cmake -S . -B build -DAREAFLAG_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -DAREAFLAG_WERROR=ON -DAREAFLAG_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# A short run of every fuzz target (clang, libFuzzer with ASan and UBSan).
scripts/fuzz.sh 60

# The Windows build, cross-compiled and run under Wine with cmd.exe making the backup.
scripts/windows-test.sh

# The .deb: built, its files and fields checked, and installed.
scripts/package-test.sh

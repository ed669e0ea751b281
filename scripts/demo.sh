#!/usr/bin/env bash
# Runs areaflag once on a shipped example, in this terminal: builds what is needed,
# makes a sample board directory with a 12-area FAREA.DAT, points COMSPEC at
# areaflag-cmd and C: at the sample directory, runs areaflag on examples/run.cfg
# (C:\BBS, on, 5, 7), and then shows which areas changed.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
scripts/install-deps.sh build >/dev/null
echo "demo.sh: building areaflag, areaflag-cmd and areaflag-sample in build/ ..."
# The build's own output is shown only when it fails. A build/ that scripts/test.sh
# configured (with the tests) is used as it is.
build_programs() {
    if [ ! -f build/CMakeCache.txt ]; then
        cmake -S . -B build -DAREAFLAG_TESTS=OFF || return
    fi
    cmake --build build -j "$(nproc)" --target areaflag areaflag-cmd areaflag-sample
}
log=$(mktemp "${TMPDIR:-/tmp}/areaflag-demo-build.XXXXXX")
trap 'rm -f "$log"' EXIT
if ! build_programs >"$log" 2>&1; then
    cat "$log"
    echo "demo.sh: the build failed (its output is above)" >&2
    exit 1
fi

demo=$top/build/demo
rm -rf "$demo"
mkdir -p "$demo/BBS/MWORK"
build/tools/sample/areaflag-sample create "$demo/BBS"
cp examples/run.cfg "$demo/run.cfg"

status=0
AREAFLAG_DRIVE_C="$demo" COMSPEC="$top/build/tools/cmd/areaflag-cmd" \
    build/areaflag "$demo/run.cfg" || status=$?

echo
echo "areaflag ended with exit status $status. What changed in C:\\BBS\\MWORK\\FAREA.DAT"
echo "(FAREA.001 is the backup made before the first record changed):"
build/tools/sample/areaflag-sample compare "$demo/BBS/MWORK/farea.001" "$demo/BBS/MWORK/FAREA.DAT"
exit "$status"

#!/usr/bin/env bash
# Runs areaflag once on a shipped example, in this terminal: builds what is needed,
# makes a sample board directory with a 12-area FAREA.DAT, points COMSPEC at
# areaflag-cmd and C: at the sample directory, runs areaflag on examples/run.cfg
# (C:\BBS, on, 5, 7), and shows with areaflag-list what the run would change before it
# and what it changed after it.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
scripts/install-deps.sh build >/dev/null
echo "demo.sh: building areaflag, areaflag-cmd, areaflag-list and areaflag-sample in build/ ..."
# The build's own output is shown only when it fails. A build/ that scripts/test.sh
# configured (with the tests) is used as it is.
build_programs() {
    if [ ! -f build/CMakeCache.txt ]; then
        cmake -S . -B build -DAREAFLAG_TESTS=OFF || return
    fi
    cmake --build build -j "$(nproc)" --target areaflag areaflag-cmd areaflag-list areaflag-sample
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
build/tools/sample/areaflag-sample create "$demo/BBS"
cp examples/run.cfg "$demo/run.cfg"
export AREAFLAG_DRIVE_C="$demo"
export COMSPEC="$top/build/tools/cmd/areaflag-cmd"

# The rehearsal runs before areaflag, which clears the screen; its answer is shown after
# the run, beside what the run really changed.
rehearsal=$(build/tools/list/areaflag-list --config "$demo/run.cfg")

status=0
build/areaflag "$demo/run.cfg" || status=$?

echo
echo "Before the run, areaflag-list --config said what it would change:"
echo "$rehearsal"
echo
echo "areaflag ended with exit status $status. What changed in C:\\BBS\\MWORK\\FAREA.DAT"
echo "(FAREA.001 is the backup made before the first record changed):"
build/tools/list/areaflag-list --compare 'C:\BBS\MWORK\FAREA.001' 'C:\BBS\MWORK\FAREA.DAT'
exit "$status"

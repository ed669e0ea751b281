#!/usr/bin/env bash
# The Windows leg: cross-builds areaflag with mingw-w64 into build-win and tests it under
# Wine in a fresh, temporary Wine prefix:
#   1. the test binary, in a pseudo-terminal so that it has a console;
#   2. whole runs of areaflag.exe with Wine's cmd.exe as COMSPEC, checked byte by byte
#      (data file, backup, the plain lines on standard error) and by exit status;
#   3. to 5. areaflag-list.exe and the .zip, areaflag.exe in everyday use, areaflag-cmd.exe;
#   6. names in double quotes, on the command line, in line 1 and in COMSPEC;
#   7. the dry run's verdict, then the run on the same board.
# Run as root, Wine runs as user nobody: root is not held to read-only files, and a small
# tmpfs can be mounted for a full disk. Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."
root_dir=$PWD
started=$SECONDS

# --- tools -------------------------------------------------------------------------
missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64)
{ command -v wine >/dev/null && [ -x /usr/lib/wine/wine64 ]; } || missing+=(wine wine64)
if [ ${#missing[@]} -gt 0 ]; then
    echo "windows-test: installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- build -------------------------------------------------------------------------
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DAREAFLAG_TESTS=ON -DAREAFLAG_WERROR=ON >/dev/null
cmake --build build-win -j "$(nproc)" >/dev/null
tests_exe=$root_dir/build-win/tests/areaflag_tests.exe
helper_exe=$root_dir/build-win/tests/areaflag-win-helper.exe
areaflag_exe=$root_dir/build-win/areaflag.exe

# --- a Wine prefix of our own -------------------------------------------------------
work=$(mktemp -d /tmp/areaflag-wine.XXXXXX)
full_dir=$work/full
mounted=no
if [ "$(id -u)" -eq 0 ]; then
    as_wine_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chown 65534:65534 "$work"
else
    as_wine_user=()
fi
export WINEPREFIX=$work/prefix WINEDEBUG=-all DISPLAY= HOME=$work WINEDLLOVERRIDES="mscoree,mshtml="
wine_run() { "${as_wine_user[@]}" env -u COMSPEC WINEPREFIX="$WINEPREFIX" HOME="$HOME" "$@"; }
cleanup() {
    wine_run wineserver -k >/dev/null 2>&1 || true
    [ "$mounted" = yes ] && umount "$full_dir" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Wine runs the test binary from a copy in the work directory (with the helper it finds
# beside itself): user nobody may be unable to reach the build tree, which can lie under
# a directory that only its owner may enter.
mkdir "$work/bin"
# areaflag-cmd.exe beside them too: the tests judge a copy of it as COMSPEC.
cp "$tests_exe" "$helper_exe" "$root_dir/build-win/tools/cmd/areaflag-cmd.exe" "$work/bin/"
chown -R "$(stat -c %u:%g "$work")" "$work/bin"
tests_exe=$work/bin/$(basename "$tests_exe")

wine_run wineboot -i >/dev/null 2>&1
wine_run wineserver -w
drive_c=$WINEPREFIX/drive_c
# Windows name of a Unix path, through Wine's Z: drive.
windows_name() { printf 'Z:%s' "${1//\//\\}"; }

# Words of Linux that nothing written for Windows says: its paths and commands, the drive
# variables, manual pages, locales and host paths.
linux_pattern='/srv/|/usr/|/var/|/etc/|stat -c|unix2dos|ulimit|AREAFLAG_DRIVE|cat -A|chmod|chown|sudo|crontab|systemd|journalctl|\(1\)|\$ |locale|host path|POSIX|Linux'

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }

# --- 1. the test binary --------------------------------------------------------------
if [ "$(id -u)" -eq 0 ]; then
    mkdir -p "$full_dir"
    if mount -t tmpfs -o size=64k,uid=65534,gid=65534 tmpfs "$full_dir" 2>/dev/null; then
        mounted=yes
        export AREAFLAG_WIN_FULL_DIR
        AREAFLAG_WIN_FULL_DIR=$(windows_name "$full_dir")
    fi
fi
log=$work/tests.log
if command -v script >/dev/null; then
    # script gives Wine a terminal, and Wine gives the program a console on it.
    wine_run env ${AREAFLAG_WIN_FULL_DIR:+AREAFLAG_WIN_FULL_DIR="$AREAFLAG_WIN_FULL_DIR"} \
        script -qec "wine '$tests_exe' >'$log' 2>&1" /dev/null </dev/null >/dev/null && rc=0 || rc=$?
else
    wine_run wine "$tests_exe" </dev/null >"$log" 2>&1 && rc=0 || rc=$?
fi
grep -E '^\[  (PASSED|FAILED|SKIPPED) ' "$log" | sed 's/^/      /' || true
"$root_dir"/scripts/skipped-tests.sh "$log" | sed 's/^/      /'
if [ "$rc" -eq 0 ]; then pass "test binary under Wine"; else
    # The failures, or the end of the log when the binary did not get as far as a test.
    grep -E 'Failure|FAILED' "$log" | head -40 || tail -n 20 "$log"
    fail "test binary under Wine (exit $rc, log above)"
fi

# --- 2. whole runs ---------------------------------------------------------------------
cp "$areaflag_exe" "$drive_c/areaflag.exe"
cp "$helper_exe" "$drive_c/helper.exe"
# The board's start script: the run with the system's own ComSpec, its exit status
# handed on; and the same without any ComSpec in the environment.
printf '@C:\\areaflag.exe %%1\r\n@exit /b %%ERRORLEVEL%%\r\n' >"$drive_c/run.bat"
printf '@set ComSpec=\r\n@C:\\areaflag.exe %%1\r\n@exit /b %%ERRORLEVEL%%\r\n' >"$drive_c/nocomspec.bat"

# A board in C:\<name> with 12 random areas (bit 4 cleared in areas 5 to 7) and a
# configuration C:\<name>\RUN.CFG of the given lines.
make_board() {
    local name=$1
    shift
    local dir=$drive_c/$name
    mkdir -p "$dir/MWORK"
    head -c $((12 * 4096)) /dev/urandom >"$dir/MWORK/FAREA.DAT"
    for area in 5 6 7; do set_bit4 "$dir/MWORK/FAREA.DAT" "$area" OFF; done
    local line
    : >"$dir/RUN.CFG"
    for line in "$@"; do printf '%s\r\n' "$line" >>"$dir/RUN.CFG"; done
    chown -R "$(stat -c %u:%g "$drive_c")" "$dir"
}

# Sets (ON) or clears (OFF) bit 4 of the Flags byte of one area, in place.
set_bit4() {
    local file=$1 area=$2 switch=$3
    local offset=$(((area - 1) * 4096 + 1262))
    local byte
    byte=$(od -An -tu1 -j "$offset" -N1 "$file" | tr -d ' ')
    if [ "$switch" = ON ]; then byte=$((byte | 16)); else byte=$((byte & ~16 & 255)); fi
    printf "\\x$(printf %02x "$byte")" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}

# Runs areaflag through the start script; stderr (the plain lines) into $work/<case>.err.
run_areaflag() {
    local case=$1 config=$2
    (cd "$drive_c" && wine_run wine cmd /c 'C:\run.bat' "$config" \
        </dev/null >"$work/$case.out" 2>"$work/$case.err") && status=0 || status=$?
}

expect_status() {
    local case=$1 want=$2
    if [ "$status" -eq "$want" ]; then pass "$case: exit status $want"; else
        fail "$case: exit status $status, expected $want"
        sed 's/^/      stderr: /' "$work/$case.err" | cat -A | head -20
    fi
}

expect_same() {
    local case=$1 what=$2 a=$3 b=$4
    if cmp -s "$a" "$b"; then pass "$case: $what"; else fail "$case: $what differs"; fi
}

# A complete run's plain lines: the screen's lines as `expected` holds them, then the one
# line that says how the run ended ("areaflag: areas 5 to 7 of ...; backup ...").
expect_completed() {
    local case=$1 what=$2 actual=$3 expected=$4
    if cmp -s <(head -n -1 "$actual") "$expected" &&
        tail -n 1 "$actual" | grep -qaE '^areaflag: areas [0-9]+ to [0-9]+ of .*: bit 4 (set|cleared), [0-9]+ changed, [0-9]+ (was|were) (set|clear) already; backup .*'$'\r''$'; then
        pass "$case: $what"
    else fail "$case: $what differ"; cat -A "$actual"; fi
}

# The report line "Error <n> at pgm-ctr: <location>" on stderr, followed by the one line
# that says in words what failed ("areaflag: cannot open ...") as the last.
expect_report() {
    local case=$1 number=$2
    if tail -n 2 "$work/$case.err" | head -n 1 |
        grep -qaE "^Error $number at pgm-ctr: [0-9]+"$'\r'"\$" &&
        tail -n 1 "$work/$case.err" | grep -qa '^areaflag: '; then
        pass "$case: report Error $number"
    else
        fail "$case: no report Error $number on stderr"
        cat -A "$work/$case.err" | head -10
    fi
}

backup_of() { find "$1" -maxdepth 1 -iname farea.001 | head -n 1; }

# A whole run: ON for areas 5 to 7 of 12, then OFF for the same areas.
make_board BBS 'C:\BBS' ON 5 7
data=$drive_c/BBS/MWORK/FAREA.DAT
cp "$data" "$work/original.dat"
cp "$data" "$work/expected-on.dat"
for area in 5 6 7; do set_bit4 "$work/expected-on.dat" "$area" ON; done
run_areaflag whole-on 'C:\BBS\RUN.CFG'
expect_status whole-on 0
expect_same whole-on "data file has bit 4 set in areas 5 to 7 and nothing else changed" \
    "$data" "$work/expected-on.dat"
backup=$(backup_of "$drive_c/BBS/MWORK")
if [ -n "$backup" ]; then
    expect_same whole-on "backup made by cmd.exe COPY is the original" "$backup" "$work/original.dat"
else fail "whole-on: no backup FAREA.001"; fi
printf 'Backing up FAREA.DAT to FAREA.001\r\n\r\n\r\nProcessing File Area # 5 \r\nProcessing File Area # 6 \r\nProcessing File Area # 7 \r\n' \
    >"$work/expected-on.err"
expect_completed whole-on "screen lines on stderr" "$work/whole-on.err" "$work/expected-on.err"

printf 'C:\\BBS\r\nOFF\r\n5\r\n7\r\n' >"$drive_c/BBS/RUN.CFG"
run_areaflag whole-off 'C:\BBS\RUN.CFG'
expect_status whole-off 0
expect_same whole-off "data file back to the original" "$data" "$work/original.dat"
expect_same whole-off "backup replaced by the switched-on file" "$(backup_of "$drive_c/BBS/MWORK")" \
    "$work/expected-on.dat"

# The backups' names: made in capitals as DOS makes names (cmd.exe's COPY writes the
# command's lower-case farea.001), and named in the words as the disk has them.
names_in() { ls -A "$1" | tr '\n' ' '; }
attrib() { (cd "$drive_c" && wine_run wine cmd /c attrib "$@" </dev/null 2>/dev/null) | tr -d '\r'; }
# The run's record stands beside the backup of a run that changed a record.
[ "$(names_in "$drive_c/BBS/MWORK")" = ".FAREA.RUN FAREA.001 FAREA.DAT " ] &&
    pass "whole-off: the backup is FAREA.001, in capitals" ||
    fail "whole-off: MWORK holds $(names_in "$drive_c/BBS/MWORK")"
tail -n 1 "$work/whole-off.err" | grep -qaF 'backup C:\BBS\MWORK\FAREA.001'$'\r' &&
    pass "whole-off: the words name C:\\BBS\\MWORK\\FAREA.001" ||
    { fail "whole-off: the words name another backup"; tail -n 1 "$work/whole-off.err" | cat -A; }

# Generations in capitals, moved on by a run with three. (A read-only generation stops a
# run on Windows, which moves no file over a read-only one; Wine does: its words are shown
# with a read-only FAREA.001 below, which no system lets a run remove.)
make_board GENS 'C:\GENS' ON 5 7
gens=$drive_c/GENS/MWORK
export AREAFLAG_BACKUPS=2
run_areaflag gens-1 'C:\GENS\RUN.CFG'
expect_status gens-1 0
printf 'C:\\GENS\r\nOFF\r\n5\r\n7\r\n' >"$drive_c/GENS/RUN.CFG"
run_areaflag gens-2 'C:\GENS\RUN.CFG'
expect_status gens-2 0
[ "$(names_in "$gens")" = ".FAREA.RUN FAREA.001 FAREA.002 FAREA.DAT " ] &&
    pass "generations: FAREA.001 and FAREA.002, in capitals" ||
    fail "generations: MWORK holds $(names_in "$gens")"
cp "$gens/FAREA.DAT" "$work/gens.dat"
cp "$gens/FAREA.001" "$work/gens.001"
cp "$gens/FAREA.002" "$work/gens.002"
printf 'C:\\GENS\r\nON\r\n5\r\n7\r\n' >"$drive_c/GENS/RUN.CFG"
export AREAFLAG_BACKUPS=3
run_areaflag gens-3 'C:\GENS\RUN.CFG'
expect_status gens-3 0
[ "$(names_in "$gens")" = ".FAREA.RUN FAREA.001 FAREA.002 FAREA.003 FAREA.DAT " ] &&
    pass "generations: FAREA.003 in capitals" || fail "generations: MWORK holds $(names_in "$gens")"
expect_same gens-3 "FAREA.001 is the file before the run" "$gens/FAREA.001" "$work/gens.dat"
expect_same gens-3 "FAREA.002 is the old FAREA.001" "$gens/FAREA.002" "$work/gens.001"
expect_same gens-3 "FAREA.003 is the old FAREA.002" "$gens/FAREA.003" "$work/gens.002"
unset AREAFLAG_BACKUPS

# A read-only FAREA.DAT: the first write fails, and the words say why and what clears it.
attrib +R 'C:\GENS\MWORK\FAREA.DAT' >/dev/null
printf 'C:\\GENS\r\nOFF\r\n5\r\n7\r\n' >"$drive_c/GENS/RUN.CFG"
cp "$gens/FAREA.DAT" "$work/gens-ro.dat"
run_areaflag data-readonly 'C:\GENS\RUN.CFG'
expect_status data-readonly 75
tail -n 1 "$work/data-readonly.err" | tr -d '\r' |
    grep -qF ': access denied: the file is read-only (ATTRIB -R C:\GENS\MWORK\FAREA.DAT clears it)' &&
    pass "data-readonly: the words name FAREA.DAT and ATTRIB -R" ||
    { fail "data-readonly: words"; tail -n 1 "$work/data-readonly.err" | cat -A; }
expect_same data-readonly "data file unchanged" "$gens/FAREA.DAT" "$work/gens-ro.dat"
attrib -R 'C:\GENS\MWORK\FAREA.DAT' >/dev/null

# While a copy runs the old backup is kept hidden, and a read-only mark stays with it; a
# failed copy gives it back seen, still read-only. The interpreter here is the helper,
# which shows the kept file's attributes and fails the copy.
attrib +R 'C:\GENS\MWORK\FAREA.001' >/dev/null
printf '@SETLOCAL\r\n@SET COMSPEC=C:\\helper.exe\r\n@SET AREAFLAG_HELPER_RECORD=C:\\GENS\\KEPT.TXT\r\n@SET AREAFLAG_HELPER_PEEK=C:\\GENS\\MWORK\\.FAREA.KEPT\r\n@C:\\areaflag.exe %%1\r\n@ENDLOCAL\r\n@exit /b %%ERRORLEVEL%%\r\n' \
    >"$drive_c/peekrun.bat"
cp "$gens/FAREA.001" "$work/gens-peek.001"
(cd "$drive_c" && wine_run wine cmd /c 'C:\peekrun.bat' 'C:\GENS\RUN.CFG' \
    </dev/null >"$work/kept-hidden.out" 2>"$work/kept-hidden.err") && status=0 || status=$?
expect_status kept-hidden 1
tr -d '\r' <"$drive_c/GENS/KEPT.TXT" 2>/dev/null | grep -qx 'attributes: hidden read-only' &&
    pass "kept-hidden: the kept file is hidden and read-only during the copy" ||
    { fail "kept-hidden: the kept file's attributes"; cat -A "$drive_c/GENS/KEPT.TXT" 2>/dev/null; }
expect_same kept-hidden "FAREA.001 back" "$gens/FAREA.001" "$work/gens-peek.001"
attributes=$(attrib 'C:\GENS\MWORK\FAREA.001' | cut -c1-12)
case $attributes in
    *H*) fail "kept-hidden: FAREA.001 is hidden after it was put back ($attributes)" ;;
    *R*) pass "kept-hidden: FAREA.001 put back seen and still read-only" ;;
    *) fail "kept-hidden: FAREA.001 lost its read-only mark ($attributes)" ;;
esac

# The read-only FAREA.001 cannot be dropped when the run changes the data: the run stops
# before its first write, and the words name FAREA.001, where the old backup is again.
run_areaflag backup-readonly 'C:\GENS\RUN.CFG'
expect_status backup-readonly 75
words='areaflag: cannot keep the backup C:\GENS\MWORK\FAREA.001: access denied: the file is read-only (ATTRIB -R C:\GENS\MWORK\FAREA.001 clears it)'
tail -n 1 "$work/backup-readonly.err" | tr -d '\r' | grep -qxF "$words" &&
    pass "backup-readonly: the words name FAREA.001 and ATTRIB -R" ||
    { fail "backup-readonly: words"; tail -n 1 "$work/backup-readonly.err" | cat -A; }
expect_same backup-readonly "FAREA.001 as it was" "$gens/FAREA.001" "$work/gens-peek.001"
attrib -R 'C:\GENS\MWORK\FAREA.001' >/dev/null
run_areaflag backup-cleared 'C:\GENS\RUN.CFG'
expect_status backup-cleared 0

# The same run on a console (Wine's, in a pseudo-terminal): the screen is drawn through
# the console API, the results are the same.
if command -v script >/dev/null; then
    make_board CONSOLE 'C:\CONSOLE' ON 5 7
    data=$drive_c/CONSOLE/MWORK/FAREA.DAT
    cp "$data" "$work/console-expected.dat"
    for area in 5 6 7; do set_bit4 "$work/console-expected.dat" "$area" ON; done
    (cd "$drive_c" && wine_run script -qec "wine cmd /c 'C:\run.bat' 'C:\CONSOLE\RUN.CFG'" \
        "$work/console.typescript" </dev/null >/dev/null) && status=0 || status=$?
    expect_status console 0
    expect_same console "data file has bit 4 set in areas 5 to 7" "$data" "$work/console-expected.dat"
    grep -qa 'Processing File Area # 7' "$work/console.typescript" &&
        pass "console: progress lines on the console" || fail "console: no progress lines"
else
    echo "skip: console: no script(1) to give Wine a terminal"
fi

# A failing copy: the old backup is held open without sharing by another program.
make_board HELD1 'C:\HELD1' ON 5 7
data=$drive_c/HELD1/MWORK/FAREA.DAT
cp "$data" "$work/held1.dat"
cp "$data" "$drive_c/HELD1/MWORK/FAREA.001"
chown "$(stat -c %u:%g "$drive_c")" "$drive_c/HELD1/MWORK/FAREA.001"
hold_file() {
    local name=$1
    (cd "$drive_c" && wine_run wine 'C:\helper.exe' hold "$name" 15000 </dev/null >"$work/hold.out" 2>&1) &
    holder=$!
    for _ in $(seq 100); do grep -q held "$work/hold.out" 2>/dev/null && return 0; sleep 0.1; done
    return 1
}
if hold_file 'C:\HELD1\MWORK\FAREA.001'; then
    run_areaflag failed-copy 'C:\HELD1\RUN.CFG'
    expect_status failed-copy 1
    # The message, then the words that say why the backup does not count.
    if tail -n 2 "$work/failed-copy.err" | head -n 1 |
        grep -qa '^Backup of FAREA.DAT to FAREA.001 failed!'$'\r''$' &&
        tail -n 1 "$work/failed-copy.err" | grep -qa '^areaflag: cannot back up .*: the interpreter .* ended with exit status 1'$'\r''$'; then
        pass "failed-copy: message"
    else fail "failed-copy: no message"; cat -A "$work/failed-copy.err"; fi
    expect_same failed-copy "data file unchanged" "$data" "$work/held1.dat"
else fail "failed-copy: the helper could not hold the file"; fi
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true

# Refusals made for real.
make_board NOMWORK 'C:\NOMWORK' ON 5 7
rm -r "$drive_c/NOMWORK/MWORK"
run_areaflag missing-mwork 'C:\NOMWORK\RUN.CFG'
expect_status missing-mwork 76
expect_report missing-mwork 76

run_areaflag missing-config 'C:\BBS\NONE.CFG'
expect_status missing-config 53
expect_report missing-config 53

# A name the system is to take literally: the words name it whole, prefix and all.
make_board LITERAL '\\?\C:\NOPE' ON 5 7
run_areaflag literal-name 'C:\LITERAL\RUN.CFG'
expect_status literal-name 76
if tail -n 1 "$work/literal-name.err" |
    grep -qaF 'areaflag: cannot open \\?\C:\NOPE\MWORK\FAREA.DAT: path not found'; then
    pass "literal-name: words name the whole path"
else fail "literal-name: words"; cat -A "$work/literal-name.err"; fi

# No ComSpec at all in the environment: failure 5 before anything is copied.
(cd "$drive_c" && wine_run wine cmd /c 'C:\nocomspec.bat' 'C:\BBS\RUN.CFG' \
    </dev/null >"$work/no-comspec.out" 2>"$work/no-comspec.err") && status=0 || status=$?
expect_status no-comspec 5
expect_report no-comspec 5

make_board READONLY 'C:\READONLY' ON 5 7
data=$drive_c/READONLY/MWORK/FAREA.DAT
cp "$data" "$work/readonly.dat"
(cd "$drive_c" && wine_run wine cmd /c attrib +r 'C:\READONLY\MWORK\FAREA.DAT' </dev/null >/dev/null 2>&1)
if ! wine_run test -w "$data"; then
    run_areaflag read-only 'C:\READONLY\RUN.CFG'
    expect_status read-only 75
    expect_report read-only 75
    grep -qa '^Processing File Area # 5 ' "$work/read-only.err" && pass "read-only: stopped at area 5" ||
        fail "read-only: area 5 not reached"
    expect_same read-only "data file unchanged" "$data" "$work/readonly.dat"
    # COPY carried the read-only attribute over to FAREA.001, and the run took it off: once
    # the operator clears FAREA.DAT's, later runs keep the old backup aside and drop it.
    (cd "$drive_c" && wine_run wine cmd /c attrib 'C:\READONLY\MWORK\FAREA.001' </dev/null \
        >"$work/read-only.attrib" 2>&1) || true
    sed 's/[A-Za-z]:\\.*//' "$work/read-only.attrib" | grep -qa R &&
        fail "read-only: FAREA.001 kept the read-only attribute" ||
        pass "read-only: FAREA.001 not read-only"
    (cd "$drive_c" && wine_run wine cmd /c attrib -r 'C:\READONLY\MWORK\FAREA.DAT' </dev/null >/dev/null 2>&1)
    for again in 1 2; do
        run_areaflag "read-only-cleared-$again" 'C:\READONLY\RUN.CFG'
        expect_status "read-only-cleared-$again" 0
    done
    for area in 5 6 7; do set_bit4 "$work/readonly.dat" "$area" ON; done
    expect_same read-only-cleared "data file has bit 4 set in areas 5 to 7" "$data" "$work/readonly.dat"
else
    echo "skip: read-only: the read-only mark does not hold for this user (root)"
fi

make_board HELD2 'C:\HELD2' ON 5 7
data=$drive_c/HELD2/MWORK/FAREA.DAT
cp "$data" "$work/held2.dat"
if hold_file 'C:\HELD2\MWORK\FAREA.DAT'; then
    run_areaflag sharing 'C:\HELD2\RUN.CFG'
    expect_status sharing 70
    expect_report sharing 70
    expect_same sharing "data file unchanged" "$data" "$work/held2.dat"
else fail "sharing: the helper could not hold the file"; fi
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true

# A "+" in the base path: cmd.exe's COPY would read it as "join these files" and append
# to a file nobody named; the program copies the file itself, and C:\BBS is left alone.
make_board 'BBS+OLD' 'C:\BBS+OLD' ON 5 7
printf 'notes\r\n' >"$drive_c/BBS/NOTES.TXT"
cp "$drive_c/BBS/NOTES.TXT" "$work/notes.txt"
cp "$drive_c/BBS/RUN.CFG" "$work/bbs-run.cfg"
chown "$(stat -c %u:%g "$drive_c")" "$drive_c/BBS/NOTES.TXT"
data=$drive_c/BBS+OLD/MWORK/FAREA.DAT
cp "$data" "$work/plus.dat"
run_areaflag plus 'C:\BBS+OLD\RUN.CFG'
expect_status plus 0
expect_same plus "backup is the original" "$(backup_of "$drive_c/BBS+OLD/MWORK")" "$work/plus.dat"
expect_same plus "C:\BBS\NOTES.TXT untouched" "$drive_c/BBS/NOTES.TXT" "$work/notes.txt"
expect_same plus "C:\BBS\RUN.CFG untouched" "$drive_c/BBS/RUN.CFG" "$work/bbs-run.cfg"

# COPYCMD=/-Y makes cmd.exe's COPY ask before it replaces FAREA.001; the interpreter is
# started with COPYCMD=/Y, so a run with no input completes.
make_board COPYCMD 'C:\COPYCMD' ON 5 7
data=$drive_c/COPYCMD/MWORK/FAREA.DAT
cp "$data" "$work/copycmd.dat"
head -c 4096 /dev/urandom >"$drive_c/COPYCMD/MWORK/FAREA.001"
chown "$(stat -c %u:%g "$drive_c")" "$drive_c/COPYCMD/MWORK/FAREA.001"
printf '@set COPYCMD=/-Y\r\n@C:\\areaflag.exe %%1\r\n@exit /b %%ERRORLEVEL%%\r\n' >"$drive_c/copycmd.bat"
(cd "$drive_c" && wine_run timeout 120 wine cmd /c 'C:\copycmd.bat' 'C:\COPYCMD\RUN.CFG' \
    </dev/null >"$work/copycmd.out" 2>"$work/copycmd.err") && status=0 || status=$?
expect_status copycmd 0
expect_same copycmd "backup replaced without a question" \
    "$(backup_of "$drive_c/COPYCMD/MWORK")" "$work/copycmd.dat"

# A record locked by another Windows process: the backup waits for it while it is held
# (two seconds), and with AREAFLAG_LOCK_WAIT=1 a lock held for good ends the run with 70
# before anything is copied or changed.
lock_record() {
    local name=$1 area=$2 milliseconds=$3
    (cd "$drive_c" && wine_run wine 'C:\helper.exe' lock "$name" "$area" "$milliseconds" \
        </dev/null >"$work/lock.out" 2>&1) &
    holder=$!
    for _ in $(seq 100); do grep -q locked "$work/lock.out" 2>/dev/null && return 0; sleep 0.1; done
    return 1
}
make_board LOCKED 'C:\LOCKED' ON 5 7
data=$drive_c/LOCKED/MWORK/FAREA.DAT
cp "$data" "$work/locked.dat"
cp "$data" "$work/locked-on.dat"
for area in 5 6 7; do set_bit4 "$work/locked-on.dat" "$area" ON; done
if lock_record 'C:\LOCKED\MWORK\FAREA.DAT' 6 2000; then
    run_areaflag locked-wait 'C:\LOCKED\RUN.CFG'
    expect_status locked-wait 0
    expect_same locked-wait "data file has bit 4 set in areas 5 to 7" "$data" "$work/locked-on.dat"
    expect_same locked-wait "backup is the original" "$(backup_of "$drive_c/LOCKED/MWORK")" \
        "$work/locked.dat"
else fail "locked-wait: the helper could not lock the record"; fi
wait "$holder" 2>/dev/null || true
cp "$work/locked.dat" "$data"
rm -f "$(backup_of "$drive_c/LOCKED/MWORK")"
if lock_record 'C:\LOCKED\MWORK\FAREA.DAT' 6 15000; then
    printf '@set AREAFLAG_LOCK_WAIT=1\r\n@C:\\areaflag.exe %%1\r\n@exit /b %%ERRORLEVEL%%\r\n' \
        >"$drive_c/lockwait.bat"
    (cd "$drive_c" && wine_run wine cmd /c 'C:\lockwait.bat' 'C:\LOCKED\RUN.CFG' \
        </dev/null >"$work/locked-for-good.out" 2>"$work/locked-for-good.err") && status=0 || status=$?
    expect_status locked-for-good 70
    expect_report locked-for-good 70
    expect_same locked-for-good "data file unchanged" "$data" "$work/locked.dat"
else fail "locked-for-good: the helper could not lock the record"; fi
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true

# A whole-file LockFileEx of another Windows process, held three seconds, is no other run:
# the run waits for it where it takes its run lock, then completes. A board of its own:
# the helper that held C:\LOCKED's record for good may still be there.
make_board WHOLELOCK 'C:\WHOLELOCK' ON 5 7
data=$drive_c/WHOLELOCK/MWORK/FAREA.DAT
cp "$data" "$work/whole-locked.dat"
cp "$data" "$work/whole-locked-on.dat"
for area in 5 6 7; do set_bit4 "$work/whole-locked-on.dat" "$area" ON; done
if lock_record 'C:\WHOLELOCK\MWORK\FAREA.DAT' whole 3000; then
    locked_at=$(date +%s%N)
    run_areaflag whole-locked 'C:\WHOLELOCK\RUN.CFG'
    waited_ms=$((($(date +%s%N) - locked_at) / 1000000))
    expect_status whole-locked 0
    if [ "$waited_ms" -ge 2500 ]; then pass "whole-locked: waited ${waited_ms} ms for the lock"
    else fail "whole-locked: ended after ${waited_ms} ms, before the lock was given back"; fi
    expect_same whole-locked "data file has bit 4 set in areas 5 to 7" "$data" \
        "$work/whole-locked-on.dat"
    expect_same whole-locked "backup is the original" \
        "$(backup_of "$drive_c/WHOLELOCK/MWORK")" "$work/whole-locked.dat"
else fail "whole-locked: the helper could not lock the file"; fi
wait "$holder" 2>/dev/null || true

# --- 3. areaflag-list.exe: list and rehearse on a C:\ board ----------------------------
# Self-contained: its own board C:\LISTED made by areaflag-sample.exe (12 areas, bit 4
# set in areas 6 and 9, bit 0 in the even ones), its own files under $work/list-*.
list_exe=$root_dir/build-win/tools/list/areaflag-list.exe
sample_exe=$root_dir/build-win/tools/sample/areaflag-sample.exe
cp "$list_exe" "$drive_c/areaflag-list.exe"
cp "$sample_exe" "$drive_c/areaflag-sample.exe"
# Runs areaflag-list.exe in C:\ with the given arguments; out, err and status as files.
run_list() {
    local case=$1
    shift
    (cd "$drive_c" && wine_run wine 'C:\areaflag-list.exe' "$@" \
        </dev/null >"$work/list-$case.out" 2>"$work/list-$case.err") && status=0 || status=$?
}
expect_list_output() {
    local case=$1 stream=$2 expected=$3
    if cmp -s "$work/list-$case.$stream" <(printf '%s' "$expected"); then
        pass "list $case: standard ${stream/err/error}"
    else
        fail "list $case: standard ${stream/err/error} differs"
        diff <(printf '%s' "$expected" | cat -A) <(cat -A "$work/list-$case.$stream") | head -20
    fi
}
(cd "$drive_c" && wine_run wine 'C:\areaflag-sample.exe' create 'C:\LISTED' </dev/null >/dev/null 2>&1)
if [ -f "$drive_c/LISTED/MWORK/FAREA.DAT" ]; then pass "list: areaflag-sample.exe made C:\\LISTED"; else
    fail "list: areaflag-sample.exe made no C:\\LISTED\\MWORK\\FAREA.DAT"
fi

run_list rows 'C:\LISTED\MWORK\FAREA.DAT' 5 7
expect_status "list rows" 0
expect_list_output rows out $' area  bit4  flags  text\r\n    5     0  ----   Area 5: Music\r\n    6     1  0---   Area 6: Documents\r\n    7     0  ----   Area 7: Source code\r\n'
run_list csv --csv 'c:\listed\mwork\farea.dat' 9 10
expect_status "list csv" 0
expect_list_output csv out $'area,bit4,flags,bit0,bit1,bit2,bit3,text\r\n9,1,16,0,0,0,0,Area 9: Networking\r\n10,0,1,1,0,0,0,Area 10: Archivers\r\n'

printf 'C:\\LISTED\r\nON\r\n5\r\n7\r\n' >"$drive_c/LISTED/RUN.CFG"
printf 'C:\\LISTED\r\nON\r\n5\r\n13\r\n' >"$drive_c/LISTED/RUN13.CFG"
chown -R "$(stat -c %u:%g "$drive_c")" "$drive_c/LISTED"
cp "$drive_c/LISTED/MWORK/FAREA.DAT" "$work/list-before.dat"
run_list rehearse --config 'C:\LISTED\RUN.CFG'
expect_status "list rehearse" 0
expect_list_output rehearse out $' area  bit4    text\r\n    5  0 -> 1  Area 5: Music\r\n    6  1 = 1   Area 6: Documents\r\n    7  0 -> 1  Area 7: Source code\r\n2 of 3 areas would change: ON sets bit 4 in areas 5 to 7 of 12.\r\n'
expect_same "list rehearse" "data file untouched" "$drive_c/LISTED/MWORK/FAREA.DAT" "$work/list-before.dat"
[ -z "$(backup_of "$drive_c/LISTED/MWORK")" ] && pass "list rehearse: no backup made" ||
    fail "list rehearse: a backup appeared"

# The rehearsal's refusal is areaflag.exe's own: the same line, the same exit status.
run_list rehearse-line4 --config 'C:\LISTED\RUN13.CFG'
expect_status "list rehearse-line4" 1
run_areaflag list-line4 'C:\LISTED\RUN13.CFG'
expect_status "areaflag on the same configuration" 1
expect_same "list rehearse-line4" "message is areaflag.exe's" "$work/list-rehearse-line4.err" "$work/list-line4.err"
expect_list_output rehearse-line4 err $'Invalid configuration file - Line 4!\r\nareaflag: line 4 of C:\\LISTED\\RUN13.CFG: "13" gives area 13, but C:\\LISTED\\MWORK\\FAREA.DAT holds 12 areas\r\n'

# The real run, then what it changed.
run_areaflag list-run 'C:\LISTED\RUN.CFG'
expect_status "areaflag on C:\\LISTED" 0
run_list compare --compare 'C:\LISTED\MWORK\FAREA.001' 'C:\LISTED\MWORK\FAREA.DAT'
expect_status "list compare" 0
expect_list_output compare out $' area  bit4    text\r\n    5  0 -> 1  Area 5: Music\r\n    7  0 -> 1  Area 7: Source code\r\n2 of 12 areas differ in bit 4. No other byte differs.\r\n'

run_list directory 'C:\LISTED'
expect_status "list directory" 2
expect_list_output directory err $'areaflag-list: C:\\LISTED: a directory, not a file\r\n'
run_list missing 'C:\LISTED\MWORK\NONE.DAT'
expect_status "list missing" 2
expect_list_output missing err $'areaflag-list: C:\\LISTED\\MWORK\\NONE.DAT: no such file\r\n'

# The board's code page 437 texts in a console of that code page: the console gets the
# bytes and shows their characters (Wine hands them to its UTF-8 terminal as UTF-8),
# control bytes stay ^X; a file gets every byte's value.
mkdir -p "$drive_c/CP437/MWORK"
printf 'Spiele f\x81r DOS \xc9\xcd\xbb \xe1\x1b\x00' >"$drive_c/CP437/MWORK/FAREA.DAT"
truncate -s 4096 "$drive_c/CP437/MWORK/FAREA.DAT"
chown -R "$(stat -c %u:%g "$drive_c")" "$drive_c/CP437"
if command -v script >/dev/null; then
    (cd "$drive_c" && wine_run env LANG=C.UTF-8 LC_ALL=C.UTF-8 script -qec \
        "wine cmd /c 'chcp 437 >NUL & C:\areaflag-list.exe C:\CP437\MWORK\FAREA.DAT'" \
        "$work/list-cp437.typescript" </dev/null >/dev/null) || true
    # What the terminal shows, without the console's escape sequences (a blank may come
    # as a move of the cursor).
    sed -E 's/\x1b\[1C/ /g; s/\x1b\[[0-9;?]*[A-Za-z]//g' "$work/list-cp437.typescript" |
        tr -s ' ' >"$work/list-cp437.shown"
    # "Spiele fur DOS", the double frame's corner and line, the sharp s, in UTF-8.
    if grep -qa $'Spiele f\xc3\xbcr DOS \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xc3\x9f\\^\\[' \
        "$work/list-cp437.shown" &&
        ! grep -qa '<81>' "$work/list-cp437.shown"; then
        pass "list cp437: a console of code page 437 shows the board's characters"
    else fail "list cp437: not the characters"; grep -a Spiele "$work/list-cp437.shown" | cat -A; fi
fi
run_list cp437-file 'C:\CP437\MWORK\FAREA.DAT'
expect_list_output cp437-file out $' area  bit4  flags  text\r\n    1     0  ----   Spiele f<81>r DOS <C9><CD><BB> <E1>^[\r\n'

# The .zip: the programs, statically linked, and the README.txt.
rm -rf "$root_dir/build-win/packages"
(cd "$root_dir/build-win" && cpack -G ZIP >/dev/null 2>&1) || true
zip=$(ls "$root_dir"/build-win/packages/areaflag-*-windows-x86_64.zip 2>/dev/null | head -n 1)
if [ -n "$zip" ]; then
    cmake -E tar tf "$zip" | sort >"$work/list-zip"
    echo "      $(basename "$zip"):"
    sed 's/^/        /' "$work/list-zip"
    for entry in bin/areaflag.exe bin/areaflag-cmd.exe bin/areaflag-list.exe README.txt LICENSE.txt; do
        grep -qE "^[^/]+/$entry\$" "$work/list-zip" && pass "zip holds $entry" || fail "zip lacks $entry"
    done
    mkdir -p "$work/list-unzipped"
    (cd "$work/list-unzipped" && cmake -E tar xf "$zip")
    for exe in "$work"/list-unzipped/*/bin/*.exe; do
        dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -nE 's/^\s*DLL Name: (.*)/\1/p' | tr 'A-Z' 'a-z' |
            grep -vE '^(kernel32|msvcrt|user32|advapi32|shell32|api-ms-win-.*)\.dll$' || true)
        [ -z "$dlls" ] && pass "zip: $(basename "$exe") needs only system DLLs" ||
            fail "zip: $(basename "$exe") needs $dlls"
    done
    # The messages and failure numbers, as the README's table has them.
    if grep -qa '^When something goes wrong'$'\r''$' "$work"/list-unzipped/*/README.txt &&
        grep -qa '^Error 75'$'\r''$' "$work"/list-unzipped/*/README.txt &&
        grep -qa '^Invalid configuration file - Line 2!'$'\r''$' "$work"/list-unzipped/*/README.txt; then
        pass "zip: README.txt explains the messages and failure numbers"
    else fail "zip: README.txt lacks the table of messages and failure numbers"; fi
    grep -q $'\r$' "$work"/list-unzipped/*/README.txt && pass "zip: README.txt has CR LF line ends" ||
        fail "zip: README.txt without CR LF"
    # Written for Windows: every failure number of the README's table has its entry, and
    # nothing of Linux is left (its paths, commands, the drive variables, manual pages).
    readme_txt=$(ls "$work"/list-unzipped/*/README.txt | head -n 1)
    missing_numbers=""
    for number in $(sed -nE 's/^\| `Error ([0-9]+).*/\1/p' "$root_dir/README.md"); do
        grep -qaE "^Error $number( |"$'\r'"\$)" "$readme_txt" || missing_numbers+=" $number"
    done
    [ -z "$missing_numbers" ] && pass "zip: README.txt explains every failure number" ||
        fail "zip: README.txt lacks the failure numbers$missing_numbers"
    linux_words=$(grep -naE "$linux_pattern" "$readme_txt" || true)
    [ -z "$linux_words" ] && pass "zip: README.txt names no Linux path or command" ||
        fail "zip: README.txt has Linux words: $linux_words"
else
    fail "cpack made no Windows .zip"
fi

# --- 4. areaflag.exe in everyday use: logs, help, base paths ---------------------------
# Self-contained: the common helpers of 2 only, its own boards (C:\EVLOG and the base-path
# boards), configurations under C:\EVERYDAY and files under $work/everyday.
everyday_dir=$work/everyday
mkdir -p "$everyday_dir" "$drive_c/EVERYDAY"
chown "$(stat -c %u:%g "$work")" "$everyday_dir"

# A run logged from a console: standard error sent to a file gets the plain lines, and
# nothing is drawn on the console (cmd's own COPY line is all it shows).
if command -v script >/dev/null; then
    make_board EVLOG 'C:\EVLOG' ON 5 7
    data=$drive_c/EVLOG/MWORK/FAREA.DAT
    cp "$data" "$everyday_dir/logged-expected.dat"
    for area in 5 6 7; do set_bit4 "$everyday_dir/logged-expected.dat" "$area" ON; done
    (cd "$drive_c" && wine_run script -qec \
        "wine cmd /c 'C:\run.bat' 'C:\EVLOG\RUN.CFG' 2>'$everyday_dir/logged.err'" \
        "$everyday_dir/logged.typescript" </dev/null >/dev/null) && status=0 || status=$?
    if [ "$status" -eq 0 ]; then pass "logged: exit status 0"; else
        fail "logged: exit status $status"; fi
    printf 'Backing up FAREA.DAT to FAREA.001\r\n\r\n\r\nProcessing File Area # 5 \r\nProcessing File Area # 6 \r\nProcessing File Area # 7 \r\n' \
        >"$everyday_dir/logged.expected"
    expect_completed logged "plain lines in the log" "$everyday_dir/logged.err" \
        "$everyday_dir/logged.expected"
    expect_same logged "data file has bit 4 set in areas 5 to 7" "$data" \
        "$everyday_dir/logged-expected.dat"
    if grep -qa 'Backing up\|Processing File Area' "$everyday_dir/logged.typescript"; then
        fail "logged: the screen was drawn on the console"
    else pass "logged: nothing drawn on the console"; fi
else
    echo "skip: logged: no script(1) to give Wine a console"
fi

# Help and version: on standard output, exit status 0, the same usage for each word.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win/CMakeCache.txt)
for word in --help -h '-?' '/?' --version; do
    case_name="help $word"
    (cd "$drive_c" && wine_run wine 'C:\areaflag.exe' "$word" \
        </dev/null >"$everyday_dir/help.out" 2>"$everyday_dir/help.err") && status=0 || status=$?
    if [ "$status" -eq 0 ]; then pass "$case_name: exit status 0"; else
        fail "$case_name: exit status $status"; fi
    if [ -s "$everyday_dir/help.err" ]; then fail "$case_name: standard error not empty"; fi
    if [ "$word" = --version ]; then
        printf 'areaflag %s\r\nCopyright (c) 2026 the areaflag authors.\r\n' "$version" \
            >"$everyday_dir/version.expected"
        expect_same "$case_name" "prints areaflag $version and the copyright" \
            <(head -n 2 "$everyday_dir/help.out") "$everyday_dir/version.expected"
        if tail -n 1 "$everyday_dir/help.out" | grep -qa '^There is NO WARRANTY.*'$'\r''$'; then
            pass "$case_name: the licence in CR LF lines"
        else fail "$case_name: no licence"; cat -A "$everyday_dir/help.out"; fi
        if grep -qa '^License MIT: see LICENSE.txt in the package.'$'\r''$' "$everyday_dir/help.out"; then
            pass "$case_name: names the .zip's LICENSE.txt"
        else fail "$case_name: does not name LICENSE.txt"; fi
    elif [ "$word" = --help ]; then
        cp "$everyday_dir/help.out" "$everyday_dir/usage.out"
        if head -n 1 "$everyday_dir/usage.out" | grep -qa '^Usage: areaflag \[-q | --quiet\] CONFIG-FILE'$'\r''$' &&
            tail -n 1 "$everyday_dir/usage.out" | grep -qa '^See README.txt.'$'\r''$' &&
            ! grep -qa 'AREAFLAG_DRIVE\|POSIX' "$everyday_dir/usage.out"; then
            pass "$case_name: usage in CR LF lines"
        else fail "$case_name: not the usage"; cat -A "$everyday_dir/usage.out" | head -5; fi
    elif [ -s "$everyday_dir/help.out" ]; then
        expect_same "$case_name" "the same usage as --help" "$everyday_dir/help.out" \
            "$everyday_dir/usage.out"
    else fail "$case_name: no usage"; fi
done

# The same words from a batch file, where cmd.exe leaves the blank before "|" and ">" in
# the program's command tail: each program answers all the same, with exit status 0.
#   ask_from_batch COMMAND FILE EXPECTED: COMMAND (a program in C:\ and its redirection)
#   writes FILE in C:\, which holds the usage (EXPECTED "usage"), begins with the
#   version line ("version") or begins with EXPECTED.
printf 'areaflag %s\r\n' "$version" >"$everyday_dir/version-line.expected"
ask_from_batch() {
    local command=$1 file=$2 expected=$3
    local case_name="batch: $command"
    rm -f "$drive_c/$file"
    printf '@C:\\%s\r\n@exit /b %%ERRORLEVEL%%\r\n' "$command" >"$drive_c/asking.bat"
    (cd "$drive_c" && wine_run wine cmd /c 'C:\asking.bat' \
        </dev/null >"$everyday_dir/asking.out" 2>"$everyday_dir/asking.err") && status=0 || status=$?
    if [ "$status" -eq 0 ]; then pass "$case_name: exit status 0"; else
        fail "$case_name: exit status $status"; cat -A "$everyday_dir/asking.err" | head -5; fi
    case $expected in
        usage) expect_same "$case_name" "the usage" "$drive_c/$file" "$everyday_dir/usage.out" ;;
        # MORE stops after a screenful, and Wine's writes its prompt into the file too.
        usage-screen) expect_same "$case_name" "the usage's first screen" \
            <(head -n 20 "$drive_c/$file") <(head -n 20 "$everyday_dir/usage.out") ;;
        version) expect_same "$case_name" "the version line first" <(head -n 1 "$drive_c/$file") \
            "$everyday_dir/version-line.expected" ;;
        *) if head -n 1 "$drive_c/$file" 2>/dev/null | grep -qa "^$expected"; then
            pass "$case_name: the usage"
        else fail "$case_name: not the usage"; fi ;;
    esac
}
ask_from_batch 'areaflag.exe /? > C:\HELP.TXT' HELP.TXT usage
ask_from_batch 'areaflag.exe --version > C:\V.TXT' V.TXT version
ask_from_batch 'areaflag.exe /? | more > C:\PIPED.TXT' PIPED.TXT usage-screen
ask_from_batch 'areaflag-list.exe /? > C:\LISTHELP.TXT' LISTHELP.TXT 'Usage: areaflag-list'

# Base paths that cmd.exe would split, run, redirect, expand or read as a switch: backed up by the program
# itself and processed, and nothing of them is run. Each board's configuration is copied
# to C:\EVERYDAY, so that its own name needs no quoting on the way to the start script.
# The board lies in C:\<name> ("/" between its parts), line 1 is `C:\<name>` unless given.
everyday_base_path() {
    local case=$1 name=$2 base=${3:-C:\\$2}
    make_board "$name" "$base" ON 5 7
    local dir=$drive_c/$name
    cp "$dir/RUN.CFG" "$drive_c/EVERYDAY/$case.CFG"
    cp "$dir/MWORK/FAREA.DAT" "$everyday_dir/$case.original"
    cp "$dir/MWORK/FAREA.DAT" "$everyday_dir/$case.expected"
    for area in 5 6 7; do set_bit4 "$everyday_dir/$case.expected" "$area" ON; done
    run_areaflag "$case" "C:\\EVERYDAY\\$case.CFG"
    expect_status "$case" 0
    expect_same "$case" "data file has bit 4 set in areas 5 to 7" "$dir/MWORK/FAREA.DAT" \
        "$everyday_dir/$case.expected"
    local backup
    backup=$(backup_of "$dir/MWORK")
    if [ -n "$backup" ]; then
        expect_same "$case" "backup is the original" "$backup" "$everyday_dir/$case.original"
    else fail "$case: no backup FAREA.001"; fi
}
everyday_base_path everyday-blank 'My BBS'
everyday_base_path everyday-ampersand 'B&mkdir HACKED'
if [ -n "$(find "$drive_c" "$WINEPREFIX" -maxdepth 2 -iname hacked 2>/dev/null)" ]; then
    fail "everyday-ampersand: a HACKED directory appeared"
else pass "everyday-ampersand: no HACKED directory"; fi
everyday_base_path everyday-percent '%PATH%'
# Long names: a base path of over 300 characters, given as it is and with the \\?\ prefix
# (which cmd.exe's COPY would take for a wildcard): the program makes the backup itself.
# A part longer than any file system takes is "path not found".
long_name=LONG
long_base='C:\LONG'
for letter in A B C D E; do
    part=$(printf '%060d' 0 | tr 0 "$letter")
    long_name+=/$part
    long_base+=\\$part
done
everyday_base_path everyday-long "$long_name" "$long_base"
everyday_base_path everyday-long-prefix "$long_name" "\\\\?\\$long_base"
everyday_base_path everyday-prefix PREFIXED '\\?\C:\PREFIXED'
printf 'C:\\%s\r\nON\r\n5\r\n7\r\n' "$(printf '%0300d' 0 | tr 0 L)" >"$drive_c/EVERYDAY/too-long.CFG"
run_areaflag everyday-too-long 'C:\EVERYDAY\too-long.CFG'
expect_status everyday-too-long 76
expect_report everyday-too-long 76

# A "/" in the base path: cmd.exe would read "/SLASH..." as a switch of COPY, copy nothing
# and exit 0 without a word; the program copies the file itself.
everyday_base_path everyday-slash SLASH 'C:/SLASH'
# --- end of 4 ---------------------------------------------------------------------------

# --- 5. areaflag-cmd.exe: the safe COPY, and as COMSPEC ----------------------------------
# Self-contained: the common helpers of 2 only, its own boards (C:\CMDCOPY, C:\CMD BBS,
# C:\CMDRUN), its own start script C:\cmdrun.bat and files under $work/cmd.
cmd_dir=$work/cmd
mkdir -p "$cmd_dir"
cp "$root_dir/build-win/tools/cmd/areaflag-cmd.exe" "$drive_c/areaflag-cmd.exe"
# Runs areaflag-cmd.exe in the directory given with the given arguments; its standard
# output, standard error and status as files.
run_cmd() {
    local case=$1 dir=$2
    shift 2
    (cd "$dir" && wine_run wine 'C:\areaflag-cmd.exe' "$@" \
        </dev/null >"$cmd_dir/$case.out" 2>"$cmd_dir/$case.err") && status=0 || status=$?
}
expect_cmd_output() {
    local case=$1 expected=$2
    if cmp -s "$cmd_dir/$case.out" <(printf '%s' "$expected"); then
        pass "cmd $case: standard output"
    else
        fail "cmd $case: standard output differs"
        diff <(printf '%s' "$expected" | cat -A) <(cat -A "$cmd_dir/$case.out") | head -20
    fi
    [ -s "$cmd_dir/$case.err" ] && fail "cmd $case: standard error not empty" || true
}
# The names in an MWORK directory, sorted, without case: what a copy left there.
mwork_names() { ls -A "$1" | tr 'a-z' 'A-Z' | sort | tr '\n' ' '; }

# Restoring the data file from the backup, by full names: FAREA.DAT replaced byte for
# byte, no temporary file left beside it.
make_board CMDCOPY 'C:\CMDCOPY' ON 5 7
mwork=$drive_c/CMDCOPY/MWORK
head -c $((12 * 4096)) /dev/urandom >"$mwork/FAREA.001"
chown "$(stat -c %u:%g "$drive_c")" "$mwork/FAREA.001"
cp "$mwork/FAREA.001" "$cmd_dir/backup.dat"
run_cmd restore "$drive_c" /C 'COPY C:\CMDCOPY\MWORK\FAREA.001 C:\CMDCOPY\MWORK\FAREA.DAT'
expect_status "cmd restore" 0
expect_cmd_output restore $'        1 file(s) copied\r\n'
expect_same "cmd restore" "FAREA.DAT is the backup, byte for byte" "$mwork/FAREA.DAT" "$cmd_dir/backup.dat"
expect_same "cmd restore" "the backup is unchanged" "$mwork/FAREA.001" "$cmd_dir/backup.dat"
[ "$(mwork_names "$mwork")" = "FAREA.001 FAREA.DAT " ] && pass "cmd restore: no temporary file left" ||
    fail "cmd restore: MWORK holds $(mwork_names "$mwork")"

# A missing source: one line naming it, status 1, the target untouched.
run_cmd missing "$drive_c" /C 'COPY C:\CMDCOPY\MWORK\NONE.001 C:\CMDCOPY\MWORK\FAREA.DAT'
expect_status "cmd missing" 1
expect_cmd_output missing $'File not found - C:\\CMDCOPY\\MWORK\\NONE.001\r\n'
expect_same "cmd missing" "FAREA.DAT untouched" "$mwork/FAREA.DAT" "$cmd_dir/backup.dat"

# Keeping the backup of a first run, by names alone from MWORK of a board whose path holds
# a blank.
make_board 'CMD BBS' 'C:\CMD BBS' ON 5 7
mwork=$drive_c/CMD\ BBS/MWORK
cp "$mwork/FAREA.DAT" "$mwork/FAREA.001"
chown "$(stat -c %u:%g "$drive_c")" "$mwork/FAREA.001"
run_cmd keep "$mwork" /C 'COPY FAREA.001 FIRST.001'
expect_status "cmd keep" 0
expect_cmd_output keep $'        1 file(s) copied\r\n'
kept=$(find "$mwork" -maxdepth 1 -iname first.001 | head -n 1)
if [ -n "$kept" ]; then expect_same "cmd keep" "FIRST.001 is the backup" "$kept" "$mwork/FAREA.001"
else fail "cmd keep: no FIRST.001"; fi

# The same backup by quoted full names, from a batch file through Wine's cmd.exe: the C
# runtime hands the names over without their quotes, and each comes back whole.
printf '@C:\\areaflag-cmd.exe /C COPY "C:\\CMD BBS\\MWORK\\FAREA.001" "C:\\CMD BBS\\MWORK\\QUOTED.001"\r\n@exit /b %%ERRORLEVEL%%\r\n' \
    >"$drive_c/quoted.bat"
(cd "$drive_c" && wine_run wine cmd /c 'C:\quoted.bat' \
    </dev/null >"$cmd_dir/quoted.out" 2>"$cmd_dir/quoted.err") && status=0 || status=$?
expect_status "cmd quoted" 0
expect_cmd_output quoted $'        1 file(s) copied\r\n'
quoted=$(find "$mwork" -maxdepth 1 -iname quoted.001 | head -n 1)
if [ -n "$quoted" ]; then expect_same "cmd quoted" "QUOTED.001 is the backup" "$quoted" "$mwork/FAREA.001"
else fail "cmd quoted: no QUOTED.001 (MWORK holds $(mwork_names "$mwork"))"; fi

ask_from_batch 'areaflag-cmd.exe /? > C:\CMDHELP.TXT' CMDHELP.TXT 'Usage: areaflag-cmd'

cmd_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root_dir/build-win/CMakeCache.txt")
run_cmd version "$drive_c" --version
expect_status "cmd --version" 0
if head -n 2 "$cmd_dir/version.out" | cmp -s - <(printf 'areaflag-cmd %s\r\nCopyright (c) 2026 the areaflag authors.\r\n' "$cmd_version"); then
    pass "cmd --version: the version and the copyright"
else fail "cmd --version: not the version"; cat -A "$cmd_dir/version.out"; fi
run_cmd help "$drive_c" --help
expect_status "cmd --help" 0
if head -n 1 "$cmd_dir/help.out" | grep -qa '^Usage: areaflag-cmd /C COPY .*'$'\r''$' &&
    grep -qa 'on Windows' "$cmd_dir/help.out" && ! grep -qa AREAFLAG_DRIVE "$cmd_dir/help.out" &&
    tail -n 1 "$cmd_dir/help.out" | grep -qa '^See README.txt.'$'\r''$'; then
    pass "cmd --help: the Windows usage in CR LF lines"
else fail "cmd --help: not the Windows usage"; cat -A "$cmd_dir/help.out" | head -12; fi

# A whole run of areaflag.exe with COMSPEC naming areaflag-cmd.exe for the run alone, as
# README.txt shows: the backup is areaflag-cmd's (its line on standard output, where Wine's
# cmd.exe prints none), the data file has bit 4 set in areas 5 to 7.
printf '@SETLOCAL\r\n@SET COMSPEC=C:\\areaflag-cmd.exe\r\n@C:\\areaflag.exe %%1\r\n@ENDLOCAL\r\n@exit /b %%ERRORLEVEL%%\r\n' \
    >"$drive_c/cmdrun.bat"
make_board CMDRUN 'C:\CMDRUN' ON 5 7
data=$drive_c/CMDRUN/MWORK/FAREA.DAT
cp "$data" "$cmd_dir/run-original.dat"
cp "$data" "$cmd_dir/run-expected.dat"
for area in 5 6 7; do set_bit4 "$cmd_dir/run-expected.dat" "$area" ON; done
(cd "$drive_c" && wine_run wine cmd /c 'C:\cmdrun.bat' 'C:\CMDRUN\RUN.CFG' \
    </dev/null >"$cmd_dir/run.out" 2>"$cmd_dir/run.err") && status=0 || status=$?
expect_status "cmd as COMSPEC" 0
expect_same "cmd as COMSPEC" "data file has bit 4 set in areas 5 to 7 and nothing else changed" \
    "$data" "$cmd_dir/run-expected.dat"
backup=$(backup_of "$drive_c/CMDRUN/MWORK")
if [ -n "$backup" ]; then
    expect_same "cmd as COMSPEC" "backup is the original" "$backup" "$cmd_dir/run-original.dat"
else fail "cmd as COMSPEC: no backup FAREA.001"; fi
cmp -s "$cmd_dir/run.out" <(printf '        1 file(s) copied\r\n') &&
    pass "cmd as COMSPEC: areaflag-cmd made the backup" ||
    { fail "cmd as COMSPEC: standard output is not areaflag-cmd's line"; cat -A "$cmd_dir/run.out"; }
printf 'Backing up FAREA.DAT to FAREA.001\r\n\r\n\r\nProcessing File Area # 5 \r\nProcessing File Area # 6 \r\nProcessing File Area # 7 \r\n' \
    >"$cmd_dir/run-expected.err"
expect_completed "cmd as COMSPEC" "screen lines on stderr" "$cmd_dir/run.err" "$cmd_dir/run-expected.err"
# Nothing the Windows programs say speaks Linux: their help, and the words after a
# configuration file with LF-only line ends.
printf 'C:\\CMDRUN\nON\n5\n7\n' >"$drive_c/EVERYDAY/LF.CFG"
run_areaflag lf-only 'C:\EVERYDAY\LF.CFG'
expect_report lf-only 62
run_list help --help
for said in "$everyday_dir/usage.out" "$work/list-help.out" "$cmd_dir/help.out" "$work/lf-only.err"; do
    linux_words=$(grep -naE "$linux_pattern" "$said" || true)
    [ -z "$linux_words" ] && pass "no Linux words in $(basename "$said")" ||
        fail "Linux words in $(basename "$said"): $linux_words"
done
# --- end of 5 ---------------------------------------------------------------------------

# --- 6. quoted names ---------------------------------------------------------------------
# A " is no part of a Windows name: a name with a blank is taken with or without the
# quotes around it, on areaflag.exe's command line, in line 1, in COMSPEC, and by
# areaflag-list.exe.
quoted_dir=$work/quoted
mkdir -p "$quoted_dir"
make_board 'My Quoted BBS' '"C:\My Quoted BBS"' ON 5 7
data="$drive_c/My Quoted BBS/MWORK/FAREA.DAT"
cp "$data" "$quoted_dir/original.dat"
cp "$data" "$quoted_dir/expected.dat"
for area in 5 6 7; do set_bit4 "$quoted_dir/expected.dat" "$area" ON; done
# run.bat's %1 keeps the quotes that the name gets on its way: areaflag "C:\My ...\RUN.CFG".
run_areaflag quoted-name 'C:\My Quoted BBS\RUN.CFG'
expect_status "quoted name and line 1" 0
# The words name the file the run changed, as the system names it.
if tail -n 1 "$work/quoted-name.err" |
    grep -qaiE '^areaflag: areas 5 to 7 of C:\\My Quoted BBS\\MWORK\\FAREA\.DAT: .*; backup C:\\My Quoted BBS\\MWORK\\FAREA\.001'$'\r''$'; then
    pass "quoted name and line 1: the last words name the board's files"
else fail "quoted name and line 1: the last words name other files"; tail -n 1 "$work/quoted-name.err" | cat -A; fi
expect_same "quoted name and line 1" "data file has bit 4 set in areas 5 to 7" "$data" \
    "$quoted_dir/expected.dat"
backup=$(backup_of "$drive_c/My Quoted BBS/MWORK")
if [ -n "$backup" ]; then
    expect_same "quoted name and line 1" "backup is the original" "$backup" "$quoted_dir/original.dat"
else fail "quoted name and line 1: no backup FAREA.001"; fi
# The same name unquoted, as typed at the prompt: the command line holds it as it is.
cp "$quoted_dir/original.dat" "$data"
(cd "$drive_c" && wine_run wine 'C:\areaflag.exe' 'C:\My' 'Quoted' 'BBS\RUN.CFG' \
    </dev/null >"$work/unquoted-name.out" 2>"$work/unquoted-name.err") && status=0 || status=$?
expect_status "unquoted-name" 0
expect_same "unquoted name" "data file has bit 4 set in areas 5 to 7" "$data" "$quoted_dir/expected.dat"
# COMSPEC in quotes.
printf '@SETLOCAL\r\n@SET COMSPEC="C:\\areaflag-cmd.exe"\r\n@C:\\areaflag.exe %%1\r\n@ENDLOCAL\r\n@exit /b %%ERRORLEVEL%%\r\n' \
    >"$drive_c/quotedcomspec.bat"
make_board QCOMSPEC 'C:\QCOMSPEC' ON 5 7
data=$drive_c/QCOMSPEC/MWORK/FAREA.DAT
cp "$data" "$quoted_dir/comspec-expected.dat"
for area in 5 6 7; do set_bit4 "$quoted_dir/comspec-expected.dat" "$area" ON; done
(cd "$drive_c" && wine_run wine cmd /c 'C:\quotedcomspec.bat' 'C:\QCOMSPEC\RUN.CFG' \
    </dev/null >"$work/quoted-comspec.out" 2>"$work/quoted-comspec.err") && status=0 || status=$?
expect_status "quoted-comspec" 0
expect_same "quoted COMSPEC" "data file has bit 4 set in areas 5 to 7" "$data" \
    "$quoted_dir/comspec-expected.dat"
cmp -s "$work/quoted-comspec.out" <(printf '        1 file(s) copied\r\n') &&
    pass "quoted COMSPEC: areaflag-cmd made the backup" ||
    { fail "quoted COMSPEC: standard output is not areaflag-cmd's line"; cat -A "$work/quoted-comspec.out"; }
# areaflag-list.exe: the name quoted (the C runtime takes the quotes out) or not (its words
# are joined again), for a listing and a rehearsal.
rows=$' area  bit4  flags  text\r\n'
run_list quoted-rows 'C:\My Quoted BBS\MWORK\FAREA.DAT' 5 5
expect_status "list quoted-rows" 0
run_list unquoted-rows 'C:\My' 'Quoted' 'BBS\MWORK\FAREA.DAT' 5 5
expect_status "list unquoted-rows" 0
expect_same "list unquoted-rows" "the same rows as quoted" "$work/list-unquoted-rows.out" \
    "$work/list-quoted-rows.out"
head -c ${#rows} "$work/list-quoted-rows.out" | cmp -s - <(printf '%s' "$rows") &&
    [ "$(wc -l <"$work/list-quoted-rows.out")" -eq 2 ] &&
    pass "list quoted-rows: one row under the header" || fail "list quoted-rows: not one row"
run_list quoted-config --config 'C:\My Quoted BBS\RUN.CFG'
expect_status "list quoted-config" 0
run_list unquoted-config --config 'C:\My' 'Quoted' 'BBS\RUN.CFG'
expect_status "list unquoted-config" 0
expect_same "list unquoted-config" "the same rehearsal as quoted" "$work/list-unquoted-config.out" \
    "$work/list-quoted-config.out"
grep -qa '^0 of 3 areas would change: ON sets bit 4 in areas 5 to 7 of 12.'$'\r''$' \
    "$work/list-quoted-config.out" && pass "list quoted-config: the quoted line 1's board" ||
    { fail "list quoted-config: not the board's rehearsal"; cat -A "$work/list-quoted-config.out"; }
# --- end of 6 ---------------------------------------------------------------------------

# --- 7. the dry run's verdict against the run -------------------------------------------
# Self-contained but for the helpers of 2 (make_board, set_bit4, hold_file): its own
# boards (C:\VLONG..., C:\VBATCH, C:\VHELD, C:\VGENS), start script C:\VERDICT.BAT,
# configurations in C:\VERDICT and files under $work/verdict. For each case the dry run
# (areaflag.exe /N and areaflag-list.exe --config), then the run on the same board: a dry
# run that says the run would complete (0) is followed by a complete run; one that says it
# would stop (1) names the report or message that the run then ends with.
verdict_dir=$work/verdict
mkdir -p "$verdict_dir" "$drive_c/VERDICT"
# Runs a command line of C:\ from a start script that sets COMSPEC first when one is
# given; standard error into $verdict_dir/<case>.err.
verdict_run() {
    local case=$1 comspec=$2
    shift 2
    { [ -z "$comspec" ] || printf '@SET COMSPEC=%s\r\n' "$comspec"
      printf '@%s\r\n@exit /b %%ERRORLEVEL%%\r\n' "$*"; } >"$drive_c/VERDICT.BAT"
    (cd "$drive_c" && wine_run wine cmd /c 'C:\VERDICT.BAT' \
        </dev/null >"$verdict_dir/$case.out" 2>"$verdict_dir/$case.err") && status=0 || status=$?
}
# The names in an MWORK directory (hidden ones too) and the bytes of each file.
mwork_state() { ls -A "$1"; (cd "$1" && find . -type f -exec md5sum {} + | sort -k 2); }
# The report or message in `(areaflag would end with "...")`, or nothing.
would_end_with() { tr -d '\r' <"$1" | sed -n 's/.*(areaflag would end with "\(.*\)")$/\1/p' | head -n 1; }
#   verdict CASE DIR COMSPEC END: the board C:\<DIR> (its RUN.CFG copied to C:\VERDICT so
#   that its name is short), COMSPEC for the three runs or empty for the system's, END the
#   run's end that the dry run must foretell, empty for a complete run.
verdict() {
    local case=$1 dir=$2 comspec=$3 end=$4
    local board=$drive_c/$dir config="C:\\VERDICT\\$case.CFG"
    cp "$board/RUN.CFG" "$drive_c/VERDICT/$case.CFG"
    cp "$board/MWORK/FAREA.DAT" "$verdict_dir/$case.before"
    mwork_state "$board/MWORK" >"$verdict_dir/$case.state"
    verdict_run "$case-dry" "$comspec" 'C:\areaflag.exe' /N "$config"
    local dry_status=$status
    verdict_run "$case-list" "$comspec" 'C:\areaflag-list.exe' --config "$config"
    local list_status=$status
    expect_same "$case" "the dry runs left MWORK as it was, names and bytes" \
        <(mwork_state "$board/MWORK") "$verdict_dir/$case.state"
    verdict_run "$case-run" "$comspec" 'C:\areaflag.exe' "$config"
    local run_status=$status
    if [ -z "$end" ]; then
        [ "$dry_status" -eq 0 ] && [ "$list_status" -eq 0 ] &&
            pass "$case: both dry runs say it would complete" ||
            { fail "$case: dry runs $dry_status and $list_status, not 0"
              cat -A "$verdict_dir/$case-dry.err" "$verdict_dir/$case-list.err" | head -6; }
        [ "$run_status" -eq 0 ] && pass "$case: the run completes" ||
            { fail "$case: the run ended with $run_status"; cat -A "$verdict_dir/$case-run.err" | tail -3; }
        return
    fi
    [ "$dry_status" -eq 1 ] && [ "$list_status" -eq 1 ] &&
        pass "$case: both dry runs say it would stop" ||
        { fail "$case: dry runs $dry_status and $list_status, not 1"
          cat -A "$verdict_dir/$case-dry.err" "$verdict_dir/$case-list.err" | head -6; }
    local said listed
    said=$(would_end_with "$verdict_dir/$case-dry.err")
    listed=$(would_end_with "$verdict_dir/$case-list.err")
    [ "$said" = "$end" ] && [ "$listed" = "$end" ] &&
        pass "$case: both dry runs foretell \"$end\"" ||
        { fail "$case: the dry runs foretell \"$said\" and \"$listed\", not \"$end\""
          cat -A "$verdict_dir/$case-dry.err" | head -4; }
    [ "$run_status" -ne 0 ] && tr -d '\r' <"$verdict_dir/$case-run.err" | grep -qxF "$end" &&
        pass "$case: the run ends with \"$end\"" ||
        { fail "$case: the run ended with $run_status, not \"$end\""; cat -A "$verdict_dir/$case-run.err" | tail -4; }
    expect_same "$case" "the run that stopped left the data file as it was" \
        "$board/MWORK/FAREA.DAT" "$verdict_dir/$case.before"
}

# A base path of 273 characters: its data file and backup lie beyond the 260 characters
# of a plain name, which the run reaches under the prefix that lifts the limit; the dry
# run looks at them the same way.
long_name=VLONG
long_base='C:\VLONG'
for letter in A B C D; do
    part=$(printf '%064d' 0 | tr 0 "$letter")
    long_name+=/$part
    long_base+=\\$part
done
long_name+=/EEEE
long_base+='\EEEE'
[ ${#long_base} -eq 273 ] || fail "verdict-long: the base path has ${#long_base} characters"
make_board "$long_name" "$long_base" ON 5 7
verdict verdict-long "$long_name" '' ''
for area in 5 6 7; do set_bit4 "$verdict_dir/verdict-long.before" "$area" ON; done
expect_same verdict-long "the run set bit 4 in areas 5 to 7" "$drive_c/$long_name/MWORK/FAREA.DAT" \
    "$verdict_dir/verdict-long.before"

# COMSPEC a batch file: the system would start it through the interpreter that COMSPEC
# names, the batch file itself, and refuses; the run stops with 75 before any copy.
make_board VBATCH 'C:\VBATCH' ON 5 7
printf '@COPY %%*\r\n' >"$drive_c/VERDICT/COPYIT.BAT"
verdict verdict-batch VBATCH 'C:\VERDICT\COPYIT.BAT' 'Error 75 at pgm-ctr: 7'

# FAREA.001 held open without sharing by another program: cmd.exe's COPY meets it, and
# the backup fails.
make_board VHELD 'C:\VHELD' ON 5 7
cp "$drive_c/VHELD/MWORK/FAREA.DAT" "$drive_c/VHELD/MWORK/FAREA.001"
chown "$(stat -c %u:%g "$drive_c")" "$drive_c/VHELD/MWORK/FAREA.001"
if hold_file 'C:\VHELD\MWORK\FAREA.001'; then
    verdict verdict-held VHELD '' 'Backup of FAREA.DAT to FAREA.001 failed!'
else fail "verdict-held: the helper could not hold FAREA.001"; fi
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true

# With three backups kept, FAREA.002 held open without sharing: the run cannot move it on
# to FAREA.003 once the new backup is proven, and stops with 70 before any record changes.
# FAREA.001 differs from the data file, so that the generations move.
make_board VGENS 'C:\VGENS' ON 5 7
head -c $((12 * 4096)) /dev/urandom >"$drive_c/VGENS/MWORK/FAREA.001"
head -c $((12 * 4096)) /dev/urandom >"$drive_c/VGENS/MWORK/FAREA.002"
chown "$(stat -c %u:%g "$drive_c")" "$drive_c/VGENS/MWORK/FAREA.001" "$drive_c/VGENS/MWORK/FAREA.002"
export AREAFLAG_BACKUPS=3
if hold_file 'C:\VGENS\MWORK\FAREA.002'; then
    verdict verdict-generation VGENS '' 'Error 70 at pgm-ctr: 11'
else fail "verdict-generation: the helper could not hold FAREA.002"; fi
unset AREAFLAG_BACKUPS
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
# --- end of 7 ---------------------------------------------------------------------------

echo "windows-test: $failures failure(s), $((SECONDS - started)) s"
[ "$failures" -eq 0 ]

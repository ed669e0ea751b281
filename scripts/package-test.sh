#!/usr/bin/env bash
# Builds the .deb in build-package, with the distribution's hardening flags, and checks
# it: lintian --pedantic finds no error or warning nor a hardening hint, the files it
# holds, its control fields, stripped programs, manual pages that format cleanly, and
# the programs run from a scratch root that the package is unpacked into, and the example
# service's hardening (systemd-analyze security rates it at most 2.0). Run as root with
# apt-get at hand, it also installs the package on this machine with apt-get (which
# resolves its dependencies), runs the installed programs through a whole run, verifies
# the installed example systemd units against them, and removes the package again unless
# it was installed before.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
scripts/install-deps.sh package >/dev/null

version=$(sed -nE 's/^project\(areaflag VERSION ([0-9.]+) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package-test: no version in CMakeLists.txt" >&2; exit 1; }
arch=$(dpkg --print-architecture)

cmake -S . -B build-package -DAREAFLAG_TESTS=OFF -DAREAFLAG_WERROR=ON \
    -DAREAFLAG_DPKG_BUILDFLAGS=ON >/dev/null
cmake --build build-package -j "$(nproc)" >/dev/null
rm -rf build-package/packages
(cd build-package && cpack -G DEB >/dev/null 2>&1)
deb=$top/build-package/packages/areaflag_${version}-1_${arch}.deb

work=$(mktemp -d "${TMPDIR:-/tmp}/areaflag-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }

if [ -f "$deb" ]; then pass "built $(basename "$deb")"; else
    fail "no package $deb"
    exit 1
fi

# --- the files ------------------------------------------------------------------------
echo "Files of $(basename "$deb"):"
dpkg-deb --contents "$deb" | sed 's/^/      /'
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort >"$work/files"
cat >"$work/expected" <<'LIST'
./usr/bin/areaflag
./usr/bin/areaflag-cmd
./usr/bin/areaflag-list
./usr/share/doc/areaflag/changelog.Debian.gz
./usr/share/doc/areaflag/changelog.gz
./usr/share/doc/areaflag/copyright
./usr/share/doc/areaflag/examples/areaflag.service
./usr/share/doc/areaflag/examples/areaflag.timer
./usr/share/doc/areaflag/examples/run.cfg
./usr/share/lintian/overrides/areaflag
./usr/share/man/man1/areaflag-cmd.1.gz
./usr/share/man/man1/areaflag-list.1.gz
./usr/share/man/man1/areaflag.1.gz
LIST
if diff -u "$work/expected" "$work/files"; then
    pass "the three programs, their manual pages, copyright, changelogs and examples, nothing else"
else
    fail "the package's files differ from the list above"
fi

# --- lintian ----------------------------------------------------------------------------
# No error and no warning; and none of the hints (shown with --display-info) that the
# programs lack a hardening feature or keep a section they need not.
status=0
lintian --display-info --pedantic "$deb" >"$work/lintian" 2>"$work/lintian.err" || status=$?
sed 's/^/      /' "$work/lintian"
# lintian's exit status is 1 when it reports an error; 2 and above is its own failure.
if [ "$status" -gt 1 ] || grep -v 'root privileges' "$work/lintian.err" | grep -q .; then
    fail "lintian did not check the package (status $status): $(cat "$work/lintian.err")"
elif grep -qE '^[EW]: ' "$work/lintian"; then fail "lintian reports errors or warnings (above)"
else pass "lintian --pedantic: no error, no warning"; fi
if grep -qE '^[A-Z]: .*(hardening-no-|binary-has-unneeded-section)' "$work/lintian"; then
    fail "lintian: a program lacks hardening or keeps an unneeded section (above)"
else pass "lintian: hardened programs without unneeded sections"; fi
# lintian is told that areaflag's calls give fortification nothing to check; that it was
# compiled for it all the same is seen in its build's flags.
if grep -q -- '-D_FORTIFY_SOURCE=' build-package/CMakeFiles/areaflag.dir/flags.make; then
    pass "areaflag compiled with _FORTIFY_SOURCE"
else fail "areaflag compiled without _FORTIFY_SOURCE"; fi

# --- the control fields -------------------------------------------------------------
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = areaflag ] && pass "Package: areaflag" || fail "Package: $(field Package)"
[ "$(field Version)" = "${version}-1" ] && pass "Version: ${version}-1" || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] && pass "Architecture: $arch" || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
# The package names of the Depends field, one a line.
depends_names=$(sed -E 's/ *\([^)]*\)//g; s/, */\n/g' <<<"$depends")
for library in libc6 libstdc++6 libgcc-s1; do
    if grep -qxF "$library" <<<"$depends_names"; then pass "Depends names $library"; else
        fail "Depends ($depends) does not name $library"
    fi
done

# --- a scratch root -------------------------------------------------------------------
root=$work/root
dpkg-deb -x "$deb" "$root"
for program in areaflag areaflag-cmd areaflag-list; do
    if readelf -S --wide "$root/usr/bin/$program" | grep -qE '\.(symtab|debug_)'; then
        fail "$program is not stripped"
    else pass "$program is stripped"; fi
done
for page in "$root"/usr/share/man/man1/*.1.gz; do
    if ! command -v groff >/dev/null; then echo "skip: no groff to format $(basename "$page")"; break; fi
    if problems=$(zcat "$page" | groff -man -ww -z 2>&1) && [ -z "$problems" ]; then
        pass "$(basename "$page") formats without a warning"
    else fail "$(basename "$page"): $problems"; fi
done
# The changelog's first section is the package's own, never "Unreleased".
first_section=$(zcat "$root/usr/share/doc/areaflag/changelog.gz" | grep -m1 '^## ' || true)
case "$first_section" in
    "## ${version}-1"*) pass "changelog.gz begins with the package's version: $first_section" ;;
    *) fail "changelog.gz begins with \"$first_section\", not the package's version" ;;
esac

# A whole session with the programs given as paths: sample board, rehearsal, run, compare.
session() {
    local bin=$1 name=$2
    local board=$work/$name
    build-package/tools/sample/areaflag-sample create "$board/BBS"
    printf 'C:\\BBS\r\non\r\n5\r\n7\r\n' >"$board/RUN.CFG"
    local rehearsal compare status=0
    rehearsal=$(AREAFLAG_DRIVE_C=$board COMSPEC=$bin/areaflag-cmd \
        "$bin/areaflag-list" --csv --config 'C:\RUN.CFG') || status=$?
    AREAFLAG_DRIVE_C=$board COMSPEC=$bin/areaflag-cmd "$bin/areaflag" 'C:\RUN.CFG' \
        >/dev/null 2>&1 </dev/null || status=$?
    compare=$(AREAFLAG_DRIVE_C=$board "$bin/areaflag-list" --csv --compare \
        'C:\BBS\MWORK\FAREA.001' 'C:\BBS\MWORK\FAREA.DAT') || status=$?
    local would changed
    would=$(awk -F, 'NR > 1 && $2 != $3 {print $1}' <<<"$rehearsal" | xargs)
    changed=$(awk -F, 'NR > 1 && $2 != $3 {print $1}' <<<"$compare" | xargs)
    if [ "$status" -eq 0 ] && [ "$would" = "5 7" ] && [ "$changed" = "5 7" ]; then
        pass "$name: rehearsal, run and comparison agree (areas $would)"
    else
        fail "$name: status $status, would change '$would', changed '$changed'"
    fi
}
[ "$("$root/usr/bin/areaflag-list" --version | head -n 1)" = "areaflag-list $version" ] &&
    pass "areaflag-list --version from the scratch root" || fail "areaflag-list --version"
session "$root/usr/bin" scratch-root

# --- the examples -----------------------------------------------------------------------
examples=$root/usr/share/doc/areaflag/examples
for example in run.cfg areaflag.service areaflag.timer; do
    if cmp -s "examples/$example" "$examples/$example"; then
        pass "examples/$example installed as it is"
    else fail "examples/$example differs from the package's $examples/$example"; fi
done
if command -v systemd-analyze >/dev/null; then
    # "→ Overall exposure level for areaflag.service: 0.4 SAFE"; the threshold is in tenths.
    status=0
    systemd-analyze security --offline=true --threshold=20 "$examples/areaflag.service" \
        >"$work/security" 2>&1 || status=$?
    exposure=$(sed -nE 's/.*Overall exposure level for [^:]*: ([0-9.]+).*/\1/p' "$work/security")
    if [ "$status" -eq 0 ] && [ -n "$exposure" ] &&
        awk -v e="$exposure" 'BEGIN { exit !(e <= 2.0) }'; then
        pass "systemd-analyze security: the example service's exposure is $exposure (at most 2.0)"
    else
        sed 's/^/      /' "$work/security"
        fail "systemd-analyze security: exposure '${exposure:-none}', status $status (above)"
    fi
else fail "no systemd-analyze to rate the example service (scripts/install-deps.sh package)"; fi

# --- installed on this machine --------------------------------------------------------
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    installed_before=no
    dpkg-query -W -f='${Status}' areaflag 2>/dev/null | grep -q "install ok installed" && installed_before=yes
    if DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1; then
        pass "apt-get install ./$(basename "$deb")"
        dpkg -L areaflag | sort >"$work/dpkg-list"
        missing=$(sed 's/^\.//' "$work/expected" | grep -vxF -f "$work/dpkg-list" || true)
        if [ -z "$missing" ]; then pass "dpkg -L areaflag lists every file"; else
            fail "dpkg -L areaflag does not list: $missing"
        fi
        session /usr/bin installed
        # The installed example units name the package's paths and its manual page.
        installed=/usr/share/doc/areaflag/examples
        if command -v systemd-analyze >/dev/null; then
            if problems=$(systemd-analyze verify "$installed/areaflag.service" \
                "$installed/areaflag.timer" 2>&1) && [ -z "$problems" ]; then
                pass "systemd-analyze verify: $installed/areaflag.service and .timer"
            else fail "systemd-analyze verify: $problems"; fi
        else fail "no systemd-analyze to verify the example units"; fi
        if command -v man >/dev/null; then
            man -w areaflag-list >/dev/null 2>&1 && pass "man finds areaflag-list(1)" ||
                fail "man does not find areaflag-list(1)"
        fi
        if [ "$installed_before" = no ]; then
            DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq areaflag >/dev/null 2>&1 &&
                pass "removed again" || fail "apt-get remove areaflag"
        fi
    else
        cat "$work/apt.log"
        fail "apt-get install ./$(basename "$deb")"
    fi
else
    echo "skip: installing on this machine needs root and apt-get"
fi

echo "package-test: $failures failure(s)"
[ "$failures" -eq 0 ]

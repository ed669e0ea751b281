#!/usr/bin/env bash
# Installs, when missing, the Debian packages that areaflag needs for a purpose:
#   build    compiler and CMake
#   test     build + GoogleTest and libvterm (the end-to-end tests read the screen through
#            it), clang for a release build, mandoc and groff for the manual pages
#   fuzz     test + clang and its sanitizer/fuzzer runtime
#   windows  build + the mingw-w64 cross compiler and Wine
#   package  build + dpkg-shlibdeps, which finds the .deb's library dependencies,
#            lintian, which checks the .deb, and systemd's systemd-analyze, which rates
#            and verifies the example service
#   unicode  Unicode's data files, for scripts/make-invisible-table.sh only (the table
#            it makes is committed; nothing else needs them)
set -euo pipefail
profile=${1:-test}
packages=(cmake g++ make pkg-config)
case "$profile" in
    build) ;;
    test) packages+=(libgtest-dev libvterm-dev clang-format git clang mandoc groff-base e2fsprogs fusefat dosfstools strace) ;;
    fuzz) packages+=(libgtest-dev libvterm-dev clang libclang-rt-14-dev) ;;
    windows) packages+=(g++-mingw-w64-x86-64 wine64 googletest) ;;
    package) packages+=(dpkg-dev lintian systemd) ;;
    unicode) packages+=(unicode-data perl) ;;
    *) echo "install-deps.sh: unknown profile '$profile'" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    as_root=()
    [ "$(id -u)" -ne 0 ] && as_root=(sudo)
    "${as_root[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs what building and testing areaflag needs on a Debian machine, when missing.
set -euo pipefail
packages=(cmake g++ make libgtest-dev libvterm-dev clang libclang-rt-14-dev)
if [ "${AREAFLAG_WINDOWS:-0}" = 1 ]; then packages+=(g++-mingw-w64-x86-64 wine64); fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Checks the include arrows between the layers and the tools: the files of each folder of
# src/ and tools/ may include only their own folder's headers and those of the folders
# below it, and the portable layers, the platform interface and the tools include no
# header of an operating system. A folder that has no entry here fails the check.
#   check_layers.sh SOURCE_DIR
set -euo pipefail
top=${1:?usage: check_layers.sh SOURCE_DIR}
cd "$top"

# What the files of each folder may include besides their own folder's headers, named as
# they are included: "platform" for "platform/files.h", "platform/posix" for
# "platform/posix/unique_fd.h". A header of the folder itself is included by its bare name.
declare -A allowed=(
    [src/failure]=""
    [src/platform]="failure"
    [src/platform/posix]="platform failure"
    [src/platform/win32]="platform failure"
    [src/text]="failure"
    [src/messages]="failure text platform"
    [src/console]="failure text platform"
    [src/areastore]="failure text platform"
    [src/driver]="failure text platform messages console areastore"
    [tools/cmd]="failure text platform messages"
    [tools/list]="failure text platform messages console areastore driver"
    [tools/sample]="failure text platform console areastore"
)
# The folders whose files include no header of an operating system.
portable=(src/failure src/text src/messages src/platform src/console src/areastore src/driver
    tools/cmd tools/list tools/sample)
os_headers='<(unistd|fcntl|signal|spawn|poll|termios|dirent|pwd|grp|dlfcn|windows|winbase|wincon|io|direct|process)\.h>|<(sys|linux)/'
include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*'

bad=0
while IFS= read -r place; do
    if [ -z "${allowed[$place]+set}" ]; then
        echo "$place has no entry in $0: say what its files may include"
        bad=1
    fi
done < <(find src tools -mindepth 1 -type d | sort)

for place in "${!allowed[@]}"; do
    [ -d "$place" ] || continue
    own=${place#*/}
    while IFS= read -r -d '' file; do
        while IFS= read -r line; do
            name=$(sed -E 's/^[^"]*"([^"]*)".*/\1/' <<<"$line")
            if [[ $name != */* ]]; then
                # A bare name is a header beside the file, never one found through a
                # folder that a build script adds to the include path.
                [ -f "$place/$name" ] ||
                    { echo "$file includes '$name', which is no header of $place: $line"; bad=1; }
                continue
            fi
            included=${name%/*}
            [ "$included" = "$own" ] && continue
            case " ${allowed[$place]} " in
                *" $included "*) ;;
                *) echo "$file includes from '$included', which $place may not: $line"; bad=1 ;;
            esac
        done < <(grep -E "$include_line\"" "$file" || true)
    done < <(find "$place" -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
done

for place in "${portable[@]}"; do
    [ -d "$place" ] || continue
    hits=$(find "$place" -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' \) \
        -exec grep -HnE "$include_line($os_headers)" {} + || true)
    if [ -n "$hits" ]; then
        echo "$place includes a header of an operating system:"
        echo "$hits"
        bad=1
    fi
done
[ "$bad" -eq 0 ] && echo "every include follows the layers"
exit "$bad"

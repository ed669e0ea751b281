#!/usr/bin/env bash
# Checks the include arrows between the layers: each layer may include only itself and the
# layers below it, and the portable layers include no header of an operating system.
#   check_layers.sh SOURCE_DIR
set -euo pipefail
top=${1:?usage: check_layers.sh SOURCE_DIR}
cd "$top"

# What each place may include, besides itself.
declare -A allowed=(
    [src/failure]="platform"
    [src/text]="failure"
    [src/platform]="platform"
    [src/console]="failure text platform"
    [src/areastore]="failure text platform"
    [src/driver]="failure text platform console areastore"
    [tools/cmd]="failure text platform"
)
portable=(src/failure src/text src/console src/areastore src/driver)
os_headers='<(unistd|fcntl|signal|spawn|poll|termios|dirent|windows|winbase|io|direct)\.h>|<sys/'

bad=0
for place in "${!allowed[@]}"; do
    own=${place#src/}
    [ "$place" = tools/cmd ] && own=cmd
    while IFS= read -r line; do
        file=${line%%:*}
        included=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"${line#*:}")
        [ "$included" = "$own" ] && continue
        case " ${allowed[$place]} " in
            *" $included "*) ;;
            *) echo "$file includes the layer '$included', which $place may not: ${line#*:}"; bad=1 ;;
        esac
    done < <(grep -HE '^#include "[^/"]+/' -r "$place" || true)
done
for place in "${portable[@]}"; do
    if hits=$(grep -nE "^#include $os_headers" -r "$place"); then
        echo "a portable layer includes an operating-system header:"
        echo "$hits"
        bad=1
    fi
done
[ "$bad" -eq 0 ] && echo "every include follows the layers"
exit "$bad"

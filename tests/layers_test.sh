#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's layers, checked on its #include lines: every arrow runs one
# way, core <- document <- panels <- shell, with platform/ and resources/
# below the panels, the world engine worlds/ on core and document, and
# tools/ on core, document and worlds alone. text/, the code page's byte
# classes, is below them all and includes only itself and the standard
# library. A file may include the folders its row names and no others; only
# platform/ includes Qt. An include is followed to the file it names (by its
# path from the project root, or beside the including file), so
# "../shell/x.h" counts as shell/.
#
# Usage: layers_test.sh [project root]; prints each arrow against the order
# and exits 1 if there is any.
set -u
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root" || exit 2

declare -A may_include=(
    [text]="text"
    [core]="text core"
    [document]="text core document"
    [worlds]="text core document worlds"
    [platform]="text platform"
    [resources]="text resources platform"
    [panels]="text core document worlds panels platform resources"
    [shell]="text core document worlds panels platform resources shell"
    [tools]="text core document worlds tools"
)
layers="text core document worlds platform resources panels shell tools"

# The folder of the project that `target` (a path from the root) lies in,
# or nothing for a path outside the project's folders.
top_folder() {
    local first=${1%%/*}
    [ "$first" != "$1" ] && [ -d "$first" ] && echo "$first"
}

# The path from the root of what `file` includes as `name`: beside the
# including file if such a file exists there, else from the root.
resolve() {
    local file=$1 name=$2
    if [ -e "$(dirname "$file")/$name" ]; then
        realpath -m --relative-to="$root" "$(dirname "$file")/$name"
    elif [[ $name == *..* || $name == ./* ]]; then
        realpath -m --relative-to="$root" "$name"
    else
        echo "$name"
    fi
}

qt_include='include[[:space:]]*<Q' # <QWidget>, <QtCore/...>
bad=0
checked=0
for layer in $layers; do
    if [ ! -d "$layer" ]; then
        echo "layers_test: no folder $layer/ under $root" >&2
        exit 2
    fi
    allowed=" ${may_include[$layer]} "
    files=$(find "$layer" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inc' \) | sort)
    if [ -z "$files" ]; then
        echo "layers_test: no sources in $layer/" >&2
        exit 2
    fi
    for file in $files; do
        # One "line:#include ..." for each include of the file.
        while IFS= read -r hit; do
            line=${hit%%:*}
            directive=${hit#*:}
            [[ $directive =~ include[[:space:]]*[\"\<]([^\">]*) ]] || continue
            name=${BASH_REMATCH[1]}
            checked=$((checked + 1))
            if [[ $directive =~ $qt_include ]]; then
                if [ "$layer" != platform ]; then
                    echo "$file:$line: $layer/ includes Qt <$name>; only platform/ does"
                    bad=$((bad + 1))
                fi
                continue
            fi
            target=$(resolve "$file" "$name")
            to=$(top_folder "$target")
            [ -n "$to" ] || continue # a standard or system header
            case "$allowed" in *" $to "*) continue ;; esac
            echo "$file:$line: $layer/ includes $target, which is not below it (it may include: ${may_include[$layer]})"
            bad=$((bad + 1))
        done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$file")
    done
done

if [ "$checked" -eq 0 ]; then
    echo "layers_test: found no #include lines under $root" >&2
    exit 2
fi
echo "layers_test: $checked #include lines checked, $bad against the order"
[ "$bad" -eq 0 ]

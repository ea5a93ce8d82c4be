#!/usr/bin/env bash
# Fails on an include that goes up a layer. Usage: check_layers.sh <src folder>
#
# The folders of src/ are layers. A file includes from its own folder and from folders of a
# lower layer, never from a higher one nor from another folder of its own layer:
#
#   0 text                        string rules, Windows-1252, meta charset, heading languages
#   1 shell                       files, error log, prompts, HTTP, desktop services
#   2 extract                     pages: cleaner, digest, store, harvest
#   3 workspace                   the lists and commands the writer works on
#   4 store, research, gateway,   side by side
#     keyring
#   5 cli, ui, searchd            the programs' own code
#   6 app                         the desktop program, over the window
#
# Only includes written as "folder/file" count; a folder missing from the table fails the check
# so that a new folder gets a layer.
set -u
src=${1:?usage: check_layers.sh <src folder>}

declare -A layer=(
    [text]=0 [shell]=1 [extract]=2 [workspace]=3
    [store]=4 [research]=4 [gateway]=4 [keyring]=4
    [cli]=5 [ui]=5 [searchd]=5
    [app]=6
)

status=0
for dir in "$src"/*/; do
    from=$(basename "$dir")
    if [[ -z ${layer[$from]+x} ]]; then
        echo "$from: folder has no layer in check_layers.sh"
        status=1
        continue
    fi
    while IFS=: read -r file line target; do
        to=${target%%/*}
        [[ $to == "$from" ]] && continue
        if [[ -z ${layer[$to]+x} ]]; then
            echo "${file#"$src"/}:$line: $from includes $target from a folder with no layer"
            status=1
        elif ((layer[$to] >= layer[$from])); then
            echo "${file#"$src"/}:$line: $from includes $target, which is not a lower layer"
            status=1
        fi
    done < <(grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/[^"]+"' "$dir" \
                 --include='*.h' --include='*.cpp' |
             sed -E 's/^([^:]+):([0-9]+):.*"([^"]+)".*/\1:\2:\3/')
done
if ((status == 0)); then
    echo "layers: no include goes up"
fi
exit $status

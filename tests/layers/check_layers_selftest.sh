#!/usr/bin/env bash
# The layer check on a small tree with one include of each kind: up a layer, sideways within a
# layer, into a folder of a higher layer, from a folder with no layer, and allowed ones.
set -u
here=$(cd "$(dirname "$0")" && pwd)
actual=$(bash "$here/check_layers.sh" "$here/data/src" | sort)
if ! diff <(sort "$here/expected.txt") <(echo "$actual"); then
    echo "check_layers.sh reported other lines than expected"
    exit 1
fi
bash "$here/check_layers.sh" "$here/data/src" >/dev/null && { echo "check_layers.sh passed a tree with upward includes"; exit 1; }
echo "check_layers.sh: all four faults found"

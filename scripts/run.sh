#!/usr/bin/env bash
# Sets everything up, builds and runs the Velmora window on the bundled demo pages: the window
# hosts its own search gateway, so this works on a machine with no network.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build

exec build/velmora --backend demo

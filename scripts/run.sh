#!/usr/bin/env bash
# Sets everything up, builds, and runs Velmora.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
./build/velmora-cli digest data/corpus/green-tea-health.html

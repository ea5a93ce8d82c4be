#!/usr/bin/env bash
# Sets everything up, builds, starts the search gateway on the demo pages in the background and
# runs the Velmora window; the gateway stops again when the window closes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build

gateway_pid=""
stop_gateway() {
  if [ -n "$gateway_pid" ]; then
    kill "$gateway_pid" 2>/dev/null || true
    wait "$gateway_pid" 2>/dev/null || true
  fi
}
trap stop_gateway EXIT

if [ -x build/velmora-searchd ]; then
  build/velmora-searchd --corpus data/corpus &
  gateway_pid=$!
else
  echo "run: build/velmora-searchd is missing; starting the window without the local search gateway" >&2
fi

build/velmora

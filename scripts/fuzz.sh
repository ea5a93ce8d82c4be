#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 60).
# Reports crashes, time-outs (over 2 s for one input) and memory over 512 MB per target.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
set -uo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
if ! command -v clang++-14 >/dev/null 2>&1; then
  echo "fuzz: clang++-14 is not installed (bash scripts/setup.sh installs it)" >&2
  exit 1
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_FUZZ=ON -DVELMORA_BUILD_UI=OFF -DVELMORA_BUILD_BENCH=OFF >/dev/null || exit 1
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}" || exit 1

# AddressSanitizer keeps freed memory in a quarantine of 256 MB by default, which counts toward
# the RSS limit: after a few hundred thousand large inputs the quarantine alone neared 512 MB.
# With a 64 MB quarantine the limit leaves the parser over 400 MB, so a memory finding means
# the parser's own use (options given in ASAN_OPTIONS win).
export ASAN_OPTIONS="quarantine_size_mb=64:thread_local_quarantine_size_kb=256${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

corpus_web="../shared/corpus/web"
status=0
printf '%-26s %12s %8s %s\n' target executions seconds findings
for t in "${targets[@]}"; do
  work="build-fuzz/work/$t"
  mkdir -p "$work/corpus" "$work/artifacts"
  seeds=("$work/corpus")
  [ -d "fuzz/seeds/$t" ] && seeds+=("fuzz/seeds/$t")
  # Page fuzzers start from a handful of real pages, referred to by path.
  if { [ "$t" = "fuzz_page_digest" ] || [ "$t" = "fuzz_page_headings" ]; } && [ -d "$corpus_web" ]; then
    mkdir -p "$work/pages"
    for n in 001 017 042 077 103; do
      [ -f "$corpus_web/$n.html" ] && ln -sf "$(cd "$corpus_web" && pwd)/$n.html" "$work/pages/$n.html"
    done
    seeds+=("$work/pages")
  fi
  log="$work/run.log"
  # Findings are the artifacts this run wrote; those of earlier runs stay for reference.
  touch "$work/.run-start"
  ./build-fuzz/fuzz/"$t" -max_total_time="$seconds" -timeout=2 -rss_limit_mb=512 -max_len=262144 \
    -artifact_prefix="$work/artifacts/" -print_final_stats=1 "${seeds[@]}" >"$log" 2>&1
  rc=$?
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  findings=$(find "$work/artifacts" -type f -newer "$work/.run-start" -printf '%f ' 2>/dev/null)
  printf '%-26s %12s %8s %s\n' "$t" "${execs:-?}" "$seconds" "${findings:-none}"
  if [ $rc -ne 0 ]; then
    status=1
    grep -E 'ERROR: |SUMMARY: |timeout|out-of-memory' "$log" | head -5
  fi
done
exit $status

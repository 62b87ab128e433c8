#!/bin/bash
# Frames per second of each scene of the sample in the web player (headless
# Chromium) beside the native player's (bench_sample_demo). Builds what it
# needs first, as scripts/test-web.sh does.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
NATIVE="$ROOT/build"
JOBS="${MOSA_WEB_JOBS:-6}"

bash "$ROOT/scripts/build-web.sh" > /dev/null
cmake --build "$NATIVE" -j "$JOBS" --target mosa sample bench_sample_demo > /dev/null

results="$(mktemp)"
trap 'rm -f "$results"' EXIT
"$NATIVE/bench/bench_sample_demo" --benchmark_filter='BM_SampleSceneFrame' \
  --benchmark_format=json --benchmark_out="$results" --benchmark_out_format=json > /dev/null

export MOSA_NATIVE="$NATIVE" MOSA_WEB="$ROOT/build-web" MOSA_WEB_NPM="$ROOT/build-web/npm"
export MOSA_NATIVE_RESULTS="$results"
cd "$ROOT"
node bench/web/scene_rate.mjs

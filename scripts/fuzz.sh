#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ (clang, AddressSanitizer) and
# runs one of them for a while.
# Usage: scripts/fuzz.sh TARGET [SECONDS]     e.g. scripts/fuzz.sh scene 180
# Targets: scene, document, document_text (mosa-doc's JSON form), import
# (mosa-import's checks and conversion), sync_track (the sync track reader
# and the tracker's messages).
# The fuzzer starts from the seeds in fuzz/corpus/TARGET/ and keeps what it
# finds in build-fuzz/corpus/TARGET/ (the seed folder is only read); crashing
# inputs go to build-fuzz/artifacts/TARGET/. Copy the few worth keeping into
# fuzz/corpus/TARGET/ by hand.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:?usage: scripts/fuzz.sh TARGET [SECONDS]}
seconds=${2:-60}
case "$target" in *[!a-z0-9_]*|"") echo "fuzz.sh: bad target name: $target" >&2; exit 2;; esac
case "$seconds" in *[!0-9]*|"") echo "fuzz.sh: SECONDS must be a number: $seconds" >&2; exit 2;; esac

build_dir=build-fuzz
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMOSA_FUZZ=ON -DMOSA_BENCH=OFF >/dev/null
fi
cmake --build "$build_dir" --target fuzzers -j "$(nproc)"

binary="$build_dir/fuzz/fuzz_$target"
if [ ! -x "$binary" ]; then echo "fuzz.sh: no fuzz target named $target" >&2; exit 2; fi
seeds="fuzz/corpus/$target"
work="$build_dir/corpus/$target"
artifacts="$build_dir/artifacts/$target/"
mkdir -p "$seeds" "$work" "$artifacts"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
exec "$binary" -max_total_time="$seconds" -artifact_prefix="$artifacts" -print_final_stats=1 \
  "$work" "$seeds"

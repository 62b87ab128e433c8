#!/bin/bash
# A timed run of the editor in a real window against the size of the
# document: `mosa --edit --windowed` under Xvfb at 1024 x 768 on a demo
# whose "main" (60 s) holds N cameras, eight layers deep without overlaps
# (as bench_editor_frame lays them out), idle (the preview paused) for
# SECONDS seconds, for N = 20, 2,000 and 20,000. Reports the frames per
# second of each, timed by the preloaded frame clock (frame_clock.cpp),
# the first two seconds (loading, the first frames) left out.
#   bash bench/window/editor_frames.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-8}
clock_lib="$build/bench/libmosa_frame_clock.so"
for need in "$build/mosa" "$build/mosa-doc" "$clock_lib"; do
  [[ -e $need ]] || { echo "missing $need (build the project first)" >&2; exit 1; }
done

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"

for count in 20 2000 20000; do
  folder="$work/demo$count"
  mkdir -p "$folder"
  awk -v n="$count" 'BEGIN {
    per = int((n + 7) / 8); span = 60.0 / per
    printf "{\"name\": \"editor frames\", \"groups\": [{\"name\": \"main\", \"length\": 60.0, \"effects\": ["
    for (k = 0; k < n; ++k) {
      start = int(k / 8) * span
      printf "%s{\"class\": \"Mosa::CEffectCamera\", \"name\": \"bench%d\", \"start\": %.9g, \"end\": %.9g, \"layer\": %d}",
             (k ? ", " : ""), k, start, start + span * 0.9, k % 8
    }
    printf "]}], \"operators\": [], \"meshes\": [], \"textures\": [], \"curves\": []}\n"
  }' > "$folder/demo.json"
  "$build/mosa-doc" to-binary "$folder/demo.json" "$folder/demo.dem"
  (cd "$folder" &&
   DISPLAY=$display SDL_AUDIODRIVER=dummy MOSA_FRAME_CLOCK="$folder/frames" \
   LD_PRELOAD="$clock_lib" timeout -s TERM "$seconds" "$build/mosa" --edit --windowed \
     --size 1024x768 > "$folder/mosa.log" 2>&1) || true
  awk -v n="$count" '
    { t[NR] = $1 / 1e9 }
    END {
      first = 0
      for (i = 1; i <= NR; ++i) if (t[i] - t[1] >= 2.0) { first = i; break }
      if (!first || NR - first < 2) { printf "%6d effects: too few frames (%d)\n", n, NR; exit }
      printf "%6d effects: %7.1f frames/s over %d frames\n", n, (NR - first) / (t[NR] - t[first]), NR - first
    }' "$folder/frames"
done

#!/bin/bash
# A timed run of the player in a real window: plays the sample demo under
# Xvfb at 1024 x 768 (windowed) RUNS times and reports, per scene of the
# sample (7.68 s each) and for the whole demo, the frames, the mean frame
# rate, the share of frame intervals over 16.7 ms and the longest interval.
# The frames are timed by the preloaded frame clock (frame_clock.cpp); the
# load frame is left out.
#   bash bench/window/window_frames.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-1}
clock_lib="$build/bench/libmosa_frame_clock.so"
for need in "$build/mosa" "$build/sample/demo.dem" "$clock_lib"; do
  [[ -e $need ]] || { echo "missing $need (build the project first)" >&2; exit 1; }
done

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"

for run in $(seq "$runs"); do
  (cd "$build/sample" &&
   DISPLAY=$display SDL_AUDIODRIVER=dummy MOSA_FRAME_CLOCK="$work/frames" \
   LD_PRELOAD="$clock_lib" "$build/mosa" --windowed --size 1024x768 > "$work/mosa.log" 2>&1) ||
    { echo "mosa failed:"; cat "$work/mosa.log"; } >&2
  echo "run $run"
  awk -v scene=7.68 '
    { t[NR] = $1 / 1e9 }
    END {
      names[0] = "crystal"; names[1] = "bars"; names[2] = "maze"; names[3] = "finale"
      # t[1] ends the load frame; the demo clock starts about there.
      for (i = 3; i <= NR; ++i) {
        s = int((t[i] - t[2]) / scene); if (s > 3) s = 3
        d = t[i] - t[i - 1]
        n[s]++; sum[s] += d; if (d > 1 / 60.0 + 0.0000) over[s]++; if (d > worst[s]) worst[s] = d
        n[4]++; sum[4] += d; if (d > 1 / 60.0) over[4]++; if (d > worst[4]) worst[4] = d
      }
      names[4] = "all"
      for (s = 0; s <= 4; ++s)
        if (n[s])
          printf "  %-8s %5d frames  %6.1f frames/s  %5.1f %% over 16.7 ms  longest %5.1f ms\n",
                 names[s], n[s], n[s] / sum[s], 100 * over[s] / n[s], 1000 * worst[s]
    }' "$work/frames"
done

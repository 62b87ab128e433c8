#!/usr/bin/env bash
# Installs what is needed, builds (which makes the sample demo in
# build/sample), and plays the sample: in a window when a display exists,
# otherwise offscreen into a folder of PNG frames with the sound track.
# Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh

root=$(pwd)
sample="$root/build/sample"
if [ -n "${DISPLAY:-}" ]; then
  exec "$root/build/mosa" --windowed --dir "$sample" "$@"
fi
out="$root/out/frames"
rm -rf "$out"
mkdir -p "$out"
echo "No display: rendering the whole sample demo at 30 frames per second into $out"
echo "(without a GPU this takes about a minute)"
"$root/build/mosa" --offscreen --dir "$sample" --render "$out" --fps 30 "$@"
echo "Frames written to $out (frame_00000.png ...; the sound track is audio.wav)"

#!/usr/bin/env bash
# Installs what is needed, builds, and plays the program: in a window when a
# display exists, otherwise offscreen into a folder of PNG frames.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh

root=$(pwd)
if [ -n "${DISPLAY:-}" ]; then
  exec "$root/build/mosa" --windowed "$@"
fi
out="$root/out/frames"
rm -rf "$out"
mkdir -p "$out"
"$root/build/mosa" --offscreen --render "$out" --fps 30 --frames 90 "$@"
echo "No display: frames written to $out"

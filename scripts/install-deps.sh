#!/usr/bin/env bash
# Installs every Debian package that building, testing and running mosa needs.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  # build, tests, benchmarks
  cmake g++ make ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  # prlimit: the resource limits tests put on the programs they start
  util-linux
  # the benchmark table from the benchmarks' JSON (scripts/bench.sh)
  jq
  # fuzzers and sanitizers (clang's libFuzzer runtime)
  clang libclang-rt-14-dev
  # window, input, GL context, audio output
  libsdl2-dev
  # OpenGL loader, headless EGL on Mesa
  libepoxy-dev libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri libgl1 libglx-mesa0
  # a real window in tests, and screenshots of it
  xvfb xauth xdotool libx11-dev
  # images, text
  libstb-dev libpng-dev libfreetype-dev libfontconfig-dev fonts-liberation
  # music files and spectrum
  libmpg123-dev libvorbis-dev libsndfile1-dev libkissfft-dev
  # test and sample music
  sox libsox-fmt-mp3 lame
  # matrices
  libglm-dev
  # model import (mosa-import)
  libassimp-dev
  # video capture (H.264 through libx264, AAC) and video textures
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev
  # the text form of documents (mosa-doc)
  nlohmann-json3-dev
  # the manual pages' test (man -l, groff), the Debian package (cpack -G DEB
  # runs dpkg-shlibdeps)
  man-db groff-base dpkg-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

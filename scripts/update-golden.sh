#!/usr/bin/env bash
# Rewrites the golden pictures in tests/golden/ from what the code draws now.
# Usage: scripts/update-golden.sh [BUILD_DIR]   (default build/)
#
# Runs every golden-picture test with MOSA_UPDATE_GOLDEN=1, which makes the
# tests write their pictures instead of comparing them. Look at each changed
# picture before committing it: a golden picture that looks wrong is a bug.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build}"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  generator=()
  if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
  cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build_dir" -j "$(nproc)"

shopt -s nullglob
for test_program in "$build_dir"/tests/test_*; do
  [ -x "$test_program" ] || continue
  MOSA_UPDATE_GOLDEN=1 MOSA_TEST=1 "$test_program" --gtest_filter='Golden*.*:*/Golden*.*' \
    --gtest_brief=1
done
git status --short -- tests/golden

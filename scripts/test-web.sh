#!/bin/bash
# The web player's tests: the exported sample in headless Chromium against
# the native player (tests/web/). Builds what it needs first: the native
# build (for the sample and the reference pictures) and the web build.
# Not part of scripts/test.sh; CI runs it once, after the native suites.
#
#   bash scripts/test-web.sh
#   MOSA_WEB_SHOTS=DIR bash scripts/test-web.sh   # keep the screenshots in DIR
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
NATIVE="$ROOT/build"
JOBS="${MOSA_WEB_JOBS:-6}"

bash "$ROOT/scripts/build-web.sh"
cmake --build "$NATIVE" -j "$JOBS" --target mosa mosa_doc sample

export MOSA_NATIVE="$NATIVE"
export MOSA_WEB="$ROOT/build-web"
export MOSA_WEB_NPM="$ROOT/build-web/npm"
cd "$ROOT"
node --test --test-concurrency=1 tests/web/

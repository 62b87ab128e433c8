#!/bin/bash
# Builds the web player into build-web/: the player (WebAssembly + WebGL2 +
# Web Audio) and its page in build-web/player/, and build-web/mosa-web-export,
# which turns a demo folder into a folder that plays it in a browser:
#
#   bash scripts/build-web.sh
#   build-web/mosa-web-export build/sample site
#   (cd site && python3 -m http.server)   # then open http://127.0.0.1:8000/
#
# Installs what it needs when it is missing: Debian's emscripten and
# chromium (the tests' browser), and playwright-core from npm into
# build-web/npm/ for scripts/test-web.sh. The exporter is a native program:
# it is built in build/ (configured here when build/ does not exist yet,
# with the packages of scripts/install-deps.sh).
#
# The normal build and its tests neither need nor run any of this.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WEB="$ROOT/build-web"
NATIVE="$ROOT/build"
JOBS="${MOSA_WEB_JOBS:-6}"
PLAYWRIGHT_VERSION="1.66.1"

need_packages=()
command -v emcc >/dev/null 2>&1 || need_packages+=(emscripten)
[ -x /usr/bin/chromium ] || need_packages+=(chromium)
command -v npm >/dev/null 2>&1 || need_packages+=(npm)
[ -d /usr/include/glm ] || need_packages+=(libglm-dev)
[ -f /usr/include/stb/stb_image.h ] || need_packages+=(libstb-dev)
if [ ${#need_packages[@]} -gt 0 ]; then
  echo "build-web: installing ${need_packages[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need_packages[@]}"
fi

# Debian's emscripten finds its node modules (acorn, ...) through NODE_PATH;
# node's own fetch gets in the way of its scripts.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
export EMCC_NODE_OPTIONS="--no-experimental-fetch"

mkdir -p "$WEB/npm"
if [ ! -f "$WEB/npm/node_modules/playwright-core/package.json" ]; then
  echo "build-web: installing playwright-core $PLAYWRIGHT_VERSION"
  [ -f "$WEB/npm/package.json" ] || echo '{ "private": true }' > "$WEB/npm/package.json"
  (cd "$WEB/npm" && npm install --no-audit --no-fund --no-save "playwright-core@$PLAYWRIGHT_VERSION")
fi

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f "$WEB/CMakeCache.txt" ]; then
  NODE_OPTIONS="$EMCC_NODE_OPTIONS" emcmake cmake -S "$ROOT" -B "$WEB" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=Release
fi
NODE_OPTIONS="$EMCC_NODE_OPTIONS" cmake --build "$WEB" -j "$JOBS"

# The exporter, natively (the native build's packages first, on a machine
# that has not built natively yet).
if [ ! -f "$NATIVE/CMakeCache.txt" ]; then
  bash "$ROOT/scripts/install-deps.sh"
  launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$ROOT" -B "$NATIVE" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
fi
cmake --build "$NATIVE" -j "$JOBS" --target mosa_web_export

cat > "$WEB/mosa-web-export" <<WRAPPER
#!/bin/sh
# Written by scripts/build-web.sh: the exporter with this build's player.
exec "$NATIVE/mosa-web-export" --player "$WEB/player" "\$@"
WRAPPER
chmod +x "$WEB/mosa-web-export"
echo "build-web: the player is in $WEB/player; export a demo with $WEB/mosa-web-export DEMO_FOLDER OUT_FOLDER"

#!/usr/bin/env bash
# Installs the build into a scratch prefix (cmake --install) and checks what
# an installation holds: the four programs, the shaders in share/mosa, the
# manual pages, gzipped, which render without a warning, and that the installed
# programs run from there (make_sample taking the installed shaders).
# Usage: check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

fail=0
expect() { if ! "$@"; then echo "FAILED: $*"; fail=1; fi; }

pages=(mosa mosa-doc mosa-import make_sample)
for program in mosa make_sample mosa-import mosa-doc; do
  expect test -x "$prefix/bin/$program"
done
expect test ! -e "$prefix/bin/make_reference"
expect cmp -s "$source/samples/BasicShaders.fx" "$prefix/share/mosa/BasicShaders.fx"
for page in "${pages[@]}"; do
  # Installed gzipped, each the page of the source tree.
  file="$prefix/share/man/man1/$page.1.gz"
  expect test -f "$file"
  [ -f "$file" ] || continue
  expect cmp -s "$source/docs/$page.1" <(gzip -dc "$file")
  warnings=$(gzip -dc "$file" | groff -man -Tutf8 -ww -z 2>&1)
  if [ -n "$warnings" ]; then echo "FAILED: $page.1 warns: $warnings"; fail=1; fi
  expect grep -q "^NAME" <(MANWIDTH=80 man -l -P cat "$file" 2>&1)
done

expect grep -q -- "--render FOLDER" <("$prefix/bin/mosa" --help)
work=$(mktemp -d -p "$prefix")
(cd "$work" && "$prefix/bin/make_sample" --no-music sample >/dev/null 2>&1) ||
  { echo "FAILED: the installed make_sample"; fail=1; }
expect cmp -s "$prefix/share/mosa/BasicShaders.fx" "$work/sample/BasicShaders.fx"
expect test -f "$work/sample/demo.dem"

[ "$fail" -eq 0 ] && echo "installation in $prefix: complete"
exit "$fail"

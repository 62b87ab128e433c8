#!/usr/bin/env bash
# The module folders are floors, lowest first: a source file may include
# headers of its own folder and of the floors below it, never above.
# Prints each include that points upwards and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/../.."

floors=(platform patterns objects engine controls base generators demo effects app editor program)

declare -A level
for i in "${!floors[@]}"; do level[${floors[$i]}]=$i; done

bad=0
for module in "${floors[@]}"; do
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"${line#*:}")
    [ -n "${level[$target]+set}" ] || continue
    if [ "${level[$target]}" -gt "${level[$module]}" ]; then
      echo "$file includes $target/ (above $module/): ${line#*:}"
      bad=1
    fi
  done < <(grep -rnE '^#include "[a-z_]+/' "$module" --include='*.h' --include='*.cpp' | sed -E 's/^([^:]+):[0-9]+:/\1:/')
done
if [ "$bad" -eq 0 ]; then echo "every include runs downwards"; fi
exit "$bad"

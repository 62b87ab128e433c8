#!/usr/bin/env bash
# Builds mosa (when needed) and runs every benchmark program of build/bench
# once, then prints the figures for the tables of docs/benchmarks.md from that
# one run: a markdown row per benchmark, with the run under
# LP_NUM_THREADS=2 beside it for the programs that draw with llvmpipe.
#
# Usage: scripts/bench.sh [RESULTS_FOLDER]     (default build/bench-results)
# The JSON of every run (NAME.json, NAME.lp2.json), the programs' own output
# (NAME.log; bench_frame_replay's lists each scene's GL calls by function)
# and the table (table.md) go to the results folder.
# BENCH_MIN_TIME (seconds, default 0.5) is the least time Google Benchmark
# spends on a benchmark that does not set its own; BENCH_FILTER (a regular
# expression, default: all) picks programs by name. About two minutes on a
# quiet 15-thread machine.
set -euo pipefail
cd "$(dirname "$0")/.."

results=${1:-build/bench-results}
min_time=${BENCH_MIN_TIME:-0.5}
filter=${BENCH_FILTER:-.}
# The programs whose figures depend on llvmpipe's thread count.
lp2_programs=" bench_sample_demo bench_frozen_bars_vs_gl bench_frame_replay bench_editor_frame "

command -v jq >/dev/null || { echo "bench.sh: jq is missing (scripts/install-deps.sh)" >&2; exit 1; }
mkdir -p "$results"
results=$(cd "$results" && pwd)
rm -f "$results"/*.json "$results"/*.log "$results"/table.md
if ! bash scripts/build.sh >"$results/build.log" 2>&1; then
  tail -n 30 "$results/build.log" >&2
  echo "bench.sh: the build failed; see $results/build.log" >&2
  exit 1
fi

started=$(date +%s)

# run PROGRAM SUFFIX [VAR=VALUE...]: one run of a benchmark program into
# $results/NAME$SUFFIX.json; a failing program is reported, not fatal.
run() {
  local program=$1 suffix=$2
  shift 2
  local name
  name=$(basename "$program")
  echo "bench.sh: $name${suffix:+ ($*)}" >&2
  # From build/, where the programs find the sources' files they read.
  if ! (cd build && env "$@" "./bench/$name" --benchmark_min_time="$min_time" \
      --benchmark_out="$results/$name$suffix.json" --benchmark_out_format=json) \
      >>"$results/$name.log" 2>&1; then
    echo "bench.sh: $name$suffix failed; see $results/$name.log" >&2
  fi
}

programs=()
for program in build/bench/bench_*; do
  [ -x "$program" ] || continue
  [[ $(basename "$program") =~ $filter ]] || continue
  programs+=("$program")
done
[ ${#programs[@]} -gt 0 ] || { echo "bench.sh: no benchmark programs in build/bench" >&2; exit 1; }

for program in "${programs[@]}"; do
  name=$(basename "$program")
  env_vars=(SDL_AUDIODRIVER=dummy)
  # Shader compiling is what that program measures: no cache to hide it.
  [ "$name" = bench_effect_files ] && env_vars+=(MESA_SHADER_CACHE_DISABLE=true)
  run "$program" "" "${env_vars[@]}"
  if [[ $lp2_programs == *" $name "* ]]; then
    run "$program" .lp2 "${env_vars[@]}" LP_NUM_THREADS=2
  fi
done

seconds=$(( $(date +%s) - started ))

# One cell per benchmark of a JSON file: its time and its counters, keyed
# by benchmark name.
cells='
  def fig: if type != "number" then tostring
    elif . == 0 then "0"
    elif fabs >= 100 then (round | tostring)
    elif fabs >= 10 then ((. * 10 | round) / 10 | tostring)
    elif fabs >= 1 then ((. * 100 | round) / 100 | tostring)
    else ((. * 1000 | round) / 1000 | tostring) end;
  def standard: ["name", "family_index", "per_family_instance_index", "run_name",
    "run_type", "repetitions", "repetition_index", "threads", "iterations", "real_time",
    "cpu_time", "time_unit", "label", "error_occurred", "error_message",
    "aggregate_name", "aggregate_unit"];
  [.benchmarks[] | select(.run_type == "iteration") |
    {key: .name, value:
      (if .error_occurred then "skipped: \(.error_message | gsub("\\s+$"; ""))"
       else "\(.real_time | fig) \(.time_unit)"
         + (if (.cpu_time / .real_time) < 0.9 or (.cpu_time / .real_time) > 1.1
            then " (CPU \(.cpu_time | fig) \(.time_unit))" else "" end)
         + ([to_entries[] | select(.key as $k | standard | index($k) | not)
             | "\(.key)=\(.value | fig)"] | if length > 0 then "; " + join(", ") else "" end)
         + (if (.label // "") != "" then " [\(.label)]" else "" end)
       end | gsub("\n"; " ") | gsub("\\|"; "\\\\|"))}] | from_entries'

{
  echo "Benchmarks of $(git rev-parse --short HEAD 2>/dev/null || echo "this tree") on" \
       "$(date -u +%Y-%m-%d), $(nproc) threads (nproc), load average" \
       "$(cut -d' ' -f1-3 /proc/loadavg) at the end; the whole run took ${seconds} s."
  echo
  echo "| benchmark | result | with LP_NUM_THREADS=2 |"
  echo "|---|---|---|"
  for program in "${programs[@]}"; do
    name=$(basename "$program")
    json="$results/$name.json"
    if [ ! -s "$json" ]; then
      echo "| \`$name\` | no result (see $name.log) | |"
      continue
    fi
    lp2="$results/$name.lp2.json"
    [ -s "$lp2" ] || lp2=/dev/null
    jq -r -n --arg program "$name" \
      --argjson main "$(jq "$cells" "$json")" \
      --argjson lp2 "$(if [ "$lp2" = /dev/null ]; then echo '{}'; else jq "$cells" "$lp2"; fi)" \
      '$main | keys_unsorted[] as $k |
       "| `\($program)` \($k) | \($main[$k]) | \($lp2[$k] // "") |"'
  done
} | tee "$results/table.md"

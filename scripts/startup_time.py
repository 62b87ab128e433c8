#!/usr/bin/env python3
"""Times the player's start-up to its first frame, repeated, and reports medians.

Usage: scripts/startup_time.py [--mosa build/mosa ...] [--dir build/sample]
                               [--runs 15] [--cold | --fresh-cache] [--size WxH]

Each run is `mosa --offscreen --dir DIR --render TMP --fps 30 --frames 1`
with MOSA_STARTUP_TRACE set to the launch time, so the program writes its
start-up milestones and spans (platform/startup_trace.h) with times from
the launch. --cold turns Mesa's shader cache off
(MESA_SHADER_CACHE_DISABLE=true), so every shader is compiled as on a
first run; --fresh-cache gives every run an empty cache directory of its
own instead (MESA_SHADER_CACHE_DIR), as on a machine's very first run, where
the cache is on but holds nothing yet: what one context compiled, another
finds there. Without either the cache is warmed by one run that is not
counted.

Printed: the median time of every milestone, the median total of each kind
of span (all textures, all meshes, ...), and the medians of the first frame
and of the whole process until it exited. Given several programs (--mosa
twice or more), their runs take turns, so that a load that changes meanwhile
weighs on each alike, and each gets a column.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

LINE = re.compile(r"^startup\s+([0-9.]+) ms  (?:\(\+\s*([0-9.]+) ms\) )?(.*)$")


def run_once(mosa, folder, size, env, fresh_cache=False):
    with tempfile.TemporaryDirectory(prefix="mosa-startup-") as out, \
            tempfile.TemporaryDirectory(prefix="mosa-shader-cache-") as cache:
        args = [mosa, "--offscreen", "--dir", folder, "--render", out, "--fps", "30",
                "--frames", "1"]
        if size:
            args += ["--size", size]
        run_env = dict(env)
        if fresh_cache:
            run_env["MESA_SHADER_CACHE_DIR"] = cache
        launched = time.monotonic_ns()
        run_env["MOSA_STARTUP_TRACE"] = str(launched)
        done = subprocess.run(args, env=run_env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True, check=False)
        exited = (time.monotonic_ns() - launched) / 1e6
    if done.returncode != 0:
        sys.exit(f"{mosa} failed ({done.returncode}):\n{done.stderr}")
    milestones, spans = {}, {}
    for line in done.stderr.splitlines():
        match = LINE.match(line)
        if not match:
            continue
        at, span, what = float(match.group(1)), match.group(2), match.group(3)
        if span is None:
            milestones.setdefault(what, at)
        else:
            kind = what.split(" ")[0]
            spans[kind] = spans.get(kind, 0.0) + float(span)
    milestones["process exited"] = exited
    return milestones, spans


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mosa", action="append",
                        help="the program (default build/mosa); repeat to compare")
    parser.add_argument("--dir", default="build/sample")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--cold", action="store_true",
                        help="no shader cache (MESA_SHADER_CACHE_DISABLE=true)")
    parser.add_argument("--fresh-cache", action="store_true",
                        help="an empty shader cache for every run (MESA_SHADER_CACHE_DIR)")
    parser.add_argument("--size", default="", help="back buffer, WxH (default 1024x768)")
    options = parser.parse_args()
    programs = options.mosa or ["build/mosa"]

    env = dict(os.environ)
    if options.cold and options.fresh_cache:
        sys.exit("--cold and --fresh-cache exclude each other")
    if options.cold:
        env["MESA_SHADER_CACHE_DISABLE"] = "true"
    elif options.fresh_cache:
        env.pop("MESA_SHADER_CACHE_DISABLE", None)
    else:
        for program in programs:
            run_once(program, options.dir, options.size, env)  # warms the cache

    runs = {program: [] for program in programs}
    for _ in range(options.runs):
        for program in programs:
            runs[program].append(
                run_once(program, options.dir, options.size, env, options.fresh_cache))

    def median(program, pick):
        values = [value for value in (pick(run) for run in runs[program]) if value is not None]
        return f"{statistics.median(values):9.1f}" if values else f"{'-':>9}"

    order = []  # milestones as they come, the process's exit last
    for program in programs:
        for name in runs[program][0][0]:
            if name not in order and name != "process exited":
                order.append(name)
    order.append("process exited")
    cache = ("cold (no shader cache)" if options.cold else
             "fresh (an empty shader cache each run)" if options.fresh_cache else
             "warm shader cache")
    print(f"start-up of {options.dir}, {cache}, median of {options.runs} runs, in ms")
    if len(programs) > 1:
        for number, program in enumerate(programs, 1):
            print(f"  [{number}] {program}")
    header = "".join(f"{f'[{n}]':>9}" for n in range(1, len(programs) + 1))
    print(f"{'milestone':<32}{header if len(programs) > 1 else ''}")
    for name in order:
        cells = "".join(median(p, lambda run, n=name: run[0].get(n)) for p in programs)
        print(f"  {name:<30}{cells}")
    kinds = sorted({kind for p in programs for _, spans in runs[p] for kind in spans})
    if kinds:
        print("work (sum of spans)")
        for kind in kinds:
            cells = "".join(median(p, lambda run, k=kind: run[1].get(k, 0.0)) for p in programs)
            print(f"  {kind:<30}{cells}")


if __name__ == "__main__":
    main()

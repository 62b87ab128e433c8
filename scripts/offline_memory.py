#!/usr/bin/env python3
"""Peak memory and speed of offline output (--capture and --render).

Usage: scripts/offline_memory.py [--mosa build/mosa ...] [--dir build/sample]
                                 [--size 1920x1080] [--frames 300] [--fps 30]
                                 [--runs 3] [--mode capture|render|both]

Each run is `mosa --offscreen --size WxH --dir DIR --fps FPS --frames N`
with `--capture TMP/out.mp4` or `--render TMP/frames`, into a temporary
folder. Printed per program and mode: the median frames/s of the run's own
"Rendered ..." line, the highest peak resident memory of the runs (the
child's ru_maxrss) and the output's size. Given several programs (--mosa
twice or more), their runs take turns, so that a load that changes
meanwhile weighs on each alike.
"""
import argparse
import os
import re
import statistics
import subprocess
import tempfile

RATE = re.compile(r"Rendered \d+ frames .* ([0-9.]+) frames/s")


def output_size(path):
    if os.path.isfile(path):
        return os.path.getsize(path)
    return sum(os.path.getsize(os.path.join(path, name)) for name in os.listdir(path))


def run_once(mosa, mode, args):
    with tempfile.TemporaryDirectory(prefix="mosa-offline-memory-") as out:
        target = os.path.join(out, "out.mp4" if mode == "capture" else "frames")
        argv = [mosa, "--offscreen", "--quiet", "--size", args.size, "--dir", args.dir,
                "--fps", str(args.fps), "--frames", str(args.frames),
                "--capture" if mode == "capture" else "--render", target]
        child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        err = child.stderr.read()
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            raise SystemExit(f"{mosa} {mode} ended with {child.returncode}:\n{err}")
        found = RATE.findall(err)
        rate = float(found[-1]) if found else float("nan")
        return rate, usage.ru_maxrss / 1024.0, output_size(target)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mosa", action="append")
    parser.add_argument("--dir", default="build/sample")
    parser.add_argument("--size", default="1920x1080")
    parser.add_argument("--frames", type=int, default=300)
    parser.add_argument("--fps", type=int, default=30)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--mode", choices=["capture", "render", "both"], default="both")
    args = parser.parse_args()
    programs = [os.path.abspath(p) for p in (args.mosa or ["build/mosa"])]
    modes = ["capture", "render"] if args.mode == "both" else [args.mode]
    results = {(p, m): [] for p in programs for m in modes}
    for _ in range(args.runs):
        for mode in modes:
            for program in programs:
                results[(program, mode)].append(run_once(program, mode, args))
    print(f"{args.size}, {args.frames} frames at {args.fps} frames/s, {args.runs} runs each, "
          f"{os.cpu_count()} threads, load average {os.getloadavg()[0]:.1f} at the end")
    for (program, mode), runs in results.items():
        rates = [r[0] for r in runs]
        print(f"{program} --{mode}: {statistics.median(rates):.1f} frames/s "
              f"(runs {', '.join(f'{r:.1f}' for r in rates)}), "
              f"peak {max(r[1] for r in runs):.0f} MB, output {runs[-1][2] / 1e6:.1f} MB")


if __name__ == "__main__":
    main()

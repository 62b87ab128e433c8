#!/usr/bin/env python3
"""Measures the player's resident memory while demo.dem is saved again and again.

Usage: scripts/reload_memory.py [--mosa build/mosa] [--dir build/sample]
                                [--saves 1000] [--interval 0.05]

Plays a copy of the demo folder with `mosa --offscreen --loop` (headless, in
real time) and saves its demo.dem anew every INTERVAL seconds, as the editor
saves (written beside, then renamed over it). The player reads the document
again at its next frame each time; the reads it took are counted from the
"RD array of pointers of type class Mosa::CGroup" line every read prints.
Every tenth of the run it prints the saves so far, the reads taken and the
resident memory (VmRSS) and its peak (VmHWM); at the end the growth from the
first sample (taken after the first ten saves) to the last.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

GROUP_LINE = "RD array of pointers of type class Mosa::CGroup("


def memory_mb(pid):
    values = {}
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0]) / 1024.0
    return values.get("VmRSS", 0.0), values.get("VmHWM", 0.0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mosa", default="build/mosa")
    parser.add_argument("--dir", default="build/sample")
    parser.add_argument("--saves", type=int, default=1000)
    parser.add_argument("--interval", type=float, default=0.05)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="mosa-reload-memory-") as work:
        folder = os.path.join(work, "demo")
        shutil.copytree(args.dir, folder)
        with open(os.path.join(folder, "demo.dem"), "rb") as original:
            document = original.read()
        player = subprocess.Popen(
            [os.path.abspath(args.mosa), "--offscreen", "--loop", "--dir", folder],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        reads = [0]

        def count_reads():
            for line in player.stdout:
                if line.startswith(GROUP_LINE):
                    reads[0] += 1

        reader = threading.Thread(target=count_reads, daemon=True)
        reader.start()
        # The first read is the start-up's: wait for it and a few frames.
        deadline = time.monotonic() + 30
        while reads[0] < 1 and time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(1.0)
        target = os.path.join(folder, "demo.dem")
        staged = target + ".next"
        first = None
        started = time.monotonic()
        print(f"{'saves':>6} {'reads':>6} {'RSS MB':>8} {'peak MB':>8}")
        for save in range(1, args.saves + 1):
            if player.poll() is not None:
                sys.exit(f"the player ended with {player.returncode} after {save - 1} saves")
            with open(staged, "wb") as out:
                out.write(document)
            os.replace(staged, target)
            time.sleep(args.interval)
            if save == 10 or save % max(1, args.saves // 10) == 0 or save == args.saves:
                rss, peak = memory_mb(player.pid)
                if save == 10:
                    first = rss
                print(f"{save:>6} {reads[0] - 1:>6} {rss:>8.1f} {peak:>8.1f}", flush=True)
        time.sleep(1.0)
        rss, peak = memory_mb(player.pid)
        elapsed = time.monotonic() - started
        player.terminate()
        player.wait()
        print(f"{args.saves} saves in {elapsed:.0f} s, {reads[0] - 1} reads taken; "
              f"RSS {first:.1f} MB after 10 saves, {rss:.1f} MB at the end "
              f"(growth {rss - first:+.1f} MB), peak {peak:.1f} MB; {os.cpu_count()} threads")


if __name__ == "__main__":
    main()

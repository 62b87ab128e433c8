#!/usr/bin/env python3
"""Measures the player's resident memory while demo.dem is saved again and again.

Usage: scripts/reload_memory.py [--mosa build/mosa] [--dir build/sample]
                                [--saves 1000] [--interval 0.05]
       scripts/reload_memory.py --editor [--loads 100] ...

Plays a copy of the demo folder with `mosa --offscreen --loop` (headless, in
real time) and saves its demo.dem anew every INTERVAL seconds, as the editor
saves (written beside, then renamed over it). The player reads the document
again at its next frame each time; the reads it took are counted from the
"RD array of pointers of type class Mosa::CGroup" line every read prints.
Every tenth of the run it prints the saves so far, the reads taken and the
resident memory (VmRSS) and its peak (VmHWM); at the end the growth from the
first sample (taken after the first ten saves) to the last.

With --editor it runs `mosa --edit --windowed` on an Xvfb server of its own
instead and clicks "File" and "Load Demo" (whose box holds demo.dem) LOADS
times with xdotool, each once the load before it has been read.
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


def run_editor(args):
    """The editor's "Load Demo", clicked again and again."""
    display = f":{os.getpid() % 400 + 500}"
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")

    def xdotool(*words):
        return subprocess.run(["xdotool", *words], env=env, capture_output=True, text=True)

    try:
        with tempfile.TemporaryDirectory(prefix="mosa-load-memory-") as work:
            folder = os.path.join(work, "demo")
            shutil.copytree(args.dir, folder)
            time.sleep(1.0)
            editor = subprocess.Popen(
                [os.path.abspath(args.mosa), "--edit", "--windowed", "--dir", folder],
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
            reads = [0]

            def count_reads():
                for line in editor.stdout:
                    if line.startswith(GROUP_LINE):
                        reads[0] += 1

            threading.Thread(target=count_reads, daemon=True).start()
            window = xdotool("search", "--sync", "--name", "Zef 2005 Window").stdout.split()
            if not window:
                sys.exit("no editor window")
            window = window[0]
            deadline = time.monotonic() + 60
            while reads[0] < 1 and time.monotonic() < deadline:
                time.sleep(0.05)
            time.sleep(2.0)
            first = None
            started = time.monotonic()
            print(f"{'loads':>6} {'RSS MB':>8} {'peak MB':>8}")
            for load in range(1, args.loads + 1):
                before = reads[0]
                xdotool("mousemove", "--window", window, "51", "9", "click", "1")
                time.sleep(0.05)
                xdotool("mousemove", "--window", window, "64", "82", "click", "1")
                deadline = time.monotonic() + 30
                while reads[0] == before and time.monotonic() < deadline:
                    if editor.poll() is not None:
                        sys.exit(f"the editor ended with {editor.returncode} after {load - 1} loads")
                    time.sleep(0.02)
                if reads[0] == before:
                    sys.exit(f"load {load} was not read")
                time.sleep(args.interval)
                if load == 1 or load % max(1, args.loads // 10) == 0:
                    rss, peak = memory_mb(editor.pid)
                    if first is None:
                        first = rss
                    print(f"{load:>6} {rss:>8.1f} {peak:>8.1f}", flush=True)
            time.sleep(1.0)
            rss, peak = memory_mb(editor.pid)
            elapsed = time.monotonic() - started
            editor.terminate()
            editor.wait()
            print(f"{args.loads} loads in {elapsed:.0f} s; RSS {first:.1f} MB after the first, "
                  f"{rss:.1f} MB at the end (growth {rss - first:+.1f} MB), peak {peak:.1f} MB; "
                  f"{os.cpu_count()} threads")
    finally:
        xvfb.terminate()
        xvfb.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mosa", default="build/mosa")
    parser.add_argument("--dir", default="build/sample")
    parser.add_argument("--saves", type=int, default=1000)
    parser.add_argument("--interval", type=float, default=0.05)
    parser.add_argument("--editor", action="store_true")
    parser.add_argument("--loads", type=int, default=100)
    args = parser.parse_args()
    if args.editor:
        run_editor(args)
        return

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

#!/usr/bin/env python3
"""Where a cold start's time goes: our quiet installs ("/q", "/silent") against NSIS's silent one,
each started with the wineserver down, interleaved, traced with Wine's loaddll and process channels.

Usage: cold_split.py HOST_BUILD STUB_BUILD win64|win32 OUT_DIR [--runs N] [--also LABEL=STUB_BUILD]...

Each run's wall time is split at the moment the installer's own image is loaded: before it, from
the trace's first line, Wine boots the session (wineboot, services, the desktop), the same for
every program; the rest is the installer's run and exit, plus the loader's and server's start
before the first line (also the same for every program). Prints medians of both parts and, for one run of
each, the libraries the installer's process loaded. --also adds other builds of the stub (say,
the one before a change) to the same interleaved runs."""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # no cache left in the source tree by the import below
sys.path.insert(0, str(Path(__file__).resolve().parent))
import run as bench  # noqa: E402

LOADED = re.compile(r'^([0-9.]+):([0-9a-f]+):trace:loaddll:build_module Loaded L"([^"]*)"')


def traced_run(wine, exe, switch, log):
    """One cold run: wall seconds, and the trace written to log."""
    wine.reset()
    wine.kill_server()
    time.sleep(0.5)
    env = dict(wine.env, WINEDEBUG="+timestamp,+loaddll,+process")
    with open(log, "wb") as err:
        start = time.perf_counter()
        code = subprocess.run([env["WINE"], str(exe), switch], env=env, stdout=subprocess.DEVNULL,
                              stderr=err).returncode
        wall = time.perf_counter() - start
    wine.start_server()
    if code != 0:
        sys.exit(f"{exe} {switch} exited with {code}")
    return wall


def split(log, exe):
    """Seconds from the trace's first line to the installer's image load; the libraries its process loaded."""
    lines = Path(log).read_text(errors="replace").splitlines()
    first = float(lines[0].split(":", 1)[0])
    image = thread = None
    libraries = []
    for line in lines:
        match = LOADED.match(line)
        if not match:
            continue
        if image is None and match.group(3).lower().endswith(exe.name.lower()):
            image, thread = float(match.group(1)), match.group(2)
        elif thread == match.group(2):
            libraries.append(match.group(3).split("\\")[-1].lower())
    if image is None:
        sys.exit(f"{log}: the installer's image load is not in the trace")
    return image - first, libraries


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("host", type=Path)
    parser.add_argument("stubs", type=Path)
    parser.add_argument("arch", choices=("win64", "win32"))
    parser.add_argument("out", type=Path)
    parser.add_argument("--runs", type=int, default=6)
    parser.add_argument("--also", action="append", default=[], metavar="LABEL=STUB_BUILD")
    args = parser.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)
    out = args.out.resolve()
    player = args.stubs.resolve() / "testing/stand-ins/flash_player/flash_player_9_0_0.ocx"
    wine = bench.Wine(out / "wine", args.arch, player)
    try:
        installers = bench.build_installers(args.host.resolve(), args.stubs.resolve(), args.arch, out, wine)
        content = out / "payload/content"
        programs = {"ours": installers[("ours", "full")]}
        for spec in args.also:
            label, _, stubs = spec.partition("=")
            programs[label] = out / f"{label}-full.exe"
            bench.run([str(args.host / "src/sspack/sspack"), "build", str(content / "saver.toml"), "-o",
                       str(programs[label]), "--stub", str(Path(stubs) / "src/installer/installer.exe"),
                       "--slot", f"engine={content / 'engine.scr'}",
                       "--slot", f"compression_library={Path(stubs) / 'src/dcl/dll/impborl.dll'}"],
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        keys = [(f"{label} {switch}", exe, switch) for label, exe in programs.items() for switch in ("/q", "/silent")]
        keys.append(("nsis-zlib /S", installers[("nsis-zlib", "full")], "/S"))
        results = {key[0]: [] for key in keys}
        libraries = {}
        for r in range(args.runs):
            for name, exe, switch in keys[r % len(keys):] + keys[:r % len(keys)]:
                log = out / f"cold-{len(results[name])}-{name.replace(' ', '').replace('/', '_')}.log"
                wall = traced_run(wine, exe, switch, log)
                boot, loaded = split(log, exe)
                results[name].append((wall, boot))
                libraries.setdefault(name, loaded)
        wine.reset()
    finally:
        wine.stop()
    print(f"\nCold starts ({args.arch}, {args.runs} of each, interleaved), load average now "
          f"{Path('/proc/loadavg').read_text().split()[0]}")
    print(f"{'':18}{'wall':>8}{'boot':>8}{'installer':>11}   (medians, s; installer = wall - boot)")
    for name, samples in results.items():
        wall = statistics.median(s[0] for s in samples)
        boot = statistics.median(s[1] for s in samples)
        own = statistics.median(s[0] - s[1] for s in samples)
        print(f"{name:18}{wall:8.3f}{boot:8.3f}{own:11.3f}")
    print("\nLibraries the installer's process loaded (first run of each):")
    for name, loaded in libraries.items():
        print(f"{name:18}{' '.join(loaded)}")


if __name__ == "__main__":
    main()

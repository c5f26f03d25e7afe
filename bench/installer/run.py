#!/usr/bin/env python3
"""The installer benchmark of `make bench`: our quiet install against NSIS's silent install of the
same files, both built for one architecture and run under the same Wine, interleaved.

Usage: run.py HOST_BUILD STUB_BUILD win64|win32 OUT_DIR [--runs N] [--cold-runs N]

STUB_BUILD holds the installer stub and impborl.dll of the chosen architecture (MinSizeRel, as
shipped) and the stand-in player control the prefix is given. Prints sizes, warm and cold medians, the empty-payload baselines and peak memory, each
as ours/NSIS ratios, with the machine's load; then the same saver built to need no player, installed
on the machine with its player taken away, against ours as ratios."""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
TITLES = {"full": "Bench Saver", "empty": "Bench Empty"}
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, **kw)


class Wine:
    """The benchmark's own Wine session (display, prefix, persistent server)."""

    def __init__(self, state, arch, player):
        self.state = state
        # A prefix made without a player is made again: the installer refuses a machine without one.
        if not list((state / "prefix/drive_c/windows/system32/Macromed/Flash").glob("Flash.ocx")):
            shutil.rmtree(state / "template", ignore_errors=True)
        run(["bash", str(ROOT / "scripts/wine-session.sh"), "start", str(state), arch, str(player)],
            stdout=subprocess.DEVNULL)
        exports = subprocess.run(["bash", str(ROOT / "scripts/wine-session.sh"), "env", str(state)],
                                 check=True, capture_output=True, text=True).stdout
        self.env = dict(os.environ)
        for word in exports.replace("export ", " ").split():
            key, _, value = word.partition("=")
            self.env[key] = value.strip("'")
        self.prefix = Path(self.env["WINEPREFIX"])
        self.system = self.prefix / "drive_c/windows/system32"
        self.system_ini = (self.prefix / "drive_c/windows/system.ini").read_bytes()
        self.player_dir = self.system / "Macromed/Flash"
        self.player_path = r"C:\windows\system32\Macromed\Flash\Flash.ocx"

    def wine(self, *args):
        """Runs a program under Wine; its exit code."""
        return self.timed_wine(*args)[0]

    def timed_wine(self, *args):
        """Runs a program under Wine: exit code, wall seconds, peak resident KiB, CPU seconds. Timed
        here rather than by /usr/bin/time, whose wall clock has a resolution of 10 ms."""
        cmd = [self.env["WINE"], *args]
        start = time.perf_counter()
        process = subprocess.Popen(cmd, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = start + 120
        while True:
            pid, status, usage = os.wait4(process.pid, os.WNOHANG)
            if pid:
                break
            if time.perf_counter() > deadline:
                # A dialog waiting for an answer: the session's end takes the process down.
                process.kill()
                sys.exit(f"{' '.join(args)} did not end within 120 s (a dialog waiting?)")
            time.sleep(0.001)
        seconds = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        return process.returncode, seconds, usage.ru_maxrss, usage.ru_utime + usage.ru_stime

    def kill_server(self):
        subprocess.run([self.env["WINESERVER"], "-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def start_server(self):
        subprocess.run([self.env["WINESERVER"], "-p"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        self.wine("cmd", "/c", "exit")

    def close_opened_readmes(self):
        """Ends the Notepad processes of this prefix (by process id), which the installs opened."""
        marker = f"WINEPREFIX={self.prefix}".encode()
        for proc in Path("/proc").iterdir():
            if not proc.name.isdigit():
                continue
            try:
                if b"notepad" in (proc / "cmdline").read_bytes().lower() and \
                        marker in (proc / "environ").read_bytes().split(b"\0"):
                    os.kill(int(proc.name), 9)
            except (OSError, ProcessLookupError):
                pass

    def reset(self):
        """Takes back what an install did: files, system.ini, the uninstall entries."""
        self.close_opened_readmes()
        for title in TITLES.values():
            (self.system / f"{title}.scr").unlink(missing_ok=True)
            shutil.rmtree(self.system / f"{title} dir", ignore_errors=True)
            self.wine("reg", "delete", f"{UNINSTALL}\\{title}", "/f")
        (self.prefix / "drive_c/windows/system.ini").write_bytes(self.system_ini)

    def remove_player(self):
        """A machine without a player: its registration (in the installer's view) and its folder gone."""
        self.wine(*self.reg_args("delete", "/f"))
        os.rename(self.player_dir, self.player_dir.with_name("Flash.away"))

    def restore_player(self):
        os.rename(self.player_dir.with_name("Flash.away"), self.player_dir)
        self.wine(*self.reg_args("add", "/ve", "/t", "REG_SZ", "/d", self.player_path, "/f"))

    def reg_args(self, verb, *rest):
        return ["reg", verb, r"HKCR\CLSID\{D27CDB6E-AE6D-11cf-96B8-444553540000}\InprocServer32", *rest]

    def stop(self):
        self.close_opened_readmes()
        run(["bash", str(ROOT / "scripts/wine-session.sh"), "stop", str(self.state)], stdout=subprocess.DEVNULL)


def build_installers(host, stubs, arch, out, wine):
    """Packs ours with sspack, records what its install leaves, builds NSIS's from those files."""
    sspack = str(host / "src/sspack/sspack")
    run(["bash", str(HERE / "make_payload.sh"), str(out / "payload")], stdout=subprocess.DEVNULL)
    content = out / "payload/content"
    run([sspack, "data", "--manifest", str(content / "data.toml"), "-o", str(content / "saver.ssd")],
        stdout=subprocess.DEVNULL)
    run([sspack, "data", "--manifest", str(content / "empty-data.toml"), "-o", str(content / "empty.ssd")],
        stdout=subprocess.DEVNULL)
    stub = stubs / "src/installer/installer.exe"
    library = stubs / "src/dcl/dll/impborl.dll"
    installers = {}
    target = "amd64-unicode" if arch == "win64" else "x86-ansi"
    for payload, manifest, engine in (("full", "saver.toml", "engine.scr"), ("empty", "empty.toml", "empty.scr")):
        ours = out / f"ours-{payload}.exe"
        run([sspack, "build", str(content / manifest), "-o", str(ours), "--stub", str(stub),
             "--slot", f"engine={content / engine}", "--slot", f"compression_library={library}"],
            stdout=subprocess.DEVNULL)
        installers[("ours", payload)] = ours
        # What our install leaves is what NSIS's installs.
        wine.reset()
        code = wine.wine(str(ours), "/q")
        if code != 0:
            sys.exit(f"our {payload} installer failed with exit code {code}")
        title = TITLES[payload]
        source = out / f"nsis-source-{payload}"
        shutil.rmtree(source, ignore_errors=True)
        shutil.copytree(wine.system / f"{title} dir", source / "dir")
        shutil.copy(wine.system / f"{title}.scr", source / "engine.scr")
        readme = (source / "dir/readme.txt").exists()
        for compressor in ("zlib", "lzma"):
            nsis = out / f"nsis-{compressor}-{payload}.exe"
            run(["makensis", "-V1", f"-DTARGET={target}", f"-DUNICODE={'true' if arch == 'win64' else 'false'}",
                 f"-DCOMPRESSOR={compressor}", f"-DTITLE={title}", f"-DSOURCE={source}", f"-DOUTPUT={nsis}",
                 *(["-DREADME"] if readme else []), str(HERE / "saver.nsi")], stdout=subprocess.DEVNULL)
            installers[(f"nsis-{compressor}", payload)] = nsis
    # The same saver needing no player: measured on the machine with its player taken away.
    manifest = content / "saver-no-player.toml"
    manifest.write_text((content / "saver.toml").read_text().replace("flash_version_index = 0", 'flash = "none"'))
    ours = out / "ours-no-player-full.exe"
    run([sspack, "build", str(manifest), "-o", str(ours), "--stub", str(stub),
         "--slot", f"engine={content / 'engine.scr'}", "--slot", f"compression_library={library}"],
        stdout=subprocess.DEVNULL)
    installers[("ours-no-player", "full")] = ours
    wine.reset()
    return installers


def measure(wine, installers, runs, cold):
    """Interleaved runs, the order rotating each round; warm with the server up, cold after ending it."""
    keys = sorted(installers)
    results = {(k, mode): [] for k in keys for mode in ("warm", "cold")}
    for mode, rounds in (("warm", runs), ("cold", cold)):
        for r in range(rounds):
            order = keys[r % len(keys):] + keys[:r % len(keys)]
            for key in order:
                wine.reset()
                switch = "/S" if key[0].startswith("nsis") else "/q"
                playerless = key[0] == "ours-no-player"
                # Before a cold start: taking the player away runs reg, which starts the server.
                if playerless:
                    wine.remove_player()
                if mode == "cold":
                    wine.kill_server()
                    time.sleep(0.5)
                try:
                    code, seconds, kib, cpu = wine.timed_wine(str(installers[key]), switch)
                finally:
                    if playerless:
                        wine.restore_player()
                if code != 0:
                    sys.exit(f"{key} exited with {code}")
                results[(key, mode)].append((seconds, kib, cpu))
                if mode == "cold":
                    wine.start_server()
    wine.reset()
    return results


def median(samples, index):
    return statistics.median(s[index] for s in samples)


def report(installers, results, arch, load_before, load_after, runs, cold):
    print(f"\nInstaller benchmark ({arch}, {runs} warm and {cold} cold runs of each, interleaved)")
    print(f"machine: {os.cpu_count()} cores, load average before {load_before}, after {load_after}")
    peers = ("nsis-zlib", "nsis-lzma")

    def line(label, value, unit, fmt):
        ours = value("ours")
        cells = [f"{label:28}", f"ours {fmt(ours)}{unit}"]
        for peer in peers:
            theirs = value(peer)
            cells.append(f"{peer} {fmt(theirs)}{unit} (ours/{peer[5:]} {ours / theirs:.2f})")
        print("  ".join(cells))

    size = lambda payload: (lambda who: installers[(who, payload)].stat().st_size)
    line("installer size, payload", size("full"), " B", lambda v: f"{v:,}")
    line("installer size, empty", size("empty"), " B", lambda v: f"{v:,}")
    sec = lambda fmt: f"{fmt:.3f}"
    for mode in ("warm", "cold"):
        line(f"{mode} install, payload", lambda who: median(results[((who, "full"), mode)], 0), " s", sec)
        line(f"{mode} baseline, empty", lambda who: median(results[((who, "empty"), mode)], 0), " s", sec)
        line(f"{mode} payload cost", lambda who: median(results[((who, "full"), mode)], 0)
             - median(results[((who, "empty"), mode)], 0), " s", sec)
    # CPU time of the installer's own process: less disturbed by other work on the machine.
    line("warm CPU time, payload", lambda who: median(results[((who, "full"), "warm")], 2), " s", sec)
    line("warm CPU time, empty", lambda who: median(results[((who, "empty"), "warm")], 2), " s", sec)
    line("peak memory, payload", lambda who: median(results[((who, "full"), "warm")], 1) / 1024, " MiB",
         lambda v: f"{v:.1f}")

    # A saver that needs no player (index 2) on a machine without one, against the same saver
    # needing player 7 (index 0) on a machine with an up-to-date player: the check it skips.
    print("\nNo player needed (index 2, machine without a player) against player 7 needed (index 0, player 9 installed)")
    for mode in ("warm", "cold"):
        none = median(results[(("ours-no-player", "full"), mode)], 0)
        needed = median(results[(("ours", "full"), mode)], 0)
        print(f"{mode + ' install, payload':28}  index 2 {none:.3f} s  index 0 {needed:.3f} s  "
              f"(index 2/index 0 {none / needed:.2f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("host", type=Path)
    parser.add_argument("stubs", type=Path)
    parser.add_argument("arch", choices=("win64", "win32"))
    parser.add_argument("out", type=Path)
    parser.add_argument("--runs", type=int, default=12)
    parser.add_argument("--cold-runs", type=int, default=4)
    args = parser.parse_args()
    if not shutil.which("makensis"):
        sys.exit("makensis not found: run scripts/setup.sh (it installs nsis)")
    args.out.mkdir(parents=True, exist_ok=True)
    out = args.out.resolve()
    # The machine has a player, as the installer expects (NSIS's installers do not look).
    player = args.stubs.resolve() / "testing/stand-ins/flash_player/flash_player_9_0_0.ocx"
    if not player.exists():
        sys.exit(f"{player} not found: build the flash_player_9_0_0 target of {args.stubs}")
    wine = Wine(out / "wine", args.arch, player)
    try:
        installers = build_installers(args.host.resolve(), args.stubs.resolve(), args.arch, out, wine)
        load_before = Path("/proc/loadavg").read_text().split()[0]
        results = measure(wine, installers, args.runs, args.cold_runs)
        load_after = Path("/proc/loadavg").read_text().split()[0]
    finally:
        wine.stop()
    report(installers, results, args.arch, load_before, load_after, args.runs, args.cold_runs)


if __name__ == "__main__":
    main()

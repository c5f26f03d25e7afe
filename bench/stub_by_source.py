#!/usr/bin/env python3
"""The installer stub's code by the source file it came from: the bytes of .text that the line
tables of a build with debug information (the shipped flags plus -g, unstripped) give to each file,
inlined code counted where it was written. Prints the largest files, biggest first.

Usage: stub_by_source.py PROGRAM [--shipped STUB] [--top N] [--root DIR]
With --shipped, the two programs' code sections must be the same size: -g must not have changed
what was generated."""
import argparse
import collections
import re
import subprocess
import sys
from pathlib import Path

ROW = re.compile(r"^0x([0-9a-f]+)\s+\d+\s+\d+\s+(\d+)\s.*?(end_sequence)?\s*$")
NAME = re.compile(r'^\s*name: "(.*)"$')
DIR_INDEX = re.compile(r"^\s*dir_index: (\d+)$")
INCLUDE_DIR = re.compile(r'^include_directories\[\s*(\d+)\] = "(.*)"$')


def spans(dump):
    """Yields (file, bytes) for each row of every line table in llvm-dwarfdump's output."""
    dirs, files, pending, previous = {}, {}, None, None
    for line in dump.splitlines():
        if line.startswith("debug_line["):
            dirs, files, previous = {}, {}, None
        elif m := INCLUDE_DIR.match(line):
            dirs[int(m.group(1))] = m.group(2)
        elif line.startswith("file_names["):
            pending = [int(line.split("[")[1].split("]")[0]), None]
        elif pending and (m := NAME.match(line)):
            pending[1] = m.group(1)
        elif pending and (m := DIR_INDEX.match(line)):
            index, name = pending
            files[index] = str(Path(dirs.get(int(m.group(1)), "")) / name)
            pending = None
        elif m := ROW.match(line):
            address = int(m.group(1), 16)
            if previous is not None:
                yield previous[1], address - previous[0]
            previous = None if m.group(3) else (address, files.get(int(m.group(2)), "?"))


def text_size(program):
    """The size of a program's code section, from objdump's section table."""
    table = subprocess.run(["i686-w64-mingw32-objdump", "-h", str(program)], check=True,
                           capture_output=True, text=True).stdout
    for line in table.splitlines():
        fields = line.split()
        if len(fields) > 2 and fields[1] == ".text":
            return int(fields[2], 16)
    sys.exit(f"{program} has no .text section")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", type=Path)
    parser.add_argument("--shipped", type=Path)
    parser.add_argument("--top", type=int, default=10)
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parent.parent)
    args = parser.parse_args()
    if args.shipped and text_size(args.shipped) != text_size(args.program):
        sys.exit(f"{args.program}'s code ({text_size(args.program):,} bytes) is not the shipped stub's "
                 f"({text_size(args.shipped):,} bytes): their builds differ in more than -g")
    dump = subprocess.run(["llvm-dwarfdump", "--debug-line", str(args.program)], check=True,
                          capture_output=True, text=True).stdout
    totals = collections.Counter()
    for name, size in spans(dump):
        totals[name] += size
    if not totals:
        sys.exit(f"{args.program} has no line tables: build it with -g and without -s")
    root = str(args.root.resolve()) + "/"
    counted = sum(totals.values())
    print(f"Stub code by source file ({counted:,} bytes of code with line information; the {args.top} largest)")
    for name, size in totals.most_common(args.top):
        shown = "C++ library: " + name.split("/include/c++/", 1)[1] if "/include/c++/" in name else name
        print(f"  {size:8,}  {100 * size / counted:5.1f}%  {shown.removeprefix(root)}")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Every program the build makes starts: each one named in PROGRAMS (one path a line, written by
the build) is run with --help, from a scratch folder and with no input, and must end with status 0
having printed its usage. A program the loader refuses, one that crashes on its way to main, or
one that takes --help for a file to work on fails, and the report names it with what it said.

    tests/tools/programs_start_test.py PROGRAMS
"""
import os
import subprocess
import sys
import tempfile

# Only a hung program is stopped; no program is judged by how long it takes.
HANG_SECONDS = 300


def start(program, folder):
    """What is wrong with the program's start, or None."""
    if not os.access(program, os.X_OK):
        return "is not built"
    try:
        done = subprocess.run([program, "--help"], cwd=folder, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, errors="replace", timeout=HANG_SECONDS)
    except subprocess.TimeoutExpired:
        return f"was still running after {HANG_SECONDS} s"
    said = (done.stdout + done.stderr).strip()
    if done.returncode != 0:
        return f"ended with status {done.returncode}:\n" + "\n".join("    " + line for line in said.splitlines()[-20:])
    if not said:
        return "printed nothing"
    if os.listdir(folder):
        return f"left {', '.join(sorted(os.listdir(folder)))} where it was started"
    return None


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as listing:
        programs = [line.strip() for line in listing if line.strip()]
    failures = 0
    for program in programs:
        with tempfile.TemporaryDirectory(prefix="program-start-") as folder:
            problem = start(program, folder)
        print(f"{'ok' if problem is None else 'FAILED'}: {os.path.basename(program)}"
              + ("" if problem is None else " " + problem), flush=True)
        failures += problem is not None
    print(f"{len(programs)} programs, {failures} failed")
    sys.exit(1 if failures or not programs else 0)


if __name__ == "__main__":
    main()

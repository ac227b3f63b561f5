#!/usr/bin/env python3
"""Runs the sprite benchmark side by side with two peer programs, interleaved, and prints ratios.

The peers draw the same scene through SDL2's batched 2D renderer and through SFML (one draw per
sprite, and one vertex array): N moving sprites of one 32 x 32 texture, alpha blending, in a
750 x 1334 window. Their sources are kept outside the repository; they are built into a
temporary folder here. Every round runs every program once for each sprite count and each
rasteriser setting, one after another, so that a shared, noisy machine loads them alike; the
figure kept per program is the median over the rounds of its per-frame medians.

With LP_NUM_THREADS=0 Mesa's llvmpipe rasterises on the calling thread, so thread CPU time is
the whole cost of a frame; with rasteriser threads the comparison is wall time.

    tools/bench/compare_sprites.py --peers ../shared/bench-peers [--rounds 5] [--frames 200]
    tools/bench/compare_sprites.py --peers ../shared/bench-peers --instructions [--sprites 1000]

With --instructions each program runs under valgrind's callgrind instead, rasteriser on the
calling thread, once with few frames and once with more; the difference of the two totals over
the difference of the frame counts is the instructions a frame costs, start-up excluded. Counts
do not move with the machine's load, so they tell a change of the work itself from noise; they
do not see cache misses or the kernel, which thread CPU time does.

Ours runs from build/tools/bench/bench_sprites (`make bench`). Without DISPLAY an Xvfb server
is started for the run. A peer whose library is missing is left out with a note.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT, SPRITE = 750, 1334, 32


def build_peers(sources, into):
    peers = {}
    sdl = os.path.join(into, "sdl_sprites")
    sdl_flags = subprocess.run(["pkg-config", "--cflags", "--libs", "sdl2"],
                               capture_output=True, text=True)
    if sdl_flags.returncode == 0 and subprocess.run(
            ["cc", "-O2", os.path.join(sources, "sdl_sprites.c"), *sdl_flags.stdout.split(),
             "-o", sdl]).returncode == 0:
        peers["sdl2"] = lambda n, frames: [sdl, str(n), str(frames)]
    else:
        print("note: the SDL2 peer did not build; left out", file=sys.stderr)
    sfml = os.path.join(into, "sfml_sprites")
    if subprocess.run(["c++", "-O2", os.path.join(sources, "sfml_sprites.cpp"),
                       "-lsfml-graphics", "-lsfml-window", "-lsfml-system",
                       "-o", sfml]).returncode == 0:
        peers["sfml-sprites"] = lambda n, frames: [sfml, str(n), str(frames)]
        peers["sfml-vertexarray"] = lambda n, frames: [sfml, str(n), str(frames), "va"]
    else:
        print("note: the SFML peer did not build (libsfml-dev); left out", file=sys.stderr)
    return peers


def ours(binary):
    return lambda n, frames: [binary, "--window", "--width", str(WIDTH), "--height", str(HEIGHT),
                              "--sprite-size", str(SPRITE), "--nearest", "--clear-color-only",
                              "--sprites", str(n), "--frames", str(frames)]


# (thread CPU, wall) medians per frame, in milliseconds, from one program's JSON line.
def figures(line):
    record = json.loads(line)
    if "frame_cpu_ms_median" in record:
        return record["frame_cpu_ms_median"], record["frame_ms_median"]
    return record["frame_ms_median"], record["frame_wall_ms_median"]


def run(command, threads, env):
    env = dict(env, LP_NUM_THREADS=str(threads))
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=900)
    lines = [l for l in done.stdout.splitlines() if l.startswith("{")]
    if done.returncode != 0 or not lines or "error" in lines[-1]:
        raise RuntimeError(f"{' '.join(command)} failed:\n{done.stdout}{done.stderr}")
    return figures(lines[-1])


def instructions_per_frame(command_for, n, frames, env):
    # Mesa's shader cache would let one run compile its shaders and the next find them
    # compiled, a difference of some 600 M instructions in the start-up the two runs are
    # meant to share; without the cache both compile the same.
    env = dict(env, LP_NUM_THREADS="0", MESA_SHADER_CACHE_DISABLE="true")
    totals = []
    with tempfile.TemporaryDirectory(prefix="sprite-callgrind-") as folder:
        for count in (frames, 3 * frames):
            out = os.path.join(folder, f"callgrind.{count}")
            subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                            *command_for(n, count)], capture_output=True, env=env, check=True,
                           timeout=3600)
            with open(out) as profile:
                totals.append(next(int(line.split()[1]) for line in profile
                                   if line.startswith("summary:")))
    return (totals[1] - totals[0]) / (2 * frames)


def compare_instructions(programs, args, env):
    print(f"instructions per frame (callgrind), {WIDTH} x {HEIGHT} window, {SPRITE} x {SPRITE} "
          f"sprites, nearest sampling, rasteriser on the calling thread")
    for n in args.sprites:
        counts = {}
        for name, command_for in programs.items():
            counts[name] = instructions_per_frame(command_for, n, args.frames, env)
            print(f"n={n} {name}: {counts[name] / 1e6:.2f} M", file=sys.stderr, flush=True)
        ratios = ", ".join(f"ours / {p} {counts['ours'] / counts[p]:.3f}"
                           for p in counts if p != "ours")
        print(f"{n:,} sprites: " + ", ".join(f"{name} {c / 1e6:.2f} M" for name, c in
                                             counts.items()) + f"; {ratios}")


def start_display():
    for number in range(90, 140):
        if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        server = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1024x1400x24"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(2)
        if server.poll() is None:
            return server, f":{number}"
    raise RuntimeError("no free display for Xvfb")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--peers", required=True, help="folder with sdl_sprites.c, sfml_sprites.cpp")
    parser.add_argument("--ours", default="build/tools/bench/bench_sprites")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--frames", type=int, default=200)
    parser.add_argument("--sprites", type=int, nargs="+", default=[1000, 10000])
    parser.add_argument("--threads", type=int, nargs="+", default=[0, 8],
                        help="LP_NUM_THREADS settings: 0 compares thread CPU, others wall time")
    parser.add_argument("--instructions", action="store_true",
                        help="count instructions per frame under callgrind instead of timing")
    args = parser.parse_args()
    if args.instructions and args.frames == parser.get_default("frames"):
        args.frames = 10  # callgrind runs some fifty times slower

    build = tempfile.mkdtemp(prefix="sprite-peers-")
    server = None
    try:
        programs = {"ours": ours(os.path.abspath(args.ours))}
        programs.update(build_peers(args.peers, build))
        env = dict(os.environ)
        if not env.get("DISPLAY"):
            server, env["DISPLAY"] = start_display()
        if args.instructions:
            compare_instructions(programs, args, env)
            return
        load_before = os.getloadavg()
        results = {}  # (program, n, threads) -> list of kept figures
        for round_index in range(args.rounds):
            names = list(programs)
            # Each round starts with another program, so none is always first after a pause.
            shift = round_index % len(names)
            names = names[shift:] + names[:shift]
            for threads in args.threads:
                for n in args.sprites:
                    for name in names:
                        cpu, wall = run(programs[name](n, args.frames), threads, env)
                        kept = cpu if threads == 0 else wall
                        results.setdefault((name, n, threads), []).append(kept)
                        # A run of many rounds takes long on a loaded machine: every figure
                        # is shown as it comes, so an interrupted run still tells something.
                        print(f"round {round_index + 1} threads={threads} n={n} {name}: "
                              f"{kept:.2f} ms (load {os.getloadavg()[0]:.1f})",
                              file=sys.stderr, flush=True)
            print(f"round {round_index + 1} of {args.rounds} done", file=sys.stderr)
        load_after = os.getloadavg()
    finally:
        if server is not None:
            server.terminate()
            server.wait()
        shutil.rmtree(build, ignore_errors=True)

    peers = [name for name in programs if name != "ours"]
    print(f"{WIDTH} x {HEIGHT} window, {SPRITE} x {SPRITE} sprites, nearest sampling, "
          f"{args.rounds} interleaved rounds of {args.frames} frames; load average "
          f"{load_before[0]:.1f} before, {load_after[0]:.1f} after")
    print("| sprites | measure | ours | " + " | ".join(peers) + " | " +
          " | ".join(f"ours / {p}" for p in peers) + " |")
    print("|---" * (3 + 2 * len(peers)) + "|")
    for threads in args.threads:
        measure = ("thread CPU ms, rasteriser on the calling thread" if threads == 0
                   else f"wall ms, {threads} rasteriser threads")
        for n in args.sprites:
            kept = {name: statistics.median(results[(name, n, threads)]) for name in programs}
            cells = [f"{kept[name]:.2f}" for name in ["ours", *peers]]
            ratios = [f"{kept['ours'] / kept[p]:.2f}" for p in peers]
            print(f"| {n:,} | {measure} | " + " | ".join(cells + ratios) + " |")
    # The machine's speed drifts from minute to minute; the programs of one round run within
    # seconds of each other, so the median of the rounds' own ratios is the steadier figure.
    print("median of the rounds' own ratios:")
    for threads in args.threads:
        for n in args.sprites:
            mine = results[("ours", n, threads)]
            paired = []
            for p in peers:
                ratio = statistics.median([o / v for o, v in zip(mine, results[(p, n, threads)])])
                paired.append(f"ours / {p} {ratio:.2f}")
            print(f"  n={n} threads={threads}: " + ", ".join(paired))
    print("spread (min-max of the rounds' medians):")
    for (name, n, threads), values in sorted(results.items()):
        print(f"  {name} n={n} threads={threads}: {min(values):.2f}-{max(values):.2f}")


if __name__ == "__main__":
    main()

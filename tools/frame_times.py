#!/usr/bin/env python3
"""Reads a frame-time log (tilvan --frame-times FILE) and prints where the frames stalled.

    tools/frame_times.py LOG [--worst 10] [--over 50] [--from MenuScene] [--by wall|cpu]

Prints the start-up figure (process start to the first frame of the --from scene, which is
where a returning player can act; a transition leading to it does not count), the resident size
there and at its peak, the worst frames of the whole run with the scene change each falls on,
and every frame over --over milliseconds after that first frame. A frame "falls on" a scene
change when the scene on screen changed at it or in the few frames before it, as the next
scene is built in the frame before it shows and its first frame then carries its first draw.
With --by cpu frames are ranked and counted by the main thread's CPU time, which on a busy
machine leaves out the time the thread waited for a core.
"""
import argparse
import signal
import sys

NEAR_FRAMES = 3


def read_log(path):
    """The frames of the log; logs of builds before the pop-up column read with no pop-ups. The
    columns after the pop-ups (whether the frame was drawn, its picture) are not read."""
    frames = []
    with open(path, encoding="utf-8") as log:
        header = log.readline().rstrip("\n").split("\t")
        columns = ["frame", "start_ms", "frame_ms", "cpu_ms", "rss_mb", "scene", "popups", "drawn", "picture"]
        if header not in (columns[:n] for n in (6, 7, 8, 9)):
            sys.exit(f"{path}: not a frame-time log (header {header})")
        for number, line in enumerate(log, start=2):
            fields = line.rstrip("\n").split("\t")
            if len(fields) != len(header):
                sys.exit(f"{path}:{number}: expected {len(header)} columns")
            popups = fields[6] if len(fields) > 6 else "-"
            frames.append({
                "frame": int(fields[0]),
                "start": float(fields[1]),
                "ms": float(fields[2]),
                "cpu": float(fields[3]),
                "rss": float(fields[4]),
                "scene": fields[5],
                "popups": [] if popups == "-" else popups.split(","),
            })
    return frames


def scene_change_near(frames, index):
    """The change at or shortly before frames[index], as "A -> B", or an empty string."""
    for back in range(0, NEAR_FRAMES + 1):
        at = index - back
        if at <= 0:
            break
        before, after = frames[at - 1]["scene"], frames[at]["scene"]
        if before != after:
            where = "" if back == 0 else f" ({back} frame{'s' if back > 1 else ''} before)"
            return f"{before} -> {after}{where}"
    if index == 0:
        return f"start -> {frames[0]['scene']}"
    return ""


def first_frame_of(frames, scene):
    for index, frame in enumerate(frames):
        if frame["scene"] == scene:
            return index
    return None


def describe(frames, index):
    frame = frames[index]
    change = scene_change_near(frames, index)
    return (f"  frame {frame['frame']:6d} at {frame['start'] / 1000:8.2f} s  {frame['ms']:8.1f} ms "
            f"(CPU {frame['cpu']:7.1f} ms)  {frame['scene']}"
            + (f" under {frame['popups'][-1]}" if frame["popups"] else "") + (f"  [{change}]" if change else ""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("log")
    parser.add_argument("--worst", type=int, default=10, help="how many of the slowest frames to list")
    parser.add_argument("--over", type=float, default=50.0, help="milliseconds a frame may take")
    parser.add_argument("--from", dest="start_scene", default="MenuScene",
                        help="the scene whose first frame starts the stall count")
    parser.add_argument("--by", choices=["wall", "cpu"], default="wall",
                        help="rank and count frames by wall-clock time or by the main thread's CPU time")
    arguments = parser.parse_args()
    measure = "ms" if arguments.by == "wall" else "cpu"

    frames = read_log(arguments.log)
    if not frames:
        sys.exit(f"{arguments.log}: no frames")
    print(f"{len(frames)} frames, {frames[-1]['start'] / 1000:.2f} s from the process start to the last; "
          f"median frame {sorted(f['ms'] for f in frames)[len(frames) // 2]:.1f} ms; "
          f"peak resident {max(f['rss'] for f in frames):.0f} MB")

    first = first_frame_of(frames, arguments.start_scene)
    if first is None:
        print(f"no frame of {arguments.start_scene}")
    else:
        frame = frames[first]
        print(f"first {arguments.start_scene} frame: {frame['frame']}, {frame['start'] / 1000:.2f} s after the "
              f"process started, {frame['rss']:.0f} MB resident")

    print(f"worst {min(arguments.worst, len(frames))} frames ({arguments.by}):")
    for index in sorted(range(len(frames)), key=lambda i: -frames[i][measure])[:arguments.worst]:
        print(describe(frames, index))

    if first is not None:
        slow = [i for i in range(first, len(frames)) if frames[i][measure] > arguments.over]
        print(f"{len(slow)} frames over {arguments.over:g} ms ({arguments.by}) from the first "
              f"{arguments.start_scene} frame on"
              + (":" if slow else ""))
        for index in slow:
            print(describe(frames, index))


if __name__ == "__main__":
    # Piped into head, the report simply stops.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    main()

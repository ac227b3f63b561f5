#!/usr/bin/env python3
"""The soak tool end to end on a stand-in game: what a fixed seed must reach, the end of a timed
soak, and what a failure says.

    tests/tools/soak_tool_test.py --check build-test/tools/soak/tilvan_soak_check

The stand-in takes the game's command line, draws the frames the soak asks (none in the
background), names in its frame-time log the scenes and pop-ups of FAKE_ROAD spread over the run,
notes the frames it was asked in FAKE_NOTES and sleeps FAKE_SLEEP seconds before it ends.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

SOAK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "soak", "soak.py")

FAKE_GAME = r'''#!/usr/bin/env python3
import os, sys, time
args = sys.argv[1:]
def value(name):
    return args[args.index(name) + 1]
frames = int(value("--frames"))
with open(os.environ["FAKE_NOTES"], "a") as notes:
    notes.write(f"{frames}\n")
background, lost = set(), None
with open(value("--script")) as script:
    for line in script:
        frame, command = line[1:].split(" ", 1)
        if command.startswith("focus-lost"):
            lost = int(frame)
        elif command.startswith("focus-gained") and lost is not None:
            background.update(range(lost, int(frame)))
            lost = None
if lost is not None:
    background.update(range(lost, frames))
drawn = frames - len(background)
road = [entry.split("|") for entry in os.environ["FAKE_ROAD"].split(";")]
with open(value("--frame-times"), "w") as log:
    log.write("frame\tstart_ms\tframe_ms\tcpu_ms\trss_mb\tscene\tpopups\n")
    for number in range(1, drawn + 1):
        scene, popups = road[(number - 1) * len(road) // drawn]
        log.write(f"{number}\t0\t1\t1\t10\t{scene}\t{popups}\n")
time.sleep(float(os.environ.get("FAKE_SLEEP", "0")))
'''

# Seed 3 starts the game for the first time: its data folder starts empty.
SEED = ["--seeds", "3", "--frames", "600"]
TIMED = ["--seconds", "5", "--first-seed", "3", "--frames", "8000"]

CASES = [
    {"what": "a seed that reaches what it is kept for",
     "args": SEED + ["--expect", "TrackSelectPopUp,TempoModeSelectPopUp"],
     "road": "MenuScene|MenuPopUp;VentureSelectScene|MenuPopUp,TrackSelectPopUp,TempoModeSelectPopUp",
     "status": 0, "says": ["seed 3 (first, ", ": ok"]},
    {"what": "a seed whose road moved",
     "args": SEED + ["--expect", "TutorialSceneP,TrackSelectPopUp,TempoModeSelectPopUp"],
     "road": "TutorialSceneP|-;TutorialSceneP|MainMenuPopUp,OptionsSelectPopUp",
     "status": 1,
     "says": ["FAILED", "seed 3's road moved: its run no longer reaches TrackSelectPopUp, TempoModeSelectPopUp "
              "(it visited TutorialSceneP, MainMenuPopUp, OptionsSelectPopUp",
              "replay: ", "--seeds 3 --frames 600"],
     "never": ["game alone"]},
    # The first run of a timed soak plays what fits in the time at the first estimate; the runs
    # after it what fits at the pace measured, never fewer than the floor.
    {"what": "a timed soak's first run at the first estimate",
     "args": TIMED + ["--first-pace", "0.006", "--stop-grace", "60"],
     "road": "IntroScene|-", "sleep": "0.3", "status": 0,
     "says": ["failed"], "never": ["FAILED", "stopped"],
     "asked": lambda asked: 600 <= asked[0] <= 833 and all(600 <= frames <= 8000 for frames in asked)},
    {"what": "a timed soak too short for a run",
     "args": TIMED + ["--first-pace", "0.01"],
     "road": "IntroScene|-", "status": 0, "says": ["0 runs, 0 frames drawn"],
     "asked": lambda asked: asked == []},
    {"what": "a run still going at the deadline",
     "args": TIMED + ["--first-pace", "0.0001", "--stop-grace", "0"],
     "road": "IntroScene|-", "sleep": "600", "status": 0,
     "says": ["seed 3 (first, ", "8000 frames asked): stopped at the deadline, not checked and not counted",
              "0 runs, 0 frames drawn", "0 failed", "1 stopped at the deadline, not counted (seeds 3)"],
     "never": ["FAILED", "problem"]},
]


def run_case(case, check, folder):
    fake = os.path.join(folder, "tilvan")
    with open(fake, "w", encoding="utf-8") as out:
        out.write(FAKE_GAME)
    os.chmod(fake, 0o755)
    notes = os.path.join(folder, "asked.txt")
    open(notes, "w", encoding="utf-8").close()
    env = dict(os.environ, FAKE_ROAD=case["road"], FAKE_SLEEP=case.get("sleep", "0"), FAKE_NOTES=notes)
    done = subprocess.run([sys.executable, SOAK, "--game", fake, "--check", check, *case["args"]],
                          env=env, capture_output=True, text=True, timeout=300)
    output = done.stdout + done.stderr
    problems = []
    if done.returncode != case["status"]:
        problems.append(f"exit status {done.returncode}, not {case['status']}")
    problems += [f"does not say: {text}" for text in case["says"] if text not in output]
    problems += [f"says: {text}" for text in case.get("never", []) if text in output]
    with open(notes, encoding="utf-8") as asked:
        frames = [int(line) for line in asked]
    if "asked" in case and not case["asked"](frames):
        problems.append(f"frames asked of the game: {frames}")
    return problems, output


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", required=True, help="the built tilvan_soak_check")
    options = parser.parse_args()
    failures = 0
    for case in CASES:
        folder = tempfile.mkdtemp(prefix="soak-tool-test-")
        try:
            problems, output = run_case(case, os.path.abspath(options.check), folder)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        print(f"{'ok' if not problems else 'FAILED'}: {case['what']}")
        if problems:
            failures += 1
            print("\n".join("  " + problem for problem in problems))
            print("  output:\n" + "\n".join("    " + line for line in output.splitlines()))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

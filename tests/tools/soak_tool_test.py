#!/usr/bin/env python3
"""The soak tool end to end on a stand-in game: what a fixed seed must reach, the end of a timed
soak, a hang, and every check of a run, each with what its failure says; and that a returning
player's tour fits the run it is written for.

    tests/tools/soak_tool_test.py --check build-test/tools/soak/tilvan_soak_check

The stand-in takes the game's command line, draws the frames the soak asks (none in the
background), FAKE_SHORT fewer, FAKE_PACE seconds apart, and names in its frame-time log the scenes
and pop-ups of FAKE_ROAD spread over the run. It notes the frames it was asked in FAKE_NOTES;
after FAKE_HANG_AFTER frames it stops drawing and sleeps. It leaves in the data folder what
FAKE_LEAVE names (a file name, "=", its text or "sql:" and the statements that make it), prints FAKE_SAY and ends with FAKE_STATUS after sleeping FAKE_SLEEP seconds;
the first time it is started FAKE_FIRST_SAY, FAKE_FIRST_STATUS and FAKE_FIRST_PACE stand for
those, when given.
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

SOAK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "soak", "soak.py")

FAKE_GAME = r'''#!/usr/bin/env python3
import os, sqlite3, sys, time
args = sys.argv[1:]
def value(name):
    return args[args.index(name) + 1]
frames = int(value("--frames"))
with open(os.environ["FAKE_NOTES"]) as notes:
    first = not notes.read()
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
def told(name, default):
    return os.environ.get("FAKE_FIRST_" + name, os.environ.get("FAKE_" + name, default)) if first \
        else os.environ.get("FAKE_" + name, default)
pace = float(told("PACE", "0"))
hang_after = int(os.environ.get("FAKE_HANG_AFTER", "-1"))
with open(value("--frame-times"), "w") as log:
    log.write("frame\tstart_ms\tframe_ms\tcpu_ms\trss_mb\tscene\tpopups\n")
    for number in range(1, drawn - int(os.environ.get("FAKE_SHORT", "0")) + 1):
        if number == hang_after:
            log.flush()
            time.sleep(600)
        scene, popups = road[(number - 1) * len(road) // drawn]
        log.write(f"{number}\t0\t1\t1\t10\t{scene}\t{popups}\n")
        if pace:
            log.flush()
            time.sleep(pace)
data = value("--data-dir")
if os.environ.get("FAKE_LEAVE"):
    name, content = os.environ["FAKE_LEAVE"].split("=", 1)
    path = os.path.join(data, name)
    if content.startswith("sql:"):
        with sqlite3.connect(path) as db:
            db.executescript(content[4:])
    else:
        with open(path, "w") as out:
            out.write(content)
print(told("SAY", ""), file=sys.stderr)
time.sleep(float(os.environ.get("FAKE_SLEEP", "0")))
sys.exit(int(told("STATUS", "0")))
'''

# The scores' database as the game makes it.
SCORES = ("sql:CREATE TABLE scores (leaderboard TEXT NOT NULL, player TEXT NOT NULL, value INTEGER NOT NULL, "
          "time INTEGER NOT NULL); CREATE TABLE achievements (identifier TEXT PRIMARY KEY, percent REAL NOT NULL, "
          "time INTEGER NOT NULL); INSERT INTO scores VALUES ('classic', 'me', 12, 1);")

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
              "replay: ", "--seeds 3 --frames 600 --player first --expect TutorialSceneP,TrackSelectPopUp,"
              "TempoModeSelectPopUp --keep DIR"],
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
    {"what": "a run still drawing at the deadline",
     "args": TIMED + ["--first-pace", "0.0001", "--stop-grace", "0"],
     "road": "IntroScene|-", "env": {"FAKE_PACE": "0.05"}, "status": 0,
     "says": ["seed 3 (first, ", "8000 frames asked): stopped at the deadline, not checked and not counted",
              "0 runs, 0 frames drawn", "0 failed", "1 stopped at the deadline, not counted (seeds 3)"],
     "never": ["FAILED", "problem"]},
    # A hang is a failure, before the deadline or after it: the run draws nothing more from its
    # 50th frame, the soak's stop comes at 5 s, the hang is called at 8.
    {"what": "a run that hangs across the deadline",
     "args": TIMED + ["--first-pace", "0.0001", "--stop-grace", "0", "--hang-seconds", "8"],
     "road": "IntroScene|-;TutorialSceneP|-", "env": {"FAKE_HANG_AFTER": "50"}, "status": 1,
     "says": ["seed 3 (first, ", "FAILED", "problem: hung: no new frame for", "(after frame 49)",
              "scenes: IntroScene", "replay: ", "--seeds 3 --frames 8000", "1 failed (seeds 3)"],
     "never": ["stopped"]},
    {"what": "a good scores' database",
     "args": SEED, "road": "IntroScene|-", "env": {"FAKE_LEAVE": "gamecenter.sqlite=" + SCORES}, "status": 0,
     "says": [": ok"], "never": ["FAILED"]},
]

# What a soak with --require never visited fails it only when a run whose player reaches it had the
# frames for its whole tour; a soak too short for one says so in its verdict, and passes.
SCENES = "IntroScene|-;KelvorSplashScene|-;TutorialSceneP|-;VentureSelectScene|-;TimeAttackGameScene|-;"
POPUPS = ("MenuScene|MainMenuPopUp,OptionsSelectPopUp,LanguageSelectPopUp,SaveSlotSelectPopUp,CreditsPopUp,"
          "SkinSelectPopUp,RankSelectPopUp,TrackSelectPopUp,TempoModeSelectPopUp,GameOverPopUp2,"
          "RankUpProgressPopUp,RankUpSequencePopUp")
WHOLE_LIST = SCENES + "ClassicGameScene|-;ClassicGameScene(casual)|-;" + POPUPS
BUT_CASUAL = SCENES + "ClassicGameScene|-;" + POPUPS
CASES += [
    {"what": "a soak too short for the tour",
     "args": TIMED + ["--first-pace", "0.006", "--require"], "road": "IntroScene|-;MenuScene|MainMenuPopUp",
     "env": {"FAKE_PACE": "0.003"},
     "status": 0,
     "says": ["never visited: ", "verdict: passed: ", "none failed; never visited ",
              "which no run had the frames to reach by its tour", "give SECONDS at least that"],
     "never": ["FAILED"]},
    {"what": "a returning player's whole tour that misses casual",
     "args": ["--seeds", "4", "--frames", "8000", "--player", "returning", "--require"], "road": BUT_CASUAL,
     "status": 1, "says": ["seed 4 (returning, ", ": ok", "never visited: casual",
                           "verdict: FAILED: never visited casual, though 1 of 1 runs had the frames to walk a "
                           "whole tour that reaches it"]},
    {"what": "a returning player's whole tour that visits everything",
     "args": ["--seeds", "4", "--frames", "8000", "--player", "returning", "--require"], "road": WHOLE_LIST,
     "status": 0, "says": ["never visited: nothing", "verdict: passed: 1 runs, none failed, everything on the list "
                           "visited"]},
    # Casual is out of a first start's reach: its whole tour judges only what it can reach.
    {"what": "a first start's whole tour, which cannot reach casual",
     "args": ["--seeds", "3", "--frames", "8000", "--require"], "road": BUT_CASUAL, "status": 0,
     "says": ["seed 3 (first, ", "verdict: passed: 1 runs, none failed; never visited casual"]},
    # A run that would play for a minute is stopped well before its end: the soak's grace after
    # its 5 seconds is 10, not the minute and a half long soaks get.
    {"what": "a short soak's run still drawing past the default grace",
     "args": TIMED + ["--first-pace", "0.0001"], "road": "IntroScene|-", "env": {"FAKE_PACE": "0.0075"},
     "status": 0, "says": ["stopped at the deadline, not checked and not counted",
                           "verdict: nothing checked: no run ended within the time"],
     "never": ["FAILED"]},
]

# The leak checker's runtime failing at exit on a loaded machine says nothing of the game: the run
# is played once more. A second failure, or a leak found beside it, fails the run.
LEAK_CHECKER_FAILED = ("Tracer caught signal 11: addr=0x0 pc=0x55d0 sp=0x7f10\n==8==LeakSanitizer has encountered "
                       "a fatal error.\n==8==HINT: For debugging purposes you can add 'detect_leaks=0' to "
                       "ASAN_OPTIONS\n==8==HINT: LeakSanitizer does not work under ptrace (strace, gdb, etc)")
LEAK = "==8==ERROR: LeakSanitizer: detected memory leaks\n\nDirect leak of 64 byte(s) in 1 object(s)"
CASES += [
    {"what": "a leak checker that failed once in its own runtime",
     "args": SEED, "road": "IntroScene|-", "env": {"FAKE_FIRST_SAY": LEAK_CHECKER_FAILED, "FAKE_FIRST_STATUS": "1"},
     "status": 0, "says": ["seed 3: the leak checker failed in its own runtime, not on a leak; playing the seed again",
                           "seed 3 (first, 390x844, 559 frames drawn): ok", "0 failed",
                           "played twice: the first try's only finding was the leak checker",
                           "1 played twice, the first try's only finding the leak checker failing in its own "
                           "runtime (seeds 3)"],
     "never": ["FAILED"], "asked": lambda asked: asked == [600, 600]},
    {"what": "a leak checker that fails in its own runtime every time",
     "args": SEED, "road": "IntroScene|-", "env": {"FAKE_SAY": LEAK_CHECKER_FAILED, "FAKE_STATUS": "1"},
     "status": 1, "says": ["playing the seed again", "FAILED", "problem: sanitizer report:",
                           "LeakSanitizer has encountered a fatal error", "1 failed (seeds 3)"],
     "asked": lambda asked: asked == [600, 600]},
    {"what": "a leak found beside the leak checker's own failure",
     "args": SEED, "road": "IntroScene|-", "env": {"FAKE_SAY": LEAK + "\n" + LEAK_CHECKER_FAILED, "FAKE_STATUS": "1"},
     "status": 1, "says": ["FAILED", "detected memory leaks", "1 failed (seeds 3)"],
     "never": ["playing the seed again"], "asked": lambda asked: asked == [600]},
    # A second try the deadline stops tells nothing: the first try's failure stands.
    {"what": "a leak checker's failure whose second try the deadline stopped",
     "args": TIMED + ["--first-pace", "0.001", "--stop-grace", "0"], "road": "IntroScene|-",
     "env": {"FAKE_FIRST_SAY": LEAK_CHECKER_FAILED, "FAKE_FIRST_STATUS": "1", "FAKE_FIRST_PACE": "0",
             "FAKE_PACE": "0.05"},
     "status": 1, "says": ["playing the seed again", "FAILED", "LeakSanitizer has encountered a fatal error",
                           "the deadline stopped the second try", "1 failed (seeds 3)"],
     "never": ["not checked and not counted"]},
]

# Every check of a run fails it, and the failure names the seed, what the run visited and how to
# replay it.
RUN_CHECKS = [
    ("an exit status", {"FAKE_STATUS": "3", "FAKE_SAY": "going down"}, ["problem: exit status 3:", "going down"]),
    ("a sanitizer report", {"FAKE_SAY": "==7==ERROR: AddressSanitizer: heap-use-after-free on address"},
     ["problem: sanitizer report:", "heap-use-after-free"]),
    ("a damaged settings file", {"FAKE_LEAVE": "settings.json={\"sound\": tr"},
     ["problem: saved files:", "settings.json: does not read as a JSON object"]),
    ("a slot whose signature does not hold", {"FAKE_LEAVE": "slot0_save.json={\"tutorialComplete\": true}"},
     ["problem: saved files:", "slot0_save.json: its signature does not hold"]),
    ("a scores' database that is not one", {"FAKE_LEAVE": "gamecenter.sqlite=" + "scores " * 1000},
     ["problem: saved files:", "gamecenter.sqlite: not a database that passes its integrity check"]),
    ("a scores' database without its tables",
     {"FAKE_LEAVE": "gamecenter.sqlite=sql:CREATE TABLE scores (leaderboard TEXT, value INTEGER);"},
     ["problem: saved files:", "gamecenter.sqlite: SELECT leaderboard, player, value, time FROM scores fails",
      "gamecenter.sqlite: SELECT identifier, percent, time FROM achievements fails"]),
    ("a short frame-time log", {"FAKE_SHORT": "10"}, ["problem: frame-time log: 549 frames drawn where 559 were asked in the foreground"]),
    ("a hang", {"FAKE_HANG_AFTER": "300"}, ["problem: hung: no new frame for", "(after frame 299)"]),
]
for what, env, says in RUN_CHECKS:
    CASES.append({"what": "a run failed by " + what, "args": SEED + ["--hang-seconds", "4"],
                  "road": "IntroScene|-;TutorialSceneP|MainMenuPopUp", "env": env, "status": 1,
                  "says": says + ["seed 3 (first, ", "FAILED", "scenes: IntroScene, TutorialSceneP",
                                  "pop-ups: MainMenuPopUp", "replay: ", "--seeds 3 --frames 600 --player first",
                                  "1 failed (seeds 3)"]})


def run_case(case, check, folder):
    fake = os.path.join(folder, "tilvan")
    with open(fake, "w", encoding="utf-8") as out:
        out.write(FAKE_GAME)
    os.chmod(fake, 0o755)
    notes = os.path.join(folder, "asked.txt")
    open(notes, "w", encoding="utf-8").close()
    env = dict(os.environ, FAKE_ROAD=case["road"], FAKE_SLEEP=case.get("sleep", "0"), FAKE_NOTES=notes,
               **case.get("env", {}))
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


def run_case_in_folder(case, check):
    folder = tempfile.mkdtemp(prefix="soak-tool-test-")
    try:
        return run_case(case, check, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def tour_problems():
    """A returning player's run of 8,000 frames walks its whole tour: every leg, the last ending in
    the tutorial, is over before the run is, whatever the seed's spells and road."""
    sys.path.insert(0, os.path.dirname(SOAK))
    sys.dont_write_bytecode = True  # nothing written into the source tree
    import soak
    problems = []
    for seed in range(1797900000, 1797900300):
        script = soak.write_script(seed, 8000, soak.pick_size(seed), "returning")
        legs = script.legs[:len(soak.TOURS["returning"][0])]
        late = [f"{name} at {frame}" for name, frame in legs if frame > script.frames]
        if late:
            problems.append(f"seed {seed}: its tour ends after the run: {', '.join(late)}")
    return problems


def wandering_problems():
    """A wandering returning player's long run plays at random from the menu before its tour, with
    the kinds of input a touring player's tour leaves out, which the touring player's first leg,
    begun at once, does not play."""
    import soak
    problems = []
    for seed in range(1797900000, 1797900030):
        size = soak.pick_size(seed)
        wandering = soak.write_script(seed, 8000, size, soak.WANDERING)
        touring = soak.write_script(seed, 8000, size, "returning")
        first_leg = wandering.legs[0][1] if wandering.legs else None
        before = {kind for frame, kind in wandering.random if first_leg is None or frame < first_leg}
        if first_leg is None or first_leg < soak.FIRST_ERRAND:
            problems.append(f"seed {seed}: the wanderer's first errand ends at {first_leg}")
        if not before & {"tap", "pad", "menu_walk", "key"}:
            problems.append(f"seed {seed}: before its tour the wanderer played only {sorted(before)}")
        toured = {kind for frame, kind in touring.random if frame < touring.legs[0][1]}
        if toured & {"tap", "pad"}:
            problems.append(f"seed {seed}: the touring player played {sorted(toured)} before its first leg ended")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", required=True, help="the built tilvan_soak_check")
    options = parser.parse_args()
    failures = 0
    for what, problems in (("a returning player's tour within a run of 8,000 frames", tour_problems()),
                           ("a wandering player's random play before its tour", wandering_problems())):
        print(f"{'ok' if not problems else 'FAILED'}: {what}")
        if problems:
            failures += 1
            print("\n".join("  " + problem for problem in problems[:10]))
    # Most of a case is spent waiting on the stand-in's pace, a deadline or a hang, so a few run at
    # once; each has its own folder. Few enough that a loaded machine's slowness cannot pass for a
    # hang.
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda case: run_case_in_folder(case, os.path.abspath(options.check)), CASES))
    for case, (problems, output) in zip(CASES, results):
        print(f"{'ok' if not problems else 'FAILED'}: {case['what']}")
        if problems:
            failures += 1
            print("\n".join("  " + problem for problem in problems))
            print("  output:\n" + "\n".join("    " + line for line in output.splitlines()))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

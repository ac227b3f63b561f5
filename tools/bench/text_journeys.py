#!/usr/bin/env python3
"""Plays the journeys where text appears, headless, in English, Japanese and Arabic, and prints the
slowest frames of each by the main thread's CPU time, beside a second build's (the tree before).

    tools/bench/text_journeys.py BUILD [--before BUILD] [--runs 3] [--languages en,ja,ar]
                                 [--only NAME] [--worst 3] [--logs DIR]

BUILD holds the game and the soak's checker, built with
`cmake --build BUILD --target tilvan tilvan_soak_check` (an optimised build: -DCMAKE_BUILD_TYPE=Release).
Each journey is played --runs times in each language by each build, one process a run, the builds
taking turns so that a machine's changing load falls on both alike. A run is a returning player at
390 x 844, scale 1, --seed 7, in a fresh data folder, cloud store and settings folder, the language
chosen by LANGUAGE as a desktop's would be. The frames counted are those after the first menu frame;
for each journey the table gives the median over the runs of the slowest, second and third slowest
of them, and the slowest frame of the first run with the scene change it falls on. Figures are CPU
milliseconds of the main thread (the frame-time log's cpu_ms), which leave out the time the thread
waited for a core on a loaded machine. A run that misses its way (a tap that opens nothing) ends
the benchmark with the log that shows it.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.dirname(HERE)
sys.path.insert(0, TOOLS)
import frame_times  # noqa: E402  (tools/frame_times.py reads the logs)

with open(os.path.join(TOOLS, "frame_times_journey.json"), encoding="utf-8") as player_file:
    RETURNING = json.load(player_file)
# The soak's returning player, whose saved classic run is one match away from its rank's last
# level: the menu opens on the classic card and its play button carries the run on.
with open(os.path.join(TOOLS, "soak", "players", "returning.json"), encoding="utf-8") as player_file:
    ABOUT_TO_RANK_UP = json.load(player_file)


class Journey:
    """A player's files, the input script, the scene or pop-up that shows the journey went its way,
    and what it does."""

    def __init__(self, name, player, script, reaches, about):
        self.name = name
        self.player = player
        self.script = script
        self.reaches = reaches
        self.about = about


def swipe(frame, x0, x1, y):
    """A finger drawn across the screen in four steps over eight frames."""
    xs = [x0 + (x1 - x0) * step // 3 for step in range(4)]
    return (f"@{frame} down {xs[0]} {y}\n" + "".join(f"@{frame + 2 * i} move {x} {y}\n" for i, x in enumerate(xs[1:], 1))
            + f"@{frame + 8} up {xs[-1]} {y}\n")


def press(frame):
    """The Return key, which presses the focused button: pop-ups of more words in one language
    than in another have their buttons lower down."""
    return f"@{frame} keyboard Return down\n@{frame + 2} keyboard Return up\n"


# Taps in window points at 390 x 844. The tap at frame 2 skips the intro film; the menu's first
# frame is 191. Every journey ends with quit, some frames after its last step has settled.
SKIP_FILM = "@2 tap 195 422\n"
# The main menu's panel (the corner button), its settings, and their language list.
TO_LANGUAGES = "@240 tap 66 790\n@300 tap 195 465\n@360 tap 195 533\n"
JOURNEYS = [
    Journey("menu-pages", RETURNING,
            SKIP_FILM + swipe(240, 60, 340, 550) + swipe(320, 60, 340, 550) + swipe(400, 330, 60, 550)
            + swipe(480, 330, 60, 550) + "@560 tap 195 695\n" + press(660) + press(820) + "@960 quit\n",
            "RankInfoPopUp",
            "the mode cards turned one way and back, then the casual card's pages: its information, "
            "the rank chooser and the rank's information"),
    Journey("settings", RETURNING, SKIP_FILM + TO_LANGUAGES + "@480 quit\n", "LanguageSelectPopUp",
            "the main menu's panel, the settings, the language list"),
    Journey("language", RETURNING,
            SKIP_FILM + TO_LANGUAGES + swipe(420, 340, 60, 600) + "@500 tap 195 497\n@640 quit\n", "LanguageSelectPopUp",
            "the language list turned to the next language, chosen: the menu comes back in it"),
    Journey("tutorial", RETURNING, SKIP_FILM + "@240 tap 66 790\n@300 tap 195 397\n@500 tap 195 422\n@700 quit\n",
            "TutorialSceneP", "the tutorial from the main menu's panel, its first words and its first tap"),
    Journey("rank-up", ABOUT_TO_RANK_UP,
            SKIP_FILM + "@240 tap 195 695\n" + swipe(420, 66, 152, 695)
            + press(1400) + press(1520) + press(1640) + press(1760) + "@1900 quit\n", "RankUpProgressPopUp",
            "the saved classic run carried on, the bottom row slid to a match that ends the rank, the "
            "celebration, the progress card and the rank-up pages through their Next buttons"),
]


def run_game(build, journey, language, scratch, log):
    data = os.path.join(scratch, "data")
    player = os.path.join(scratch, "player.json")
    script = os.path.join(scratch, "script.txt")
    with open(player, "w", encoding="utf-8") as out:
        json.dump(journey.player, out)
    with open(script, "w", encoding="utf-8") as out:
        out.write(journey.script)
    subprocess.run([os.path.join(build, "tools", "soak", "tilvan_soak_check"), "seed", data, player], check=True)
    environment = dict(os.environ, LANGUAGE=language, LANG="C.UTF-8", LC_ALL="", LC_MESSAGES="",
                       XDG_CONFIG_HOME=os.path.join(scratch, "config"), XDG_DATA_HOME=os.path.join(scratch, "share"),
                       SDL_AUDIODRIVER="dummy")
    subprocess.run([os.path.join(build, "game", "tilvan"), "--headless", "--size", "390x844", "--scale", "1",
                    "--seed", "7", "--data-dir", data, "--cloud-store", os.path.join(scratch, "cloud.sqlite"),
                    "--script", script, "--frame-times", log],
                   env=environment, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def slowest(log, journey, worst):
    """The CPU times of the slowest frames after the first menu frame, slowest first, and a
    description of the slowest."""
    frames = frame_times.read_log(log)
    if not any(journey.reaches in [frame["scene"]] + frame["popups"] for frame in frames):
        sys.exit(f"{log}: {journey.name} never reached {journey.reaches}: the journey lost its way")
    first = frame_times.first_frame_of(frames, "MenuScene")
    counted = sorted(range(first + 1, len(frames)), key=lambda i: -frames[i]["cpu"])
    return [frames[i]["cpu"] for i in counted[:worst]], frame_times.describe(frames, counted[0]).strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build")
    parser.add_argument("--before", help="a build of the tree before, played in turn with BUILD")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--languages", default="en,ja,ar")
    parser.add_argument("--only", default="", help="play only the journeys whose name holds this")
    parser.add_argument("--worst", type=int, default=3, help="how many of the slowest frames to give")
    parser.add_argument("--logs", help="keep the frame-time logs in this folder")
    arguments = parser.parse_args()
    builds = [("before", arguments.before)] if arguments.before else []
    builds.append(("this", arguments.build))
    languages = arguments.languages.split(",")

    results = {}
    with tempfile.TemporaryDirectory(prefix="text-journeys-") as scratch_root:
        logs = arguments.logs or scratch_root
        os.makedirs(logs, exist_ok=True)
        for journey in JOURNEYS:
            if arguments.only not in journey.name:
                continue
            for language in languages:
                for run in range(arguments.runs):
                    for label, build in builds:
                        scratch = tempfile.mkdtemp(dir=scratch_root)
                        log = os.path.join(logs, f"{journey.name}-{language}-{label}-{run + 1}.tsv")
                        run_game(build, journey, language, scratch, log)
                        results.setdefault((journey.name, language, label), []).append(
                            slowest(log, journey, arguments.worst))
                        print(".", end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)

    columns = " ".join(f"{n + 1:>7}" for n in range(arguments.worst))
    print(f"{'journey':<14} {'lang':<4} {'build':<6} {columns}   the slowest frame of the first run")
    for journey in JOURNEYS:
        if arguments.only not in journey.name:
            continue
        for language in languages:
            for label, _ in builds:
                runs = results[(journey.name, language, label)]
                medians = [statistics.median(run[0][n] for run in runs if len(run[0]) > n)
                           for n in range(min(len(run[0]) for run in runs))]
                figures = " ".join(f"{value:7.1f}" for value in medians)
                print(f"{journey.name:<14} {language:<4} {label:<6} {figures}   {runs[0][1]}")


if __name__ == "__main__":
    main()

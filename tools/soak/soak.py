#!/usr/bin/env python3
"""The whole-game soak: seeded random play through every scene, each run checked.

    tools/soak/soak.py --game build-test/game/tilvan --check build-test/tools/soak/tilvan_soak_check
                       [--seeds 1,2,3 | --seconds N] [--frames N] [--jobs N] [--player NAME] [--keep DIR]
                       [--expect NAME,...]

For each seed it writes a random input script (taps, drags along the board's rows and columns
and anywhere else, pad buttons and keyboard keys with directions held until they repeat, back
and menu keys, focus lost and regained, window resizes between phone, tablet and landscape
sizes; in a run of more than 2,400 frames, errands that walk a tour through every scene and
pop-up the player can reach, with spells of random input at its stops: a returning player's
first, a first start's and a wandering returning player's from frame 2,400), runs the game headless on
a fresh data folder and cloud store with that seed, and checks the run: exit status 0, no
sanitizer report, every file the game left reads and its slots verify (the checker reads them
with the game's own code), the frame-time log has a line for every frame drawn, and no chooser
is twice on one pop-up stack; a game whose frame-time log stops growing for --hang-seconds has
hung, and fails. Each run prints the scenes and pop-ups it visited and its random inputs by kind
and by where they landed; a failure prints its seed, what it visited and the command that
replays it. The seed picks the player too: a first start, or a returning player
(tools/soak/players/) whose save opens every mode and whose classic run is close to a rank-up,
touring first or wandering.

--expect names what every run must reach, as the frame-time log names it: a fixed seed is kept for
its road, and a run that no longer takes it fails, saying so.

With --seconds it goes on with new seeds until the time is up, then reports the frames played,
everything visited and the failures. A run started late gets the frames it can play by then; one
still drawing well after it is stopped, reported as stopped and not counted (one that hangs
fails, deadline or not); a run still going a tenth of --seconds after it (at least 10 s, at most
90) is stopped. The exit status is 1 when a run failed, or when --require was given and a scene
or pop-up of the game's list was never visited though a run whose player reaches it had the frames
to walk its whole tour. The last line, the verdict, says which; a soak too short for a tour says
so there, and what it would take.
"""
import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
PLAYERS_DIR = os.path.join(HERE, "players")

# The players a seed may start as: a first start has an empty data folder; the others are
# written by the checker from their description in players/ (slot files signed as the game does).
# A seed picks one by its remainder, so a name listed twice is twice as likely.
PLAYERS = ["first", "returning", "returning"]
# A returning player's tour takes nearly all of a long run, so its random play lands almost only
# where the tour stops. One returning player in three wanders instead: random play from the menu
# on, with the tour's errands from frame 2,400, as a first start's. It is the returning player's
# save; runs too short for a tour play the same either way.
WANDERING = "wandering"
WANDERING_SHARE = 1 / 3
PLAYER_FILES = {"returning": "returning", WANDERING: "returning"}

# Window sizes in points: (width, height, device). A run starts in a portrait one (the game
# opens in its stored orientation, portrait at first) and resizes between all of them.
SIZES = [
    (390, 844, "phone"),
    (375, 667, "phone"),
    (768, 1024, "tablet"),
    (844, 390, "phone"),
    (1024, 768, "tablet"),
]
START_SIZES = SIZES[:3]

# What a player can reach, as the frame-time log names it: scenes (the scene column) and
# pop-ups (the pop-up column), with the name the report gives each.
REACHABLE_SCENES = [
    ("IntroScene", "intro"),
    ("KelvorSplashScene", "splash"),
    ("TutorialSceneP", "tutorial"),
    ("MenuScene", "menu"),
    ("VentureSelectScene", "mode choosers"),
    ("ClassicGameScene", "classic"),
    ("ClassicGameScene(casual)", "casual"),
    ("TimeAttackGameScene", "tempo"),
]
REACHABLE_POPUPS = [
    ("MainMenuPopUp", "main-menu panel"),
    ("OptionsSelectPopUp", "options"),
    ("LanguageSelectPopUp", "language"),
    ("SaveSlotSelectPopUp", "save slots"),
    ("CreditsPopUp", "credits"),
    ("SkinSelectPopUp", "skins"),
    ("RankSelectPopUp", "casual ranks"),
    ("TrackSelectPopUp", "tempo tracks"),
    ("TempoModeSelectPopUp", "tempo modes"),
    ("GameOverPopUp2", "results"),
    ("RankUpProgressPopUp", "rank progress"),
    ("RankUpSequencePopUp", "rank-up"),
]

# What a first start can reach: its lessons' corner menu has the options and no way home.
FIRST_START_REACHES = {"IntroScene", "KelvorSplashScene", "TutorialSceneP", "OptionsSelectPopUp",
                       "LanguageSelectPopUp", "SaveSlotSelectPopUp", "CreditsPopUp"}

SANITIZER_REPORT = re.compile(r"(Address|Leak|UndefinedBehavior|Memory|Thread)Sanitizer|runtime error:")

# At exit LeakSanitizer stops the process's threads from a tracer of its own. On a loaded machine
# that tracer can itself fail before it has looked at a single block: the runtime then prints
# these lines and nothing of the game. A leak it finds prints a report of its own, so a run
# whose only finding is this failure is played once more.
LEAK_CHECKER_FAILED = re.compile(r"^==\d+==(LeakSanitizer has encountered a fatal error\.?|HINT: .*)$",
                                 re.MULTILINE)


# --- the input script -------------------------------------------------------------------------

class Script:
    """A script being written: its lines, the window size in force and the frames spent in the
    background (focus lost), which draw nothing."""

    def __init__(self, rng, frames, size, finisher=None):
        self.rng = rng
        self.finisher = finisher
        self.frames = frames
        self.size = size
        self.start_size = size
        self.device = size[2]
        self.lines = []
        self.background = []
        # The random inputs, (frame, kind), apart from the tour's own.
        self.random = []
        # The tour's legs as they end: (name, frame).
        self.legs = []
        # Whether the tour left a run whose board goes on by itself (tempo's, on its clock), so
        # that its way home may meet the board deaf to a tap.
        self.live_board = False

    def add(self, frame, command):
        if 1 <= frame < self.frames:
            self.lines.append(f"@{frame} {command}")

    def note(self, frame, kind):
        if 1 <= frame < self.frames:
            self.random.append((frame, kind))

    def point(self, x, y):
        """Window points from the top left, kept inside the window."""
        width, height = self.size[0], self.size[1]
        return f"{min(max(x, 0), width - 1):.0f} {min(max(y, 0), height - 1):.0f}"


def playable_width(width, height):
    """The width the game lays its column out in: the window's, or less on a wide window."""
    return height / 2.1666667 if height / width < 2.1666667 else width


def board_cells(size):
    """The board's cell side and the window point of the centre of its top-left cell, as the
    boards lay themselves out (a 4 x 4 grid low in the playable column)."""
    width, height = size[0], size[1]
    playable = playable_width(width, height)
    unit = playable * 0.25 * 0.025
    cell = (playable - 14 * unit) / 4 - 2 * unit
    left = (width - 2 * unit - 4 * cell) / 2 + unit
    bottom = (playable - 2 * unit - 4 * cell) / 2 + cell + unit
    return cell, left + cell / 2, height - (bottom + 4 * cell) + cell / 2


def below_board(size):
    """The height of the row of buttons below the grid (the corner menu's, the undo), halfway
    between the grid and the window's bottom."""
    cell, _, first_y = board_cells(size)
    grid_bottom = first_y + 3.5 * cell
    return grid_bottom + (size[1] - grid_bottom) / 2


def hot_spots(size):
    """Where buttons tend to be, in window points: the menu's corner button, the mode card and
    its play label, a pop-up panel's rows, the back button at the top, carousel edges, the
    board's corner-menu and undo buttons below the grid. Layouts differ with the window's shape,
    so these are leanings; the pad reaches every button whatever the layout."""
    width, height = size[0], size[1]
    playable = playable_width(width, height)
    unit = playable * 0.25 * 0.025
    cell, first_x, first_y = board_cells(size)
    below = below_board(size)
    spots = [
        (width / 2, 0.08 * height), (0.14 * width, 0.06 * height), (0.86 * width, 0.06 * height),
        (width / 2, 0.65 * height), (width / 2, 0.82 * height), (width / 2 - 0.3 * playable, 0.65 * height),
        (width / 2 + 0.3 * playable, 0.65 * height),
        (first_x - cell / 2 + 0.5 * unit, below), (first_x + 3 * cell, below), (width / 2, below),
    ]
    # The rows of a panel (a menu, a question's two answers): a button's height apart around
    # the middle.
    for row in range(-3, 4):
        spots.append((width / 2, height * 0.53 + row * 0.8 * cell))
    return spots


def tap(script, frame):
    rng = script.rng
    if rng.random() < 0.7:
        x, y = rng.choice(hot_spots(script.size))
        x += rng.uniform(-0.03, 0.03) * script.size[0]
        y += rng.uniform(-0.015, 0.015) * script.size[1]
    else:
        x, y = rng.random() * script.size[0], rng.random() * script.size[1]
    script.add(frame, "tap " + script.point(x, y))
    return frame + 1


def drag(script, frame, start, end, steps):
    script.add(frame, "down " + script.point(*start))
    for step in range(1, steps + 1):
        share = step / steps
        at = (start[0] + (end[0] - start[0]) * share, start[1] + (end[1] - start[1]) * share)
        script.add(frame + 2 * step, "move " + script.point(*at))
    script.add(frame + 2 * steps + 1, "up " + script.point(*end))
    return frame + 2 * steps + 2


def board_tap(script, frame):
    """A tap on the board: it picks a tile, or opens the results over a board that has ended."""
    rng = script.rng
    cell, first_x, first_y = board_cells(script.size)
    x = first_x + rng.uniform(-0.5, 3.5) * cell
    y = first_y + rng.uniform(-0.5, 3.5) * cell
    script.add(frame, "tap " + script.point(x, y))
    return frame + 1


def board_drag(script, frame):
    """A drag along a row or a column of the board, by one to three cells either way."""
    rng = script.rng
    cell, first_x, first_y = board_cells(script.size)
    line, along = rng.randrange(4), rng.randrange(4)
    cells = rng.choice([1, 1, 2, 3]) * rng.choice([-1, 1])
    jitter = rng.uniform(-0.2, 0.2) * cell
    if rng.random() < 0.5:
        start = (first_x + along * cell, first_y + line * cell + jitter)
        end = (start[0] + cells * cell, start[1])
    else:
        start = (first_x + line * cell + jitter, first_y + along * cell)
        end = (start[0], start[1] + cells * cell)
    return drag(script, frame, start, end, rng.randint(2, 6))


def free_drag(script, frame):
    """A drag anywhere: carousel swipes, upward flicks that dismiss a pop-up, scribbles."""
    rng = script.rng
    width, height = script.size[0], script.size[1]
    kind = rng.random()
    x, y = rng.uniform(0.2, 0.8) * width, rng.uniform(0.3, 0.85) * height
    if kind < 0.45:
        end = (x + rng.choice([-1, 1]) * rng.uniform(0.25, 0.6) * width, y)
    elif kind < 0.75:
        end = (x, y - rng.uniform(0.2, 0.5) * height)
    else:
        end = (rng.random() * width, rng.random() * height)
    return drag(script, frame, (x, y), end, rng.randint(1, 8))


PAD_DIRECTIONS = ["up", "down", "left", "right"]
PAD_OTHERS = ["x", "y", "lb", "rb", "lt", "rt", "pause"]


def press(script, frame, button, hold=1):
    script.add(frame, f"pad {button} down")
    script.add(frame + hold, f"pad {button} up")
    return frame + hold + 1


# A direction held this long repeats: the game steps again after some 20 frames, then faster.
HELD_FRAMES = (20, 90)


def direction_hold(rng, held_share=0.3):
    """Most presses of a direction are taps; some are held long enough to repeat."""
    return rng.randint(*HELD_FRAMES) if rng.random() < held_share else 1


def held_direction(script, frame):
    """A direction of the pad held until it repeats: the focus runs along a menu, a carousel
    turns, a board's focus crosses the grid."""
    rng = script.rng
    return press(script, frame, rng.choice(PAD_DIRECTIONS), rng.randint(*HELD_FRAMES))


def pad(script, frame):
    """Focus moves and presses: mostly directions and A, at times B or the other buttons."""
    rng = script.rng
    kind = rng.random()
    if kind < 0.5:
        for _ in range(rng.randint(1, 4)):
            frame = press(script, frame, rng.choice(PAD_DIRECTIONS), direction_hold(rng)) + rng.randint(2, 10)
        return frame
    if kind < 0.8:
        return press(script, frame, "a", rng.randint(1, 4))
    if kind < 0.92:
        return press(script, frame, "b")
    return press(script, frame, rng.choice(PAD_OTHERS))


def pad_move(script, frame):
    """A held A with a direction: the focused tile's line slides on the board."""
    rng = script.rng
    for _ in range(rng.randint(0, 3)):
        frame = press(script, frame, rng.choice(PAD_DIRECTIONS)) + rng.randint(2, 6)
    script.add(frame, "pad a down")
    frame += rng.randint(2, 8)
    # Held, the line goes on sliding as the direction repeats.
    frame = press(script, frame, rng.choice(PAD_DIRECTIONS), direction_hold(rng)) + rng.randint(1, 6)
    script.add(frame, "pad a up")
    return frame + 1


def menu_walk(script, frame):
    """What a player with a controller does in a menu: opens it (or backs out), moves the focus
    a few rows, presses A, and as often answers the question that follows."""
    rng = script.rng
    script.add(frame, "key " + rng.choice(["menu", "menu", "back"]))
    frame += rng.randint(30, 60)
    for _ in range(rng.randint(0, 4)):
        direction = rng.choice(["up", "down", "down", "left", "right"])
        frame = press(script, frame, direction, direction_hold(rng, 0.15)) + rng.randint(4, 12)
    frame = press(script, frame, "a") + rng.randint(30, 70)
    if rng.random() < 0.6:
        for _ in range(rng.randint(0, 2)):
            frame = press(script, frame, rng.choice(PAD_DIRECTIONS)) + rng.randint(4, 12)
        frame = press(script, frame, "a")
    return frame


def key(script, frame):
    script.add(frame, "key " + script.rng.choice(["back", "back", "menu"]))
    return frame + 1


# The keyboard's keys by SDL's names, taken through the window's key mapping: the arrows, the
# keys that press (Return, Space), go back (Escape, Backspace) and open the menu (P, F1).
KEYBOARD_ARROWS = ["Up", "Down", "Left", "Right"]
KEYBOARD_OTHERS = ["Return", "Space", "Escape", "Backspace", "P", "F1"]


def keyboard_press(script, frame, name, hold=1):
    script.add(frame, f"keyboard {name} down")
    script.add(frame + hold, f"keyboard {name} up")
    return frame + hold + 1


def keyboard(script, frame):
    """A player at the keyboard: mostly arrows, some held until they repeat, and the others."""
    rng = script.rng
    if rng.random() < 0.7:
        return keyboard_press(script, frame, rng.choice(KEYBOARD_ARROWS), direction_hold(rng, 0.4))
    return keyboard_press(script, frame, rng.choice(KEYBOARD_OTHERS), rng.randint(1, 4))


def keyboard_arrows(script, frame):
    """Arrows alone, as often held as not: they move a focus and never press it."""
    rng = script.rng
    return keyboard_press(script, frame, rng.choice(KEYBOARD_ARROWS), direction_hold(rng, 0.5))


def focus(script, frame):
    away = script.rng.randint(1, 90)
    script.add(frame, "focus-lost")
    script.add(frame + away, "focus-gained")
    script.background.append((frame, frame + away))
    return frame + away + 1


def resize(script, frame):
    others = [size for size in SIZES if size[:2] != script.size[:2]]
    script.size = script.rng.choice(others)
    script.add(frame, f"resize {script.size[0]}x{script.size[1]}")
    return frame + 1


def upright(script, frame):
    """Up or down by the pad or the arrows, often held: the focus runs along a panel's rows."""
    rng = script.rng
    if rng.random() < 0.5:
        return press(script, frame, rng.choice(["up", "down"]), direction_hold(rng, 0.4))
    return keyboard_press(script, frame, rng.choice(["Up", "Down"]), direction_hold(rng, 0.4))


# Random spells inside the tour, by where the tour stands: only inputs that keep the game where
# it is, so the tour goes on from there. A board takes play (the lines slid, held directions, the
# arrows), a panel moves its focus; everywhere the focus may go and come back. A chooser's
# carousel is left on its card: turned at random it stopped on a track not yet won, whose A
# opens no run, and the rest of the tour went astray (a third of the whole returning runs of a
# 30-minute soak missed a leg); random play turns carousels outside the tour. A resize lays the menu
# out afresh, opening its pages again but closing a notice or a question over them, so the window
# changes its size only over a board or the bare menu, where the tour knows what a resize leaves,
# and is put back to the tour's size when the spell ends.
SPELLS = {
    "board": [(board_drag, 40), (pad_move, 15), (board_tap, 4), (held_direction, 8), (keyboard_arrows, 8),
              (focus, 2), (resize, 3)],
    # The classic run's next level: a slide could end it, and its end plays for hundreds of frames
    # in which the way home does not answer, so only the focus moves there.
    "focus on a board": [(held_direction, 8), (keyboard_arrows, 8), (focus, 2), (resize, 3)],
    "panel": [(upright, 8), (focus, 2)],
    "menu": [(focus, 1), (resize, 1)],
    "still": [(focus, 1)],
}
SPELL_FRAMES = (40, 150)
SPELL_GAPS = [2, 4, 8, 15, 25]


def spell(script, frame, place, length=SPELL_FRAMES):
    """A spell of random input fit for the place; the window is put back to the size it had."""
    rng = script.rng
    kinds, weights = zip(*SPELLS[place])
    size = script.size
    end = frame + rng.randint(*length)
    while frame < end:
        kind = rng.choices(kinds, weights)[0]
        script.note(frame, kind.__name__)
        frame = kind(script, frame) + rng.choice(SPELL_GAPS)
    return to_size(script, frame + 20, size) + 10


# --- the tour: errands through every scene ---------------------------------------------------------

# The errands play at this window size: there the menu's corner button sits at the top left,
# away from the board's (low on the left), which is how the way home tells the menu from a board
# or a lesson without seeing the screen. The places below are where the game lays its buttons
# out for a window of this shape.
TOUR_SIZE = (375, 667)


def tour_layout(script):
    """Window points of what the tour presses: the tile side, the pitch of a pop-up panel's rows
    and the centre of the panel, a little below the window's middle."""
    width, height = script.size[0], script.size[1]
    playable = playable_width(width, height)
    unit = playable * 0.25 * 0.025
    cell, _, _ = board_cells(script.size)
    return cell, 0.75 * cell + 2 * unit, 0.55 * height


def panel_row(script, rows, index):
    """The middle of a panel's row, counted from the top, in a panel of that many rows."""
    _, pitch, middle = tour_layout(script)
    return script.size[0] / 2, middle + (index - (rows - 1) / 2) * pitch


def back_button(script):
    """The pop-up stack's back button, at the top in the middle: it pops the top pop-up, and
    does nothing when there is none (where B would open a menu)."""
    return script.size[0] / 2, 0.175 * playable_width(script.size[0], script.size[1])


def menu_corner(script):
    """The menu's corner button, at the top left of a window of the tour's shape."""
    cell, _, _ = tour_layout(script)
    return 0.375 * cell, 0.325 * cell


def board_corner(script):
    """The corner button of a board or a lesson, low on the left; on the menu nothing is there."""
    _, first_x, _ = board_cells(script.size)
    return first_x, below_board(script.size)


def board_home(script):
    """The home row of a board's corner menu (four rows), high in the row: on the menu the same
    point falls above the mode card, and above a phone's panel (three rows, half a row lower)
    were one left open, on nothing."""
    _, pitch, _ = tour_layout(script)
    x, y = panel_row(script, 4, 0)
    return x, y - 0.3 * pitch


def touch(script, frame, at, wait):
    script.add(frame, "tap " + script.point(*at))
    return frame + wait


def presses(script, frame, buttons, gaps):
    for button in buttons:
        frame = press(script, frame, button) + script.finisher.randint(*gaps)
    return frame


def pop(script, frame, times):
    """The back button pressed that many times, each once the stack has settled after the last."""
    for _ in range(times):
        frame = touch(script, frame, back_button(script), 50)
    return frame


def to_size(script, frame, size):
    if script.size[:2] == size[:2]:
        return frame
    script.size = next(known for known in SIZES if known[:2] == size[:2])
    script.add(frame, f"resize {size[0]}x{size[1]}")
    return frame + 30


def to_tour_size(script, frame):
    return to_size(script, frame, TOUR_SIZE)


def board_to_menu(script, frame, pops):
    """Every pop-up sent away with the back button (not B: on the menu B opens its panel, whose
    first row is the tutorial), then a board's corner button and its corner menu's home row. On
    the menu both points are bare; a chooser goes home when its last pop-up goes. Tempo's board
    goes on by itself: left to its clock its tiles lock, and then it clears and is dealt afresh,
    and meanwhile its corner button takes no tap (some 100 frames). From such a board the two
    taps come again 150 frames later: where the first took the run home they fall on the bare
    menu."""
    frame = pop(script, to_tour_size(script, frame), pops)
    for _ in range(2 if script.live_board else 1):
        frame = touch(script, frame, board_corner(script), 60)
        frame = touch(script, frame, board_home(script), 90)
    script.live_board = False
    return frame


def lesson_to_menu(script, frame):
    """A lesson's corner menu has three rows, so its home row sits where the menu panel's
    tutorial row does. The menu is first sent into its options (the menu's corner button, the
    panel's options row; in a lesson both fall on nothing or on a tile); only then is the lesson's
    corner menu opened and its first row pressed, which over the menu's options opens the save
    slots instead. Last the back button clears the menu. A lesson takes its corner button only
    once its introduction is over."""
    frame = pop(script, frame, 1)
    frame = touch(script, frame, menu_corner(script), 60)
    frame = touch(script, frame, menu_options(script), 60)
    frame = touch(script, frame, board_corner(script), 60)
    frame = touch(script, frame, panel_row(script, 3, 0), 90)
    return pop(script, frame, 3)


def menu_options(script):
    """The options row of the menu's panel: the second of three on a phone; a tablet's panel has
    a row for the screen's orientation too, under the tutorial."""
    return panel_row(script, panel_rows(script), panel_rows(script) - 2)


def end_run(script, frame):
    """The run ended from its corner menu (its last row, then "i'm sure"; a run with little in it
    offers a fresh start there instead) and the results opened with A over the ended board."""
    frame = touch(script, frame, board_corner(script), script.finisher.randint(60, 70))
    frame = presses(script, frame, ["down"] * 5 + ["a"], (8, 14))
    frame = presses(script, frame + 40, ["down", "a"], (8, 14)) + script.finisher.randint(110, 120)
    return presses(script, frame, ["a"], (90, 100))


def rank_up_slides(script, frame):
    """The slides that complete the returning player's classic level: the bottom row one cell
    to the right, the right column one cell up (either makes the row of crosses)."""
    cell, first_x, first_y = board_cells(script.size)
    bottom, right = first_y + 3 * cell, first_x + 3 * cell
    frame = drag(script, frame, (first_x, bottom), (first_x + cell, bottom), 3) + 60
    return drag(script, frame, (right, bottom), (right, bottom - cell), 3) + 60


def find_classic(script, frame):
    """From the menu into the classic run, whichever card the menu opens on: A on the card; a
    chooser (the other modes) goes home again by the back button and the pager turns to the
    next card; the classic run has no pop-up to send away, and takes the rest as a focus move
    and a tap on a tile. The pager goes classic, tempo, casual."""
    for _ in range(2):
        frame = presses(script, frame, ["a"], (60, 70))
        frame = pop(script, frame, 2) + 30
        frame = presses(script, frame, ["right"], (40, 45))
    return presses(script, frame, ["a"], (60, 70))


def rank_up(script, frame):
    """Home from wherever the run is, into the classic run, the slides that rank the returning
    player up, and A through the rank progress and the rank-up pages as they come (the level's
    end plays for some 750 frames first, the pages some 400)."""
    # B first, for what only B closes (the scores shown over a run's results); the back button
    # then closes the menu's panel if that is what B opened.
    frame = presses(script, to_tour_size(script, frame), ["b"], (50, 55))
    frame = lesson_to_menu(script, board_to_menu(script, frame, 2))
    frame = rank_up_slides(script, find_classic(script, frame))
    frame = presses(script, frame, ["a"] * 26, (38, 42))
    return spell(script, frame, "focus on a board")


def next_mode(script, frame, spells=True):
    """Home from the run the last errand went into, the pager's next card and through its
    choosers into a run: A on the card; down and A on the button under what shows, twice (casual:
    its explanation the first time, a rank; tempo: a track, a mode); A (a skin, tempo's
    explanation the first time, or a tile once the run has begun). A alone on a casual rank
    would open its information instead. The pager goes classic, tempo, casual, so after the
    classic run this is tempo's."""
    frame = spell(script, board_to_menu(script, frame, 1), "menu")
    frame = presses(script, frame, ["right"], (40, 50))
    # The choosers are left as they open: a track, a mode or a rank the player has not reached
    # opens its explanation, not a run. Tempo's chooser and board take spells of random input.
    if not spells:
        return presses(script, frame, ["a", "down", "a", "down", "a", "a"], (60, 70))
    frame = spell(script, presses(script, frame, ["a"], (60, 70)), "still")
    frame = spell(script, presses(script, frame, ["down", "a"], (60, 70)), "still")
    frame = presses(script, frame, ["down", "a", "a"], (60, 70))
    script.live_board = True
    # The board once the run's fade is over.
    return spell(script, frame + 120, "board")


def next_mode_ended(script, frame):
    """The next mode's run (casual's, after tempo's) ended at once and its results opened (a
    casual run's corner menu always ends it, where an early classic run only starts afresh);
    home from them (B closes the scores shown over them; their home row sits a row above their
    last: an ended board has no corner button to go home by), and last the tutorial from the
    menu's panel."""
    frame = spell(script, end_run(script, next_mode(script, frame, spells=False) + 40), "panel")
    frame = presses(script, frame, ["b"], (55, 60))
    _, pitch, middle = tour_layout(script)
    frame = touch(script, frame, (script.size[0] / 2, middle + 1.08 * pitch), 90)
    frame = touch(script, frame, menu_corner(script), 60)
    return touch(script, frame, panel_row(script, panel_rows(script), 0), 120)


def see_options(script, frame):
    """In the options: the language, the credits and the save slots in turn, each sent away with
    the back button."""
    rows = [2, 1, 0]
    script.finisher.shuffle(rows)
    frame = spell(script, frame, "panel")
    for row in rows:
        frame = touch(script, frame, panel_row(script, 3, row), 60)
        frame = pop(script, frame, 1)
    return frame


def see_menu_panel(script, frame):
    """Home, the menu's panel: the skins, and the options (see_options); both sent away."""
    frame = touch(script, board_to_menu(script, frame, 1), menu_corner(script), 60)
    skins = panel_row(script, panel_rows(script), panel_rows(script) - 1)
    frame = pop(script, spell(script, touch(script, frame, skins, 60), "still"), 1)
    frame = see_options(script, touch(script, frame, menu_options(script), 60))
    return spell(script, pop(script, frame, 1), "menu")


def panel_rows(script):
    """The rows of the menu's panel: tutorial, options and skins, and on a tablet the screen's
    orientation under the tutorial."""
    return 4 if script.device == "tablet" else 3


def see_lesson_options(script, frame):
    """A first start's lesson: its corner menu has no home row, only the options over a retry;
    the options and what they open, and the corner menu sent away. The first-run tutorial keeps
    the picture it was laid out for, the window's at the start, whatever size the window takes
    later: back at that size the picture fills the window again, and its buttons lie where the
    tour reckons them."""
    frame = pop(script, to_size(script, frame, script.start_size), 3)
    frame = touch(script, frame, board_corner(script), 60)
    frame = see_options(script, touch(script, frame, panel_row(script, 2, 0), 60))
    return pop(script, frame, 2)


# The tours. A returning player's errands go home and
# into the classic run (first, so that it ranks up before anything else ends it), through the
# menu's panel (skins, options), into tempo's run and a casual run ended into its results, and
# last into the tutorial: one after the other, so that each starts where the last ended and a
# run of 8,000 frames holds them all. A first start's lessons have no way home, so its errands go
# through the lesson's options.
# The seed varies the road: the menu's panel before or after tempo's run, the order of the
# options' rows, and the spells of random input at each stop (what the choosers choose).
TOURS = {
    "returning": [[rank_up, see_menu_panel, next_mode, next_mode_ended],
                  [rank_up, next_mode, see_menu_panel, next_mode_ended]],
    "first": [[see_lesson_options]],
}
# No errand comes before this frame, so the short soak's seeds (all shorter) play random play
# alone, and what the tour does changes none of their scripts.
FIRST_ERRAND = 2400
# A returning player's longer run walks its tour first, from the frame the menu is up (it comes
# some 100 frames after the film is skipped), and plays at random after it. The tour goes blind:
# after random play it met whatever that play had left (an ended run with no corner button, an
# empty save slot's tutorial, an overview opened over the menu, the classic run's board moved)
# and got out of step in one run in three.
MENU_UP = 150
# The frames of random play after each whole tour.
TOURS_APART = (300, 600)


# A run alternates between spells of getting about (the pad and taps on buttons, back keys) and
# spells of play (drags along the board's lines and slides with the pad), each with the weight
# of every kind of input and the gaps between inputs in frames. The rare inputs that shake the
# game from outside (focus, resizes) come in both.
PHASES = {
    "about": ([(pad, 30), (tap, 35), (keyboard, 8), (menu_walk, 8), (free_drag, 8), (key, 6), (board_drag, 4),
               (held_direction, 3), (focus, 1), (resize, 1)],
              [2, 5, 10, 20, 40], (100, 800)),
    "play": ([(board_drag, 60), (pad_move, 15), (keyboard_arrows, 5), (board_tap, 6), (tap, 3), (pad, 4),
              (held_direction, 3), (free_drag, 3), (menu_walk, 2), (key, 1), (focus, 1), (resize, 1)],
             [2, 5, 8, 12, 20, 30], (300, 2000)),
}


def write_script(seed, frames, size, player):
    rng = random.Random(seed)
    finisher = random.Random(seed * 7919 + 3)
    script = Script(rng, frames, size, finisher)
    # A returning player may skip the film with a tap, as players do; a first viewing plays whole.
    if player != "first":
        script.add(2, "tap " + script.point(size[0] / 2, size[1] / 2))
    frame = rng.randint(3, 30)
    tour = finisher.choice(TOURS["first" if player == "first" else "returning"])
    legs = 0
    next_errand = FIRST_ERRAND
    if player == "returning" and frames > FIRST_ERRAND:
        frame = next_errand = MENU_UP
    while frame < frames:
        actions, gaps, length = PHASES[rng.choice(["about", "play"])]
        kinds, weights = zip(*actions)
        phase_end = frame + rng.randint(*length)
        while frame < min(phase_end, frames):
            if frame >= next_errand:
                frame = tour[legs % len(tour)](script, frame) + finisher.randint(5, 10)
                script.legs.append((tour[legs % len(tour)].__name__, frame))
                legs += 1
                next_errand = frame + (finisher.randint(*TOURS_APART) if legs % len(tour) == 0 else 0)
                continue
            kind = rng.choices(kinds, weights)[0]
            script.note(frame, kind.__name__)
            frame = kind(script, frame) + rng.choice(gaps)
    return script


def walks_whole_tour(script, player):
    """Whether every leg of the player's tour ends within the script's frames."""
    legs = len(TOURS["first" if player == "first" else "returning"][0])
    return len(script.legs) >= legs and script.legs[legs - 1][1] <= script.frames


def foreground_frames(script):
    """The frames of the run that draw: all but those from a focus loss to the frame before the
    focus comes back. The run's last frame is drawn even in the background, as it closes."""
    background = set()
    for lost, gained in script.background:
        background.update(range(lost, min(gained, script.frames)))
    return script.frames - len(background)


# --- one run ------------------------------------------------------------------------------------

class Run:
    def __init__(self, seed, frames, player, size):
        self.seed = seed
        self.frames = frames
        self.player = player
        self.size = size
        self.scenes = []
        self.popups = []
        self.drawn = 0
        self.problems = []
        self.folder = None
        self.stopped = False
        self.leak_checker_failed = False
        # The run before this one of the same seed, when its only finding was the leak checker's
        # own failure; and the name the run's folder is kept under.
        self.first_try = None
        self.kept_as = f"seed-{seed}"
        # Per drawn frame, where the game stood; random inputs by place and by kind.
        self.places = []
        self.landed = {}
        self.kinds = {}
        # Whether the run's script walks its player's whole tour within the run's frames.
        self.whole_tour = False

    def visited(self):
        return self.scenes + self.popups

    def only_the_leak_checker_failed(self):
        return (self.leak_checker_failed and not self.stopped
                and all(problem.startswith(("sanitizer report", "exit status")) for problem in self.problems))

    def missed(self):
        """What of the list the run's player can reach it did not visit."""
        reachable = [entry for entry in REACHABLE_SCENES + REACHABLE_POPUPS
                     if self.player != "first" or entry[0] in FIRST_START_REACHES]
        return [label for name, label in reachable if name not in self.visited()]


def pick_player(seed):
    player = PLAYERS[seed % len(PLAYERS)]
    if player == "returning" and random.Random(seed * 7919 + 5).random() < WANDERING_SHARE:
        return WANDERING
    return player


def pick_size(seed):
    return random.Random(seed * 7919 + 1).choice(START_SIZES)


def environment():
    env = dict(os.environ)
    # The software renderer on the calling thread alone: runs side by side share the cores.
    env.setdefault("LP_NUM_THREADS", "0")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1:strict_string_checks=1")
    env.setdefault("LSAN_OPTIONS", f"suppressions={SOURCE}/tools/lsan.supp:print_suppressions=0")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    return env


def game_arguments(options, run, folder):
    width, height, device = run.size
    return [options.game, "--headless", "--device", device, "--size", f"{width}x{height}", "--scale", "1",
            "--data-dir", os.path.join(folder, "data"), "--cloud-store", os.path.join(folder, "cloud.sqlite"),
            "--seed", str(run.seed), "--frames", str(run.frames), "--script", os.path.join(folder, "script.txt"),
            "--frame-times", os.path.join(folder, "frames.tsv")]


# The menu's pager opens on the mode chosen last: returning players spread over the three.
MENU_MODES = [0, 3, 7]


def seed_player(options, run, folder):
    """Writes the run's player into its data folder: nothing for a first start; otherwise the
    player's description with the mode the menu opens on picked by the seed."""
    data = os.path.join(folder, "data")
    if run.player == "first":
        os.makedirs(data)
        return True
    with open(os.path.join(PLAYERS_DIR, PLAYER_FILES[run.player] + ".json"), encoding="utf-8") as template:
        player = json.load(template)
    for name, document in player.items():
        if name.startswith("slot"):
            document["lastModeSelected"] = random.Random(run.seed * 7919 + 2).choice(MENU_MODES)
    description = os.path.join(folder, "player.json")
    with open(description, "w", encoding="utf-8") as out:
        json.dump(player, out)
    done = subprocess.run([options.check, "seed", data, description], env=environment(),
                          capture_output=True, text=True)
    if done.returncode != 0:
        run.problems.append(f"the player {run.player} was not written: {done.stderr.strip()}")
        return False
    return True


LEAVING = "(leaving)"


def stacked_twice(stack):
    """A chooser (a carousel of cards) that is twice on one stack: one covers the other, so the
    covered one took input it should not have. One sliding away after its pop takes none."""
    choosers = [name for name in stack if name.endswith("SelectPopUp")]
    for name in choosers:
        if choosers.count(name) > 1:
            return name
    return None


def read_frame_log(path, run, whole):
    """The frame numbers of the log, noting the scenes and pop-ups visited. A run that did not
    end normally may have left its last line cut short; a whole one may not."""
    scenes, popups = {}, {}
    numbers = []
    doubles = []
    try:
        with open(path, encoding="utf-8") as log:
            columns = len(log.readline().rstrip("\n").split("\t"))
            for line in log:
                fields = line.rstrip("\n").split("\t")
                if len(fields) != columns:
                    if whole:
                        run.problems.append(f"frame-time log: a line of {len(fields)} columns: {line.strip()}")
                    break
                numbers.append(int(fields[0]))
                scene = fields[5].split(">")[-1]
                scenes.setdefault(scene, None)
                stack = [] if fields[6] == "-" else fields[6].split(",")
                run.places.append(place_name(scene, stack))
                for name in stack:
                    popups.setdefault(name.removesuffix(LEAVING), None)
                doubled = stacked_twice(stack)
                if doubled and doubled not in doubles:
                    doubles.append(doubled)
                    run.problems.append(f"frame {fields[0]}: two {doubled} on one stack ({fields[6]})")
    except (OSError, ValueError) as error:
        run.problems.append(f"frame-time log unreadable: {error}")
    run.scenes, run.popups = list(scenes), list(popups)
    run.drawn = len(numbers)
    return numbers


LABELS = dict(REACHABLE_SCENES + REACHABLE_POPUPS)


def place_name(scene, stack):
    """Where a frame stands, for the count of random inputs: the scene and the pop-up on top."""
    showing = [name for name in stack if not name.endswith(LEAVING)]
    name = LABELS.get(scene, scene)
    return name + (" > " + LABELS.get(showing[-1], showing[-1]) if showing else "")


def count_landings(script, run):
    """The random inputs of the script by where the frame-time log has the game when each came:
    a log's line number trails the script's frame by the frames spent in the background before
    it. Inputs past the log's end (a run cut short) or in the background count by their kind."""
    background = sorted(frame for lost, gained in script.background for frame in range(lost, gained))
    landed, behind = {}, 0
    for frame, kind in script.random:
        while behind < len(background) and background[behind] < frame:
            behind += 1
        number = frame - behind
        in_front = not (behind < len(background) and background[behind] == frame)
        where = run.places[number - 1] if in_front and 1 <= number <= len(run.places) else "(not drawn)"
        landed[where] = landed.get(where, 0) + 1
    run.landed = landed
    run.kinds = {}
    for _, kind in script.random:
        run.kinds[kind] = run.kinds.get(kind, 0) + 1


def check_expected(expected, run):
    """A fixed seed is kept for the road it takes: the game changing under an unchanged script
    may take it elsewhere, and then it no longer tests what it was kept for."""
    missed = [name for name in expected if name not in run.visited()]
    if missed:
        run.problems.append(f"seed {run.seed}'s road moved: its run no longer reaches {', '.join(missed)} "
                            f"(it visited {', '.join(run.visited()) or 'nothing'}); find a seed that does, "
                            f"or mend its expectation")


def check_frame_log(numbers, script, run):
    if numbers != list(range(1, len(numbers) + 1)):
        run.problems.append("frame-time log: the frame numbers do not run 1, 2, 3, ...")
    expected = foreground_frames(script)
    # The tick that ends the run may go undrawn.
    if not expected - 1 <= len(numbers) <= expected:
        run.problems.append(f"frame-time log: {len(numbers)} frames drawn where {expected} were asked "
                            f"in the foreground")


def play(options, run):
    folder = tempfile.mkdtemp(prefix=f"soak-{run.seed}-", dir=options.scratch)
    run.folder = folder
    script = write_script(run.seed, run.frames, run.size, run.player)
    run.whole_tour = walks_whole_tour(script, run.player)
    with open(os.path.join(folder, "script.txt"), "w", encoding="utf-8") as out:
        out.write("\n".join(script.lines) + "\n")
    data = os.path.join(folder, "data")
    if not seed_player(options, run, folder):
        return run
    arguments = game_arguments(options, run, folder)
    with open(os.path.join(folder, "output.txt"), "w", encoding="utf-8") as output:
        # The game ends with the soak however the soak ends (a ctest timeout kills it).
        game = subprocess.Popen(["setpriv", "--pdeathsig", "KILL", *arguments], env=environment(),
                                stdout=output, stderr=subprocess.STDOUT)
        status = watch(options, run, game, os.path.join(folder, "frames.tsv"))
    if run.stopped:
        return run
    with open(os.path.join(folder, "output.txt"), encoding="utf-8", errors="replace") as output:
        text = output.read()
    report = SANITIZER_REPORT.search(text)
    if report:
        start = text.rfind("\n", 0, report.start()) + 1
        run.problems.append("sanitizer report:\n" + indent(text[start:start + 4000]))
        run.leak_checker_failed = (LEAK_CHECKER_FAILED.search(text) is not None
                                   and not SANITIZER_REPORT.search(LEAK_CHECKER_FAILED.sub("", text)))
    if status not in (0, None):
        run.problems.append(f"exit status {status}" + ("" if report else ":\n" + indent(text[-2000:])))
    numbers = read_frame_log(os.path.join(folder, "frames.tsv"), run, status == 0)
    count_landings(script, run)
    if status == 0:
        check_frame_log(numbers, script, run)
    check_expected(options.expect, run)
    checked = subprocess.run([options.check, "check", data, os.path.join(folder, "cloud.sqlite")],
                             env=environment(), capture_output=True, text=True)
    if checked.returncode != 0:
        run.problems.append("saved files:\n" + indent((checked.stdout + checked.stderr).strip()))
    return run


def play_again(options, run):
    """The run played once more, for a leak checker that failed in its own runtime: a second
    failure of any kind, that one included, fails the run. The first try's folder is kept
    beside the second's."""
    print(f"seed {run.seed}: the leak checker failed in its own runtime, not on a leak; "
          "playing the seed again", flush=True)
    run.kept_as += "-first-try"
    again = Run(run.seed, run.frames, run.player, run.size)
    again.first_try = run
    play(options, again)
    return again


def watch(options, run, game, log):
    """Waits for the game, watching its frame-time log grow. A game whose log has not grown for
    --hang-seconds hangs, and fails, whenever that is; one past the whole run's time limit
    crawls, and fails too. Only a run still drawing when a timed soak's stop comes is stopped
    without a verdict. The exit status, or None when the game was stopped."""
    began = last_growth = time.monotonic()
    limit = options.hang_seconds + run.frames * options.seconds_per_frame
    size = -1
    poll = min(2.0, options.hang_seconds / 4)
    while True:
        try:
            return game.wait(timeout=poll)
        except subprocess.TimeoutExpired:
            pass
        now = time.monotonic()
        grown = os.path.getsize(log) if os.path.exists(log) else -1
        if grown != size:
            size, last_growth = grown, now
        drawing = now - last_growth <= 2 * poll
        if now - last_growth > options.hang_seconds:
            run.problems.append(f"hung: no new frame for {now - last_growth:.0f} s "
                                f"(after frame {last_logged_frame(log) or 'none'})")
        elif now - began > limit:
            run.problems.append(f"the game did not finish within {limit:.0f} s")
        elif options.stop_at is not None and now >= options.stop_at and drawing:
            run.stopped = True
        else:
            continue
        game.kill()
        game.wait()
        return None


def last_logged_frame(log):
    try:
        with open(log, encoding="utf-8", errors="replace") as lines:
            last = None
            for line in lines:
                if line[:1].isdigit():
                    last = line.split("\t", 1)[0]
            return last
    except OSError:
        return None


def indent(text):
    return "\n".join("      " + line for line in text.splitlines())


def replay_command(options, run):
    expect = f" --expect {','.join(options.expect)}" if options.expect else ""
    return (f"{sys.argv[0]} --game {options.game} --check {options.check} --seeds {run.seed} "
            f"--frames {run.frames} --player {run.player}{expect} --keep DIR")


def report_run(options, run):
    size = f"{run.size[0]}x{run.size[1]}"
    status = "ok" if not run.problems else "FAILED"
    print(f"seed {run.seed} ({run.player}, {size}, {run.drawn} frames drawn): {status}", flush=False)
    print(f"  scenes: {', '.join(run.scenes) or '-'}")
    print(f"  pop-ups: {', '.join(run.popups) or '-'}")
    print(f"  missed: {', '.join(run.missed()) or 'nothing its player can reach'}")
    print(f"  random inputs: {sum(run.kinds.values())}; by kind: {tally(run.kinds)}")
    print(f"  random inputs by place: {tally(run.landed)}")
    if run.first_try is not None:
        print("  played twice: the first try's only finding was the leak checker failing in its own runtime")
    if run.problems:
        for problem in run.problems:
            print(f"  problem: {problem}")
        print(f"  replay: {replay_command(options, run)}")
    sys.stdout.flush()


def tally(counts):
    return ", ".join(f"{name} {count}" for name, count in sorted(counts.items(), key=lambda item: -item[1])) or "-"


def report_stopped(run):
    size = f"{run.size[0]}x{run.size[1]}"
    print(f"seed {run.seed} ({run.player}, {size}, {run.frames} frames asked): stopped at the deadline, "
          f"not checked and not counted")
    sys.stdout.flush()


def keep_or_remove(options, run):
    if run.folder is None:
        return
    if run.first_try is not None:
        keep_or_remove(options, run.first_try)
    if options.keep:
        target = os.path.join(options.keep, run.kept_as)
        shutil.rmtree(target, ignore_errors=True)
        shutil.move(run.folder, target)
        print(f"  kept in {target}")
    else:
        shutil.rmtree(run.folder, ignore_errors=True)


def summary(runs, stopped, elapsed):
    failed = [run for run in runs if run.problems]
    frames = sum(run.drawn for run in runs)
    print(f"\n{len(runs)} runs, {frames} frames drawn in {elapsed / 60:.1f} min, {len(failed)} failed"
          + (f" (seeds {', '.join(str(run.seed) for run in failed)})" if failed else ""))
    twice = [run for run in runs if run.first_try is not None]
    if twice:
        print(f"{len(twice)} played twice, the first try's only finding the leak checker failing in its own "
              f"runtime (seeds {', '.join(str(run.seed) for run in twice)})")
    if stopped:
        print(f"{len(stopped)} stopped at the deadline, not counted (seeds "
              f"{', '.join(str(run.seed) for run in stopped)})")
    scenes = {name for run in runs for name in run.scenes}
    popups = {name for run in runs for name in run.popups}
    missing = []
    for visited, reachable, kind in ((scenes, REACHABLE_SCENES, "scenes"), (popups, REACHABLE_POPUPS, "pop-ups")):
        reached = [label for name, label in reachable if name in visited]
        missing += [label for name, label in reachable if name not in visited]
        others = sorted(visited - {name for name, _ in reachable})
        print(f"{kind} visited: {', '.join(reached)}" + (f"; also {', '.join(others)}" if others else ""))
    print("never visited: " + (", ".join(missing) if missing else "nothing"))
    kinds, places = {}, {}
    for run in runs:
        for name, count in run.kinds.items():
            kinds[name] = kinds.get(name, 0) + count
        for name, count in run.landed.items():
            places[name] = places.get(name, 0) + count
    print(f"random inputs: {sum(kinds.values())}; by kind: {tally(kinds)}")
    print(f"random inputs by place: {tally(places)}")
    for player in sorted({run.player for run in runs}):
        theirs = [run for run in runs if run.player == player]
        whole = sum(1 for run in theirs if not run.missed())
        print(f"runs as the {player} player that visited all of the list it can reach: {whole} of {len(theirs)}")
    return failed


# The frames a touring returning player's run needs for its whole tour, for the advice of a soak
# too short for one.
TOUR_FRAMES = 8000


def verdict(options, runs, failed, paces):
    """Prints the soak's last line, which says whether it passed and why not; the exit status.
    What was never visited fails a soak with --require only when a run whose player reaches it had
    the frames to walk its whole tour: shorter runs reach most of the list by chance alone."""
    if failed:
        print(f"verdict: FAILED: {len(failed)} of {len(runs)} runs failed")
        return 1
    if not runs:
        print("verdict: nothing checked: no run ended within the time; give SECONDS more")
        return 0
    visited = {name for run in runs for name in run.visited()}
    unvisited = [(name, label) for name, label in REACHABLE_SCENES + REACHABLE_POPUPS if name not in visited]
    if not options.require or not unvisited:
        print(f"verdict: passed: {len(runs)} runs, none failed"
              + (", everything on the list visited" if options.require else ""))
        return 0
    toured = [run for run in runs if run.whole_tour]
    judged = {name for run in toured for name, _ in REACHABLE_SCENES + REACHABLE_POPUPS
              if run.player != "first" or name in FIRST_START_REACHES}
    missed = [label for name, label in unvisited if name in judged]
    if missed:
        print(f"verdict: FAILED: never visited {', '.join(missed)}, though {len(toured)} of {len(runs)} runs "
              f"had the frames to walk a whole tour that reaches it")
        return 1
    longest = max(run.frames for run in runs)
    pace = sorted(paces)[len(paces) // 2] if paces else options.first_pace
    print(f"verdict: passed: {len(runs)} runs, none failed; never visited "
          f"{', '.join(label for _, label in unvisited)}, which no run had the frames to reach by its tour "
          f"(the longest had {longest}; a returning player's tour takes some {TOUR_FRAMES} frames, about "
          f"{TOUR_FRAMES * pace / 60:.0f} minutes at this soak's pace: give SECONDS at least that)")
    return 0


# A timed soak ends close to its time with every run it reports checked: a run started late gets
# the frames it can play by the deadline at the middle pace of the runs so far (for the first runs
# the estimate), none when that is under the floor; a run still drawing --stop-grace seconds after
# the deadline (a pace that fell) is stopped and reported as stopped, not as a failure. One that
# has stopped drawing is watched on until it draws again or is called hung.
FLOOR_FRAMES = 600


def frames_until(seconds_left, paces, options):
    """The frames of a run started with that many seconds left, or None when too few fit."""
    pace = sorted(paces)[len(paces) // 2] if paces else options.first_pace
    frames = min(options.frames, int(seconds_left / pace))
    return frames if frames >= min(FLOOR_FRAMES, options.frames) else None


def seeds_to_play(options):
    if options.seeds:
        yield from (int(seed) for seed in options.seeds.split(","))
        return
    seed = options.first_seed
    while True:
        yield seed
        seed += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--game", default=os.path.join(SOURCE, "build-test/game/tilvan"))
    parser.add_argument("--check", default=os.path.join(SOURCE, "build-test/tools/soak/tilvan_soak_check"))
    parser.add_argument("--seeds", help="comma-separated seeds to play (default: new seeds until --seconds)")
    parser.add_argument("--first-seed", type=int, default=1)
    parser.add_argument("--seconds", type=float, default=0, help="go on with new seeds for this long")
    parser.add_argument("--frames", type=int, default=8000,
                        help="frames per run (a returning player's tour takes nearly 8,000)")
    parser.add_argument("--jobs", type=int, default=1, help="runs side by side")
    parser.add_argument("--player", choices=sorted(set(PLAYERS) | {WANDERING}), help="every run as this player (default: by seed)")
    parser.add_argument("--keep", help="keep each run's folder (script, data, log, output) under this folder")
    parser.add_argument("--require", action="store_true",
                        help="fail when a scene or pop-up of the game's list was never visited")
    parser.add_argument("--seconds-per-frame", type=float, default=0.25,
                        help="how long a frame may take on average before a run counts as too slow")
    # The log is written through stdio's buffer, a line a frame: it grows every hundred frames or
    # so, seconds apart in a loaded sanitizer build; frames in the background are ticks that draw
    # nothing and take no time.
    parser.add_argument("--hang-seconds", type=float, default=120,
                        help="seconds without a new frame in the log after which a run counts as hung")
    parser.add_argument("--first-pace", type=float, default=0.06,
                        help="seconds a frame is taken to last until a timed soak's first runs have ended")
    parser.add_argument("--stop-grace", type=float,
                        help="seconds past a timed soak's end after which a run still going is stopped "
                             "(default: a tenth of --seconds, from 10 to 90)")
    parser.add_argument("--expect",
                        help="comma-separated scenes and pop-ups (as the frame-time log names them) every run "
                             "must visit: the road a fixed seed is kept for")
    options = parser.parse_args()
    options.expect = [name for name in (options.expect or "").split(",") if name]
    if not options.seeds and options.seconds <= 0:
        parser.error("give --seeds or --seconds")
    for program in (options.game, options.check):
        if not os.access(program, os.X_OK):
            parser.error(f"{program} is not built")
    if options.keep:
        os.makedirs(options.keep, exist_ok=True)
    options.scratch = tempfile.mkdtemp(prefix="tilvan-soak-")

    started = time.monotonic()
    deadline = started + options.seconds if options.seconds > 0 else None
    if options.stop_grace is None:
        options.stop_grace = min(90.0, max(10.0, options.seconds / 10))
    options.stop_at = None if deadline is None else deadline + options.stop_grace
    runs, stopped = [], []
    paces = []
    lock = threading.Lock()
    seeds = seeds_to_play(options)

    def next_run():
        with lock:
            frames = options.frames
            if deadline is not None:
                frames = frames_until(deadline - time.monotonic(), paces, options)
                if frames is None:
                    return None
            seed = next(seeds, None)
        if seed is None:
            return None
        return Run(seed, frames, options.player or pick_player(seed), pick_size(seed))

    def worker():
        while True:
            run = next_run()
            if run is None:
                return
            began = time.monotonic()
            play(options, run)
            if run.only_the_leak_checker_failed():
                began = time.monotonic()
                run = play_again(options, run)
            with lock:
                if run.stopped and run.first_try is not None:
                    # Nothing tells the first try's failure from the game's own: it stands.
                    shutil.rmtree(run.folder, ignore_errors=True)
                    run = run.first_try
                    run.problems.append("played again for the leak checker's failure above, but the "
                                        "deadline stopped the second try")
                elif run.stopped:
                    stopped.append(run)
                    report_stopped(run)
                    shutil.rmtree(run.folder, ignore_errors=True)
                    continue
                else:
                    paces.append((time.monotonic() - began) / run.frames)
                runs.append(run)
                report_run(options, run)
                keep_or_remove(options, run)

    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
            for future in [pool.submit(worker) for _ in range(options.jobs)]:
                future.result()
    finally:
        shutil.rmtree(options.scratch, ignore_errors=True)
    failed = summary(runs, stopped, time.monotonic() - started)
    sys.exit(verdict(options, runs, failed, paces))


if __name__ == "__main__":
    main()

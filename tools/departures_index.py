#!/usr/bin/env python3
"""The index of docs/departures.md, by Part number.

    tools/departures_index.py [--check] [ROOT]

Without --check: gives every entry that has no anchor the next free one (<a id="dNNN"></a>) and
writes the index at the end of the page again. Running it twice changes nothing.

With --check: changes nothing, and fails (exit 1, one line per fault) when an entry has no anchor
or shares one, when an entry of a numbered section names no Part in the brackets after its title,
stands in another subsystem's section or out of Part order there, when a link to an anchor leads
nowhere, or when the index is not the one the entries give.

The page, as this script reads it:
- "## N. <subsystem>" sections hold the departures of subsystem N, in the order of the first Part
  in each title's brackets. An entry is a paragraph that starts with its bold title, its anchor
  on the line above, and runs to the next entry or heading.
- "## Names": each row of its table (past the head row and the rule) and each "- " item of its
  list is an entry, its anchor at the start of the row's first cell or after the dash.
- "# The rules a player sees most": each "## " heading starts an entry, its anchor on the line
  above it.
- "# Index by Part" and everything below it is written here.

The Parts an entry names: every number S.1nn or S.2nn (S a subsystem, 1 to 19), and 0.S where it
follows "Part" or "Parts" or stands in one list with a number of the first form (so that a
duration such as 0.5 s is not taken for one). "A to B" is a range, listed at A.
ROOT is the checkout; by default the one this script sits in.
"""

import argparse
import os
import re
import sys

PAGE = "docs/departures.md"
NAMES_HEADING = "## Names"
RULES_HEADING = "# The rules a player sees most"
INDEX_HEADING = "# Index by Part"
SECTION_HEADING = re.compile(r"^## (\d+)\. ")

ANCHOR = re.compile(r'<a id="(d\d{3,})"></a>')
ANCHOR_LINE = re.compile(r'^<a id="(d\d{3,})"></a>$')
LEADING_ANCHOR = re.compile(r'^(?:\||-) <a id="(d\d{3,})"></a>')
LINK = re.compile(r"\]\(#(d\d{3,})\)")
TABLE_RULE = re.compile(r"^\|\s*-")

NUMBER = re.compile(r"(?<![\d.])\d+\.\d+(?![\d])(?!\.\d)")
# What joins the numbers of one list: "1.101, 1.102 and 1.103", "2.101 to 2.105".
JOINER = re.compile(r"^(?:,\s+|,?\s+and\s+|,?\s+or\s+|\s+to\s+)$")
PART_WORD_BEFORE = re.compile(r"\bParts?\s+$")
FULL_PART = re.compile(r"^(?:[1-9]|1\d)\.[12]\d\d$")
SUMMARY_PART = re.compile(r"^0\.(?:[1-9]|1\d)$")

TITLE_LENGTH = 90

INDEX_HEAD = [
    INDEX_HEADING,
    "",
    "<!-- Written by tools/departures_index.py from the entries above: run it after adding or",
    "changing an entry rather than editing this index (`make test` checks it). -->",
    "",
    "Every Part that an entry names, in numeric order, with the entries that name it in the order",
    "of this page; a range of Parts stands at its first Part.",
    "",
]


class Entry:
    def __init__(self, kind, first, last, anchor_line=None, section=None):
        self.kind = kind                # "departure", "name" or "rule"
        self.first = first              # index of the entry's first line of text
        self.last = last                # index one past its last line
        self.anchor_line = anchor_line  # index of its anchor's own line, if it has one
        self.section = section          # the subsystem whose section holds a departure
        self.anchor = None
        self.title = ""
        self.parts = []                 # the Parts its text names, in order of first mention
        self.title_parts = []           # those in the brackets after a departure's title


def part_key(label):
    """Numeric order: 0.S by S, then S.nnn; a range by its first Part."""
    major, minor = label.split(" to ")[0].split(".")
    return (int(major), int(minor))


def subsystem_of(label):
    major, minor = part_key(label)
    return minor if major == 0 else major


def is_part(value):
    return bool(FULL_PART.match(value) or SUMMARY_PART.match(value))


def number_lists(text):
    """The runs of numbers joined as one list, each as (numbers, joiners, start)."""
    matches = list(NUMBER.finditer(text))
    i = 0
    while i < len(matches):
        run, joiners = [matches[i]], []
        while i + 1 < len(matches):
            between = text[matches[i].end():matches[i + 1].start()]
            if not JOINER.match(between):
                break
            joiners.append(between.strip(", ").strip())
            i += 1
            run.append(matches[i])
        i += 1
        yield [m.group(0) for m in run], joiners, run[0].start()


def parts_named(text):
    """The Part labels the text names, in order of first mention, without repeats."""
    found = []
    for values, joiners, start in number_lists(text):
        if not PART_WORD_BEFORE.search(text[max(0, start - 8):start]) and not any(
                FULL_PART.match(v) for v in values):
            continue
        k = 0
        while k < len(values):
            if k < len(joiners) and joiners[k] == "to" and is_part(values[k]) and is_part(
                    values[k + 1]):
                label, k = "%s to %s" % (values[k], values[k + 1]), k + 2
            elif is_part(values[k]):
                label, k = values[k], k + 1
            else:
                k += 1
                continue
            if label not in found:
                found.append(label)
    return found


def plain(text):
    """Markdown as a reader sees it: no anchors, links as their words, one line."""
    text = ANCHOR.sub("", text)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    return " ".join(text.split())


def shortened(text):
    if len(text) <= TITLE_LENGTH:
        return text
    cut = text[:TITLE_LENGTH].rsplit(" ", 1)[0]
    if cut.count("`") % 2:
        cut = cut[:cut.rfind("`")]
    return cut.rstrip(" ,;:(") + " ..."


def without_part_brackets(text):
    """A name without the brackets that only say which Parts use it."""
    return re.sub(r"\s*\((?:a |one )?(?:Parts? )?\d+\.\d+[^()]*\)", "", text).strip()


def starts_departure(lines, j):
    """Whether line j opens an entry of a numbered section: its anchor or a bare bold title."""
    if ANCHOR_LINE.match(lines[j]):
        return j + 1 < len(lines) and lines[j + 1].startswith("**")
    return lines[j].startswith("**") and (j == 0 or lines[j - 1] == "") and not (
        j > 0 and ANCHOR_LINE.match(lines[j - 1]))


def starts_rule(lines, j):
    if ANCHOR_LINE.match(lines[j]):
        return j + 1 < len(lines) and lines[j + 1].startswith("## ")
    return lines[j].startswith("## ") and not (j > 0 and ANCHOR_LINE.match(lines[j - 1]))


def block_end(lines, first, opens):
    """One past the last text line of the entry starting at first."""
    j = first + 1
    while j < len(lines) and not lines[j].startswith("#") and not opens(lines, j):
        j += 1
    while j > first + 1 and lines[j - 1] == "":
        j -= 1
    return j


def read_entries(lines):
    """Every entry of the page, and the line where the index starts (None without one)."""
    entries = []
    region, section = "head", None
    i = 0
    while i < len(lines):
        line = lines[i]
        if line == INDEX_HEADING:
            return [describe(e, lines) for e in entries], i
        heading = SECTION_HEADING.match(line)
        if heading:
            region, section = "sections", int(heading.group(1))
        elif line == NAMES_HEADING:
            region = "names"
        elif line == RULES_HEADING:
            region = "rules"
        opens = {"sections": starts_departure, "rules": starts_rule}.get(region)
        if opens and opens(lines, i):
            anchored = bool(ANCHOR_LINE.match(line))
            first = i + 1 if anchored else i
            last = block_end(lines, first, opens)
            entries.append(Entry("departure" if region == "sections" else "rule", first, last,
                                 i if anchored else None, section))
            i = last
            continue
        if region == "names" and line.startswith("|") and not TABLE_RULE.match(line) and not (
                i + 1 < len(lines) and TABLE_RULE.match(lines[i + 1])):
            entries.append(Entry("name", i, i + 1))
        elif region == "names" and line.startswith("- "):
            last = i + 1
            while last < len(lines) and lines[last].startswith("  "):
                last += 1
            entries.append(Entry("name", i, last))
            i = last
            continue
        i += 1
    return [describe(e, lines) for e in entries], None


def describe(entry, lines):
    body = "\n".join(lines[entry.first:entry.last])
    anchor = ANCHOR_LINE.match(lines[entry.anchor_line]) if entry.anchor_line is not None \
        else LEADING_ANCHOR.match(body)
    entry.anchor = anchor.group(1) if anchor else None
    text = plain(body)
    entry.parts = parts_named(text)
    if entry.kind == "departure":
        title = re.match(r"\*\*(.+?)\*\*\s*(?:\(([^()]*)\))?", text)
        entry.title = title.group(1)
        entry.title_parts = parts_named(title.group(2) or "")
    elif entry.kind == "rule":
        entry.title = plain(lines[entry.first][3:])
    elif text.startswith("|"):
        entry.title = "Names: " + shortened(without_part_brackets(text.strip("| ").split(" | ")[0]))
    else:
        entry.title = "Not in the code: " + shortened(without_part_brackets(
            text[2:].split(": ", 1)[0]))
    return entry


def index_lines(entries):
    by_part = {}
    for entry in entries:
        for label in entry.parts:
            by_part.setdefault(label, []).append(entry)
    out = list(INDEX_HEAD)
    for label in sorted(by_part, key=lambda label: (part_key(label), label)):
        out.append("- **%s**" % label)
        for entry in by_part[label]:
            title = entry.title.replace("[", "\\[").replace("]", "\\]")
            out.append("  - [%s](#%s)" % (title, entry.anchor))
    return out


def give_anchors(lines, entries):
    """The page with an anchor for each entry that had none, numbered on from the highest."""
    lines = list(lines)
    number = max((int(e.anchor[1:]) for e in entries if e.anchor), default=0)
    own_lines = []
    for entry in entries:
        if entry.anchor:
            continue
        number += 1
        anchor = '<a id="d%03d"></a>' % number
        if entry.kind == "name":
            lines[entry.first] = lines[entry.first][:2] + anchor + lines[entry.first][2:]
        else:
            own_lines.append((entry.first, anchor))
    for at, anchor in reversed(own_lines):
        lines.insert(at, anchor)
    return lines


def order_faults(entries):
    found = []
    placed = []     # (entry, its first Part) of the entries in their right sections
    for entry in entries:
        if entry.kind != "departure":
            continue
        where = "%s:%d: \"%s\"" % (PAGE, entry.first + 1, shortened(entry.title))
        if not entry.title_parts:
            found.append("%s names no Part in brackets after its title" % where)
            continue
        part = entry.title_parts[0]
        if subsystem_of(part) != entry.section:
            found.append("%s (Part %s) belongs in section %d, not %d"
                         % (where, part, subsystem_of(part), entry.section))
            continue
        placed.append((entry, part))
    for (above, part_above), (below, part_below) in zip(placed, placed[1:]):
        if above.section == below.section and part_key(part_below) < part_key(part_above):
            found.append("%s:%d: \"%s\" (Part %s) stands above \"%s\" (Part %s)"
                         % (PAGE, above.first + 1, shortened(above.title), part_above,
                            shortened(below.title), part_below))
    return found


def faults(lines, entries, index_start):
    found = []
    seen = {}
    for entry in entries:
        where = "%s:%d: \"%s\"" % (PAGE, entry.first + 1, shortened(entry.title))
        if not entry.anchor:
            found.append("%s has no anchor" % where)
        elif entry.anchor in seen:
            found.append("%s has the anchor %s of line %d" % (where, entry.anchor, seen[entry.anchor]))
        else:
            seen[entry.anchor] = entry.first + 1
    found += order_faults(entries)
    for link in sorted(set(LINK.findall("\n".join(lines[:index_start])))):
        if link not in seen:
            found.append("%s: a link leads to #%s, which no entry has" % (PAGE, link))
    if index_start is None:
        found.append("%s: no \"%s\" at the end" % (PAGE, INDEX_HEADING))
    elif lines[index_start:] != index_lines(entries):
        found.append("%s: the index is not the one the entries give" % PAGE)
    return found


def write_page(path, lines):
    with open(path + ".tmp", "w", encoding="utf-8") as page:
        page.write("\n".join(lines) + "\n")
        page.flush()
        os.fsync(page.fileno())
    os.replace(path + ".tmp", path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="change nothing; report faults")
    parser.add_argument("root", nargs="?",
                        default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    args = parser.parse_args()
    path = os.path.join(args.root, PAGE)
    with open(path, encoding="utf-8") as page:
        lines = page.read().rstrip("\n").split("\n")
    entries, index_start = read_entries(lines)

    if not args.check:
        lines = give_anchors(lines, entries)
        entries, index_start = read_entries(lines)
        if index_start is None:
            while lines and lines[-1] == "":
                lines.pop()
            lines.append("")
            index_start = len(lines)
        lines = lines[:index_start] + index_lines(entries)
        write_page(path, lines)

    problems = faults(lines, entries, index_start)
    for problem in problems:
        print(problem)
    if problems and args.check:
        print("tools/departures_index.py gives the anchors and writes the index; "
              "the other faults are the page's to mend")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The game's text keys as named constants.

    tools/loc/text_keys.py [--check] [ROOT]

Without --check: writes game/app/TextKeys.h from resources-src/loc/keys.txt (one constant per
key, its value the key), then replaces every bare text-key literal in the game's code (game/,
.cpp and .h) by its constant and includes the header where it is used. Running it again changes
nothing; after a merge that adds keys or key literals it brings both up to date.

With --check: changes nothing, and fails (exit 1, one line per fault) when the header does not
match keys.txt, when a key is still written as a bare literal, or when a literal looks like a key
(a known prefix and an underscore) but keys.txt has no such key: a misspelt key would otherwise
show an empty label in every language.

What counts as a key literal: a plain string literal, outside comments, whose text is a key.
Keys that are ordinary words ("menu", "summary") are keys only as the first argument of a
lookup (getText, createLabel); elsewhere they name other things (a script word, a route).
ROOT is the checkout; by default the one this script sits in.
"""

import argparse
import os
import re
import sys

KEYS_FILE = "resources-src/loc/keys.txt"
HEADER = "game/app/TextKeys.h"
NAMESPACE = "TextKeys"
CODE_FOLDER = "game"
INCLUDE_LINE = '#include "%s"' % HEADER

# The calls that take a key first; a word-like key is a key only there.
LOOKUP_CALL = re.compile(r"\b(?:getText|createLabel)\s*\(\s*$")

# Literals that look like keys on purpose: (file, literal) -> why. The beginnings of keys the
# code completes at run time belong here; the key check test asks for every completed key.
NOT_KEYS = {
    ("game/visual/SkinCatalogue.cpp", "skin_"): "a skin's name is the key skin_<id>",
}

# Key groups whose prefix is not followed by an underscore.
UNDERSCORELESS_PREFIXES = ("tutTutorial",)

IDENTIFIER_CHAR = re.compile(r"[A-Za-z0-9_]")


def read_keys(root):
    keys = []
    with open(os.path.join(root, KEYS_FILE), encoding="utf-8") as source:
        for line in source:
            if not line.strip() or line.startswith("#"):
                continue
            key = line.split("|", 1)[0].strip()
            if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", key):
                sys.exit("%s: \"%s\" cannot name a constant" % (KEYS_FILE, key))
            keys.append(key)
    return keys


def header_text(keys):
    lines = [
        "#pragma once",
        "",
        "// Written by tools/loc/text_keys.py from resources-src/loc/keys.txt: add a key there (and to",
        "// every language file) and run the script again, rather than editing this file.",
        "// The text keys: each constant's value is its key, the name LocManager::getText looks up.",
        "namespace %s {" % NAMESPACE,
    ]
    group = None
    for key in keys:
        prefix = key.split("_", 1)[0]
        if prefix != group:
            lines.append("")
            group = prefix
        lines.append('inline constexpr char %s[] = "%s";' % (key, key))
    lines += ["", "// Every key, in the order of keys.txt.", "inline constexpr const char* all[] = {"]
    row = "   "
    for key in keys:
        if len(row) + len(key) + 2 > 110:
            lines.append(row)
            row = "   "
        row += " %s," % key
    lines += [row, "};", "", "} // namespace %s" % NAMESPACE, ""]
    return "\n".join(lines)


def identifier_before(text, end):
    start = end
    while start > 0 and IDENTIFIER_CHAR.match(text[start - 1]):
        start -= 1
    return text[start:end]


def string_literals(text):
    """Yields (start, end, body) of each plain string literal outside comments; prefixed and raw
    literals are skipped whole."""
    at, size = 0, len(text)
    while at < size:
        c = text[at]
        if text.startswith("//", at):
            newline = text.find("\n", at)
            at = size if newline < 0 else newline
        elif text.startswith("/*", at):
            close = text.find("*/", at + 2)
            at = size if close < 0 else close + 2
        elif c == "'":
            before = identifier_before(text, at)
            if before and before[0].isdigit():
                at += 1  # a digit separator
                continue
            at = skip_quoted(text, at, "'")
        elif c == '"':
            prefix = identifier_before(text, at)
            if prefix.endswith("R") and prefix in ("R", "u8R", "uR", "UR", "LR"):
                open_paren = text.find("(", at)
                delimiter = text[at + 1:open_paren]
                close = text.find(")" + delimiter + '"', open_paren)
                at = size if close < 0 else close + len(delimiter) + 2
                continue
            end = skip_quoted(text, at, '"')
            if not prefix:
                yield at, end, text[at + 1:end - 1]
            at = end
        else:
            at += 1


def skip_quoted(text, at, quote):
    at += 1
    while at < len(text) and text[at] != quote and text[at] != "\n":
        at += 2 if text[at] == "\\" else 1
    return at + 1


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


class KeyTable:
    def __init__(self, keys):
        self.keys = set(keys)
        prefixes = sorted({key.split("_", 1)[0] for key in keys if "_" in key})
        self.lookalike = re.compile(r"(?:%s)_[A-Za-z0-9_]*|(?:%s)[A-Za-z0-9_]+" % (
            "|".join(prefixes), "|".join(UNDERSCORELESS_PREFIXES)))

    def is_word(self, key):
        return key.isalpha() and key.islower()

    def classify(self, text, start, end, body):
        """'key' for a literal to replace, 'unknown' for a key-like literal keys.txt lacks."""
        if body in self.keys:
            if self.is_word(body) and not LOOKUP_CALL.search(text[max(0, start - 100):start]):
                return None
            if adjacent_literal(text, start, end):
                return None
            return "key"
        if self.lookalike.fullmatch(body):
            return "unknown"
        return None


def adjacent_literal(text, start, end):
    """A literal joined to its neighbour ("a" "b") is part of a longer string."""
    before = text[:start].rstrip()
    after = text[end:].lstrip()
    return before.endswith('"') or after.startswith('"')


def add_include(text):
    if INCLUDE_LINE in text:
        return text
    lines = text.split("\n")
    includes = [i for i, line in enumerate(lines) if line.startswith("#include ")]
    # A source's own header (with its companions) comes first, in a block of its own.
    first_block = set()
    for i in includes:
        if first_block and i != max(first_block) + 1:
            break
        first_block.add(i)
    if len(first_block) < len(includes):
        includes = [i for i in includes if i not in first_block]
    project = [i for i in includes if re.match(r'#include "(engine|game)/', lines[i])]
    if project:
        later = [i for i in project if lines[i] > INCLUDE_LINE]
        at = later[0] if later else project[-1] + 1
        lines.insert(at, INCLUDE_LINE)
    elif includes:
        lines[includes[-1] + 1:includes[-1] + 1] = ["", INCLUDE_LINE]
    else:
        pragma = next((i for i, line in enumerate(lines) if line.startswith("#pragma once")), -1)
        lines[pragma + 1:pragma + 1] = ["", INCLUDE_LINE]
    return "\n".join(lines)


def code_files(root):
    for folder, _, names in os.walk(os.path.join(root, CODE_FOLDER)):
        for name in sorted(names):
            if name.endswith((".cpp", ".h")):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, root), path


def scan(table, relative, text):
    """The key literals of a file to replace, and the faults that replacing cannot mend."""
    replace, faults = [], []
    if relative == HEADER:
        return replace, faults
    for start, end, body in string_literals(text):
        kind = table.classify(text, start, end, body)
        if kind == "key":
            replace.append((start, end, body))
        elif kind == "unknown" and (relative, body) not in NOT_KEYS:
            faults.append('%s:%d: "%s" looks like a text key, but %s has no such key' % (
                relative, line_of(text, start), body, KEYS_FILE))
    return replace, faults


def replaced(text, literals):
    for start, end, body in reversed(literals):
        text = text[:start] + "%s::%s" % (NAMESPACE, body) + text[end:]
    return add_include(text)


def read(path):
    with open(path, encoding="utf-8") as source:
        return source.read()


def write_if_changed(path, text):
    if os.path.exists(path) and read(path) == text:
        return False
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(temporary, path)
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="change nothing; fail on any fault")
    parser.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    options = parser.parse_args()
    root = os.path.abspath(options.root)
    keys = read_keys(root)
    table = KeyTable(keys)
    header = header_text(keys)
    faults = []
    header_path = os.path.join(root, HEADER)
    if options.check:
        if not os.path.exists(header_path) or read(header_path) != header:
            faults.append("%s does not match %s: run tools/loc/text_keys.py" % (HEADER, KEYS_FILE))
    elif write_if_changed(header_path, header):
        print("wrote " + HEADER)
    changed = 0
    for relative, path in code_files(root):
        text = read(path)
        literals, unknown = scan(table, relative, text)
        faults += unknown
        if not literals:
            continue
        if options.check:
            for start, _, body in literals:
                faults.append('%s:%d: "%s" is a bare text key: use %s::%s (run tools/loc/text_keys.py)' % (
                    relative, line_of(text, start), body, NAMESPACE, body))
        else:
            write_if_changed(path, replaced(text, literals))
            changed += 1
            print("%s: %d key(s)" % (relative, len(literals)))
    for fault in faults:
        print(fault, file=sys.stderr)
    if not options.check:
        print("%d file(s) changed" % changed)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

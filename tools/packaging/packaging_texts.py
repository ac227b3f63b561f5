#!/usr/bin/env python3
"""Writes the translated texts of packaging/translations.txt into the desktop entry's and the
AppStream data's templates, and the changelog's entries into the AppStream data's releases.

    packaging_texts.py --texts TRANSLATIONS --loc LOC_FOLDER --changelog CHANGELOG
                       TEMPLATE OUTPUT [TEMPLATE OUTPUT ...]

A template line holding `@key@` (a key of the translations) is written once with the English
text and once more for every language whose locale would not find its text by falling back (from
fr_CA to fr, then to the English line), marked with the language's locale: `Comment[de]=...` in a desktop entry (a template named *.desktop.in),
`<summary xml:lang="de">...</summary>` in XML. Other `@NAME@` markers are left for CMake's
configure_file. A line `@releases@` becomes one `<release>` for each entry of the Debian
changelog, newest first as the changelog has them: its version, the date of its sign-off line and
its items as the release's description. An output whose bytes would not change is not rewritten.

A fault in the translations stops with "file:line: problem" and status 1: a section for a
language the game does not have, a language the game has without one, an unknown or repeated
key, a text missing once the base is filled in, a text the templates cannot carry, or a summary of
35 characters or more.
"""

import argparse
import email.utils
import os
import re
import sys
import tempfile
from pathlib import Path

KEYS = ("generic_name", "comment", "summary", "keywords", "explore", "puzzles",
        "about", "modes", "classic", "tempo", "casual", "more")
ENGLISH = "en"
# Software centres cut a longer summary short; appstreamcli's pedantic check asks for less.
SUMMARY_LIMIT = 35
# The files of the game's text folder that hold no language.
NOT_LANGUAGES = {"keys.txt", "glossary.txt"}
# Desktops and software centres look texts up by POSIX locale: a script subtag has no place in
# one, so Chinese goes by the region that writes it.
SCRIPT_LOCALES = {"zh-Hans": "zh_CN", "zh-Hant": "zh_TW"}


class Fault(Exception):
    pass


def locale_of(code):
    return SCRIPT_LOCALES.get(code, code.replace("-", "_"))


def game_languages(loc_folder):
    return {path.stem for path in Path(loc_folder).glob("*.txt") if path.name not in NOT_LANGUAGES}


class Section:
    def __init__(self, code, line):
        self.code = code
        self.line = line
        self.base = None
        self.texts = {}


def check_text(where, key, text):
    if not text:
        raise Fault(f"{where}: {key} is empty")
    if "@" in text or any(ord(ch) < 0x20 for ch in text):
        raise Fault(f"{where}: {key} holds '@' or a control character, which the templates cannot carry")
    if key == "summary" and len(text) >= SUMMARY_LIMIT:
        raise Fault(f"{where}: the summary has {len(text)} characters; it must have fewer than {SUMMARY_LIMIT}")
    if key == "keywords" and not text.endswith(";"):
        raise Fault(f"{where}: keywords must end with ';'")


def read_sections(path):
    sections = {}
    current = None
    for number, raw in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), start=1):
        where = f"{path}:{number}"
        line = raw.strip()
        if not line or (line.startswith("#") and not line.startswith("## ")):
            continue
        if line.startswith("## "):
            code = line[3:].strip()
            if code in sections:
                raise Fault(f"{where}: a second section for {code}")
            current = sections[code] = Section(code, where)
        elif current is None:
            raise Fault(f"{where}: a text before the first '## <language>' heading")
        elif line.startswith("@base "):
            if current.base is not None:
                raise Fault(f"{where}: a second @base")
            current.base = line[len("@base "):].strip()
        else:
            key, sign, text = (part.strip() for part in line.partition("="))
            if not sign:
                raise Fault(f"{where}: not a 'key = text' line")
            if key not in KEYS:
                raise Fault(f"{where}: unknown key {key}")
            if key in current.texts:
                raise Fault(f"{where}: {key} is given twice")
            check_text(where, key, text)
            current.texts[key] = text
    return sections


def check_sections(path, sections, languages):
    for code, section in sections.items():
        if code not in languages:
            raise Fault(f"{section.line}: {code} is not a language the game has")
        if section.base is not None and section.base not in sections:
            raise Fault(f"{section.line}: its base {section.base} has no section")
    missing = sorted(languages - sections.keys())
    if missing:
        raise Fault(f"{path}:0: the game speaks {', '.join(missing)} but it has no section")
    if ENGLISH not in sections:
        raise Fault(f"{path}:0: no section for {ENGLISH}")
    for section in sections.values():
        for key in KEYS:
            seen = set()
            each = section
            while each is not None and key not in each.texts:
                seen.add(each.code)
                each = sections.get(each.base)
                if each is not None and each.code in seen:
                    raise Fault(f"{section.line}: its bases go round in a circle")
            if each is None:
                raise Fault(f"{section.line}: no {key}")


def escaped(text, desktop):
    if desktop:
        return text.replace("\\", "\\\\")
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def localised(line, locale, desktop):
    if desktop:
        return re.sub(r"^([A-Za-z0-9-]+)=", lambda m: f"{m.group(1)}[{locale}]=", line, count=1)
    return re.sub(r"<([A-Za-z_][\w.-]*)", lambda m: f'<{m.group(1)} xml:lang="{locale}"', line, count=1)


def text_of(sections, section, key):
    while key not in section.texts:
        section = sections[section.base]
    return section.texts[key]


def fallback_text(sections, section, key):
    """The text a desktop in the section's locale finds when that locale names none: the one of
    its language without the region ("fr" for "fr_CA"), else the untranslated English one."""
    language = locale_of(section.code).split("_")[0]
    for other in sections.values():
        if other is not section and locale_of(other.code) == language:
            return text_of(sections, other, key)
    return sections[ENGLISH].texts[key]


def expand(template, sections, desktop):
    english = sections[ENGLISH]
    others = sorted((section for code, section in sections.items() if code != ENGLISH),
                    key=lambda section: locale_of(section.code))
    out = []
    for line in template.splitlines(keepends=True):
        keys = [key for key in KEYS if f"@{key}@" in line]
        if not keys:
            out.append(line)
            continue
        if len(keys) > 1:
            raise Fault(f"a template line holds more than one text: {line.strip()}")
        key = keys[0]
        marker = f"@{key}@"
        out.append(line.replace(marker, escaped(english.texts[key], desktop)))
        for section in others:
            # A text the locale would find by falling back is not written again.
            text = text_of(sections, section, key)
            if key in section.texts or text != fallback_text(sections, section, key):
                out.append(localised(line, locale_of(section.code), desktop).replace(marker, escaped(text, desktop)))
    return "".join(out)


# A changelog entry: its heading, its "  * " items (a deeper indent goes on with the item above)
# and its sign-off line.
ENTRY_HEADING = re.compile(r"^\S+ \(([^()\s]+)\) [^;]+; .*$")
SIGN_OFF = re.compile(r"^ -- .+?  (\S.*)$")


def read_changelog(path):
    """The entries, as (version, ISO date, [item]), in the changelog's order."""
    entries = []
    current = None
    for number, line in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), start=1):
        where = f"{path}:{number}"
        heading, sign_off = ENTRY_HEADING.match(line), SIGN_OFF.match(line)
        if heading:
            current = (heading.group(1), [])
        elif current is None and line.strip():
            raise Fault(f"{where}: text before the first entry's heading")
        elif sign_off:
            try:
                date = email.utils.parsedate_to_datetime(sign_off.group(1)).date().isoformat()
            except (TypeError, ValueError):
                raise Fault(f"{where}: the sign-off's date does not read: {sign_off.group(1)}")
            if not current[1]:
                raise Fault(f"{where}: the entry for {current[0]} has no item")
            entries.append((current[0], date, current[1]))
            current = None
        elif line.startswith("  * "):
            current[1].append(line[4:].strip())
        elif line.startswith("    ") and current[1]:
            current[1][-1] += " " + line.strip()
        elif line.strip():
            raise Fault(f"{where}: neither an item nor its continuation")
    if current is not None:
        raise Fault(f"{path}: the entry for {current[0]} has no sign-off line")
    if not entries:
        raise Fault(f"{path}: no entry")
    return entries


def releases_xml(entries, indent):
    out = []
    for version, date, items in entries:
        out.append(f'{indent}<release version="{escaped(version, False)}" date="{date}">')
        out.append(f"{indent}  <description>")
        if len(items) == 1:
            out.append(f"{indent}    <p>{escaped(items[0], False)}</p>")
        else:
            out.append(f"{indent}    <ul>")
            out += [f"{indent}      <li>{escaped(item, False)}</li>" for item in items]
            out.append(f"{indent}    </ul>")
        out.append(f"{indent}  </description>")
        out.append(f"{indent}</release>")
    return "".join(line + "\n" for line in out)


def with_releases(text, entries):
    return re.sub(r"^( *)@releases@\n", lambda m: releases_xml(entries, m.group(1)), text, flags=re.MULTILINE)


def write_if_changed(path, text):
    path = Path(path)
    if path.exists() and path.read_text(encoding="utf-8") == text:
        return
    path.parent.mkdir(parents=True, exist_ok=True)
    fd, scratch = tempfile.mkstemp(dir=path.parent, prefix=path.name + ".")
    try:
        # mkstemp makes a file only its owner may read, and configure_file passes a template's
        # permissions on to what it writes: the installed entry must be readable by everyone.
        umask = os.umask(0)
        os.umask(umask)
        os.fchmod(fd, 0o666 & ~umask)
        with os.fdopen(fd, "w", encoding="utf-8") as out:
            out.write(text)
        os.replace(scratch, path)
    except BaseException:
        os.unlink(scratch)
        raise


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--texts", required=True)
    parser.add_argument("--loc", required=True)
    parser.add_argument("--changelog", required=True)
    parser.add_argument("files", nargs="+", metavar="TEMPLATE OUTPUT")
    args = parser.parse_args()
    if len(args.files) % 2:
        parser.error("templates and outputs go in pairs")
    try:
        sections = read_sections(args.texts)
        check_sections(args.texts, sections, game_languages(args.loc))
        entries = read_changelog(args.changelog)
        pairs = list(zip(args.files[::2], args.files[1::2]))
        written = [(output, with_releases(expand(Path(template).read_text(encoding="utf-8"), sections,
                                                 template.endswith(".desktop.in")), entries))
                   for template, output in pairs]
    except (Fault, OSError, UnicodeDecodeError) as fault:
        print(fault, file=sys.stderr)
        return 1
    for output, text in written:
        write_if_changed(output, text)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""The user's manual as it lies in the sources (docs/manual), before the
build makes pages of it:

- every picture a manual shows is there, and was made by the screenshot
  target (scripts/screenshots) for that picture, language and system, for
  this version of the program: its PNG carries the target's note;
- every picture the target makes is shown by its manual, and the pictures'
  folders hold nothing else (no picture made by hand);
- the languages show the same pictures and have the same sections, under
  the same anchors;
- the manuals are written for the people who use the program: no build
  steps, tests, benchmarks or sources;
- no code block is fenced inside a list item: the page Help opens would
  show it as one line of text.

Usage: manual_test.py SOURCE_DIR VERSION"""
import pathlib
import re
import struct
import subprocess
import sys

# What belongs to the project's workshop, not to its users' manual.
CONTRIBUTOR_WORDS = [
    r"\bcmake\b", r"\bctest\b", r"\bmake (?:test|build|run|demo|windows|bench|screenshots|package)\b",
    r"clang-tidy", r"cppcheck", r"sanitizer", r"benchmark", r"\bscripts/", r"\bbuild/", r"googletest", r"\bxvfb\b",
    r"\bwine\b", r"\breadme\b", r"\blab\b", r"\.cpp\b", r"\bsource tree\b", r"\bunit test",
]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def notes(path):
    """The tEXt chunks of a PNG file, keyword to text; None when it is no PNG."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    found, at = {}, 8
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"tEXt":
            keyword, _, text = data[at + 8:at + 8 + length].partition(b"\0")
            found[keyword.decode("latin-1")] = text.decode("latin-1")
        at += 12 + length
    return found


def main():
    source, version = pathlib.Path(sys.argv[1]), sys.argv[2]
    manuals = source / "docs" / "manual"
    made = subprocess.run([str(source / "scripts" / "screenshots"), "--list"], check=True, capture_output=True,
                          text=True).stdout.split()
    languages = sorted(p.parent.name for p in manuals.glob("*/manual.md"))
    check(languages == ["de", "en"], f"manuals in {languages}, expected de and en")

    shown_by, sections_of = {}, {}
    for language in languages:
        text = (manuals / language / "manual.md").read_text(encoding="utf-8")
        shown = sorted(set(re.findall(r"!\[[^\]]*\]\(([^)]+)\)", text)))
        shown_by[language] = shown
        sections_of[language] = re.findall(r"\{#([a-z0-9-]+)\}", text)
        check(shown, f"{language}: the manual shows no picture")
        for picture in shown:
            path = manuals / language / picture
            if not check(path.is_file(), f"{language}: the manual shows {picture}, which is missing"):
                continue
            note = notes(path)
            if not check(note is not None, f"{language}/{picture} is no PNG"):
                continue
            name = pathlib.Path(picture).stem
            system = "windows" if name.endswith("-windows") else "linux"
            expected = f"picture={name} language={language} system={system} version={version}"
            check(note.get("plim-screenshot") == expected,
                  f"{language}/{picture}: made by {note.get('plim-screenshot', 'hand (no note of the screenshot target)')}, "
                  f"not by the target as \"{expected}\": make screenshots")
            check(f"{language}/{picture}" in made, f"{language}/{picture} is not one the screenshot target makes")
        for picture in made:
            if picture.startswith(language + "/"):
                check(picture[len(language) + 1:] in shown, f"the {language} manual does not show {picture}")
        lying = sorted(str(p.relative_to(manuals)) for p in (manuals / language / "pictures").iterdir())
        check(lying == sorted(m for m in made if m.startswith(language + "/")),
              f"{language}/pictures holds {lying}, the target makes {[m for m in made if m.startswith(language + '/')]}")
        for number, line in enumerate(text.splitlines(), 1):
            check(not re.match(r"\s+(```|~~~)", line),
                  f"{language}/manual.md:{number}: a code block fenced inside a list item; its page shows it as text")
        lowered = text.lower()
        for word in CONTRIBUTOR_WORDS:
            for match in re.finditer(word, lowered):
                line = lowered.count("\n", 0, match.start()) + 1
                check(False, f"{language}/manual.md:{line}: \"{match.group(0)}\" is workshop talk, not for users")
    check(shown_by.get("en") == shown_by.get("de"),
          f"the languages show other pictures: {shown_by.get('en')} and {shown_by.get('de')}")
    check(sections_of.get("en") == sections_of.get("de"),
          f"the languages have other sections: {sections_of.get('en')} and {sections_of.get('de')}")
    for failure in failures:
        print("FAILED:", failure)
    print(f"{len(languages)} manuals, {sum(len(s) for s in shown_by.values())} pictures checked")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

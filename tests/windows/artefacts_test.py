#!/usr/bin/env python3
"""What the Windows build puts out, read on this machine without Windows:

- every program and every program-like test (--resourced) carries the icon
  "plimdisc" as the first icon group (the one Explorer shows): the 32x32
  16-colour image of plimdisc.xpm pixel for pixel, with 16, 48 and 256 px;
  the manifest (common controls 6, per-monitor DPI aware v2); and a version
  resource with the project's version, product and file name;
- they need no DLL beyond Windows' own; each program (--program
  FILE:gui|console) is of its subsystem and at most 8 MB;
- the zip holds one folder with exactly the staged files: the programs, the
  licence, the manual in English and each language with every picture it
  shows, and for each language the program's and the library's catalogues,
  which translate.

Every check runs; the failures are listed at the end."""
import argparse
import gettext
import io
import os
import re
import struct
import subprocess
import sys
import tempfile
import zipfile

# Windows' own DLLs (the program's and the library's imports, and those the
# Winsock port adds).
SYSTEM_DLLS = {name.lower() for name in """
    advapi32.dll comctl32.dll comdlg32.dll gdi32.dll iphlpapi.dll kernel32.dll msvcrt.dll
    ole32.dll oleacc.dll oleaut32.dll rpcrt4.dll shell32.dll shlwapi.dll user32.dll
    uxtheme.dll version.dll winhttp.dll winmm.dll winspool.drv ws2_32.dll""".split()}
MAX_PROGRAM_BYTES = 8_000_000
SUBSYSTEMS = {"gui": "(Windows GUI)", "console": "(Windows CUI)"}

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def run(*command, binary=False):
    return subprocess.run(command, check=True, capture_output=True, text=not binary).stdout


def rgba(image_path):
    """Width, height and pixels (transparent ones all alike) of an image."""
    size = run("identify", "-format", "%w %h", image_path).split()
    raw = run("convert", image_path, "-depth", "8", "RGBA:-", binary=True)
    pixels = [raw[i:i + 4] if raw[i + 3] else b"\0\0\0\0" for i in range(0, len(raw), 4)]
    return int(size[0]), int(size[1]), pixels


def check_icon(exe, resources, work):
    listing = run("wrestool", "-l", exe)
    groups = re.findall(r"--type=14 --name='?([^' ]+)'?", listing)
    check(groups[:1] == ["PLIMDISC"], f"{exe}: the first icon group is {groups[:1]}, not PLIMDISC")
    ico = os.path.join(work, "plimdisc.ico")
    with open(ico, "wb") as out:
        out.write(run("wrestool", "-x", "--type=14", "--name=PLIMDISC", exe, binary=True))
    images = re.findall(r"--width=(\d+) --height=(\d+) --bit-depth=(\d+)", run("icotool", "-l", ico))
    expected = [("16", "16", "32"), ("32", "32", "4"), ("48", "48", "32"), ("256", "256", "32")]
    if not check(images == expected, f"{exe}: icon images {images}, expected {expected}"):
        return
    run("icotool", "-x", "--index=2", "-o", work, ico)
    extracted = [f for f in os.listdir(work) if f.endswith("_2_32x32x4.png")]
    check(len(extracted) == 1 and rgba(os.path.join(work, extracted[0])) == rgba(os.path.join(resources, "plimdisc.xpm")),
          f"{exe}: the 32x32 image differs from plimdisc.xpm")


def check_manifest(exe):
    manifest = run("wrestool", "-x", "--raw", "--type=24", "--name=1", exe, binary=True).decode("utf-8-sig")
    check(re.search(r'name="Microsoft\.Windows\.Common-Controls"\s+version="6\.0\.0\.0"', manifest) is not None,
          f"{exe}: the manifest asks for no common controls 6")
    check(re.search(r"<dpiAwareness[^>]*>\s*PerMonitorV2", manifest) is not None,
          f"{exe}: the manifest declares no per-monitor (v2) DPI awareness")


def check_version(exe, version):
    data = run("wrestool", "-x", "--raw", "--type=16", "--name=1", exe, binary=True)
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    if not check(at >= 0, f"{exe}: the version resource has no fixed file information"):
        return
    ms, ls = struct.unpack_from("<II", data, at + 8)
    found = f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    check(found == version + ".0", f"{exe}: file version {found}, expected {version}.0")
    text = data.decode("utf-16-le", errors="replace")
    for key, value in (("ProductName", "Plim/OS Discoverer"), ("FileVersion", version),
                       ("OriginalFilename", os.path.basename(exe))):
        check(re.search(key + r"\x00+" + re.escape(value) + r"\x00", text) is not None,
              f"{exe}: the version resource's {key} is not {value!r}")


def check_dlls(objdump, exe):
    dlls = {name.lower() for name in re.findall(r"DLL Name: (\S+)", run(objdump, "-p", exe))}
    check(dlls <= SYSTEM_DLLS, f"{exe}: needs DLLs that Windows does not have: {sorted(dlls - SYSTEM_DLLS)}")


def check_program(objdump, exe, kind):
    subsystem = re.search(r"^Subsystem\s+\S+\s+(\(.*\))", run(objdump, "-p", exe), re.M)
    check(subsystem and subsystem[1] == SUBSYSTEMS[kind], f"{exe}: subsystem {subsystem and subsystem[1]}, expected {kind}")
    size = os.path.getsize(exe)
    check(size <= MAX_PROGRAM_BYTES, f"{exe}: {size} bytes, more than {MAX_PROGRAM_BYTES}")


def check_zip(path, stage, languages, license_path):
    top = os.path.basename(stage)
    staged = sorted(os.path.relpath(os.path.join(d, f), stage) for d, _, files in os.walk(stage) for f in files)
    with zipfile.ZipFile(path) as archive:
        names = [n for n in archive.namelist() if not n.endswith("/")]
        check(all(n.startswith(top + "/") for n in names), f"zip: not everything lies in {top}/")
        inside = sorted(n[len(top) + 1:] for n in names)
        check(inside == staged, f"zip: holds {inside}, the stage {staged}")
        # The manual in each language, and the pages beside it that lead to
        # the sections the program opens.
        wanted = ["LICENSE.txt"]
        for language in languages + ["en"]:
            wanted += [f"manual/{language}/manual.html", f"manual/{language}/firewall-windows.html",
                       f"manual/{language}/many-devices.html"]
        for language in languages:
            wanted += [f"{language}/LC_MESSAGES/plim-discoverer.mo", f"{language}/LC_MESSAGES/wxstd.mo"]
        for name in wanted:
            check(name in inside, f"zip: {name} is missing")
        if "LICENSE.txt" in inside:
            with open(license_path, "rb") as license_file:
                check(archive.read(f"{top}/LICENSE.txt") == license_file.read(), "zip: LICENSE.txt is not LICENSE")
        for language in languages + ["en"]:
            if f"manual/{language}/manual.html" not in inside:
                continue
            manual = archive.read(f"{top}/manual/{language}/manual.html").decode("utf-8")
            for picture in re.findall(r'<img [^>]*src="([^"]+)"', manual):
                check(f"manual/{language}/{picture}" in inside,
                      f"zip: the {language} manual shows {picture}, which is not in the zip")
            for anchor in set(re.findall(r'href="#([^"]+)"', manual)):
                check(f'id="{anchor}"' in manual, f"zip: the {language} manual links to #{anchor}, which it does not have")
        for language in languages:
            for catalogue, text in (("wxstd", "Cancel"), ("plim-discoverer", "show the version and the licence")):
                name = f"{top}/{language}/LC_MESSAGES/{catalogue}.mo"
                if name not in archive.namelist():
                    continue
                translation = gettext.GNUTranslations(io.BytesIO(archive.read(name)))
                check(translation.gettext(text) != text, f"zip: {catalogue}.mo ({language}) does not translate {text!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--resources", required=True)
    parser.add_argument("--license", required=True)
    parser.add_argument("--stage", required=True)
    parser.add_argument("--zip", required=True)
    parser.add_argument("--languages", nargs="+", default=[])
    parser.add_argument("--program", action="append", default=[])
    parser.add_argument("--resourced", action="append", default=[])
    args = parser.parse_args()

    programs = [entry.rsplit(":", 1) for entry in args.program]
    for exe in [path for path, _ in programs] + args.resourced:
        with tempfile.TemporaryDirectory() as work:
            check_icon(exe, args.resources, work)
        check_manifest(exe)
        check_version(exe, args.version)
        check_dlls(args.objdump, exe)
    for exe, kind in programs:
        check_program(args.objdump, exe, kind)
    check_zip(args.zip, args.stage, args.languages, args.license)

    check(programs, "no Windows programs given (--program)")
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

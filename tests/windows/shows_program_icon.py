#!/usr/bin/python3
"""Whether a window shows the program's icon, as the desktop gets it from
Wine: the window's _NET_WM_ICON (every size Wine hands the window manager)
holds the 32x32 image of resources/plimdisc.xpm or the 16x16 one of the
hicolor theme, pixel for pixel (transparent where the image is).

Usage: shows_program_icon.py X_WINDOW_ID RESOURCES_DIR
Exit status 0 when it does, 1 when not (saying which sizes it has)."""
import re
import subprocess
import sys


def argb_of(image):
    """Width, height and ARGB pixels of an image file, transparent ones 0."""
    size = subprocess.run(["identify", "-format", "%w %h", image], check=True, capture_output=True, text=True)
    width, height = (int(n) for n in size.stdout.split())
    raw = subprocess.run(["convert", image, "-depth", "8", "RGBA:-"], check=True, capture_output=True).stdout
    pixels = []
    for i in range(0, len(raw), 4):
        r, g, b, a = raw[i:i + 4]
        pixels.append(0 if a == 0 else (a << 24) | (r << 16) | (g << 8) | b)
    return width, height, pixels


def icons_of(window):
    """The images of the window's _NET_WM_ICON: (width, height, ARGB pixels)."""
    shown = subprocess.run(["xprop", "-notype", "-id", window, "32c", "_NET_WM_ICON"], capture_output=True, text=True)
    numbers = [int(n) for n in re.findall(r"\d+", shown.stdout.partition("=")[2])]
    icons = []
    while len(numbers) >= 2:
        width, height = numbers[0], numbers[1]
        pixels = numbers[2:2 + width * height]
        icons.append((width, height, [0 if p >> 24 == 0 else p for p in pixels]))
        numbers = numbers[2 + width * height:]
    return icons


def main():
    window, resources = sys.argv[1], sys.argv[2]
    program = [argb_of(f"{resources}/plimdisc.xpm"), argb_of(f"{resources}/icons/hicolor/16x16/apps/plim-discoverer.png")]
    icons = icons_of(window)
    if any(icon in program for icon in icons):
        return 0
    print(f"window {window} shows no icon of the program; its icons: {[f'{w}x{h}' for w, h, _ in icons] or 'none'}")
    return 1


if __name__ == "__main__":
    sys.exit(main())

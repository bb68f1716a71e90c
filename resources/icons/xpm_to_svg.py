"""Turns an XPM image into an SVG with one rectangle per run of equal pixels."""
import re
import sys


def read_xpm(path):
    strings = re.findall(r'"((?:[^"\\]|\\.)*)"', open(path, encoding="latin-1").read())
    width, height, colours, per_pixel = (int(v) for v in strings[0].split()[:4])
    palette = {}
    for line in strings[1:1 + colours]:
        key, spec = line[:per_pixel], line[per_pixel:].split()
        value = spec[spec.index("c") + 1] if "c" in spec else spec[-1]
        palette[key] = None if value.lower() == "none" else value
    rows = strings[1 + colours:1 + colours + height]
    pixels = [[palette[row[x * per_pixel:(x + 1) * per_pixel]] for x in range(width)] for row in rows]
    return width, height, pixels


def to_svg(width, height, pixels):
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width * 8}" height="{height * 8}" '
             f'viewBox="0 0 {width} {height}" shape-rendering="crispEdges">']
    for y, row in enumerate(pixels):
        x = 0
        while x < width:
            colour, start = row[x], x
            while x < width and row[x] == colour:
                x += 1
            if colour is not None:
                parts.append(f'<rect x="{start}" y="{y}" width="{x - start}" height="1" fill="{colour}"/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


if __name__ == "__main__":
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        out.write(to_svg(*read_xpm(sys.argv[1])))

#!/usr/bin/env python3
"""Pictures for the window tests.

  maps DIR               palette files whose 256 colours are all different
  sample SHOT OUT.ppm    a window screenshot taken back to 320 x 200: the pixel
                         at the centre of each screen pixel's block
  shows SHOT REF         SHOT (a window screenshot) shows REF (the headless
                         picture) as the presentation rule does (shown.py):
                         black exactly outside the 4:3 area, and at every
                         screen pixel's centre the rule's colour within two
                         steps; prints the area
  changed A B            the box around the pixels where two screenshots of
                         the same size differ: "X Y W H" (nothing when none do)
  rotation SHOWN REF     by how many places the colours of SHOWN (a sampled
                         screenshot) are turned against REF (a picture of the
                         same screen drawn with the palette as loaded); fails
                         unless one turn explains every pixel
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shown import area, centres, mixed  # noqa: E402

CONVERT = "/usr/bin/convert"
IDENTIFY = "/usr/bin/identify"


def entry(i):
    """6-bit red, green, blue of palette entry i: unique for each i."""
    return i & 63, (i >> 6) * 21, 63 - (i & 63) // 2


def shown(v):
    """A 6-bit intensity as the screen shows it in 8 bits."""
    return (v << 2) | (v >> 4)


def write_maps(directory):
    import os
    os.makedirs(directory, exist_ok=True)
    lines = "".join("%d %d %d\r\n" % tuple(4 * c for c in entry(i)) for i in range(256))
    for name in ("VOLCANO", "ROYAL", "TOPO", "PLASMA"):
        with open(os.path.join(directory, name + ".MAP"), "w", newline="") as f:
            f.write(lines)


def read_rgb(path):
    w, h = map(int, subprocess.check_output([IDENTIFY, "-format", "%w %h", path]).split())
    data = subprocess.check_output([CONVERT, path, "-depth", "8", "rgb:-"])
    if len(data) != w * h * 3:
        sys.exit("unexpected size of %s" % path)
    return w, h, data


def sample(shot, out):
    w, h, data = read_rgb(shot)
    x0, y0, pw, ph = area(w, h)
    pixels = bytearray()
    for j in range(200):
        y = y0 + (2 * j + 1) * ph // 400
        row = (y * w + x0) * 3
        for i in range(320):
            o = row + ((2 * i + 1) * pw // 640) * 3
            pixels += data[o:o + 3]
    with open(out, "wb") as f:
        f.write(b"P6\n320 200\n255\n" + bytes(pixels))


def indices(path):
    w, h, data = read_rgb(path)
    if (w, h) != (320, 200):
        sys.exit("%s is %dx%d, not 320x200" % (path, w, h))
    colour_index = {tuple(shown(c) for c in entry(i)): i for i in range(256)}
    out = []
    for o in range(0, len(data), 3):
        key = (data[o], data[o + 1], data[o + 2])
        if key not in colour_index:
            sys.exit("%s holds a colour of no palette entry: %s" % (path, key))
        out.append(colour_index[key])
    return out


def rotation(shown_path, ref_path):
    a, b = indices(shown_path), indices(ref_path)
    turns = set()
    for q, p in zip(a, b):
        if p == 0:
            if q != 0:
                sys.exit("colour 0 moved")
        else:
            if q == 0:
                sys.exit("a colour became colour 0")
            turns.add((q - p) % 255)
    if len(turns) != 1:
        sys.exit("no single turn of the colours explains the picture: %d different" % len(turns))
    print(turns.pop())


def shows(shot, ref):
    w, h, data = read_rgb(shot)
    rw, rh, picture = read_rgb(ref)
    if (rw, rh) != (320, 200):
        sys.exit("%s is %dx%d, not 320x200" % (ref, rw, rh))
    x0, y0, pw, ph = area(w, h)
    # No palette entry of make_maps is black: black is only what lies
    # outside the area.
    wrong = 0
    for y in range(h):
        for x in range(w):
            o = (y * w + x) * 3
            black = data[o:o + 3] == b"\0\0\0"
            wrong += black == (x0 <= x < x0 + pw and y0 <= y < y0 + ph)
    if wrong:
        sys.exit("%d pixels are black inside the %dx%d+%d+%d area or not black outside it" % (wrong, pw, ph, x0, y0))
    bad = 0
    for row in centres(320, 200, w, h):
        for x, y, mix in row:
            want = mixed(mix, lambda sx, sy: tuple(picture[(sy * 320 + sx) * 3:(sy * 320 + sx) * 3 + 3]))
            o = (y * w + x) * 3
            got = data[o:o + 3]
            if any(abs(g - v) > 2 for g, v in zip(got, want)):
                if bad < 5:
                    print("window pixel %d,%d: %s, the rule gives %s" % (x, y, tuple(got), tuple(round(v) for v in want)))
                bad += 1
    if bad:
        sys.exit("%d of the screen's pixels are not shown as the rule shows them" % bad)
    print("%dx%d+%d+%d" % (pw, ph, x0, y0))


def changed(a, b):
    w, h, pa = read_rgb(a)
    w2, h2, pb = read_rgb(b)
    if (w, h) != (w2, h2):
        sys.exit("%s is %dx%d, %s %dx%d" % (a, w, h, b, w2, h2))
    xs, ys = [], []
    for y in range(h):
        row = y * w * 3
        if pa[row:row + w * 3] == pb[row:row + w * 3]:
            continue
        ys.append(y)
        for x in range(w):
            o = row + x * 3
            if pa[o:o + 3] != pb[o:o + 3]:
                xs.append(x)
    if ys:
        print(min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "maps":
        write_maps(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "sample":
        sample(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "shows":
        shows(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "changed":
        changed(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "rotation":
        rotation(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()

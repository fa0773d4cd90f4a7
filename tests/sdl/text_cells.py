#!/usr/bin/env python3
"""The text screen in a window screenshot, read back cell by cell.

  rows SHOT FONT ROW=TEXT...   the screenshot's text screen shows TEXT on row
                               ROW (then blanks) and every row not named is
                               blank; the cell under the cursor is skipped
                               (--cursor ROW,COL), since it blinks, and so
                               are the window's rows from Y down (--above
                               Y: a notice lies there)
  blink SHOT1 SHOT2 ROW,COL    the two screenshots differ, and only at the
                               cursor's underline in cell ROW,COL (and the
                               dots the filter mixes with it)
  strokes SHOT FONT ROW,COL TEXT
                               the vertical strokes of TEXT from cell
                               ROW,COL on, counted on the column profile of the
                               row's dots as the window shows them, are as
                               many as the font's own glyphs have
  overlay SHOT BASE FONT       prints the text of the panel that SHOT shows
                               over BASE (the same window without it), a row
                               a line: its ink's glyphs read back through the
                               font (8 x 16 cells, one cell of margin)

FONT is the console font file (gzip'd PSF) that the program was built
with; it is read here on its own, so the glyphs are the font's, not the
program's idea of them.  Glyph pixels are light grey (170, 170, 170) on
black, 9 x 16 pixel cells (the ninth column blank, left out where the area
is narrower than 720), 720 x 400 dots filling the window's 4:3 area, each dot repeated by the largest whole number that
fits on each axis and the result filtered linearly to the area (by area
where the area is smaller than the screen).  The screenshot is held to that
rule as told here, within two steps of each colour byte, at every dot's
centre.
"""
import gzip
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shown import area as text_area, centres, mixed  # noqa: E402

CONVERT = "/usr/bin/convert"
IDENTIFY = "/usr/bin/identify"
GREY = (170, 170, 170)
BLACK = (0, 0, 0)
COLS, ROWS, CW, CH = 80, 25, 9, 16


def read_font(path):
    data = gzip.open(path).read()
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        width, offset, size = 8, 4, height
        glyphs = [data[offset + i * size: offset + (i + 1) * size] for i in range(count)]
        table = data[offset + count * size:]
        mapping, at = {}, 0
        for g in range(count):
            seq = False
            while True:
                (v,) = struct.unpack_from("<H", table, at)
                at += 2
                if v == 0xFFFF:
                    break
                if v == 0xFFFE:
                    seq = True
                if not seq:
                    mapping.setdefault(v, g)
    else:
        magic, _, header, flags, count, size, height, width = struct.unpack_from("<4s7I", data)
        if magic != b"\x72\xb5\x4a\x86":
            sys.exit("%s is not a PSF font" % path)
        glyphs = [data[header + i * size: header + (i + 1) * size] for i in range(count)]
        mapping = {}
        for g, entry in enumerate(data[header + count * size:].split(b"\xff")[:count]):
            for ch in entry.split(b"\xfe")[0].decode("utf-8"):
                mapping.setdefault(ord(ch), g)
    if width != 8 or height != CH:
        sys.exit("the font is %dx%d, not 8x16" % (width, height))
    return glyphs, mapping


def read_shot(shot):
    w, h = map(int, subprocess.check_output([IDENTIFY, "-format", "%w %h", shot]).split())
    data = subprocess.check_output([CONVERT, shot, "-depth", "8", "rgb:-"])
    return w, h, data


def read_text_pixels(shot, above=None):
    """The window's pixel at the centre of every dot of the text screen, and
    the rule's weights there: [(rgb, {(x, y): weight})] by rows.  Outside
    the 4:3 area the window must be black."""
    w, h, data = read_shot(shot)
    x0, y0, pw, ph = text_area(w, h)
    for y in list(range(0, y0)) + list(range(y0 + ph, h if above is None else min(h, above))):
        for x in range(0, w, 7):
            if data[(y * w + x) * 3:(y * w + x) * 3 + 3] != b"\0\0\0":
                sys.exit("the window is not black outside its 4:3 area at %d,%d" % (x, y))
    return [[(tuple(data[(y * w + x) * 3:(y * w + x) * 3 + 3]), None if above is not None and y >= above else mix)
             for x, y, mix in row]
            for row in centres(COLS * CW, ROWS * CH, w, h, drop=CW)]


def expected_cell(glyphs, mapping, ch):
    glyph = glyphs[mapping[ord(ch)]]
    return [[GREY if x < 8 and glyph[y] & (0x80 >> x) else BLACK for x in range(CW)] for y in range(CH)]


def expected_screen(glyphs, mapping, texts, cursor):
    screen = [[BLACK] * (COLS * CW) for _ in range(ROWS * CH)]
    for r in range(ROWS):
        line = texts.get(r, "").ljust(COLS)
        for c in range(COLS):
            cell = expected_cell(glyphs, mapping, line[c])
            for y in range(CH):
                for x in range(CW):
                    screen[r * CH + y][c * CW + x] = None if cursor == (r, c) else cell[y][x]
    return screen


def rows(shot, font, expected_rows, cursor, above=None):
    glyphs, mapping = read_font(font)
    pixels = read_text_pixels(shot, above)
    texts = {}
    for row_text in expected_rows:
        r, _, t = row_text.partition("=")
        texts[int(r)] = t
    screen = expected_screen(glyphs, mapping, texts, cursor)
    bad = 0
    for y in range(ROWS * CH):
        for x in range(COLS * CW):
            got, mix = pixels[y][x]
            if mix is None:
                continue
            want = mixed(mix, lambda sx, sy: screen[sy][sx])
            if want is None:
                continue
            if any(abs(g - v) > 2 for g, v in zip(got, want)):
                if bad < 5:
                    print("dot %d,%d (cell %d,%d): %s, expected %s" % (x, y, y // CH, x // CW, got,
                                                                      tuple(round(v) for v in want)))
                bad += 1
    if bad:
        sys.exit("%d text dots differ" % bad)


def blink(a, b, cell):
    pa, pb = read_text_pixels(a), read_text_pixels(b)
    r, c = cell
    differ = [(x, y) for y in range(ROWS * CH) for x in range(COLS * CW) if pa[y][x][0] != pb[y][x][0]]
    if not differ:
        sys.exit("the two screenshots are the same")
    underline = {(c * CW + x, r * CH + y) for x in range(CW) for y in (13, 14)}
    # Only where the filter takes an underline dot.
    outside = [(x, y) for x, y in differ if not any(p in underline and w > 1e-9 for p, w in pa[y][x][1].items())]
    if outside:
        sys.exit("%d dots away from the cursor's underline differ, e.g. %s" % (len(outside), outside[0]))
    missed = [p for p in underline if p not in set(differ)]
    if missed:
        sys.exit("%d of the underline's %d dots did not change" % (len(missed), len(underline)))


def strokes_of(profile):
    """Runs of the profile above half its largest value."""
    top = max(profile)
    count, inside = 0, False
    for v in profile:
        if v > top / 2 and not inside:
            count += 1
        inside = v > top / 2
    return count


def strokes(shot, font, cell, text):
    """The window's own pixels, every column between the row's top and
    bottom, summed: the strokes of what the row shows, beside the font's."""
    glyphs, mapping = read_font(font)
    want = 0
    for ch in text:
        glyph = glyphs[mapping[ord(ch)]]
        want += strokes_of([sum(1 for y in range(CH) if x < 8 and glyph[y] & (0x80 >> x)) for x in range(CW)])
    w, h, data = read_shot(shot)
    x0, y0, pw, ph = text_area(w, h)
    row, col = cell
    top, bottom = y0 + row * ph // ROWS, y0 + (row + 1) * ph // ROWS
    left, right = x0 + col * pw // COLS, x0 + (col + len(text)) * pw // COLS
    profile = [sum(data[(y * w + x) * 3 + 1] for y in range(top, bottom)) for x in range(left, right)]
    got = sum(strokes_of(profile[i * len(profile) // len(text):(i + 1) * len(profile) // len(text)])
              for i in range(len(text)))
    print("%r: %d strokes in %d window columns, the font's %d" % (text, got, right - left, want))
    if got != want:
        sys.exit("%r shows %d strokes, the font has %d" % (text, got, want))


def overlay(shot, base, font):
    glyphs, mapping = read_font(font)
    by_bits = {}
    for ch, g in sorted(mapping.items(), reverse=True):
        by_bits[bytes(glyphs[g])] = chr(ch)
    w, h = map(int, subprocess.check_output([IDENTIFY, "-format", "%w %h", shot]).split())
    a = subprocess.check_output([CONVERT, shot, "-depth", "8", "rgb:-"])
    b = subprocess.check_output([CONVERT, base, "-depth", "8", "rgb:-"])
    changed = [i // 3 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3]]
    if not changed:
        sys.exit("nothing is shown over the window")
    x0 = min(i % w for i in changed)
    y0 = min(i // w for i in changed)
    x1 = max(i % w for i in changed)
    y1 = max(i // w for i in changed)
    cols, rows = (x1 - x0 + 1) // 8 - 2, (y1 - y0 + 1) // CH - 2
    for r in range(rows):
        line = ""
        for c in range(cols):
            bits = bytearray(CH)
            for y in range(CH):
                for x in range(8):
                    o = ((y0 + (r + 1) * CH + y) * w + x0 + (c + 1) * 8 + x) * 3
                    if tuple(a[o:o + 3]) in ((255, 255, 255), GREY):
                        bits[y] |= 0x80 >> x
            line += by_bits.get(bytes(bits), "?")
        print(line.rstrip())


def cell_arg(text):
    r, c = text.split(",")
    return int(r), int(c)


def main():
    args = sys.argv[1:]
    cursor = above = None
    if "--above" in args:
        i = args.index("--above")
        above = int(args[i + 1])
        del args[i:i + 2]
    if "--cursor" in args:
        i = args.index("--cursor")
        cursor = cell_arg(args[i + 1])
        del args[i:i + 2]
    if len(args) >= 3 and args[0] == "rows":
        rows(args[1], args[2], args[3:], cursor, above)
    elif len(args) == 4 and args[0] == "overlay":
        overlay(args[1], args[2], args[3])
    elif len(args) == 5 and args[0] == "strokes":
        strokes(args[1], args[2], cell_arg(args[3]), args[4])
    elif len(args) == 4 and args[0] == "blink":
        blink(args[1], args[2], cell_arg(args[3]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()

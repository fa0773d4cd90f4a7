#!/usr/bin/env python3
"""The text screen in a window screenshot, read back cell by cell.

  rows SHOT FONT ROW=TEXT...   the screenshot's text screen shows TEXT on row
                               ROW (then blanks) and every row not named is
                               blank; the cell under the cursor is skipped
                               (--cursor ROW,COL), since it blinks
  blink SHOT1 SHOT2 ROW,COL    the two screenshots differ, and only in the
                               cursor's underline in cell ROW,COL
  overlay SHOT BASE FONT       prints the text of the panel that SHOT shows
                               over BASE (the same window without it), a row
                               a line: its ink's glyphs read back through the
                               font (8 x 16 cells, one cell of margin)

FONT is the console font file (gzip'd PSF) that the program was built
with; it is read here on its own, so the glyphs are the font's, not the
program's idea of them.  Glyph pixels are light grey (170, 170, 170) on
black, 9 x 16 pixel cells (the ninth column blank), 720 x 400 pixels at the
largest whole scale that fits the window, centred (over its 4:3 area when
the window is smaller).
"""
import gzip
import struct
import subprocess
import sys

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


def text_area(w, h):
    """Where the window shows the text screen: at whole font pixels, centred,
    once it is at least 720 x 400; otherwise over the 4:3 picture area."""
    tw, th = COLS * CW, ROWS * CH
    scale = min(w // tw, h // th)
    if scale >= 1:
        pw, ph = tw * scale, th * scale
    elif w * 3 > h * 4:
        ph, pw = h, (h * 4 + 1) // 3
    else:
        pw, ph = w, (w * 3 + 2) // 4
    return (w - pw) // 2, (h - ph) // 2, pw, ph, scale


def read_text_pixels(shot, crisp=False):
    w, h = map(int, subprocess.check_output([IDENTIFY, "-format", "%w %h", shot]).split())
    data = subprocess.check_output([CONVERT, shot, "-depth", "8", "rgb:-"])
    x0, y0, pw, ph, scale = text_area(w, h)
    tw, th = COLS * CW, ROWS * CH
    out = []
    for j in range(th):
        y = y0 + (2 * j + 1) * ph // (2 * th)
        row = []
        for i in range(tw):
            o = (y * w + x0 + (2 * i + 1) * pw // (2 * tw)) * 3
            row.append(tuple(data[o:o + 3]))
        out.append(row)
    if crisp and scale >= 1:
        # Every window pixel is its font pixel's: strokes all equally wide,
        # black around.
        bad = 0
        for y in range(h):
            for x in range(w):
                o = (y * w + x) * 3
                got = tuple(data[o:o + 3])
                inside = x0 <= x < x0 + pw and y0 <= y < y0 + ph
                want = out[(y - y0) // scale][(x - x0) // scale] if inside else BLACK
                if got != want:
                    bad += 1
        if bad:
            sys.exit("%d window pixels are not whole font pixels of the text screen" % bad)
    return out


def expected_cell(glyphs, mapping, ch):
    glyph = glyphs[mapping[ord(ch)]]
    return [[GREY if x < 8 and glyph[y] & (0x80 >> x) else BLACK for x in range(CW)] for y in range(CH)]


def rows(shot, font, expected_rows, cursor):
    glyphs, mapping = read_font(font)
    pixels = read_text_pixels(shot, crisp=True)
    text = {}
    for row_text in expected_rows:
        r, _, t = row_text.partition("=")
        text[int(r)] = t
    bad = 0
    for r in range(ROWS):
        line = text.get(r, "").ljust(COLS)
        for c in range(COLS):
            if cursor == (r, c):
                continue
            want = expected_cell(glyphs, mapping, line[c])
            for y in range(CH):
                for x in range(CW):
                    got = pixels[r * CH + y][c * CW + x]
                    if got != want[y][x]:
                        if bad < 5:
                            print("cell %d,%d (%r) pixel %d,%d: %s, expected %s" % (r, c, line[c], x, y, got,
                                                                                   want[y][x]))
                        bad += 1
    if bad:
        sys.exit("%d text pixels differ" % bad)


def blink(a, b, cell):
    pa, pb = read_text_pixels(a), read_text_pixels(b)
    r, c = cell
    differ = [(x, y) for y in range(ROWS * CH) for x in range(COLS * CW) if pa[y][x] != pb[y][x]]
    if not differ:
        sys.exit("the two screenshots are the same")
    underline = {(c * CW + x, r * CH + y) for x in range(CW) for y in (13, 14)}
    outside = [p for p in differ if p not in underline]
    if outside:
        sys.exit("%d pixels outside the cursor's underline differ, e.g. %s" % (len(outside), outside[0]))
    if len(differ) != len(underline):
        sys.exit("only %d of the underline's %d pixels changed" % (len(differ), len(underline)))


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
    cursor = None
    if "--cursor" in args:
        i = args.index("--cursor")
        cursor = cell_arg(args[i + 1])
        del args[i:i + 2]
    if len(args) >= 3 and args[0] == "rows":
        rows(args[1], args[2], args[3:], cursor)
    elif len(args) == 4 and args[0] == "overlay":
        overlay(args[1], args[2], args[3])
    elif len(args) == 4 and args[0] == "blink":
        blink(args[1], args[2], cell_arg(args[3]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()

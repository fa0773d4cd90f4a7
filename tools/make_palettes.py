#!/usr/bin/env python3
"""Makes the palette files in MAPS/.

    tools/make_palettes.py             write MAPS/NAME.MAP for all 23 palettes
    tools/make_palettes.py --check     compare the files in MAPS/ with what
                                       would be written; exit 1 on any change
    tools/make_palettes.py --preview DIR
                                       also write DIR/NAME.png: a colour strip
                                       and a height-coloured top view

A palette file is 256 lines "R G B" with CR LF line ends, each number 0..255.
The viewer keeps 6 bits of each (value div 4), and the previews show exactly
that.

How the picture uses the colours: a cell's colour index is its height, 1 (low)
to 255 (high); most of a landscape lies between about 60 and 200, and only
rough landscapes reach the extremes (where the heights clamp to 1 and 255).
Index 0 is the cleared background and the gaps between cells, so it stays
black in every palette.  Colour cycling turns the ring 1..255, so the cyclic
designs below repeat a whole number of times over those 255 entries and turn
without a seam.  The height ramps keep one step, from the highest colour back
to the lowest, which runs over the landscape as a single moving contour.

Python 3 standard library only.  The palettes involve no randomness, so the
files depend on nothing but this script.
"""

import argparse
import colorsys
import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAPS_DIR = os.path.join(ROOT, "MAPS")

# The catalogue, in the order the "[" and "]" keys step through it.
NAMES = [
    "ALTERN", "ATOMIC", "BLUES", "CHROMA", "DEFAULT", "FIRESTRM", "GAMMA1",
    "GAMMA2", "GLASSES1", "GLASSES2", "GOODEGA", "GREEN", "GREY", "GRID",
    "HEADACHE", "LANDSCAP", "NEON", "PLASMA", "ROYAL", "TOPO", "VOLCANO",
    "KOR-GOR", "KRASIVO",
]

TAU = 2.0 * math.pi


# --- helpers -----------------------------------------------------------------

def ramp_t(i):
    """Position of entry i (1..255) on a height ramp: 0.0 at 1, 1.0 at 255."""
    return (i - 1) / 254.0


def ring_t(i):
    """Phase of entry i (1..255) on the ring: entry 256 would be entry 1."""
    return (i - 1) / 255.0


def hexrgb(text):
    return tuple(int(text[k:k + 2], 16) for k in (0, 2, 4))


def mix(a, b, f):
    return tuple(x + (y - x) * f for x, y in zip(a, b))


def smooth(f):
    return f * f * (3.0 - 2.0 * f)


def gradient(stops, x, eased=True):
    """Colour at x on a list of (position, "rrggbb") stops, sorted by position.

    With eased, each segment blends along a smoothstep, which softens the
    corners at the stops (no visible kinks in the shading)."""
    if x <= stops[0][0]:
        return hexrgb(stops[0][1])
    for (x0, c0), (x1, c1) in zip(stops, stops[1:]):
        if x <= x1:
            f = (x - x0) / (x1 - x0) if x1 > x0 else 1.0
            return mix(hexrgb(c0), hexrgb(c1), smooth(f) if eased else f)
    return hexrgb(stops[-1][1])


def hsv(h, s, v):
    r, g, b = colorsys.hsv_to_rgb(h % 1.0, s, v)
    return (r * 255.0, g * 255.0, b * 255.0)


def scale(c, k):
    return tuple(x * k for x in c)


def tri(x):
    """Triangle wave of period 1: 0 at 0, 1 at 0.5, 0 at 1."""
    x %= 1.0
    return 2.0 * x if x < 0.5 else 2.0 * (1.0 - x)


def to_byte(x):
    # Nearest, halves up.  Cut to 6 decimals first: a result of sin or pow
    # that differs in its last bit on another machine then gives the same
    # byte (exact halves, such as 127.5, stay exact).
    v = math.floor(round(x, 6) + 0.5)
    return 0 if v < 0 else 255 if v > 255 else int(v)


# --- the palettes --------------------------------------------------------------
# Each function maps an entry index 1..255 to (r, g, b) floats in 0..255.

def altern(i):
    # Every other height is dimmed: each level of the landscape stands out as
    # its own stripe, and the hue still says how high it is.  Cycling makes the
    # stripes march.
    base = hsv(0.66 - 0.75 * ramp_t(i), 0.75, 1.0)
    return base if i % 2 else scale(base, 0.5)


def atomic(i):
    # Reactor glow: blue Cherenkov light in the depths, uranium-glass green on
    # the slopes, white heat on the peaks, with a bright pulse every 51 levels
    # that runs outward like a shock ring while the colours cycle.
    t = ramp_t(i)
    base = gradient([(0.00, "050218"), (0.20, "1a1080"), (0.38, "0060e0"),
                     (0.52, "00d0ff"), (0.64, "30ff90"), (0.78, "b8ff20"),
                     (0.90, "fffa90"), (1.00, "ffffff")], t)
    pulse = tri(ring_t(i) * 5.0) ** 6
    return mix(base, (255.0, 255.0, 255.0), 0.55 * pulse)


def blues(i):
    # Night blue to ice white.
    return gradient([(0.00, "020418"), (0.30, "0b2a78"), (0.55, "1f66c8"),
                     (0.78, "6fb4f0"), (1.00, "f0f8ff")], ramp_t(i))


def chroma(i):
    # Three full turns of the colour wheel, fully saturated, with a light
    # sawtooth of brightness inside each twelfth: bold colour bands that show
    # the relief and turn seamlessly.
    p = ring_t(i)
    v = 0.72 + 0.28 * ((p * 36.0) % 1.0)
    return hsv(p * 3.0, 1.0, v)


def default(i):
    # General purpose: the spectrum from violet through blue, green, yellow
    # and red, light rising with height so the shape reads on any landscape,
    # white on the highest peaks.
    return gradient([(0.00, "200040"), (0.12, "3010a0"), (0.26, "0050ff"),
                     (0.38, "00b0e0"), (0.48, "00c060"), (0.58, "60e020"),
                     (0.68, "f0f000"), (0.78, "ff9000"), (0.88, "ff2020"),
                     (0.95, "ff90b0"), (1.00, "ffffff")], ramp_t(i))


def fire_colour(f):
    """Black through red, orange and yellow to white, f in 0..1."""
    return gradient([(0.00, "000000"), (0.25, "600000"), (0.45, "d01800"),
                     (0.65, "ff7000"), (0.82, "ffd020"), (1.00, "fffff0")], f)


def firestrm(i):
    # A firestorm: five fronts of flame, each from embers through orange to
    # white, repeating over the ring so the fire rolls when cycled.  The
    # triangle rises fast and falls slowly, like a flame's flicker.
    x = (ring_t(i) * 5.0) % 1.0
    f = x / 0.35 if x < 0.35 else (1.0 - x) / 0.65
    return fire_colour(f ** 0.9)


def gamma1(i):
    # Grey ramp under gamma 0.5: level = t ** 0.5, which lightens the lowlands
    # and squeezes the peaks together.
    g = 255.0 * ramp_t(i) ** 0.5
    return (g, g, g)


def gamma2(i):
    # Grey ramp under gamma 2.2: level = t ** 2.2, dark valleys and a fast
    # climb to white on the highest ground.
    g = 255.0 * ramp_t(i) ** 2.2
    return (g, g, g)


def glass(stops, i):
    # Light through a tinted glass: a smooth ramp of the tint, with soft
    # lighter bands where the glass seems thinner (period 85, seamless).
    # The bands are fainter in the dark, where a white sheen would look grey.
    t = ramp_t(i)
    base = gradient(stops, t)
    sheen = 0.5 - 0.5 * math.cos(TAU * 3.0 * ring_t(i))
    return mix(base, (255.0, 255.0, 255.0), (0.05 + 0.15 * t) * sheen ** 4)


def glasses1(i):
    # Rose-tinted glass.
    return glass([(0.00, "1a0610"), (0.30, "6a1a3a"), (0.60, "c8587a"),
                  (0.85, "f4a6bc"), (1.00, "fff0f4")], i)


def glasses2(i):
    # Bottle-green sunglasses: deep sea green to pale aquamarine.
    return glass([(0.00, "021410"), (0.30, "0a4a3c"), (0.60, "2a8e74"),
                  (0.85, "8cd6bc"), (1.00, "eafff6")], i)


EGA = {
    "blue": "0000aa", "green": "00aa00", "cyan": "00aaaa", "red": "aa0000",
    "magenta": "aa00aa", "brown": "aa5500", "lightgrey": "aaaaaa",
    "darkgrey": "555555", "lightblue": "5555ff", "lightgreen": "55ff55",
    "lightcyan": "55ffff", "lightred": "ff5555", "lightmagenta": "ff55ff",
    "yellow": "ffff55", "white": "ffffff",
}
# The 15 colours of the 16-colour set other than black (the background's),
# in an order that reads as a relief map: water, shore, grass, earth, heat,
# then ash and snow.  17 entries each fill 1..255 exactly.
EGA_ORDER = ["blue", "lightblue", "cyan", "lightcyan", "green", "lightgreen",
             "yellow", "brown", "red", "lightred", "magenta", "lightmagenta",
             "darkgrey", "lightgrey", "white"]


def goodega(i):
    return hexrgb(EGA[EGA_ORDER[(i - 1) // 17]])


def green(i):
    # Forest floor to spring leaves to pale mint.
    return gradient([(0.00, "010c02"), (0.30, "0a4012"), (0.58, "2a8a22"),
                     (0.82, "8ed850"), (1.00, "eaffd8")], ramp_t(i))


def grey(i):
    g = 255.0 * ramp_t(i)
    return (g, g, g)


def grid(i):
    # A vector display: a bright line every 15 levels on a dim ground of the
    # same colour, phosphor green low, cyan to white high.  The lines trace
    # the landscape's levels like a wire frame, the ground keeps the surface
    # in sight, and when cycled the lines climb the hills (17 lines over the
    # ring, seamless).  Three levels wide, so they hold together on rough
    # ground too.
    t = ramp_t(i)
    line = gradient([(0.0, "20ff40"), (0.6, "40ffd0"), (1.0, "f0ffff")], t)
    k = (i - 1) % 15
    if k == 0:
        return line
    if k in (1, 14):
        return scale(line, 0.7)
    return scale(line, 0.16 + 0.06 * t)


def headache(i):
    # Loud on purpose: the hue goes round the wheel 15 times over the ring,
    # and every other run of five levels jumps to the opposite hue, so
    # clashing colours stand side by side on every slope and flicker when
    # cycled.
    p = ring_t(i)
    odd = ((i - 1) // 5) % 2
    return hsv(p * 15.0 + 0.5 * odd, 1.0, 1.0 if odd else 0.8)


def landscap(i):
    # The land and the sea: deep water, shallows, a thin beach, meadows,
    # forest, bare rock and snow on the peaks.  The shoreline lies near 96, so
    # a moderate landscape is about a third sea.
    return gradient([(1, "000838"), (60, "003078"), (88, "1a68b0"),
                     (95, "58a8d0"), (98, "e4d490"), (104, "d2c070"),
                     (108, "58a030"), (135, "3a8424"), (155, "1e5a1a"),
                     (172, "2c4a22"), (180, "6a5a44"), (205, "8a8070"),
                     (222, "b0aca4"), (230, "f0f0f0"), (255, "ffffff")],
                    float(i))


def neon(i):
    # Neon tubes in the night: five glowing bands (pink, cyan, lime, violet,
    # orange), each a white-hot core with a coloured glow falling off into
    # the dark.  51 entries each, so the ring turns without a seam.
    hues = ["ff1493", "00f0ff", "60ff00", "a020ff", "ff8000"]
    band = (i - 1) // 51
    x = ((i - 1) % 51) / 51.0
    d = abs(x - 0.5) * 2.0           # 0 at the core, 1 between tubes
    colour = hexrgb(hues[band])
    glow = (1.0 - d) ** 2.2
    core = max(0.0, 1.0 - d * 6.0) ** 2
    return mix(scale(colour, glow), (255.0, 255.0, 255.0), 0.8 * core)


def plasma(i):
    # The classic demo plasma: three sines of one, two and three turns over
    # the ring, one per channel, so the colours flow when cycled and meet
    # themselves again at the wrap.  The phases keep at least one channel
    # at half strength everywhere, so no part of the ring sinks into black.
    p = TAU * ring_t(i)
    r = 0.5 + 0.5 * math.sin(p + 0.5)
    g = 0.5 + 0.5 * math.sin(2.0 * p + 5.2)
    b = 0.5 + 0.5 * math.sin(3.0 * p + 4.6)
    return (255.0 * r, 255.0 * g, 255.0 * b)


def royal(i):
    # Purple velvet below, gold above: deep purple, royal purple, amethyst,
    # a thin bright gold trim where they meet, then old gold up to pale gold.
    return gradient([(1, "0e0018"), (40, "2a0650"), (90, "5a1890"),
                     (128, "8a48c0"), (136, "b07ac8"), (140, "f0d070"),
                     (146, "8a5a10"), (175, "b8861c"), (215, "e8c040"),
                     (255, "fff4c8")], float(i))


TOPO_TINTS = [(1, "14306e"), (50, "3a70b8"), (86, "9ec8e8"), (90, "4a8a3a"),
              (120, "88b050"), (150, "d8d080"), (175, "d0a058"),
              (200, "a86a38"), (222, "8a5a40"), (240, "c8c0b8"),
              (255, "ffffff")]


def topo(i):
    # A relief map: bands of 10 levels, each one flat tint as on a printed
    # map (sea blues deepening downwards, then lowland green, yellow, tan,
    # brown, grey and white), and a thin darker contour line where one band
    # meets the next, darker still every 50 levels.
    band = (i // 10) * 10
    c = gradient(TOPO_TINTS, min(255.0, max(1.0, band + 5.0)), eased=False)
    if i % 50 == 0:
        return scale(c, 0.45)
    if i % 10 == 0:
        return scale(c, 0.70)
    return c


def volcano(i):
    # Dark basalt in the valleys, then the rock starts to glow: deep red,
    # bright red, orange and yellow, yellow-white on the peaks.
    return gradient([(1, "0a0808"), (55, "2a2220"), (85, "3a2420"),
                     (110, "6a1408"), (140, "b01c00"), (165, "e84800"),
                     (190, "ff8c00"), (215, "ffd028"), (240, "fff0a0"),
                     (255, "fffff0")], float(i))


def kor_gor(i):
    # Mountains of an old blue-green landscape painting: valleys filled with
    # pale blue mist, slopes of dark pine in ink blue-green, ridges of
    # malachite and azurite, mist again round the peaks, and a touch of snow.
    return gradient([(1, "1e2c3c"), (40, "50687e"), (75, "8aa0b0"),
                     (95, "5e8484"), (125, "2a5e58"), (150, "1a4a50"),
                     (172, "2e7a6a"), (192, "4a9a8a"), (212, "88b8c0"),
                     (232, "c8dae0"), (255, "f4f8f8")], float(i))


def krasivo(i):
    # A sunset: indigo dusk in the valleys, violet and crimson on the slopes,
    # orange light on the high ground and a golden glow on the peaks.
    return gradient([(1, "0a0620"), (45, "1e1448"), (85, "4a1e6a"),
                     (115, "8a2a78"), (140, "c83a62"), (165, "f0603c"),
                     (190, "ff9a30"), (215, "ffc850"), (240, "ffe8a0"),
                     (255, "fff8e0")], float(i))


PALETTES = {
    "ALTERN": altern, "ATOMIC": atomic, "BLUES": blues, "CHROMA": chroma,
    "DEFAULT": default, "FIRESTRM": firestrm, "GAMMA1": gamma1,
    "GAMMA2": gamma2, "GLASSES1": glasses1, "GLASSES2": glasses2,
    "GOODEGA": goodega, "GREEN": green, "GREY": grey, "GRID": grid,
    "HEADACHE": headache, "LANDSCAP": landscap, "NEON": neon,
    "PLASMA": plasma, "ROYAL": royal, "TOPO": topo, "VOLCANO": volcano,
    "KOR-GOR": kor_gor, "KRASIVO": krasivo,
}
assert list(PALETTES) == NAMES


def entries(name):
    """The 256 (r, g, b) byte triples of a palette; entry 0 is black."""
    f = PALETTES[name]
    out = [(0, 0, 0)]
    for i in range(1, 256):
        out.append(tuple(to_byte(x) for x in f(i)))
    return out


def file_bytes(name):
    return "".join("%d %d %d\r\n" % e for e in entries(name)).encode("ascii")


# --- previews --------------------------------------------------------------------

def png(path, width, height, rows):
    """Writes an 8-bit RGB PNG; rows is a list of bytes objects."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + \
            struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2,
                                           0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def six_bit(e):
    # What the viewer shows: 6 bits kept, widened again as its snapshots do.
    return tuple(((v >> 2) << 2) | ((v >> 2) >> 4) for v in e)


def preview_heights(granularity, seed):
    """A 200 x 200 midpoint-displacement landscape for the previews (a plain
    stand-in for the viewer's own, with a fixed-seed generator)."""
    state = seed & 0xFFFFFFFF

    def rnd():
        nonlocal state
        state = (134775813 * state + 1) & 0xFFFFFFFF
        return state / 4294967296.0

    n = 200
    h = [[0] * (n + 1) for _ in range(n + 1)]
    for r, c in ((1, 1), (1, n), (n, 1), (n, n)):
        h[r][c] = 1 + int(rnd() * 255) % 255

    def mid(ra, ca, rm, cm, rb, cb):
        if h[rm][cm]:
            return
        d = abs(ra - rb) + abs(ca - cb)
        v = int(((h[ra][ca] + h[rb][cb]) * 50 +
                 int((rnd() * 10.0 - 5.0) * d * granularity)) / 100)
        h[rm][cm] = max(1, min(255, v))

    def sub(r1, c1, r2, c2):
        mr, mc = (r1 + r2) // 2, (c1 + c2) // 2
        mid(r1, c1, mr, c1, r2, c1)
        mid(r2, c1, r2, mc, r2, c2)
        mid(r1, c2, mr, c2, r2, c2)
        mid(r1, c1, r1, mc, r1, c2)
        if not h[mr][mc]:
            h[mr][mc] = (h[r2][c1] + h[r1][c1] + h[r2][c2] + h[r1][c2]) >> 2
        if r2 - r1 > 2 or c2 - c1 > 2:
            sub(r1, c1, mr, mc)
            sub(mr, c1, r2, mc)
            sub(r1, mc, mr, c2)
            sub(mr, mc, r2, c2)

    sub(1, 1, n, n)
    return [row[1:] for row in h[1:]]


def write_preview(name, path, heights):
    pal = [six_bit(e) for e in entries(name)]
    width = 512
    rows = []
    strip = b"".join(bytes(pal[x // 2]) for x in range(width))
    rows += [strip] * 40
    rows += [bytes(3 * width)] * 4
    for y in range(200):
        line = bytearray()
        for hm in heights:           # two top views side by side
            line += b"".join(bytes(pal[v]) for v in hm[y])
            line += bytes(3 * 20)
        line += bytes(3 * (width - len(line) // 3))
        rows.append(bytes(line))
    png(path, width, len(rows), rows)


# --- main --------------------------------------------------------------------------

def main(argv):
    ap = argparse.ArgumentParser(description="Make the palette files in MAPS/.")
    ap.add_argument("--check", action="store_true",
                    help="compare MAPS/ with the generated files, write nothing")
    ap.add_argument("--preview", metavar="DIR",
                    help="also write a preview PNG of each palette to DIR")
    ap.add_argument("--maps", metavar="DIR", default=MAPS_DIR,
                    help="the palette folder (default: MAPS/ of this tree)")
    args = ap.parse_args(argv)

    if args.check:
        bad = 0
        for name in NAMES:
            path = os.path.join(args.maps, name + ".MAP")
            try:
                with open(path, "rb") as f:
                    have = f.read()
            except OSError as e:
                print("missing: %s (%s)" % (path, e.strerror))
                bad += 1
                continue
            if have != file_bytes(name):
                print("differs: %s" % path)
                bad += 1
        extra = sorted(set(os.listdir(args.maps)) -
                       {n + ".MAP" for n in NAMES}) \
            if os.path.isdir(args.maps) else []
        for e in extra:
            if e.upper().endswith(".MAP"):
                print("not generated: %s" % os.path.join(args.maps, e))
                bad += 1
        if bad:
            print("%d palette file(s) out of date; run %s" % (bad, sys.argv[0]))
            return 1
        print("all %d palette files match" % len(NAMES))
        return 0

    os.makedirs(args.maps, exist_ok=True)
    for name in NAMES:
        with open(os.path.join(args.maps, name + ".MAP"), "wb") as f:
            f.write(file_bytes(name))
    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
        heights = [preview_heights(30, 4242), preview_heights(8, 77)]
        for name in NAMES:
            write_preview(name, os.path.join(args.preview, name + ".png"),
                          heights)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""The text screen's first frame for the page to show before its program has
come: the first question, as the page's index.html holds it, on row 1 of the
80 x 25 screen in the program's console font, light grey on black, with the
cursor after it (its first blink shows it).  Writes a script defining
kFirstFrame, which page.js draws as the program would; the browser tests
hold it to the program's own first frame.  The font is read as
ReadPsfFont reads it (src/pc/text_screen.cpp).
  first_frame.py FONT.psf[.gz] INDEX.html OUT.js
"""
import base64
import gzip
import html
import json
import re
import struct
import sys

COLUMNS, ROWS = 80, 25


def Glyphs(data):
    """(width, height, bitmaps, glyph of each code 0..255) of a PSF font."""
    if data[:2] == b'\x36\x04':
        mode, height = data[2], data[3]
        width, count, header, version2 = 8, 512 if mode & 0x01 else 256, 4, False
        has_table = (mode & 0x06) != 0
    elif data[:4] == b'\x72\xb5\x4a\x86':
        header, flags, count, _, height, width = struct.unpack_from('<6I', data, 8)
        has_table, version2 = (flags & 0x01) != 0, True
    else:
        sys.exit('first_frame.py: not a PSF font')
    row_bytes = (width + 7) // 8
    end = header + count * height * row_bytes
    bitmaps = data[header:end]
    glyph_of = [-1] * 256
    if has_table:
        at, table = 0, data[end:]
        for glyph in range(count):
            in_sequences = False
            while True:
                if version2:
                    if table[at] == 0xFF:
                        at += 1
                        break
                    if table[at] == 0xFE:
                        in_sequences, at = True, at + 1
                        continue
                    length = 1 if table[at] < 0x80 else 2 if table[at] < 0xE0 else 3 if table[at] < 0xF0 else 4
                    code = ord(table[at:at + length].decode('utf-8'))
                    at += length
                else:
                    (code,) = struct.unpack_from('<H', table, at)
                    at += 2
                    if code == 0xFFFF:
                        break
                    if code == 0xFFFE:
                        in_sequences = True
                if not in_sequences and code < 256 and glyph_of[code] < 0:
                    glyph_of[code] = glyph
    else:
        glyph_of[:min(256, count)] = range(min(256, count))
    fallback = glyph_of[ord('?')] if glyph_of[ord('?')] >= 0 else 0
    return width, height, bitmaps, [g if g >= 0 else fallback for g in glyph_of]


def main():
    if len(sys.argv) != 4:
        sys.exit('usage: first_frame.py FONT.psf[.gz] INDEX.html OUT.js')
    data = open(sys.argv[1], 'rb').read()
    if data[:2] == b'\x1f\x8b':
        data = gzip.decompress(data)
    page = open(sys.argv[2], encoding='utf-8').read()
    found = re.search(r'<pre id="lines"[^>]*><div>([^<]*)</div></pre>', page)
    if not found:
        sys.exit('first_frame.py: index.html holds no first line in #lines')
    text = html.unescape(found.group(1))
    width, height, bitmaps, glyph_of = Glyphs(data)
    cell = 9 if width == 8 else width  # the VGA's ninth column, blank for these
    row_bytes = (width + 7) // 8
    # Row 1 of the screen, a bit a pixel, the first pixel in the top bit.
    bits = bytearray(COLUMNS * cell * height // 8)
    for column, char in enumerate(text.encode('latin-1')):
        glyph = glyph_of[char]
        for y in range(height):
            row = bitmaps[(glyph * height + y) * row_bytes:][:row_bytes]
            for x in range(width):
                if row[x // 8] & (0x80 >> (x % 8)):
                    p = y * COLUMNS * cell + column * cell + x
                    bits[p // 8] |= 0x80 >> (p % 8)
    # The cursor: the VGA's default lines for the font's height.
    for y in range(max(0, height - 3), max(0, height - 2) + 1):
        for x in range(cell):
            p = y * COLUMNS * cell + len(text) * cell + x
            bits[p // 8] |= 0x80 >> (p % 8)
    frame = {'width': COLUMNS * cell, 'height': ROWS * height, 'rowHeight': height,
             'bits': base64.b64encode(bytes(bits)).decode('ascii')}
    with open(sys.argv[3], 'w', encoding='utf-8') as out:
        # The site's page.js begins with this, so it says what page.js says first.
        out.write("'use strict';\n")
        out.write('// The text screen\'s first frame (first_frame.py), shown until the program has come.\n')
        out.write(f'const kFirstFrame = {json.dumps(frame)};\n')


if __name__ == '__main__':
    main()

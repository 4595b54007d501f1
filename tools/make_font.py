#!/usr/bin/env python3
"""Builds assets/font/font16.bin, the machine's 16-dot font, from the shinonome bitmap fonts.

Run by a developer when the asset is to be regenerated; the build itself only embeds the result.
Needs pcf2bdf (Debian package pcf2bdf) and the fonts of xfonts-shinonome. The layout written here
is described in assets/font/README.md; font.cpp reads it.
"""

import argparse
import gzip
import os
import struct
import subprocess
import sys
import tempfile

FONT_DIRECTORY = "/usr/share/fonts/X11/misc"
MAGIC = b"ZF16"
FORMAT_VERSION = 1
CELL_HEIGHT = 16
ROWS = 94
CELLS = 94
BITMAP_BYTES_PER_ROW = 12  # 94 bits rounded up to whole bytes


def read_bdf_text(path):
    """The BDF text of a .pcf, .pcf.gz or .bdf file."""
    if path.endswith(".bdf"):
        with open(path, encoding="latin-1") as source:
            return source.read()
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as source:
        pcf = source.read()
    with tempfile.TemporaryDirectory() as directory:
        pcf_path = os.path.join(directory, "font.pcf")
        bdf_path = os.path.join(directory, "font.bdf")
        with open(pcf_path, "wb") as target:
            target.write(pcf)
        subprocess.run(["pcf2bdf", "-o", bdf_path, pcf_path], check=True)
        with open(bdf_path, encoding="latin-1") as bdf:
            return bdf.read()


def parse_bdf(text, cell_width):
    """Maps each encoding of the font to its glyph as CELL_HEIGHT rows of cell_width bits.

    Glyphs are placed in the cell by their bounding box against the font's ascent, so a glyph that
    is smaller than the cell still lands on the right baseline.
    """
    lines = text.splitlines()
    ascent = None
    descent = None
    for line in lines:
        if line.startswith("FONT_ASCENT "):
            ascent = int(line.split()[1])
        elif line.startswith("FONT_DESCENT "):
            descent = int(line.split()[1])
    if ascent is None or descent is None or ascent + descent != CELL_HEIGHT:
        sys.exit(f"font is not {CELL_HEIGHT} dots high (ascent {ascent}, descent {descent})")

    glyphs = {}
    index = 0
    while index < len(lines):
        if not lines[index].startswith("STARTCHAR"):
            index += 1
            continue
        encoding = None
        box = None
        index += 1
        while not lines[index].startswith("BITMAP"):
            fields = lines[index].split()
            if fields[0] == "ENCODING":
                encoding = int(fields[1])
            elif fields[0] == "BBX":
                box = [int(value) for value in fields[1:5]]
            index += 1
        index += 1
        bitmap_rows = []
        while not lines[index].startswith("ENDCHAR"):
            bitmap_rows.append(lines[index].strip())
            index += 1
        index += 1
        if encoding is None or encoding < 0 or box is None:
            continue
        width, height, x_offset, y_offset = box
        top = ascent - (height + y_offset)
        if x_offset < 0 or x_offset + width > cell_width or top < 0 or top + height > CELL_HEIGHT:
            sys.exit(f"glyph {encoding:#x} does not fit a {cell_width}x{CELL_HEIGHT} cell")
        rows = [0] * CELL_HEIGHT
        for row_index, hex_row in enumerate(bitmap_rows[:height]):
            bits = int(hex_row, 16)
            stored_width = len(hex_row) * 4
            bits >>= stored_width - width
            rows[top + row_index] = bits << (cell_width - x_offset - width)
        glyphs[encoding] = rows
    return glyphs


def single_byte_shown(code):
    """JIS X 0201: the roman set at 21h-7Eh, space at 20h, half-width katakana at A1h-DFh.

    Control codes and bytes the set leaves unassigned stay blank, whatever the source font draws
    there, so a stray control byte never paints a symbol.
    """
    return 0x20 <= code <= 0x7E or 0xA1 <= code <= 0xDF


def build(roman_path, kanji_path):
    roman = parse_bdf(read_bdf_text(roman_path), 8)
    kanji = parse_bdf(read_bdf_text(kanji_path), 16)

    single = bytearray()
    for code in range(256):
        rows = roman.get(code) if single_byte_shown(code) else None
        if single_byte_shown(code) and rows is None:
            sys.exit(f"the roman/kana font has no glyph for {code:#04x}")
        single.extend(rows if rows else [0] * CELL_HEIGHT)

    presence = bytearray(ROWS * BITMAP_BYTES_PER_ROW)
    row_starts = []
    packed = bytearray()
    count = 0
    for row in range(1, ROWS + 1):
        row_starts.append(count)
        for cell in range(1, CELLS + 1):
            rows = kanji.get(((row + 0x20) << 8) | (cell + 0x20))
            if rows is None:
                continue
            bit = cell - 1
            presence[(row - 1) * BITMAP_BYTES_PER_ROW + bit // 8] |= 0x80 >> (bit % 8)
            for value in rows:
                packed.extend((value >> 8, value & 0xFF))
            count += 1

    header = MAGIC + struct.pack("<HH", FORMAT_VERSION, count)
    starts = b"".join(struct.pack("<H", start) for start in row_starts)
    return header + bytes(single) + bytes(presence) + starts + bytes(packed), count


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--roman", default=os.path.join(FONT_DIRECTORY, "shnm8x16r.pcf.gz"),
                        help="JIS X 0201 8x16 font (.pcf, .pcf.gz or .bdf)")
    parser.add_argument("--kanji", default=os.path.join(FONT_DIRECTORY, "shnmk16.pcf.gz"),
                        help="JIS X 0208 16x16 font (.pcf, .pcf.gz or .bdf)")
    parser.add_argument("--output", required=True, help="where to write font16.bin")
    arguments = parser.parse_args()
    data, count = build(arguments.roman, arguments.kanji)
    with open(arguments.output, "wb") as target:
        target.write(data)
    print(f"{arguments.output}: {len(data)} bytes, {count} double-byte glyphs")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (tests/fuzz/corpus/<target>/): the bytes and
scripts the program really produces and reads, and the edge cases each target exists for.
Run from anywhere; it replaces the files it writes and leaves any others alone."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
INT_MIN, INT_MAX = -2**31, 2**31 - 1


def sjis(text):
    return text.encode("cp932")


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def locate(column, row):
    return b"\x1b[%d;%dH" % (row + 1, column + 1)


# The console's byte stream: one byte choosing the cuts, then the stream.
console = {
    "form": b"\x1b[30m" + locate(8, 7) + sjis("微量分子の質量は？： ") + b"1\n",
    "echo": locate(65, 4) + b"No.   100" + locate(65, 5) + b"R  =  61.036",
    "bells": locate(1, 1) + b"\a\a\n",
    "modes": b"\x1b[>5h\x1b[>1h\x1b[>3l\x1b)3\x1b)0\x1b[>5l",
    "colours": b"\x1b[7m\x1b[31mA\x1b[0m\x1b[42mB\x1b[m\x1b[1;33;44mC",
    "lone-lead-at-end": sjis("お疲れ") + b"\x82",
    "half-csi": b"\x1b[12;",
    "wide-at-last-column": locate(79, 3) + sjis("漢字") + locate(78, 24) + sjis("字字"),
    "scroll": b"line\n" * 30 + sjis("終わり"),
    "erase": sjis("全角全角全角") + b"\x1b[1;3H\x1b[K\x1b[2;1H" + sjis("全角") +
             b"\x1b[2;2H\x1b[1K\x1b[2K\x1b[1J\x1b[0J\x1b[2J",
    "controls": b"ab\bc\rd\x00\x7f\x1b\x1bx\x1b(B\x80\xa0\xfd\xfe\xff",
    "kana": bytes(range(0xA1, 0xE0)),
    "lead-then-escape": b"\x82\x1b[5;5H\x82\xa0\x81\x0a\x9f",
    "huge-parameters": b"\x1b[99999;99999H*\x1b[0;0H*\x1b[1;2;3;4;5;6;7;8;9;10m",
}
for number, (name, stream) in enumerate(console.items()):
    write("console_stream", name, bytes([number * 37 % 256]) + stream)

# Scripts, as the headless host reads them.
scripts = {
    "session": b"type 1\\n10\\n5\\n1\\n90\\n0\\n1\\n100\\n\ntype y\ntype q\ntype x\ntype q\n",
    "every-command": b"# a comment\n\nkey 28\nkey 0x1c\nkey enter\nkey SPACE\nmove 0 0\n"
                     b"move 639 399\ndown\nup\ndown right\nup left\nclick 320 200\npolls 5\n"
                     b"shot out.png\npage 1 r.png\ntext plane.txt\ntype \\xff\\\\ # kept\n",
    "crlf": b"type y\r\nkey esc\r\n  \t# indented comment\r\ntext a.txt\r\r\n",
    "mistakes": b"move 640 0\n",
    "bad-escape": b"type \\q\n",
    "lone-backslash": b"type abc\\\n",
    "bad-key": b"key 256\n",
    "no-text": b"type \n",
    "polls-zero": b"polls 0\n",
    "page-two": b"page 2 x.png\n",
    "unknown": b"wait 5\n",
    "tab-separated": b"type\tabc\nclick\t1\t2\n",
    # Found by this target: a sign after "0x" must not be taken as part of a key number.
    "regression-key-hex-sign": b"key 0x-5\n",
    # Output files: a NUL or another control byte in a name; names that reach one file.
    "output-nul": b"key 28\ntext a\x00b\n",
    "output-control": b"shot a\x1b[2J.png\npage 0 b\x7f\n",
    "output-spellings": b"text t.txt\nshot ./t.txt\npage 1 sub/../t.txt\ntext /dev/null\n",
}
for name, script in scripts.items():
    write("script_parser", name, script)

# Line input: the format (an index into the fuzz target's table: 0 %lf, 1 %d, 2 %c, then the
# others), the cursor column and row, then the keys.
ENTER = b"\x1c"
lines = {
    "form-real": (0, 29, 7, b"1.5" + ENTER),
    "form-integer": (1, 60, 13, b"1" + ENTER),
    "end-question": (2, 40, 14, b"q" + ENTER + b"y" + ENTER),
    "letters-then-number": (0, 29, 8, b"abc" + ENTER + b"12" + ENTER),
    "odd_numbers": (0, 8, 9, b"nan" + ENTER + b"inf" + ENTER + b"-inf" + ENTER + b"1e400" + ENTER +
                 b"-0" + ENTER),
    "hex-and-partial": (0, 8, 10, b"0x1p3" + ENTER + b"1e" + ENTER + b"0x" + ENTER + b"." + ENTER),
    "backspace": (1, 10, 11, b"12\x08\x083" + ENTER + b"\x08\x08" + ENTER),
    "double-byte": (0, 8, 12, sjis("１２") + b"\x08" + b"\x82" + ENTER + b"7" + ENTER),
    "long-line": (0, 37, 10, b"9" * 200 + ENTER),
    "right-edge": (1, 78, 24, b"12" + sjis("字") + b"3" + ENTER),
    "enter-keys": (3, 0, 0, b"4\r5.5\n"),
    "two-reals": (4, 0, 5, b"1,2" + ENTER + b"3;4" + ENTER),
    "width": (6, 0, 0, b"123456" + ENTER + b"+-1" + ENTER),
    "bytes": (9, 0, 0, b"99999999999 70000 300" + ENTER),
    "string-percent": (11, 0, 0, b"word%3.25" + ENTER + b"a b" + ENTER),
    "controls": (0, 0, 0, b"\x01\x1b\x7f\x00\t 5" + ENTER),
    "narrow-integer": (14, 0, 3, b"12345" + ENTER + b"-99" + ENTER),
    "narrow-word": (15, 10, 3, b"abcdefgh ij" + ENTER),
    "word": (16, 0, 20, b"  " + sjis("漢字") + b"x y" + ENTER),
    "float": (17, 0, 0, b"3.4e39" + ENTER + b"1e-50" + ENTER),
    "narrow-real": (18, 0, 0, b"1.2345" + ENTER + b"-1e5" + ENTER + b"infinity" + ENTER),
}
for name, (format_index, column, row, keys) in lines.items():
    write("line_input", name, bytes([format_index, column, row]) + keys)

# Text: x, y, horizontal and vertical justification, colour, page, text.
def text_case(x, y, h, v, colour, page, text):
    return struct.pack("<iiBBBB", x, y, h, v, colour, page) + text

texts = {
    "end-message": text_case(450, 360, 0, 2, 1, 0, sjis("処理が終了しました。")),
    "centred-title": text_case(275, 71, 1, 1, 15, 0, sjis("データ入力 Ｗｉｎｄｏｗ")),
    "button": text_case(120, 270, 1, 1, 0, 1, b"Graph (G)"),
    "left-edge": text_case(0, 0, 0, 2, 4, 0, b"A" + sjis("字")),
    "left-of-screen": text_case(-1, 0, 0, 2, 4, 0, b"AB"),
    "right-edge-wide": text_case(624, 384, 0, 2, 12, 0, sjis("字字")),
    "right-edge-odd": text_case(625, 100, 0, 2, 12, 0, sjis("字") + b"x"),
    "bottom": text_case(0, 385, 0, 2, 7, 1, b"cut"),
    "extremes": text_case(INT_MIN, INT_MAX, 1, 1, 15, 0, b"\x82"),
    "lone-lead": text_case(100, 100, 0, 2, 15, 0, b"ab\x82"),
    "other-justification": text_case(639, 399, 2, 0, 3, 0, sjis("右下") + b"\xa0\xdf\x80"),
    "negative-justification": text_case(8, 16, 255, 254, 200, 1, b"\x81\x40\xfc\xfc"),
}
for name, data in texts.items():
    write("text_drawing", name, data)

# Primitives: operations (0 line, 1 rectangle, 2 bar, 3 pixel,
# 4 getimage and putimage with two more int32, 5 colour, fill style and page).
def op(kind, x1, y1, x2, y2, parameter=0, *put):
    return struct.pack("<BiiiiB", kind, x1, y1, x2, y2, parameter) + struct.pack(
        "<" + "i" * len(put), *put)

primitives = {
    "window": op(5, 7, 1, 7, 0) + op(2, 50, 60, 500, 300) + op(5, 12, 9, 15, 0) +
              op(2, 51, 61, 499, 80) + op(1, 50, 60, 500, 300) + op(0, 50, 60, 500, 60),
    "extremes": op(0, INT_MIN, INT_MIN, INT_MAX, INT_MAX) + op(1, INT_MIN, 0, INT_MAX, 399) +
                op(2, INT_MAX, INT_MAX, INT_MIN, INT_MIN) + op(3, INT_MIN, INT_MAX, 0, 0, 4),
    "steep-and-shallow": op(0, -1000, 5, 2000, 6) + op(0, 320, -70000, 321, 70000) +
                         op(0, 639, 399, 0, 0) + op(0, 640, 400, 640, 400),
    "screen-edges": op(3, 0, 0, 0, 0, 4) + op(3, 639, 399, 0, 0, 4) + op(3, 640, 0, 0, 0, 4) +
                    op(3, -1, 399, 0, 0, 15) + op(3, 5, 5, 0, 0, 200),
    "result-window": op(4, 50, 60, 400, 300, 0, 50, 60) + op(4, 400, 300, 50, 60, 0, 200, 150),
    "image-off-screen": op(4, -20, -20, 20, 20, 0, 630, 390) + op(4, 600, 380, 700, 420, 1, -50, -10) +
                        op(4, 0, 0, 639, 399, 2, INT_MAX, INT_MIN) + op(4, 10, 10, 10, 10, 3, 0, 0) +
                        op(4, 0, 0, 3, 3, 4, 636, 396),
    "patterns": op(5, 4, 9, 4, 1) + op(2, 3, 3, 20, 20) + op(5, 4, -1, 255, 7) +
                op(2, 600, 390, 700, 500) + op(5, 4, 12, 1, INT_MIN) + op(2, 0, 0, 10, 10),
    "degenerate": op(1, 10, 10, 10, 10) + op(1, 10, 10, 11, 10) + op(2, 5, 5, 5, 5) +
                  op(0, 7, 7, 7, 7),
}
for name, ops in primitives.items():
    write("primitives", name, ops)


# Command lines: arguments ended by NUL bytes, as the system hands argv over.
def argv(*arguments):
    return b"\0".join(arguments)


command_lines = {
    "window": argv(b"--seed", b"7", b"--speed", b"0", b"--scale", b"2", b"--whole-pixels"),
    "headless": argv(b"--headless", b"--script", b"s.txt", b"--record", b"r.csv", b"--trace",
                     b"t.bin", b"--seed=65535", b"--lang", b"en", b"--no-mouse"),
    "joined": argv(b"--seed=0", b"--speed=99999999999999999999", b"--scale=64", b"--fullscreen"),
    "help": argv(b"--version", b"--help", b"--seed", b"x"),
    "control-in-output": argv(b"--record", b"a\nb", b"--trace=t\x1b"),
    "faults": argv(b"--sed", b"1", b"-h", b"script.txt", b"--lang=EN", b"--headless"),
    "empty-values": argv(b"--trace=", b"--script", b""),
    "desktop": argv(b"-h", b"-V", b"--shots", b"pics", b"--no-settings", b"--shots=\t"),
}
for name, data in command_lines.items():
    write("command_line", name, data)

ensemble = [b"--mt", b"1", b"--mb", b"10", b"--ut", b"2", b"--vb", b"0", b"--angle", b"0",
            b"--push", b"0", b"--collisions", b"100", b"--runs", b"50"]
ensemble_lines = {
    "usual": argv(*ensemble),
    "every-option": argv(*ensemble, b"--seed", b"3", b"--draws", b"independent", b"--threads",
                         b"4", b"--csv", b"t.csv", b"--plot=p.png"),
    "masses-overflow": argv(*ensemble, b"--mt", b"1e308", b"--mb", b"1e308"),
    "largest": argv(*ensemble, b"--collisions", b"10000000", b"--runs", b"1000000000",
                    b"--draws", b"independent", b"--threads", b"1024"),
    "edge-of-memory": argv(*ensemble, b"--collisions", b"1860000", b"--runs", b"2",
                           b"--threads", b"1"),
    "reals": argv(*ensemble, b"--mt", b"4.9e-324", b"--vb", b"-1.7976931348623157e308",
                  b"--angle", b"-0", b"--push", b"1e-3"),
    "control-in-output": argv(*ensemble, b"--csv", b"a\x00b"),
    "help": argv(b"--help"),
}
for name, data in ensemble_lines.items():
    write("ensemble_arguments", name, data)


# The window's kept settings, as the window writes them and as they may be damaged.
settings_files = {
    "written": b"# Zepha's window settings, written when the window closes\nspeed=60\nlang=en\n"
               b"whole-pixels=no\nfullscreen=yes\nwindow=1280x800\nmaximised=no\n",
    "later-version": b"speed=0\ncolour=green\n\n# comment\nwindow=16384x16384\n",
    "damaged": b"speed=fast\nwindow=639x400\nlang=\n=1\nfullscreen",
    "controls": b"speed=60\r\nlang=ja\x00\n",
}
for name, data in settings_files.items():
    write("settings", name, data)


# Whole numbers: a byte for the base (odd: 0x allowed), the minimum and maximum as int64.
def number(hexadecimal, low, high, text):
    return struct.pack("<Bqq", 1 if hexadecimal else 0, low, high) + text


LONG_MIN, LONG_MAX = -2**63, 2**63 - 1
whole_numbers = {
    "seed": number(False, 0, 65535, b"4242"),
    "key-hex": number(True, 0, LONG_MAX, b"0x1C"),
    "hex-sign": number(True, 0, LONG_MAX, b"0x-5"),
    "too-large": number(False, LONG_MIN, LONG_MAX, b"9223372036854775808"),
    "largest": number(False, LONG_MIN, LONG_MAX, b"9223372036854775807"),
    "leading-zeros": number(False, 1, 64, b"000064"),
    "crossed-bounds": number(False, 10, 1, b"5"),
    "blank-and-sign": number(False, -5, 5, b" +1"),
    "hex-in-decimal": number(False, 0, 100, b"0x10"),
}
for name, data in whole_numbers.items():
    write("whole_number", name, data)


# Font images: a byte choosing raw bytes (even) or an image built from codes (odd: a count,
# row and cell bytes, then edits of three bytes: a 16-bit offset and a value to exclusive-or).
def built(codes, edits=()):
    data = bytes([1, len(codes)]) + b"".join(bytes([r, c]) for r, c in codes)
    return data + b"".join(struct.pack("<HB", offset, value) for offset, value in edits)


font_images = {
    "empty": bytes([1, 0]),
    "some-characters": built([(4, 2), (4, 3), (16, 1), (48, 94), (94, 94), (1, 1), (1, 89)]),
    "no-codes": built([(0, 1), (95, 1), (1, 0), (1, 95), (0, 0)]),
    "bad-count": built([(4, 2), (4, 3)], [(6, 1)]),
    "bad-row-start": built([(4, 2), (5, 7)], [(5232 + 2 * 4, 1)]),
    "unowned-bits": built([(9, 9)], [(4104 + 11, 1)]),
    "bad-magic": built([(3, 3)], [(0, 0x20)]),
    "raw-header": bytes([0]) + b"ZF16\x01\x00\x00\x00",
}
for name, data in font_images.items():
    write("font_image", name, data)


def subset_text(pairs):
    return bytes([1]) + b"".join(bytes(pair) for pair in pairs)


font_subsets = {
    "texts": bytes([0]) + sjis("微量分子の質量は？： ") + b"R^2 " + sjis("ブラウン運動"),
    "lone-lead": bytes([0]) + b"abc\x82",
    "bad-trail": bytes([0]) + b"\x82\x7f\x81\x20\xef\xfd\xf0\x40",
    "kana-and-ascii": bytes([0]) + bytes(range(0xA1, 0xE0)) + b"ABC",
    "made": subset_text([(3, 40), (0x10, 5), (93, 93), (0, 0), (47, 1)]),
}
for name, data in font_subsets.items():
    write("font_subset", name, data)


# PNG files: small palette images of each bit depth, one interlaced, RGB ones of 8 bits (a frame)
# and of 16 (refused), and damaged ones.
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(
        ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png(width, height, depth, colour_type, rows, palette=b"", interlace=0):
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace)
    data = b"".join(b"\0" + row for row in rows)
    chunks = chunk(b"IHDR", header)
    if palette:
        chunks += chunk(b"PLTE", palette)
    return b"\x89PNG\r\n\x1a\n" + chunks + chunk(b"IDAT", zlib.compress(data)) + \
        chunk(b"IEND", b"")


palette = bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255])
pngs = {
    "indexed-8": png(4, 3, 8, 3, [bytes([0, 1, 2, 3])] * 3, palette + bytes([9, 9, 9])),
    "indexed-1": png(9, 2, 1, 3, [b"\xaa\x80", b"\x55\x00"], palette[:6]),
    "indexed-2": png(5, 1, 2, 3, [b"\x1b\x40"], palette),
    "indexed-4": png(3, 3, 4, 3, [b"\x01\x20"] * 3, palette),
    "interlaced": png(8, 8, 8, 3, [bytes(range(8))] * 8, palette * 3, interlace=1),
    "rgb": png(2, 2, 8, 2, [bytes(6)] * 2),
    "rgb-interlaced": png(3, 5, 8, 2, [bytes(range(9))] * 5, interlace=1),
    "rgb-16": png(2, 1, 16, 2, [bytes(12)]),
    "claims-huge": png(16384, 16384, 8, 3, [b"\0"], palette),
    "cut-short": png(4, 3, 8, 3, [bytes(4)] * 3, palette)[:45],
    "signature-only": b"\x89PNG\r\n\x1a\n",
}
for name, data in pngs.items():
    write("png_reader", name, data)

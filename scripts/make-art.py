#!/usr/bin/env python3
"""Draws the toolbar bitmaps and icons of both programs into resources/art/.

Each toolbar cell is 16 x 15 pixels on light grey; the pictures are small
letter marks, one or two characters per command. Rerun after changing a list."""
import os
import struct
import sys

FONT = {  # 3 x 5 pixel letters
    'A': "010101111101101", 'B': "110101110101110", 'C': "011100100100011",
    'D': "110101101101110", 'E': "111100110100111", 'F': "111100110100100",
    'G': "011100101101011", 'H': "101101111101101", 'I': "111010010010111",
    'K': "101101110101101", 'L': "100100100100111", 'M': "101111111101101",
    'N': "110101101101101", 'O': "010101101101010", 'P': "110101110100100",
    'R': "110101110101101", 'S': "011100010001110", 'T': "111010010010010",
    'U': "101101101101111", 'V': "101101101101010", 'W': "101101111111101",
    'X': "101101010101101", 'Y': "101101010010010", 'Z': "111001010100111",
    '#': "101111101111101", '>': "100010001010100", '|': "010010010010010",
    '!': "010010010000010", '=': "000111000111000", '+': "000010111010000",
}
GREY = (192, 192, 192)


def cell(text, colour):
    px = [[GREY] * 16 for _ in range(15)]
    # a bevelled square behind the letters
    for y in range(2, 13):
        for x in range(1, 15):
            px[y][x] = (255, 255, 255) if y in (2, 12) or x in (1, 14) else (224, 224, 224)
    width = len(text) * 4 - 1
    x0 = (16 - width * 2 // (2 if len(text) > 1 else 1)) // 2
    scale = 2 if len(text) == 1 else 1
    x0 = (16 - width * scale) // 2
    y0 = (15 - 5 * scale) // 2
    for i, ch in enumerate(text):
        bits = FONT.get(ch, FONT['#'])
        for r in range(5):
            for c in range(3):
                if bits[r * 3 + c] == '1':
                    for dy in range(scale):
                        for dx in range(scale):
                            x = x0 + (i * 4 + c) * scale + dx
                            y = y0 + r * scale + dy
                            if 0 <= x < 16 and 0 <= y < 15:
                                px[y][x] = colour
    return px


def write_bmp(path, cells):
    width, height = 16 * len(cells), 15
    row_bytes = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for c in cells:
            for x in range(16):
                r, g, b = c[y][x]
                row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def write_ico(path, text, colour):
    size = 32
    px = [[(0, 0, 128)] * size for _ in range(size)]
    small = cell(text, colour)
    for y in range(size):
        for x in range(size):
            sy, sx = min(14, y * 15 // size), x // 2
            px[y][x] = small[sy][sx] if small[sy][sx] != GREY else (0, 0, 128)
    xor = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            r, g, b = px[y][x]
            xor += bytes((b, g, r))
    andmask = b"\0" * (size * size // 8)
    bih = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 24, 0, len(xor) + len(andmask), 0, 0, 0, 0)
    image = bih + xor + andmask
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 24, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + image)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "art")
    os.makedirs(out, exist_ok=True)
    blue, red, green, black = (0, 0, 160), (176, 0, 0), (0, 128, 0), (0, 0, 0)
    editor = [("N", black), ("O", black), ("S", black), ("P", black), ("X", black), ("C", black),
              ("V", black), ("!", blue), (">", green), ("|", blue), ("#", red), ("I", blue),
              ("O", blue), ("U", blue), ("B", red), ("=", black), ("D", black)]
    write_bmp(os.path.join(out, "editor_toolbar.bmp"), [cell(t, c) for t, c in editor])
    standard = [("N", black), ("X", black), ("C", black), ("V", black), ("PB", blue), ("OB", blue),
                ("CB", blue), ("GB", blue), ("LB", blue), ("SC", blue), ("DC", blue), ("DL", blue),
                ("L", blue), ("T", blue), ("P", blue)]
    write_bmp(os.path.join(out, "dlgedit_toolbar.bmp"), [cell(t, c) for t, c in standard])
    layout = [("L", green), ("R", green), ("T", green), ("B", green), ("W", red), ("H", red),
              ("WH", red), ("#", black)]
    write_bmp(os.path.join(out, "dlgedit_layout.bmp"), [cell(t, c) for t, c in layout])
    write_ico(os.path.join(out, "editor.ico"), "QX", (255, 255, 255))
    write_ico(os.path.join(out, "dlgedit.ico"), "DL", (255, 255, 255))


if __name__ == "__main__":
    main()

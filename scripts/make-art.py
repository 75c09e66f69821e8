#!/usr/bin/env python3
"""Draws the toolbar bitmaps and program icons of both programs into resources/art/.

Commands with a common meaning (New, Open, Save, Cut, Start, Stop, ...) take their
pictures from the Tango icon theme (public domain; Debian package
`tango-icon-theme`), composited onto the bar's grey. The dialog editor's control
buttons, the align/size/grid buttons and the program icons are drawn here as
miniatures in the same palette. Each toolbar cell is 16 x 15 pixels.

The generated files are committed: building needs no icon package, only running
this script again does. Usage: make-art.py [OUTPUT_DIR] [--icons TANGO_DIR]
"""
import os
import struct
import sys
import zlib

TANGO_DEFAULT = "/usr/share/icons/Tango"
# The bar's background: the toolbar loads its bitmaps with LR_LOADMAP3DCOLORS,
# which turns exactly this grey into the button face colour (and 128 and 223
# greys into the shadow and light colours, so the pictures avoid those).
GREY = (192, 192, 192)
MAPPED = {(128, 128, 128), (192, 192, 192), (223, 223, 223)}

# Tango palette
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
DARK = (46, 52, 54)  # aluminium 6
ALU4 = (136, 138, 133)
ALU3 = (186, 189, 182)
ALU2 = (211, 215, 207)
ALU1 = (238, 238, 236)
BLUE = (52, 101, 164)  # sky blue 2
BLUE_DARK = (32, 74, 135)
BLUE_LIGHT = (114, 159, 207)
GREEN = (78, 154, 6)  # chameleon 3
GREEN_LIGHT = (138, 226, 52)
GREEN_DARK = (58, 112, 4)
RED = (204, 0, 0)  # scarlet red 2
RED_DARK = (164, 0, 0)
BUTTER = (237, 212, 0)
ORANGE = (245, 121, 0)


class Image:
    """RGBA pixels with premultiplication left to the operations that need it."""

    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.w, self.h = width, height
        self.px = [[tuple(fill) for _ in range(width)] for _ in range(height)]

    def get(self, x, y):
        return self.px[y][x]

    def blend(self, x, y, colour, alpha=255):
        """Paints colour over the pixel with the given coverage (source over)."""
        if not (0 <= x < self.w and 0 <= y < self.h) or alpha <= 0:
            return
        r, g, b = colour[:3]
        a = alpha / 255.0
        dr, dg, db, da = self.px[y][x]
        da /= 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            self.px[y][x] = (0, 0, 0, 0)
            return
        mix = lambda s, d: (s * a + d * da * (1 - a)) / oa
        self.px[y][x] = (mix(r, dr), mix(g, dg), mix(b, db), oa * 255)

    def paste(self, other, x0, y0):
        for y in range(other.h):
            for x in range(other.w):
                r, g, b, a = other.px[y][x]
                self.blend(x0 + x, y0 + y, (r, g, b), a)

    def rect(self, x0, y0, x1, y1, colour, alpha=255):
        """Fills the rectangle [x0, x1] x [y0, y1] (inclusive)."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.blend(x, y, colour, alpha)

    def frame(self, x0, y0, x1, y1, colour):
        self.rect(x0, y0, x1, y0, colour)
        self.rect(x0, y1, x1, y1, colour)
        self.rect(x0, y0, x0, y1, colour)
        self.rect(x1, y0, x1, y1, colour)

    def bevel(self, x0, y0, x1, y1, top_left, bottom_right):
        self.rect(x0, y0, x1, y0, top_left)
        self.rect(x0, y0, x0, y1, top_left)
        self.rect(x0, y1, x1, y1, bottom_right)
        self.rect(x1, y0, x1, y1, bottom_right)

    def dots(self, x0, y0, rows, colour):
        """Draws a pattern given as strings; '#' is a pixel of colour."""
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch == "#":
                    self.blend(x0 + dx, y0 + dy, colour)

    def bbox(self):
        xs = [x for y in range(self.h) for x in range(self.w) if self.px[y][x][3] > 0]
        ys = [y for y in range(self.h) for x in range(self.w) if self.px[y][x][3] > 0]
        if not xs:
            return 0, 0, 0, 0
        return min(xs), min(ys), max(xs) + 1, max(ys) + 1

    def crop(self, x0, y0, x1, y1):
        out = Image(x1 - x0, y1 - y0)
        out.px = [row[x0:x1] for row in self.px[y0:y1]]
        return out

    def scaled(self, width, height):
        """Area-averaged resampling in premultiplied alpha (no dark fringes)."""
        out = Image(width, height)
        sx, sy = self.w / width, self.h / height
        for oy in range(height):
            for ox in range(width):
                acc = [0.0, 0.0, 0.0, 0.0]
                area = 0.0
                y = oy * sy
                while y < (oy + 1) * sy - 1e-9:
                    iy = int(y)
                    hy = min(iy + 1, (oy + 1) * sy) - y
                    x = ox * sx
                    while x < (ox + 1) * sx - 1e-9:
                        ix = int(x)
                        wx = min(ix + 1, (ox + 1) * sx) - x
                        r, g, b, a = self.px[min(iy, self.h - 1)][min(ix, self.w - 1)]
                        k = wx * hy
                        acc[0] += r * a * k
                        acc[1] += g * a * k
                        acc[2] += b * a * k
                        acc[3] += a * k
                        area += k
                        x += wx
                    y += hy
                a = acc[3] / area
                if acc[3] > 0:
                    out.px[oy][ox] = (acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], a)
        return out

    def tinted(self, colour, keep=0.15):
        """Recolours a grey picture: its shading is kept as the lightness of colour.
        keep is how much of the original colour survives."""
        out = Image(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                r, g, b, a = self.px[y][x]
                lum = (0.3 * r + 0.59 * g + 0.11 * b) / 255.0
                t = [min(255.0, c * (0.45 + 0.8 * lum)) for c in colour]
                out.px[y][x] = tuple(t[i] * (1 - keep) + (r, g, b)[i] * keep for i in range(3)) + (a,)
        return out

    def disabled(self):
        """The greyed picture of a disabled button: shading kept, colour gone,
        dark parts lifted to a mid grey so that the picture recedes."""
        out = Image(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                r, g, b, a = self.px[y][x]
                lum = 0.3 * r + 0.59 * g + 0.11 * b
                v = 255 - (255 - lum) * 0.5
                out.px[y][x] = (v, v, v, a * 0.9)
        return out

    def flattened(self, background):
        """Opaque RGB rows over the background; avoids the greys the loader remaps."""
        rows = []
        for y in range(self.h):
            row = []
            for x in range(self.w):
                r, g, b, a = self.px[y][x]
                k = a / 255.0
                c = tuple(int(round(v * k + bg * (1 - k))) for v, bg in zip((r, g, b), background))
                if a > 0 and c in MAPPED:
                    c = (c[0] + 1, c[1], c[2])
                row.append(c)
            rows.append(row)
        return rows


def read_png(path):
    """Reads a non-interlaced 8-bit PNG (grey, RGB, RGBA, grey+alpha or palette)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG file")
    pos, idat, palette, trns = 8, b"", None, None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            trns = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if depth != 8 or interlace != 0:
        raise ValueError(path + ": only 8-bit non-interlaced PNG files are read")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        ftype = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 255
            elif ftype == 2:
                line[i] = (line[i] + b) & 255
            elif ftype == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(line)
        prev = line
    img = Image(width, height)
    for y, line in enumerate(rows):
        for x in range(width):
            p = line[x * channels:(x + 1) * channels]
            if ctype == 6:
                img.px[y][x] = tuple(p)
            elif ctype == 2:
                img.px[y][x] = tuple(p) + (255,)
            elif ctype == 4:
                img.px[y][x] = (p[0], p[0], p[0], p[1])
            elif ctype == 0:
                img.px[y][x] = (p[0], p[0], p[0], 255)
            else:
                alpha = trns[p[0]] if trns is not None and p[0] < len(trns) else 255
                img.px[y][x] = palette[p[0]] + (alpha,)
    return img


class Tango:
    def __init__(self, root):
        self.root = root

    def icon(self, name, size=16):
        for folder in ("actions", "apps", "mimetypes", "places", "status", "devices", "categories"):
            path = os.path.join(self.root, "%dx%d" % (size, size), folder, name + ".png")
            if os.path.exists(path):
                return read_png(path)
        raise SystemExit("make-art: the icon theme has no %s (%d px) under %s" % (name, size, self.root))


def cell():
    return Image(16, 15)


def fit(img, width=16, height=15):
    """Centres a picture in a cell, shrinking it only when its drawn part is too big."""
    x0, y0, x1, y1 = img.bbox()
    part = img.crop(x0, y0, x1, y1)
    if part.w > width or part.h > height:
        k = min(width / part.w, height / part.h)
        part = part.scaled(max(1, round(part.w * k)), max(1, round(part.h * k)))
    out = Image(width, height)
    out.paste(part, (width - part.w) // 2, (height - part.h) // 2)
    return out


def tango_cell(tango, name):
    return fit(tango.icon(name))


# --- pictures composed from Tango parts ---------------------------------------------


def code_lines(img, x0, y0, widths, colour=DARK):
    """A few short lines of text, one pixel high, two apart."""
    for i, w in enumerate(widths):
        img.rect(x0, y0 + 2 * i, x0 + w - 1, y0 + 2 * i, colour)


def check_syntax(tango):
    img = cell()
    img.paste(tango.icon("text-x-generic").crop(0, 0, 16, 15), 0, 0)
    tick = [".........##", "........###", ".......###.", "##....###..", "###..###...", ".#####....",
            "..###....."]
    img.rect(6, 7, 15, 14, WHITE, 0)
    img.dots(5, 7, tick, GREEN)
    return img


ARROW_DOWN = ["..#####..", "..#+++#..", "..#+++#..", "###+++###", "#+++++++#", ".#+++++#.",
              "..#+++#..", "...#+#...", "....#...."]
ARROW_OVER = ["..########.....", ".#++++++++#....", "#++######++#...", "#+#......#+#...",
              "#+#....###+###.", "#+#....#+++++#.", "###.....#+++#..", ".........#+#...",
              "..........#...."]


def green_arrow(img, x0, y0, rows):
    """A Tango-coloured arrow: '#' is its outline, '+' its fill."""
    img.dots(x0, y0, rows, GREEN_DARK)
    img.dots(x0, y0, [r.replace("#", ".").replace("+", "#") for r in rows], GREEN_LIGHT)


def step_picture(kind):
    """Step into / over / out: an arrow and the lines of code it enters, passes or leaves."""
    img = cell()
    code_lines(img, 2, 10, [13, 9, 12], BLUE_DARK)
    if kind == "into":
        green_arrow(img, 1, 0, ARROW_DOWN)
    elif kind == "over":
        green_arrow(img, 0, 0, ARROW_OVER)
    else:
        green_arrow(img, 7, 0, ARROW_DOWN[::-1])
    return img


def variables_picture():
    """A small window of name/value rows, one of them expandable."""
    img = cell()
    img.rect(0, 0, 15, 14, WHITE)
    img.frame(0, 0, 15, 14, ALU4)
    img.rect(1, 1, 14, 3, BLUE)
    img.rect(12, 2, 13, 2, WHITE)
    img.frame(2, 5, 6, 9, ALU4)
    img.rect(3, 7, 5, 7, DARK)
    img.rect(4, 6, 4, 8, DARK)
    img.rect(8, 7, 10, 7, DARK)
    img.rect(12, 7, 13, 7, RED_DARK)
    img.rect(4, 11, 6, 11, DARK)
    img.rect(8, 11, 10, 11, DARK)
    img.rect(12, 11, 13, 11, RED_DARK)
    return img


def mini_dialog(width, height, scale=1):
    """A dialog window: frame, blue caption with a close box, a check box and two buttons."""
    img = Image(width, height)
    s = scale
    img.rect(0, 0, width - 1, height - 1, ALU1)
    img.frame(0, 0, width - 1, height - 1, DARK)
    img.rect(1, 1, width - 2, 3 * s, BLUE)
    img.rect(width - 1 - 3 * s, 1 + s // 2, width - 2 - s, 3 * s - (s // 2), ALU2)
    # a text line and a check box
    box = 3 * s
    img.frame(2 * s, 5 * s, 2 * s + box - 1, 5 * s + box - 1, DARK)
    img.rect(2 * s + 1, 5 * s + 1, 2 * s + box - 2, 5 * s + box - 2, WHITE)
    if s > 1:
        img.rect(2 * s + s, 5 * s + s, 2 * s + box - 1 - s, 5 * s + box - 1 - s, GREEN)
    img.rect(2 * s + box + s, 5 * s + box // 2, width - 3 * s, 5 * s + box // 2 + (s // 2), ALU4)
    # two buttons at the bottom
    bh = 3 * s
    bw = (width - 6 * s) // 2
    y0 = height - 2 * s - bh
    for x0 in (2 * s, width - 2 * s - bw):
        img.rect(x0, y0, x0 + bw - 1, y0 + bh - 1, ALU2)
        img.bevel(x0, y0, x0 + bw - 1, y0 + bh - 1, WHITE, ALU4)
    return img


def dialog_editor_picture():
    img = cell()
    img.paste(mini_dialog(13, 12), 0, 0)
    # a pencil laid across the corner: point at the lower left
    img.dots(7, 6, ["......##.", ".....#++#", "....#++#.", "...#++#..", "..#++#...", ".#++#....",
                    "#o+#.....", "#o#......", "##......."], DARK)
    img.dots(7, 6, ["", "......##", ".....##", "....##", "...##", "..##"], BUTTER)
    img.dots(7, 6, ["", "", "", "", "", "", ".#", ".#"], ALU3)
    return img


# --- the dialog editor's controls, drawn as miniatures ------------------------------


def label_dashes(img, x0, y, width, colour=DARK):
    img.rect(x0, y, x0 + width - 1, y, colour)


def push_button():
    img = cell()
    img.rect(0, 3, 15, 11, ALU2)
    img.frame(0, 3, 15, 11, DARK)
    img.bevel(1, 4, 14, 10, WHITE, ALU4)
    img.dots(4, 6, ["###.#.#", "#.#.##.", "###.#.#"], DARK)  # "OK"-like text
    return img


ROUND = ["..###..", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...#.", "..###.."]
ROUND_FILL = ["", "..###..", ".#####.", ".#####.", ".#####.", "..###.."]


def option_button():
    img = cell()
    img.dots(0, 4, ROUND_FILL, WHITE)
    img.dots(0, 4, ROUND, ALU4)
    img.dots(0, 4, ["", "", "..###..", "..###..", "..###.."], DARK)
    label_dashes(img, 9, 7, 6)
    return img


def check_box():
    img = cell()
    img.rect(0, 4, 6, 10, WHITE)
    img.frame(0, 4, 6, 10, ALU4)
    img.dots(1, 5, ["....#", "...##", "#.##.", "###..", ".#..."], DARK)
    label_dashes(img, 9, 7, 6)
    return img


def group_box():
    """An etched frame with its caption in a gap of the top edge."""
    img = cell()
    gap = range(3, 11)
    for x in range(0, 15):
        if x not in gap:
            img.blend(x, 4, ALU4)
            img.blend(x + 1, 5, WHITE)
        img.blend(x, 13, ALU4)
        img.blend(x + 1, 14, WHITE)
    for y in range(4, 14):
        img.blend(0, y, ALU4)
        img.blend(1, y + 1, WHITE)
        img.blend(14, y, ALU4)
        img.blend(15, y + 1, WHITE)
    label_dashes(img, 4, 4, 6)
    img.dots(3, 7, ROUND_FILL, WHITE)
    img.dots(3, 7, ROUND, ALU4)
    img.dots(3, 7, ["", "", "..###..", "..###..", "..###.."], DARK)
    return img


def sunken(img, x0, y0, x1, y1):
    img.rect(x0, y0, x1, y1, WHITE)
    img.rect(x0, y0, x1, y0, ALU4)
    img.rect(x0, y0, x0, y1, ALU4)
    img.rect(x0 + 1, y0 + 1, x1 - 1, y0 + 1, DARK)
    img.rect(x0 + 1, y0 + 1, x0 + 1, y1 - 1, DARK)
    img.rect(x0, y1, x1, y1, ALU1)
    img.rect(x1, y0, x1, y1, ALU1)


def scroll_bar(img, x0, y0, y1):
    img.rect(x0, y0, x0 + 3, y1, ALU2)
    img.dots(x0, y0, [".#..", "###."], DARK)
    img.dots(x0, y1 - 1, ["###.", ".#.."], DARK)


def arrow_button(img, x0, y0, x1, y1):
    img.rect(x0, y0, x1, y1, ALU2)
    img.bevel(x0, y0, x1, y1, WHITE, ALU4)
    cx = (x0 + x1) // 2
    cy = (y0 + y1) // 2
    img.dots(cx - 1, cy - 1, ["###", ".#."], DARK)


def list_box():
    img = cell()
    sunken(img, 0, 0, 15, 14)
    for y, w in ((3, 8), (6, 9), (9, 7), (12, 8)):
        if y == 6:
            img.rect(2, y - 1, 11, y + 1, BLUE)
            label_dashes(img, 3, y, w - 1, WHITE)
        else:
            label_dashes(img, 3, y, w - 1)
    scroll_bar(img, 12, 2, 13)
    return img


def static_combo():
    """Simple combo: an edit field with its list always shown below."""
    img = cell()
    sunken(img, 0, 0, 15, 5)
    label_dashes(img, 3, 3, 7)
    sunken(img, 0, 6, 15, 14)
    img.rect(2, 8, 13, 10, BLUE)
    label_dashes(img, 3, 9, 8, WHITE)
    label_dashes(img, 3, 12, 6)
    return img


SMALL_AB = ["....#..", "....#..", ".##.##.", "..#.#.#", ".##.#.#", "#.#.#.#", ".##.##."]


def drop_combo():
    """Drop-down combo: an edit field (with text and a caret) and its arrow button."""
    img = cell()
    sunken(img, 0, 3, 15, 12)
    img.dots(2, 4, ["", "", "..", ".##", "..#", ".##", "#.#", ".##"], DARK)
    img.rect(7, 5, 7, 10, BLACK)  # the caret: text can be typed
    arrow_button(img, 10, 5, 14, 11)
    return img


def drop_list():
    """Drop-down list: the chosen item shown highlighted, and the arrow button."""
    img = cell()
    sunken(img, 0, 3, 15, 12)
    img.rect(2, 5, 9, 10, BLUE)
    label_dashes(img, 3, 7, 5, WHITE)
    arrow_button(img, 10, 5, 14, 11)
    return img


def label_control():
    """A label: the letters "Aa" of plain text."""
    img = cell()
    img.dots(1, 2, ["...#....", "..#.#...", "..#.#...", ".#...#..", ".#####..", "#.....#.",
                    "#.....#."], DARK)
    img.dots(9, 5, [".###.", "....#", ".####", "#...#", ".####"], DARK)
    label_dashes(img, 0, 12, 16, ALU4)
    return img


def text_box():
    img = cell()
    sunken(img, 0, 3, 15, 12)
    img.dots(3, 5, SMALL_AB, DARK)
    img.rect(11, 5, 11, 11, BLACK)
    return img


def picture_control():
    img = cell()
    img.rect(0, 1, 15, 13, (196, 220, 245))
    img.frame(0, 1, 15, 13, ALU4)
    img.dots(10, 3, [".##.", "####", ".##."], BUTTER)
    img.dots(1, 5, ["....#.........", "...###........", "..#####...#...", ".#######.###..",
                    "#############.", "##############", "##############"], GREEN)
    return img


# --- the layout bar --------------------------------------------------------------


def box(img, x0, y0, x1, y1):
    img.rect(x0, y0, x1, y1, BLUE_LIGHT)
    img.frame(x0, y0, x1, y1, BLUE_DARK)


def align(kind):
    img = cell()
    if kind == "left":
        img.rect(1, 0, 1, 14, RED)
        box(img, 2, 2, 13, 6)
        box(img, 2, 9, 9, 13)
    elif kind == "right":
        img.rect(14, 0, 14, 14, RED)
        box(img, 2, 2, 13, 6)
        box(img, 6, 9, 13, 13)
    elif kind == "top":
        img.rect(0, 1, 15, 1, RED)
        box(img, 1, 2, 6, 13)
        box(img, 9, 2, 14, 9)
    else:
        img.rect(0, 13, 15, 13, RED)
        box(img, 1, 1, 6, 12)
        box(img, 9, 6, 14, 12)
    return img


def size(kind):
    img = cell()
    if kind == "width":
        box(img, 2, 1, 13, 4)
        box(img, 2, 6, 13, 9)
        img.dots(0, 11, [".#............#.", "################", ".#............#."], RED)
    elif kind == "height":
        box(img, 1, 2, 4, 12)
        box(img, 6, 2, 9, 12)
        img.dots(12, 0, [".#.", "###", ".#.", ".#.", ".#.", ".#.", ".#.", ".#.", ".#.", ".#.", ".#.",
                         ".#.", ".#.", "###", ".#."], RED)
    else:
        box(img, 1, 1, 6, 6)
        box(img, 9, 1, 14, 6)
        box(img, 1, 8, 6, 13)
        box(img, 9, 8, 14, 13)
    return img


def grid():
    img = cell()
    for y in range(1, 15, 3):
        for x in range(1, 16, 3):
            img.blend(x, y, DARK)
    box(img, 4, 4, 10, 10)
    return img


# --- program icons ----------------------------------------------------------------


def editor_icon(tango, size):
    img = Image(size, size)
    page = tango.icon("text-x-generic", size)
    img.paste(page, 0, 0)
    k = size // 16
    # a red breakpoint dot and the yellow arrow of the traced line
    dot = tango.icon("media-record", size).scaled(6 * k, 6 * k)
    img.paste(dot, 0, size - 10 * k)
    play = tango.icon("media-playback-start", size).tinted(GREEN, 0.15).scaled(9 * k, 9 * k)
    img.paste(play, size - 9 * k, size - 9 * k)
    return img


def dlgedit_icon(size):
    k = size // 16
    img = Image(size, size)
    img.paste(mini_dialog(size - k, size - 2 * k, k), 0, k)
    for i in range(5 * k):
        img.rect(size - 7 * k + i, size - 1 - i - k, size - 7 * k + i + k, size - 1 - i, ORANGE)
    return img


# --- file writers -----------------------------------------------------------------


def write_bar(out, name, cells):
    """The bar's pictures and, beside them, those of its disabled buttons."""
    write_bmp(os.path.join(out, name + ".bmp"), cells)
    write_bmp(os.path.join(out, name + "_disabled.bmp"), [c.disabled() for c in cells])


def write_bmp(path, cells):
    """A 24-bit bitmap of the cells side by side, on the bar's grey."""
    rows_per_cell = [c.flattened(GREY) for c in cells]
    width, height = 16 * len(cells), 15
    row_bytes = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for rows in rows_per_cell:
            for r, g, b in rows[y]:
                row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def ico_image(img):
    """One icon image: 32-bit BGRA rows bottom-up, then the 1-bit AND mask."""
    size = img.w
    xor = bytearray()
    mask = bytearray()
    mask_row = ((size + 31) // 32) * 4
    for y in range(size - 1, -1, -1):
        bits = bytearray(mask_row)
        for x in range(size):
            r, g, b, a = (int(round(v)) for v in img.px[y][x])
            xor += bytes((b, g, r, a))
            if a < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    bih = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return bih + xor + mask


def write_ico(path, images):
    blobs = [ico_image(i) for i in images]
    out = struct.pack("<HHH", 0, 1, len(blobs))
    offset = 6 + 16 * len(blobs)
    for img, blob in zip(images, blobs):
        out += struct.pack("<BBBBHHII", img.w % 256, img.h % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(out + b"".join(blobs))


def main():
    args = sys.argv[1:]
    root = TANGO_DEFAULT
    if "--icons" in args:
        i = args.index("--icons")
        root = args[i + 1]
        del args[i:i + 2]
    out = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "art")
    if not os.path.isdir(root):
        raise SystemExit("make-art: no icon theme at %s (Debian package tango-icon-theme)" % root)
    tango = Tango(root)
    os.makedirs(out, exist_ok=True)

    t = lambda name: tango_cell(tango, name)
    editor = [
        t("document-new"), t("document-open"), t("document-save"), t("document-print"),
        t("edit-cut"), t("edit-copy"), t("edit-paste"),
        check_syntax(tango),
        fit(tango.icon("media-playback-start").tinted(GREEN)),
        fit(tango.icon("media-playback-pause").tinted(BLUE)),
        fit(tango.icon("media-playback-stop").tinted(RED)),
        step_picture("into"), step_picture("over"), step_picture("out"),
        t("media-record"), variables_picture(), dialog_editor_picture(),
    ]
    write_bar(out, "editor_toolbar", editor)
    standard = [
        t("document-new"), t("edit-cut"), t("edit-copy"), t("edit-paste"),
        push_button(), option_button(), check_box(), group_box(), list_box(), static_combo(),
        drop_combo(), drop_list(), label_control(), text_box(), picture_control(),
    ]
    write_bar(out, "dlgedit_toolbar", standard)
    layout = [align("left"), align("right"), align("top"), align("bottom"),
              size("width"), size("height"), size("both"), grid()]
    write_bar(out, "dlgedit_layout", layout)
    write_ico(os.path.join(out, "editor.ico"), [editor_icon(tango, 32), editor_icon(tango, 16)])
    write_ico(os.path.join(out, "dlgedit.ico"), [dlgedit_icon(32), dlgedit_icon(16)])


if __name__ == "__main__":
    main()

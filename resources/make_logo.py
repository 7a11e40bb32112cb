#!/usr/bin/env python3
"""Draws the logo dorix.png: 93 x 67 pixels, 8-bit RGB. A drilling derrick over the word
DORIX, on the black of the information page."""
import struct
import sys
import zlib

W, H = 93, 67
BLACK = (0, 0, 0)
STEEL = (255, 153, 0)
GROUND = (0, 102, 51)
TEXT = (0, 255, 0)

FONT = {  # 5 x 7
    "D": ["XXXX.", "X...X", "X...X", "X...X", "X...X", "X...X", "XXXX."],
    "O": [".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."],
    "R": ["XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"],
    "I": [".XXX.", "..X..", "..X..", "..X..", "..X..", "..X..", ".XXX."],
    "X": ["X...X", "X...X", ".X.X.", "..X..", ".X.X.", "X...X", "X...X"],
}


def line(img, x0, y0, x1, y1, colour):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        x = round(x0 + (x1 - x0) * i / steps)
        y = round(y0 + (y1 - y0) * i / steps)
        if 0 <= x < W and 0 <= y < H:
            img[y][x] = colour


def draw():
    img = [[BLACK] * W for _ in range(H)]
    # the derrick: two legs, cross braces and the crown block
    top, base = 3, 44
    left, right, mid = 30, 62, 46
    line(img, mid - 2, top, left, base, STEEL)
    line(img, mid + 2, top, right, base, STEEL)
    for k in range(1, 6):
        y = top + (base - top) * k // 6
        xl = round(mid - 2 + (left - mid + 2) * (y - top) / (base - top))
        xr = round(mid + 2 + (right - mid - 2) * (y - top) / (base - top))
        line(img, xl, y, xr, y, STEEL)
        yn = top + (base - top) * (k + 1) // 6
        xln = round(mid - 2 + (left - mid + 2) * (yn - top) / (base - top))
        xrn = round(mid + 2 + (right - mid - 2) * (yn - top) / (base - top))
        line(img, xl, y, xrn, yn, STEEL)
        line(img, xr, y, xln, yn, STEEL)
    for x in range(mid - 3, mid + 4):
        for y in range(top - 2, top + 1):
            img[y][x] = STEEL
    # the drill string below the floor
    line(img, mid, top, mid, base + 3, TEXT)
    for x in range(8, W - 8):
        img[base + 1][x] = GROUND
        img[base + 2][x] = GROUND
    # the word, 2 x scale
    word = "DORIX"
    scale = 2
    width = len(word) * 6 * scale - scale
    x0 = (W - width) // 2
    y0 = base + 5
    for n, ch in enumerate(word):
        for dy, row in enumerate(FONT[ch]):
            for dx, c in enumerate(row):
                if c == "X":
                    for sy in range(scale):
                        for sx in range(scale):
                            x = x0 + n * 6 * scale + dx * scale + sx
                            y = y0 + dy * scale + sy
                            if y < H:
                                img[y][x] = TEXT
    return img


def png_bytes(img):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in img)
    ihdr = struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "dorix.png"
    with open(out, "wb") as f:
        f.write(png_bytes(draw()))

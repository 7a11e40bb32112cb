#!/usr/bin/env python3
"""Draws the tray icon mainico.ico: 16 x 16, 16 colours, green HT above TP on black."""
import struct
import sys

GLYPHS = {
    "H": ["X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
    "T": ["XXXXX", "..X..", "..X..", "..X..", "..X..", "..X.."],
    "P": ["XXXX.", "X...X", "XXXX.", "X....", "X....", "X...."],
}
GREEN = 10  # bright green in the standard 16-colour palette
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def pixels():
    img = [[0] * 16 for _ in range(16)]
    for letter, x0, y0 in (("H", 1, 1), ("T", 9, 1), ("T", 1, 9), ("P", 9, 9)):
        for dy, row in enumerate(GLYPHS[letter]):
            for dx, c in enumerate(row):
                if c == "X":
                    img[y0 + dy][x0 + dx] = GREEN
    return img


def icon_bytes():
    img = pixels()
    xor = b"".join(
        bytes((img[y][x] << 4) | img[y][x + 1] for x in range(0, 16, 2)) for y in reversed(range(16)))
    and_mask = bytes(4 * 16)  # all opaque
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, 16, 32, 1, 4, 0, len(xor) + len(and_mask), 0, 0, 16, 0)
    image = header + palette + xor + and_mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 16, 16, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "mainico.ico"
    with open(out, "wb") as f:
        f.write(icon_bytes())

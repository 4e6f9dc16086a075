#!/usr/bin/env python3
"""Draws the status animation "Connect.dat": an animated GIF of a database
drum with a ring of dots circling it. Run it to regenerate the clip:

    python3 make_connect_clip.py Connect.dat
"""
import math
import struct
import sys

SIZE = 72
FRAMES = 12
DELAY_CS = 8  # hundredths of a second per frame

# 16-colour palette: the program's dark green look.
PALETTE = [
    (50, 70, 30), (90, 110, 80), (130, 160, 110), (175, 195, 5),
    (145, 195, 125), (55, 90, 45), (38, 62, 21), (255, 255, 255),
    (255, 255, 0), (10, 70, 10), (0, 20, 0), (84, 124, 78),
    (200, 220, 180), (120, 140, 40), (60, 100, 60), (0, 0, 0),
]
BACK, RIM, BODY, DOT, TOP, SHADE = 0, 4, 2, 8, 12, 5


def draw_frame(step):
    px = [[BACK] * SIZE for _ in range(SIZE)]
    cx, cy = SIZE // 2, SIZE // 2
    # the drum: an ellipse top, a body and an ellipse bottom
    rx, ry, h = 16, 6, 22
    top = cy - h // 2
    for y in range(SIZE):
        for x in range(SIZE):
            dx = (x - cx) / rx
            in_body = abs(x - cx) <= rx and top <= y <= top + h
            in_top = dx * dx + ((y - top) / ry) ** 2 <= 1.0
            in_bottom = dx * dx + ((y - top - h) / ry) ** 2 <= 1.0
            if in_top:
                px[y][x] = TOP
            elif in_body or in_bottom:
                px[y][x] = BODY if x < cx + rx // 2 else SHADE
    for band in (top + 8, top + 15):
        for x in range(cx - rx, cx + rx + 1):
            dx = (x - cx) / rx
            y = band + int(round(ry * math.sqrt(max(0.0, 1 - dx * dx))))
            if 0 <= y < SIZE:
                px[y][x] = RIM
    # the ring of dots; the head of the ring moves one place per frame
    for i in range(FRAMES):
        angle = 2 * math.pi * i / FRAMES - math.pi / 2
        x0 = cx + int(round(31 * math.cos(angle)))
        y0 = cy + int(round(31 * math.sin(angle)))
        age = (step - i) % FRAMES
        colour = DOT if age == 0 else (TOP if age < 3 else SHADE)
        radius = 3 if age == 0 else 2
        for y in range(y0 - radius, y0 + radius + 1):
            for x in range(x0 - radius, x0 + radius + 1):
                if 0 <= x < SIZE and 0 <= y < SIZE and (x - x0) ** 2 + (y - y0) ** 2 <= radius * radius:
                    px[y][x] = colour
    return [c for row in px for c in row]


def lzw(indices, min_code_size=4):
    """LZW codes of fixed width: a clear code restarts the table before it
    would grow, which every GIF reader accepts."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    width = min_code_size + 1
    limit = (1 << width) - (end + 1) - 1
    codes = [clear]
    run = 0
    for index in indices:
        if run == limit:
            codes.append(clear)
            run = 0
        codes.append(index)
        run += 1
    codes.append(end)
    out, acc, bits = bytearray(), 0, 0
    for code in codes:
        acc |= code << bits
        bits += width
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def gif():
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", SIZE, SIZE, 0xF3, 0, 0)  # global table of 16 colours
    for r, g, b in PALETTE:
        out += bytes((r, g, b))
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for step in range(FRAMES):
        out += b"\x21\xF9\x04\x00" + struct.pack("<H", DELAY_CS) + b"\x00\x00"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0)
        out += bytes((4,)) + sub_blocks(lzw(draw_frame(step)))
    out += b"\x3B"
    return bytes(out)


if __name__ == "__main__":
    with open(sys.argv[1] if len(sys.argv) > 1 else "Connect.dat", "wb") as f:
        f.write(gif())

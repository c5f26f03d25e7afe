#!/usr/bin/env python3
"""Writes the picture saver engine's icon, src/engine/slideshow.ico: a landscape (sky, sun, two
hills) in a wooden frame, at 16x16 and 32x32, each in 16 colours (the standard VGA palette, which
Windows 95 shows on any display) and in 32-bit colour with alpha (Windows XP and later). Every
variant is drawn from the same shapes; outside the frame is transparent.
Usage: make-engine-icon.py [OUT.ico]"""
import math
import os
import struct
import sys

# The 16 colours every Windows display has, in palette order.
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255),
       (0, 255, 255), (255, 255, 255)]

# Each part's colour: a VGA palette index for 16 colours, RGB for 32-bit.
PARTS = {
    "outline": (0, (59, 36, 16)),
    "frame": (3, (150, 98, 46)),
    "sky": (14, (120, 196, 240)),
    "sun": (11, (255, 214, 64)),
    "far_hill": (10, (96, 170, 72)),
    "near_hill": (2, (40, 120, 48)),
}

# The frame's outer edge and width in pixels, on the pixel grid so that its edges stay sharp.
FRAMES = {16: ((0, 2, 16, 14), 2), 32: ((1, 4, 31, 28), 3)}


def part_at(size, x, y):
    """The part under the point (x, y), in pixels from the icon's top left corner; None outside."""
    (left, top, right, bottom), width = FRAMES[size]
    if not (left <= x < right and top <= y < bottom):
        return None
    if x < left + 1 or x >= right - 1 or y < top + 1 or y >= bottom - 1:
        return "outline"
    if x < left + width or x >= right - width or y < top + width or y >= bottom - width:
        return "frame"
    # The picture inside, in units of its own width (u) and height (v).
    u = (x - (left + width)) / (right - left - 2 * width)
    v = (y - (top + width)) / (bottom - top - 2 * width)
    aspect = (right - left - 2 * width) / (bottom - top - 2 * width)
    if v > 0.82 - 0.30 * math.exp(-((u - 0.78) / 0.30) ** 2):
        return "near_hill"
    if v > 0.70 - 0.34 * math.exp(-((u - 0.25) / 0.26) ** 2):
        return "far_hill"
    if ((u - 0.70) * aspect) ** 2 + (v - 0.30) ** 2 < 0.19 ** 2:
        return "sun"
    return "sky"


def palette_pixels(size):
    """Palette indices, rows top-down, and the transparency of each pixel (sampled at its centre)."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            part = part_at(size, x + 0.5, y + 0.5)
            row.append(None if part is None else PARTS[part][0])
        rows.append(row)
    return rows


def rgba_pixels(size, samples=4):
    """Premultiplied nowhere: straight RGBA, each pixel the average of samples x samples points."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            r = g = b = covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    part = part_at(size, x + (sx + 0.5) / samples, y + (sy + 0.5) / samples)
                    if part is not None:
                        pr, pg, pb = PARTS[part][1]
                        r, g, b, covered = r + pr, g + pg, b + pb, covered + 1
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((r // covered, g // covered, b // covered, 255 * covered // (samples * samples)))
        rows.append(row)
    return rows


def mask_bytes(size, transparent):
    """The AND mask: 1 bit a pixel, 1 where the screen shows through, rows bottom-up, 4-byte aligned."""
    stride = (size + 31) // 32 * 4
    out = bytearray()
    for y in reversed(range(size)):
        row = bytearray(stride)
        for x in range(size):
            if transparent(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def header(size, bits, colours_used):
    # The height counts the colour bits and the mask together.
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, 0, 0, 0, colours_used, 0)


def image_16_colours(size):
    pixels = palette_pixels(size)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in VGA)
    stride = (size * 4 + 31) // 32 * 4
    colour = bytearray()
    for row in reversed(pixels):
        line = bytearray(stride)
        for x, index in enumerate(row):
            value = 0 if index is None else index
            line[x // 2] |= value << (4 if x % 2 == 0 else 0)
        colour += line
    mask = mask_bytes(size, lambda x, y: pixels[y][x] is None)
    return header(size, 4, 16) + palette + bytes(colour) + mask


def image_32_bit(size):
    pixels = rgba_pixels(size)
    colour = b"".join(struct.pack("<BBBB", b, g, r, a) for row in reversed(pixels) for r, g, b, a in row)
    # Systems without alpha draw through the mask: only fully transparent pixels show the screen.
    mask = mask_bytes(size, lambda x, y: pixels[y][x][3] == 0)
    return header(size, 32, 0) + colour + mask


def icon_file():
    images = [(16, 4, image_16_colours(16)), (32, 4, image_16_colours(32)),
              (16, 32, image_32_bit(16)), (32, 32, image_32_bit(32))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = len(out) + 16 * len(images)
    entries = b""
    for size, bits, data in images:
        entries += struct.pack("<BBBBHHII", size, size, 16 if bits == 4 else 0, 0, 1, bits, len(data), offset)
        offset += len(data)
    return out + entries + b"".join(data for _, _, data in images)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src", "engine", "slideshow.ico")
    with open(target, "wb") as out:
        out.write(icon_file())


if __name__ == "__main__":
    main()

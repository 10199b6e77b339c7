#!/usr/bin/env python3
"""Writes the seed images of the texture fuzz target (tests/fuzz/corpus_texture):
tiny PNG (8 and 16 bits, palette, grey with alpha, with and without a gamma
chunk, 16-bit interlaced), BMP and TGA files made here, each after the option byte the target
reads first (format class, mip levels, edge length)."""
import os
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(w, h, depth, ctype, rows, extra=b""):
    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, 0)) + extra +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def png_adam7(w, h, depth, ctype, pixels, bpp):
    """Interlaced: `pixels` holds full rows of w pixels of bpp bytes each."""
    raw = b""
    for x0, y0, dx, dy in ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
                           (0, 1, 1, 2)):
        if x0 >= w:
            continue
        for y in range(y0, h, dy):
            raw += b"\0" + b"".join(pixels[y][x * bpp:(x + 1) * bpp] for x in range(x0, w, dx))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, 1)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def bmp24(w, h):
    rowlen = (w * 3 + 3) & ~3
    px = b"".join(b"".join(bytes((200, y * 80, x * 50)) for x in range(w)) + b"\0" * (rowlen - w * 3)
                  for y in range(h))
    return (b"BM" + struct.pack("<IHHI", 54 + len(px), 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(px), 2835, 2835, 0, 0) + px)


def tga32_rle(w, h):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, w, h, 32, 8)
    return header + b"".join(bytes((0x80 | (w - 1), 10, 20, 30, 255)) for _ in range(h))


def main(out):
    w, h = 5, 3
    rgba8 = [b"".join(bytes((x * 50, y * 80, 200, 255 - x * 40)) for x in range(w)) for y in range(h)]
    rgb16 = [b"".join(struct.pack(">HHH", x * 13000, y * 20000, 40000) for x in range(w)) for y in range(h)]
    pal = [bytes([(x + y) % 3 for x in range(w)]) for y in range(h)]
    plte = chunk(b"PLTE", bytes((255, 0, 0, 0, 255, 0, 0, 0, 255))) + chunk(b"tRNS", bytes((0, 128, 255)))
    gray16a = [b"".join(struct.pack(">HH", x * 10000, 65535 - y * 20000) for x in range(w)) for y in range(h)]
    rgba16 = [b"".join(struct.pack(">HHHH", x * 13000, y * 20000, 40000, 65535 - x * 9000) for x in range(w))
              for y in range(h)]
    files = {
        "png_rgba8.bin": (0x03, png(w, h, 8, 6, rgba8)),
        "png_rgb16.bin": (0x0B, png(w, h, 16, 2, rgb16)),
        "png_rgb16_gamma.bin": (0x44, png(w, h, 16, 2, rgb16, chunk(b"gAMA", struct.pack(">I", 45455)))),
        "png_palette_trns.bin": (0xA1, png(w, h, 8, 3, pal, plte)),
        "png_gray16_alpha.bin": (0x62, png(w, h, 16, 4, gray16a)),
        "png_rgba16_adam7.bin": (0x13, png_adam7(w, h, 16, 6, rgba16, 8)),
        "bmp24.bin": (0x24, bmp24(w, h)),
        "tga32_rle.bin": (0xC3, tga32_rle(w, h)),
    }
    os.makedirs(out, exist_ok=True)
    for name, (option, data) in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(bytes((option,)) + data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/fuzz/corpus_texture")

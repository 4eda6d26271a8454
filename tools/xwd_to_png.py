#!/usr/bin/env python3
"""Turns an X window dump (xwd -root, 24 or 32 bits a pixel, true colour)
into a PNG, with nothing but Python's own modules, so the pictures
scripts/test-windows.sh takes of the virtual display can be looked at.
    python3 tools/xwd_to_png.py IN.xwd OUT.png"""
import struct
import sys
import zlib


def xwd_to_png(data):
    fields = struct.unpack(">25I", data[:100])
    header_size, version, _fmt, _depth, width, height = fields[:6]
    byte_order, bpp, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    if version != 7 or bpp not in (24, 32):
        raise ValueError("only 24 or 32 bit true-colour dumps are read")
    pixels = data[header_size + 12 * ncolors:]
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    step = bpp // 8
    rows = []
    for y in range(height):
        line = pixels[y * bytes_per_line:(y + 1) * bytes_per_line]
        out = bytearray(b"\0")  # filter: none
        for x in range(width):
            chunk = line[x * step:(x + 1) * step]
            v = int.from_bytes(chunk, "little" if byte_order == 0 else "big")
            out += bytes(((v & m) >> s) & 0xFF for m, s in zip(masks, shifts))
        rows.append(bytes(out))

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        png = xwd_to_png(f.read())
    with open(sys.argv[2], "wb") as f:
        f.write(png)

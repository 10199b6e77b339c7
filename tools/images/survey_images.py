#!/usr/bin/env python3
"""Real images: finds the PNG, JPEG and BMP files on this machine, decodes
each with the engine's decoder (imgdecode) and with ImageMagick's convert,
and counts where they agree pixel for pixel.

    tools/images/survey_images.py BUILD/tools/images/imgdecode [ROOT ...] [--list OUT.tsv]

ROOT defaults to /. Files are recognised by their first bytes, not their
names. A file ImageMagick cannot read either is counted apart.

ImageMagick 6 is asked to read the way the engine means to, so that a
difference is worth a look: JPEG with libjpeg's accurate integer IDCT
(jpeg:dct-method=islow, the engine's; ImageMagick may default to the float
one), BMP whatever the file-size field says (bmp:ignore-filesize; the
engine, like netpbm, reads files whose field is off), and 16-bit PNG at 16
bits, rounded here to 8 as (v * 255 + 32767) / 65535 (libpng and the
engine round; ImageMagick 6 truncates, v / 257, off by one in half the
values)."""
import argparse
import collections
import os
import struct
import subprocess
import sys

SIGNATURES = ((b"\x89PNG\r\n\x1a\n", "PNG"), (b"\xff\xd8\xff", "JPEG"), (b"BM", "BMP"))
SKIP = ("/proc", "/sys", "/dev", "/run", "/tmp")


def kind_of(path):
    try:
        with open(path, "rb") as f:
            head = f.read(8)
    except OSError:
        return None
    for sig, kind in SIGNATURES:
        if head.startswith(sig):
            return kind
    return None


def find_images(roots):
    for root in roots:
        for folder, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if os.path.join(folder, d) not in SKIP and not d.startswith("build")]
            for name in files:
                path = os.path.join(folder, name)
                if os.path.islink(path) or not os.path.isfile(path):
                    continue
                kind = kind_of(path)
                if kind:
                    yield path, kind


def png_detail(path):
    """Bit depth and whether a gAMA/sRGB/iCCP chunk is present."""
    with open(path, "rb") as f:
        data = f.read(1 << 16)
    depth = data[24] if len(data) > 25 else 0
    colour = any(c in data for c in (b"gAMA", b"sRGB", b"iCCP"))
    return depth, colour


def magick(path, kind, depth):
    opts = {"JPEG": ["-define", "jpeg:dct-method=islow"], "BMP": ["-define", "bmp:ignore-filesize=true"]}
    bits = 16 if kind == "PNG" and depth == 16 else 8
    try:
        out = subprocess.run(["/usr/bin/convert", *opts.get(kind, []), path + "[0]", "-endian", "MSB", "-depth",
                              str(bits), "rgba:-"], capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        return None
    if out.returncode != 0:
        return None
    if bits == 16:
        n = len(out.stdout) // 2
        return bytes((v * 255 + 32767) // 65535 for v in struct.unpack(f">{n}H", out.stdout[:n * 2]))
    return out.stdout


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("imgdecode")
    ap.add_argument("roots", nargs="*", default=["/"])
    ap.add_argument("--list", help="write one line per file: kind, outcome, max difference, path")
    args = ap.parse_args()

    engine = subprocess.Popen([args.imgdecode, "--batch"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    counts = collections.Counter()
    rows = []
    for path, kind in find_images(args.roots):
        engine.stdin.write(path.encode("utf-8", "surrogateescape") + b"\n")
        engine.stdin.flush()
        head = engine.stdout.readline().decode().split()
        ours = None
        if head and head[0] == "OK":
            w, h = int(head[1]), int(head[2])
            ours = (w, h, engine.stdout.read(w * h * 4))
        label = kind
        depth = 0
        if kind == "PNG":
            depth, tagged = png_detail(path)
            if depth == 16:
                label = "PNG16" + ("-tagged" if tagged else "")
        theirs = magick(path, kind, depth)
        worst = ""
        if ours is None and theirs is None:
            outcome = "both-refuse"
        elif ours is None:
            outcome = "engine-refuses"
        elif theirs is None:
            outcome = "magick-refuses"
        elif len(theirs) != len(ours[2]):
            outcome = "size-differs"
        else:
            diff = max((abs(a - b) for a, b in zip(ours[2], theirs)), default=0) if ours[2] != theirs else 0
            outcome = "agree" if diff == 0 else "differ"
            worst = str(diff)
        counts[(label, outcome)] += 1
        rows.append((label, outcome, worst, path))
    engine.stdin.close()
    engine.wait()

    total = sum(counts.values())
    print(f"{total} image files")
    for (label, outcome), n in sorted(counts.items()):
        print(f"  {label:14} {outcome:15} {n}")
    if args.list:
        with open(args.list, "w") as f:
            for row in rows:
                f.write("\t".join(row) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

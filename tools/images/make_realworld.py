#!/usr/bin/env python3
"""Helpers of make_realworld.sh.

    make_realworld.py exif OUT                 an EXIF segment for pnmtojpeg -exif
    make_realworld.py topdown IN.bmp OUT.bmp   the same bitmap with its rows stored top-down
    make_realworld.py finish DIR LIST CONVERT  references, manifest.tsv and checks

finish decodes every file listed in LIST (name TAB largest difference
allowed TAB description) with ImageMagick, stores each distinct decode
once as DIR/ref/HASH.rgba.gz and writes DIR/manifest.tsv.
It also reads each file's own header, writes what it found in the
manifest's last column, and fails when a PNG meant to have no colour-space
chunk has one, or when a file is not of the layout its name says."""
import gzip
import hashlib
import os
import struct
import subprocess
import sys


def exif_segment(path):
    """Exif header and a little-endian TIFF with one IFD: Orientation 1
    (as stored), Software and a DateTime, as a camera or editor writes;
    preceded by the two-byte length pnmtojpeg wants."""
    software = b"Tesseron make_realworld\0"
    when = b"2026:01:01 00:00:00\0"
    entries = 3
    ifd_size = 2 + entries * 12 + 4
    data_at = 8 + ifd_size
    tiff = b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", entries)
    tiff += struct.pack("<HHIHH", 0x0112, 3, 1, 1, 0)  # Orientation: SHORT 1
    tiff += struct.pack("<HHII", 0x0131, 2, len(software), data_at)  # Software: ASCII
    tiff += struct.pack("<HHII", 0x0132, 2, len(when), data_at + len(software))  # DateTime
    tiff += struct.pack("<I", 0)  # no next IFD
    tiff += software + when
    body = b"Exif\0\0" + tiff
    with open(path, "wb") as f:
        f.write(struct.pack(">H", len(body) + 2) + body)


def topdown(src, dst):
    d = bytearray(open(src, "rb").read())
    off, hdr = struct.unpack_from("<I", d, 10)[0], struct.unpack_from("<I", d, 14)[0]
    w, h = struct.unpack_from("<ii", d, 18)
    bpp, comp = struct.unpack_from("<HI", d, 28)
    assert hdr >= 40 and h > 0 and comp == 0, "plain bottom-up bitmap expected"
    stride = (w * bpp + 31) // 32 * 4
    rows = [bytes(d[off + i * stride: off + (i + 1) * stride]) for i in range(h)]
    d[off: off + h * stride] = b"".join(reversed(rows))
    struct.pack_into("<i", d, 22, -h)
    open(dst, "wb").write(bytes(d))


# ---- what a file's header says ----

def png_layout(d):
    chunks, i = [], 8
    while i + 8 <= len(d):
        n = struct.unpack_from(">I", d, i)[0]
        chunks.append(d[i + 4:i + 8].decode("latin-1"))
        i += 12 + n
    w, h, depth, ctype, _, _, interlace = struct.unpack_from(">IIBBBBB", d, 16)
    names = {0: "grey", 2: "RGB", 3: "palette", 4: "grey+alpha", 6: "RGBA"}
    seen = []
    for c in chunks:
        if c not in seen:
            seen.append(c)
    text = f"{depth}-bit {names[ctype]}{' Adam7' if interlace else ''}; chunks {' '.join(seen)}"
    return text, {"depth": depth, "ctype": ctype, "interlace": interlace, "chunks": set(chunks)}


def jpeg_layout(d):
    i, markers, info = 2, [], {}
    while i + 4 <= len(d):
        if d[i] != 0xFF:
            i += 1
            continue
        m = d[i + 1]
        if m == 0xD9:
            break
        if m == 0xFF or m == 0x01 or 0xD0 <= m <= 0xD7:
            if 0xD0 <= m <= 0xD7:
                info["restarts"] = info.get("restarts", 0) + 1
            i += 2 if m != 0xFF else 1
            continue
        n = struct.unpack_from(">H", d, i + 2)[0]
        seg = d[i + 4:i + 2 + n]
        name = {0xC0: "SOF0", 0xC1: "SOF1", 0xC2: "SOF2", 0xC9: "SOF9", 0xCA: "SOF10", 0xC4: "DHT",
                0xDB: "DQT", 0xDD: "DRI", 0xDA: "SOS", 0xCC: "DAC", 0xFE: "COM"}.get(m, f"APP{m - 0xE0}"
                                                                              if 0xE0 <= m <= 0xEF else hex(m))
        if name.startswith("APP") and seg[:5] in (b"JFIF\0", b"Exif\0", b"Adobe"):
            name += "/" + seg[:5].rstrip(b"\0").decode()
        if name.startswith("SOF"):
            comps = seg[5]
            info["sof"] = name
            info["sampling"] = [(seg[6 + 3 * k + 1] >> 4, seg[6 + 3 * k + 1] & 15) for k in range(comps)]
            info["ids"] = [seg[6 + 3 * k] for k in range(comps)]
        if name == "APP14/Adobe":
            info["adobe_transform"] = seg[11]
        if markers[-1:] != [name]:
            markers.append(name)
        i += 2 + n
        if m == 0xDA:  # entropy-coded data follows; find the next marker
            while i + 1 < len(d) and not (d[i] == 0xFF and d[i + 1] not in (0, *range(0xD0, 0xD8))):
                if d[i] == 0xFF and 0xD0 <= d[i + 1] <= 0xD7:
                    info["restarts"] = info.get("restarts", 0) + 1
                i += 1
    samp = " ".join(f"{a}x{b}" for a, b in info.get("sampling", []))
    text = f"{info.get('sof')} sampling {samp}; markers {' '.join(markers)}"
    if info.get("restarts"):
        text += f"; {info['restarts']} restart markers"
    if "adobe_transform" in info:
        text += f"; Adobe transform {info['adobe_transform']}"
    return text, info


def bmp_layout(d):
    hdr = struct.unpack_from("<I", d, 14)[0]
    if hdr == 12:
        w, h, _, bpp = struct.unpack_from("<HhHH", d, 18)
        comp = 0
    else:
        w, h, _, bpp, comp = struct.unpack_from("<iiHHI", d, 18)
    names = {0: "RGB", 1: "RLE8", 2: "RLE4", 3: "BITFIELDS", 6: "ALPHABITFIELDS"}
    text = f"{hdr}-byte header, {bpp}-bit {names.get(comp, comp)}, {'top-down' if h < 0 else 'bottom-up'}"
    info = {"hdr": hdr, "bpp": bpp, "comp": comp, "topdown": h < 0}
    if comp == 3:
        masks = struct.unpack_from("<IIII" if hdr >= 56 else "<III", d, 54)
        text += " masks " + " ".join(f"{m:08X}" for m in masks)
        info["masks"] = masks
    return text, info


def tga_layout(d):
    idlen, maptype, itype = d[0], d[1], d[2]
    bpp, desc = d[16], d[17]
    names = {1: "colour-mapped", 2: "true-colour", 3: "grey", 9: "colour-mapped RLE", 10: "true-colour RLE",
             11: "grey RLE"}
    origin = ("top" if desc & 0x20 else "bottom") + ("-right" if desc & 0x10 else "-left")
    text = f"{names.get(itype, itype)}, {bpp}-bit, {desc & 15} attribute bits, {origin} origin"
    if maptype:
        text += f", map of {struct.unpack_from('<H', d, 5)[0]} x {d[7]}-bit"
    return text, {"type": itype, "bpp": bpp, "topleft": bool(desc & 0x20)}


def layout(path):
    d = open(path, "rb").read()
    ext = os.path.splitext(path)[1]
    return {".png": png_layout, ".jpg": jpeg_layout, ".bmp": bmp_layout, ".tga": tga_layout}[ext](d)


# What each name promises, checked against the header.
def check(name, info):
    problems = []

    def want(cond, what):
        if not cond:
            problems.append(what)

    if name.startswith("png_"):
        colour = info["chunks"] & {"gAMA", "sRGB", "iCCP", "cHRM"}
        if "16" in name and "gama" not in name:
            want(not colour, f"has {sorted(colour)}")
        if "_gama" in name:
            want("gAMA" in info["chunks"], "no gAMA")
        if "_srgb" in name:
            want("sRGB" in info["chunks"], "no sRGB")
        if "_plain" in name:
            want(not colour, f"has {sorted(colour)}")
        for bits in (16, 8, 4, 2, 1):
            if name.split(".")[0].endswith(str(bits)) or f"{bits}_" in name.split("_", 1)[1] + "_":
                want(info["depth"] == bits, f"depth {info['depth']}")
                break
        ctype = 3 if "palette" in name else 4 if "grey_alpha" in name else 0 if "grey" in name else (
            6 if "rgba" in name else 2)
        want(info["ctype"] == ctype, f"colour type {info['ctype']}")
        want(bool(info["interlace"]) == ("adam7" in name), "interlace")
        if "trns" in name:
            want("tRNS" in info["chunks"], "no tRNS")
    elif name.startswith("jpeg_"):
        samp = info.get("sampling", [])
        expect = {"420": [(2, 2), (1, 1), (1, 1)], "444": [(1, 1)] * 3, "422": [(2, 1), (1, 1), (1, 1)],
                  "440": [(1, 2), (1, 1), (1, 1)], "411": [(4, 1), (1, 1), (1, 1)]}
        for key, value in expect.items():
            if key in name:
                want(samp == value, f"sampling {samp}")
        want((info.get("sof") == "SOF2") == ("progressive" in name), f"{info.get('sof')}")
        want(("grey" in name) == (len(samp) == 1), "components")
        want(("cmyk" in name) == (len(samp) == 4), "components")
        want(("restart" in name) == bool(info.get("restarts")), "restart markers")
        if "arithmetic" in name:
            want(info.get("sof") == "SOF9", f"{info.get('sof')}")
    elif name.startswith("bmp_"):
        bpp = int(name.split(".")[0].split("_")[1])
        want(info["bpp"] == bpp, f"{info['bpp']} bits")
        want(info["topdown"] == ("topdown" in name), "row order")
        want((info["comp"] == 1) == ("rle" in name), "compression")
        if "v5" in name:
            want(info["hdr"] == 124, f"header {info['hdr']}")
        if "os2" in name:
            want(info["hdr"] == 12, f"header {info['hdr']}")
        if "565" in name:
            want(info.get("masks", ())[:3] == (0xF800, 0x07E0, 0x001F), "masks")
        if "alpha" in name or "argb" in name:
            want(len(info.get("masks", ())) == 4 and info["masks"][3] != 0, "no alpha mask")
    elif name.startswith("tga_"):
        if "palette" in name:
            want(info["type"] in (1, 9), f"type {info['type']}")
        elif "grey" in name:
            want(info["type"] in (3, 11), f"type {info['type']}")
        else:
            want(info["type"] in (2, 10), f"type {info['type']}")
            want(info["bpp"] == int(name.split(".")[0].split("_")[1]), f"{info['bpp']} bits")
        want((info["type"] >= 9) == ("rle" in name), "compression")
        want(info["topleft"] == ("topleft" in name), "origin")
    return problems


def magick(convert, path, bits):
    """ImageMagick's decode: width, height and 8-bit RGBA rows, read at
    `bits` bits a sample and, from 16, rounded to 8; with the settings the
    header of make_realworld.sh explains."""
    opts = []
    if path.endswith(".jpg"):
        opts = ["-define", "jpeg:dct-method=islow"]
    post = ["-auto-orient"] if path.endswith(".tga") else []
    size = subprocess.run([convert, *opts, path + "[0]", *post, "-format", "%w %h", "info:"], check=True,
                          capture_output=True, text=True).stdout.split()
    pixels = subprocess.run([convert, *opts, path + "[0]", *post, "-endian", "MSB", "-depth", str(bits), "rgba:-"],
                            check=True, capture_output=True).stdout
    w, h = int(size[0]), int(size[1])
    assert len(pixels) == w * h * 4 * bits // 8, path
    if bits == 16:
        pixels = bytes((v * 255 + 32767) // 65535 for v in struct.unpack(f">{w * h * 4}H", pixels))
    return w, h, pixels


def finish(folder, listing, convert):
    lines = ["# file\twidth\theight\treference\tmax difference\twhat it is\tits header, as read from the file"]
    refs = set()
    failed = False
    for row in open(listing):
        name, tolerance, what = row.rstrip("\n").split("\t")
        path = os.path.join(folder, name)
        text, info = layout(path)
        bits = 16 if name.endswith(".png") and info["depth"] == 16 else 8
        w, h, pixels = magick(convert, path, bits)
        ref = "ref/" + hashlib.sha1(pixels).hexdigest()[:12] + ".rgba.gz"
        if ref not in refs:
            refs.add(ref)
            with open(os.path.join(folder, ref), "wb") as f:
                f.write(gzip.compress(pixels, 9, mtime=0))
        for problem in check(name, info):
            print(f"make_realworld: {name}: {problem} ({text})", file=sys.stderr)
            failed = True
        lines.append(f"{name}\t{w}\t{h}\t{ref}\t{tolerance}\t{what}\t{text}")
    with open(os.path.join(folder, "manifest.tsv"), "w") as f:
        f.write("\n".join(lines) + "\n")
    total = sum(os.path.getsize(os.path.join(dp, n)) for dp, _, ns in os.walk(folder) for n in ns)
    print(f"{len(lines) - 1} files, {len(refs)} references, {total} bytes in {folder}")
    return 1 if failed else 0


def main():
    cmd = sys.argv[1]
    if cmd == "exif":
        exif_segment(sys.argv[2])
    elif cmd == "topdown":
        topdown(sys.argv[2], sys.argv[3])
    elif cmd == "finish":
        return finish(sys.argv[2], sys.argv[3], sys.argv[4])
    return 0


if __name__ == "__main__":
    sys.exit(main())

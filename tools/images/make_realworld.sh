#!/bin/sh
# Makes the real-world image set of tests/tex/realworld/: one small picture
# of our own art (the title lettering and the kelpie piece over the night
# background, from DATA/gfx) written by real encoders (ImageMagick, netpbm
# and libjpeg-turbo's cjpeg) in the layouts of PNG, JPEG, BMP and TGA that
# the engine reads, with the pixels ImageMagick decodes from each file as
# its reference. test_image_realworld.cpp decodes each with the engine.
#
#   tools/images/make_realworld.sh [OUT_DIR]     (default tests/tex/realworld)
#
# Needs ImageMagick 6 (/usr/bin/convert), netpbm (pnmtopng, pnmtojpeg,
# ppmtobmp, pamtotga), cjpeg and python3:
#   apt-get install imagemagick netpbm libjpeg-turbo-progs
#
# In OUT_DIR: the image files; ref/HASH.rgba.gz, 8-bit RGBA rows top row
# first, gzip'd (identical references are stored once); and manifest.tsv,
# one line a file: name, width, height, reference, the largest difference
# allowed per channel, what the file is, and its header as read from the
# file. make_realworld.py checks that each file is of the layout its name
# says (a gAMA, sRGB, iCCP or cHRM chunk in a PNG meant to have none fails).
#
# The references are ImageMagick's decodes, never the engine's, with these
# settings where ImageMagick 6 would otherwise be wrong or differ on purpose:
# - JPEG: -define jpeg:dct-method=islow, libjpeg's default IDCT, which the
#   engine uses (ImageMagick's own default may be the float one);
# - 16-bit PNG: ImageMagick's 16-bit samples (-depth 16), rounded to 8 bits
#   here as (v * 255 + 32767) / 65535. ImageMagick 6 itself truncates
#   (v / 257); libpng and the engine round to the nearest;
# - TGA: -auto-orient. ImageMagick 6 reads TGA rows in stored order and only
#   records a bottom-left origin, and writes rows top first under a
#   bottom-left descriptor (upside down for every other reader); so the
#   bottom-left files here come from netpbm, ImageMagick writes top-left
#   ones only.
# - 16-bit BMP: 5- and 6-bit channels allow a difference of 1: ImageMagick
#   replicates the bits (c << 3 | c >> 2), the engine rounds c * 255 / 31
#   to the nearest; both keep 0 and 255. (ImageMagick reads A4R4G4B4 and
#   A1R5G5B5 bitmaps wrongly, as c << 4 and alpha 128, so none is here.)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/tests/tex/realworld}
gfx=$root/DATA/gfx
IM=/usr/bin/convert

for tool in "$IM" pnmtopng pnmtojpeg ppmtobmp pamtotga cjpeg python3; do
    command -v "$tool" >/dev/null || {
        echo "make_realworld: $tool is missing (apt-get install imagemagick netpbm libjpeg-turbo-progs)" >&2
        exit 1
    }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rm -rf "$out"
mkdir -p "$out/ref"

# No dates or times in the files, so that the set is the same every time.
NODATE="-define png:exclude-chunks=date,time +set date:create +set date:modify"
# Nor the chunks that tell a PNG's colour space.
NOCOLOUR="-define png:exclude-chunks=date,time,gAMA,sRGB,iCCP,cHRM +set date:create +set date:modify"

# ---- the sources: 45 x 31 (odd, so BMP rows are padded and JPEG blocks
# and PNG interlace passes are cut at the edges), made at 16 bits ----
W=45
H=31
title="$gfx/title.png -crop 200x128+90+0 +repage -resize ${W}x${H}!"
piece="( $gfx/piece2.png -resize 24x24 ) -geometry +24+9 -composite"
night="$gfx/background.png -crop 640x472+300+60 +repage -resize ${W}x${H}!"
# shellcheck disable=SC2086
{
# RGBA: the lettering (transparent around it, with a soft shadow) and the
# piece; RGB: the same over the night sky.
$IM $title $piece -depth 16 $NOCOLOUR "PNG64:$tmp/rgba16.png"
$IM $night "$tmp/rgba16.png" -composite -alpha off -depth 16 $NOCOLOUR "PNG48:$tmp/rgb16.png"
}
$IM "$tmp/rgba16.png" -depth 8 "PNG32:$tmp/rgba.png"
$IM "$tmp/rgb16.png" -depth 8 "PNG24:$tmp/rgb.png"
$IM "$tmp/rgb.png" "$tmp/rgb.ppm"
$IM "$tmp/rgba.png" "$tmp/rgba.pam"
$IM "$tmp/rgb.png" -colorspace Gray "$tmp/grey.pgm"
$IM "$tmp/rgb.png" -dither None -colors 256 "$tmp/rgb256.ppm"

list=$tmp/list
: >"$list"
# add NAME [MAX_DIFFERENCE] DESCRIPTION: OUT_DIR/NAME has been made; list it.
add() {
    if [ $# -eq 3 ]; then
        printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$list"
    else
        printf '%s\t0\t%s\n' "$1" "$2" >>"$list"
    fi
}

# ---- PNG ----
# shellcheck disable=SC2086
{
$IM "$tmp/rgb.png" $NODATE "PNG24:$out/png_rgb8.png"
add png_rgb8.png "PNG 8-bit RGB, with the gAMA 1/2.2 and cHRM ImageMagick writes"
$IM "$tmp/rgba.png" $NODATE "PNG32:$out/png_rgba8.png"
add png_rgba8.png "PNG 8-bit RGBA"
pnmtopng -quiet -srgbintent=perceptual "$tmp/rgb.ppm" >"$out/png_rgb8_srgb.png"
add png_rgb8_srgb.png "PNG 8-bit RGB with an sRGB chunk (netpbm)"
$IM "$tmp/rgb.png" -dither None -colors 256 $NODATE "PNG8:$out/png_palette8.png"
add png_palette8.png "PNG 8-bit palette, opaque"
# ImageMagick drops the alpha of a palette it writes as colour type 3.
$IM "$tmp/rgba.png" -dither None -colors 250 "$tmp/q.pam"
$IM "$tmp/q.pam" -alpha off "$tmp/q.ppm"
$IM "$tmp/q.pam" -alpha extract "$tmp/q.pgm"
pnmtopng -quiet -alpha="$tmp/q.pgm" "$tmp/q.ppm" >"$out/png_palette8_trns.png"
add png_palette8_trns.png "PNG 8-bit palette with a tRNS of many alpha levels (netpbm)"
$IM "$tmp/rgba.png" -dither None $NODATE "PNG8:$out/png_palette8_binary_trns.png"
add png_palette8_binary_trns.png "PNG 8-bit palette with binary transparency (ImageMagick's PNG8)"
# ImageMagick writes small palettes in 8 bits while it keeps its gAMA, cHRM
# and bKGD; netpbm picks the smallest depth.
for colours in 16:4 4:2 2:1; do
    bits=${colours#*:}
    $IM "$tmp/rgb.png" -dither None -colors "${colours%:*}" "$tmp/few.ppm"
    pnmtopng -quiet "$tmp/few.ppm" >"$out/png_palette$bits.png"
    add "png_palette$bits.png" "PNG $bits-bit palette (netpbm)"
done
$IM "$tmp/grey.pgm" -depth 8 $NODATE -define png:color-type=0 -define png:bit-depth=8 "$out/png_grey8.png"
add png_grey8.png "PNG 8-bit grey"
$IM "$tmp/rgba.png" -colorspace Gray -depth 8 $NODATE -define png:color-type=4 -define png:bit-depth=8 \
    "$out/png_grey_alpha8.png"
add png_grey_alpha8.png "PNG 8-bit grey with alpha"
for bits in 4 2 1; do
    $IM "$tmp/grey.pgm" -depth $bits $NODATE -define png:color-type=0 -define png:bit-depth=$bits \
        "$out/png_grey$bits.png"
    add "png_grey$bits.png" "PNG $bits-bit grey"
done
$IM "$tmp/rgba.png" -interlace PNG $NODATE "PNG32:$out/png_rgba8_adam7.png"
add png_rgba8_adam7.png "PNG 8-bit RGBA, Adam7 interlaced"
$IM "$tmp/rgb.png" -dither None -colors 16 "$tmp/few.ppm"
pnmtopng -quiet -interlace "$tmp/few.ppm" >"$out/png_palette4_adam7.png"
add png_palette4_adam7.png "PNG 4-bit palette, Adam7 interlaced (netpbm)"
$IM "$tmp/rgb16.png" $NOCOLOUR "PNG48:$out/png_rgb16.png"
add png_rgb16.png "PNG 16-bit RGB, no gAMA, sRGB, iCCP or cHRM"
$IM "$tmp/rgba16.png" $NOCOLOUR "PNG64:$out/png_rgba16.png"
add png_rgba16.png "PNG 16-bit RGBA, no gAMA, sRGB, iCCP or cHRM"
$IM "$tmp/rgb16.png" -colorspace Gray -depth 16 $NOCOLOUR -define png:color-type=0 -define png:bit-depth=16 \
    "$out/png_grey16.png"
add png_grey16.png "PNG 16-bit grey, no colour-space chunks"
$IM "$tmp/rgb16.png" $NODATE "PNG48:$out/png_rgb16_gama.png"
add png_rgb16_gama.png "PNG 16-bit RGB with the gAMA 1/2.2 and cHRM ImageMagick writes"
$IM "$tmp/rgba16.png" -interlace PNG $NOCOLOUR "PNG64:$out/png_rgba16_adam7.png"
add png_rgba16_adam7.png "PNG 16-bit RGBA, Adam7 interlaced, no colour-space chunks"
}

# ---- JPEG ----
python3 "$here/make_realworld.py" exif "$tmp/exif.bin"
for s in 2x2:420 1x1:444 2x1:422; do
    q=85
    [ "${s#*:}" = 444 ] && q=92
    $IM "$tmp/rgb.png" -strip -quality $q -sampling-factor "${s%:*}" "$out/jpeg_${s#*:}.jpg"
    add "jpeg_${s#*:}.jpg" "JPEG baseline, ${s#*:} sampling"
done
$IM "$tmp/rgb.png" -strip -quality 85 -sampling-factor 2x2 -interlace JPEG "$out/jpeg_progressive.jpg"
add jpeg_progressive.jpg "JPEG progressive, 420 sampling"
$IM "$tmp/grey.pgm" -strip -quality 85 "$out/jpeg_grey.jpg"
add jpeg_grey.jpg "JPEG greyscale, one component"
$IM "$tmp/grey.pgm" -strip -quality 85 -interlace JPEG "$out/jpeg_grey_progressive.jpg"
add jpeg_grey_progressive.jpg "JPEG greyscale, progressive"
cjpeg -quality 85 -restart 1 "$tmp/rgb.ppm" >"$out/jpeg_restart_rows.jpg"
add jpeg_restart_rows.jpg "JPEG 420 with a restart marker every MCU row (cjpeg)"
cjpeg -quality 85 -restart 3B -optimize "$tmp/rgb.ppm" >"$out/jpeg_restart_blocks.jpg"
add jpeg_restart_blocks.jpg "JPEG 420, a restart marker every 3 MCUs, optimised Huffman tables (cjpeg)"
pnmtojpeg -quiet -quality=85 -exif="$tmp/exif.bin" "$tmp/rgb.ppm" >"$out/jpeg_exif.jpg"
add jpeg_exif.jpg "JPEG with an EXIF APP1 segment, orientation 1 (netpbm)"
cjpeg -quality 90 -rgb "$tmp/rgb.ppm" >"$out/jpeg_rgb.jpg"
add jpeg_rgb.jpg "JPEG of RGB components, no colour transform, Adobe marker (cjpeg)"
cjpeg -quality 85 -arithmetic "$tmp/rgb.ppm" >"$out/jpeg_arithmetic.jpg"
add jpeg_arithmetic.jpg "JPEG with arithmetic coding (cjpeg)"
$IM "$tmp/rgb.png" -strip -quality 85 -colorspace CMYK "$out/jpeg_cmyk.jpg"
add jpeg_cmyk.jpg "JPEG CMYK, Adobe inverted"

# ---- BMP ----
$IM "$tmp/rgb.png" "BMP3:$out/bmp_24.bmp"
add bmp_24.bmp "BMP 24-bit, 40-byte header"
$IM "$tmp/rgba.png" "BMP:$out/bmp_32_v5_alpha.bmp"
add bmp_32_v5_alpha.bmp "BMP 32-bit with alpha bit fields, v5 header"
$IM "$tmp/rgb.png" -alpha set -define bmp3:alpha=true "BMP3:$out/bmp_32.bmp"
add bmp_32.bmp "BMP 32-bit, 40-byte header, fourth byte 255"
$IM "$tmp/rgb.png" -define bmp:subtype=RGB565 "BMP:$out/bmp_16_565.bmp"
add bmp_16_565.bmp 1 "BMP 16-bit R5G6B5 bit fields"
$IM "$tmp/rgb.png" -define bmp:subtype=RGB555 "BMP:$out/bmp_16_555.bmp"
add bmp_16_555.bmp 1 "BMP 16-bit X1R5G5B5 bit fields"
$IM "$tmp/rgb.png" -dither None -colors 256 -type Palette -compress None "BMP3:$out/bmp_8.bmp"
add bmp_8.bmp "BMP 8-bit palette"
$IM "$tmp/rgb.png" -dither None -colors 256 -type Palette -compress RLE "BMP3:$out/bmp_8_rle.bmp"
add bmp_8_rle.bmp "BMP 8-bit palette, RLE8"
ppmtobmp -quiet -windows "$tmp/grey.pgm" >"$out/bmp_8_grey.bmp"
add bmp_8_grey.bmp "BMP 8-bit grey palette (netpbm)"
$IM "$tmp/rgb.png" -dither None -colors 16 -type Palette -compress None "BMP3:$out/bmp_4.bmp"
add bmp_4.bmp "BMP 4-bit palette"
$IM "$tmp/rgb.png" -dither None -colors 2 -type Palette -compress None "BMP3:$out/bmp_1.bmp"
add bmp_1.bmp "BMP 1-bit palette"
ppmtobmp -quiet -os2 "$tmp/rgb256.ppm" >"$out/bmp_8_os2.bmp"
add bmp_8_os2.bmp "BMP 8-bit palette, OS/2 1.x core header (netpbm)"
python3 "$here/make_realworld.py" topdown "$out/bmp_24.bmp" "$out/bmp_24_topdown.bmp"
add bmp_24_topdown.bmp "BMP 24-bit, top-down (ImageMagick's bmp_24.bmp, rows reordered)"

# ---- TGA ----
pamtotga -rgb -norle "$tmp/rgb.ppm" >"$out/tga_24.tga"
add tga_24.tga "TGA 24-bit, bottom-left origin (netpbm)"
pamtotga -rgb "$tmp/rgba.pam" >"$out/tga_32_rle.tga"
add tga_32_rle.tga "TGA 32-bit with alpha, run-length encoded, bottom-left origin (netpbm)"
$IM "$tmp/rgba.png" -define tga:image-origin=TopLeft "TGA:$out/tga_32_topleft.tga"
add tga_32_topleft.tga "TGA 32-bit with alpha, top-left origin"
pamtotga -norle "$tmp/grey.pgm" >"$out/tga_grey.tga"
add tga_grey.tga "TGA 8-bit grey, bottom-left origin (netpbm)"
$IM "$tmp/grey.pgm" -type Grayscale -compress RLE -define tga:image-origin=TopLeft "TGA:$out/tga_grey_rle_topleft.tga"
add tga_grey_rle_topleft.tga "TGA 8-bit grey, run-length encoded, top-left origin"
pamtotga -cmap "$tmp/rgb256.ppm" >"$out/tga_palette_rle.tga" 2>/dev/null
add tga_palette_rle.tga "TGA 8-bit colour-mapped, run-length encoded, bottom-left origin (netpbm)"
$IM "$tmp/rgb.png" -dither None -colors 256 -type Palette -define tga:image-origin=TopLeft \
    "TGA:$out/tga_palette_topleft.tga"
add tga_palette_topleft.tga "TGA 8-bit colour-mapped, top-left origin"

# ---- references, manifest and checks ----
python3 "$here/make_realworld.py" finish "$out" "$list" "$IM"

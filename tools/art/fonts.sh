#!/bin/sh
# Makes the game's bitmap fonts from DejaVu (Debian package fonts-dejavu-core)
# with our fontgen, into DATA/fonts/.
#   tools/art/fonts.sh FONTGEN [OUTDIR]
# FONTGEN is the built tool, e.g. build-art/tools/fontgen/fontgen.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
fontgen=$1
out=${2:-"$here/../../DATA/fonts"}
ttf=/usr/share/fonts/truetype/dejavu

# font file, cell size, output base name, font, texture, technique
make_font() {
    "$fontgen" "$ttf/$1" "$2" "$out/$3.png" "$out/$3.xml" "$4" "$5" "$6" TEQ_FONTPACK
}

make_font DejaVuSans.ttf 16 sans16 FNT_SANS16 TEX_FONT_SANS16 TEQ_FONT
make_font DejaVuSans.ttf 32 sans32 FNT_SANS32 TEX_FONT_SANS32 TEQ_FONT
make_font DejaVuSans-Bold.ttf 32 font1 FNT_FONT1 TEX_FONT_FONT1 TEQ_FONTSMOOTH
make_font DejaVuSerif-Bold.ttf 32 heading32 FNT_HEADING32 TEX_FONT_HEADING32 TEQ_FONTSMOOTH

# The game's own fonts take the art's palette for two of the ten colours:
# 5 is moon gold instead of plain yellow, 6 loch teal instead of cyan.
for f in font1 heading32; do
    sed -i -e 's/color5r="[^"]*" color5g="[^"]*" color5b="[^"]*"/color5r="0.95" color5g="0.81" color5b="0.48"/' \
           -e 's/color6r="[^"]*" color6g="[^"]*" color6b="[^"]*"/color6r="0.37" color6g="0.82" color6b="0.77"/' \
        "$out/$f.xml"
done

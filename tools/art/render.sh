#!/bin/sh
# Renders the game's art from the SVG sources in svg/ into DATA/gfx/.
#   tools/art/render.sh [OUTDIR]      (default: DATA/gfx of this repository)
# Needs rsvg-convert (Debian package librsvg2-bin, see tools/install-deps.sh)
# and the DejaVu fonts (fonts-dejavu-core) for the title lettering.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../../DATA/gfx"}
mkdir -p "$out"
svg="$here/svg"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

render() { # source.svg out.png
    rsvg-convert --format=png "$1" -o "$2"
}

for name in cell1 cell2 piece1 piece2 cursor frame panel textbox title background; do
    render "$svg/$name.svg" "$out/$name.png"
done

# Buttons: one template, four states, two shapes. Arguments after the
# file name: state, width, corner radius, then the state's colours.
button() { # out state width radius top mid bot edge1 edge2 glow glowopacity highlight
    w=$3
    r=$4
    sed -e "s/@STATE@/$2/g" -e "s/@W@/$w/g" -e "s/@CAP@/32/g" \
        -e "s/@W4@/$((w - 4))/g" -e "s/@W9@/$((w - 9))/g" -e "s/@W11@/$((w - 11))/g" -e "s/@W14@/$((w - 14))/g" \
        -e "s/@R@/$r/g" -e "s/@R2@/$((r - 2))/g" -e "s/@R3@/$((r - 4 > 2 ? r - 4 : 2))/g" \
        -e "s/@TOP@/$5/g" -e "s/@MID@/$6/g" -e "s/@BOT@/$7/g" -e "s/@EDGE1@/$8/g" -e "s/@EDGE2@/$9/g" \
        -e "s/@GLOW@/${10}/g" -e "s/@GLOWO@/${11}/g" -e "s/@HL@/${12}/g" -e "s/@HLY@/${13}/g" \
        "$svg/button.svg.in" > "$tmp/button.svg"
    render "$tmp/button.svg" "$1"
}

for shape in wide:256:14 ok:128:24; do
    name=${shape%%:*}
    rest=${shape#*:}
    w=${rest%%:*}
    r=${rest#*:}
    button "$out/btn_${name}_normal.png"   normal   "$w" "$r" '#2a7a80' '#175260' '#0c3342' '#f0cc72' '#8a6020' '#5fd0c4' 0.35 0.10 7
    button "$out/btn_${name}_selected.png" selected "$w" "$r" '#3aa3a3' '#21727c' '#124756' '#fff0b8' '#c08a30' '#c8fff6' 0.75 0.16 7
    button "$out/btn_${name}_pressed.png"  pressed  "$w" "$r" '#0a2c38' '#124653' '#1d6470' '#c89a48' '#6a4818' '#5fd0c4' 0.25 0.04 34
    button "$out/btn_${name}_disabled.png" disabled "$w" "$r" '#3c474b' '#2b3438' '#1d2427' '#6e777a' '#3a4245' '#8a9497' 0.15 0.05 7
done

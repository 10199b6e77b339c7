#!/bin/sh
# Draws the game's media with the engine itself: assembles a game folder
# from DATA/media.xml and its files plus the showcase script, runs the
# runner headless for a few frames and leaves its screenshot and log.
#   tools/art/showcase.sh TESSERON [WORKDIR]
# TESSERON is the built runner, e.g. build-art/Runner/tesseron.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
data="$here/../../DATA"
runner=$1
work=${2:-$(mktemp -d)}
mkdir -p "$work/DATA/scripts"
cp "$data/media.xml" "$work/DATA/"
cp -r "$data/gfx" "$data/fonts" "$data/sfx" "$data/music" "$work/DATA/"
cp "$here/showcase/showcase.xml" "$work/DATA/"
cp "$here/showcase/showcase.lua" "$work/DATA/scripts/"
SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
    "$runner" --frames 8 "$work"
echo "showcase: $work"
ls "$work"

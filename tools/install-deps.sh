#!/bin/sh
# Installs the Debian packages the project needs (headless included).
# Packages already present are skipped.
#
#   install-deps.sh          everything: the game, the tools, the tests and
#                            benchmarks (what test.sh builds)
#   install-deps.sh --game   only what the game needs to build and run
#                            (what run.sh builds)
set -eu

# Building and running the game (the tools' configure step needs FreeType).
GAME_PACKAGES="
build-essential
cmake
ninja-build
pkg-config
libsdl2-dev
libgl-dev
libegl-dev
libgl1-mesa-dri
libegl-mesa0
libgles-dev
libpng-dev
libjpeg-dev
zlib1g-dev
libsndfile1-dev
libopenmpt-dev
liblua5.1-0-dev
ccache
libfreetype-dev
"

# Tests, benchmarks, fuzzing, comparisons and the art and font sources.
DEV_PACKAGES="
git
libgtest-dev
libgmock-dev
googletest
libbenchmark-dev
libpugixml-dev
libtinyxml2-dev
clang
libclang-rt-14-dev
fonts-dejavu-core
love
librsvg2-bin
"

case "${1:-}" in
--game) PACKAGES="$GAME_PACKAGES" ;;
"") PACKAGES="$GAME_PACKAGES $DEV_PACKAGES" ;;
*)
    echo "usage: $0 [--game]" >&2
    exit 2
    ;;
esac

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends $missing

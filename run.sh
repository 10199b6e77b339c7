#!/bin/sh
# Installs what the game needs, builds the game alone and starts it in this
# folder (its DATA/ is here; the best result is kept in DATA/kelpiehs.dat).
#
#   ./run.sh                  play Kelpie
#   ./run.sh --frames N       quit after N frames (any kelpie option)
#   ./run.sh --runner [ARGS]  the engine's runner instead, e.g.
#                             ./run.sh --runner examples/hello
set -eu
cd "$(dirname "$0")"
./tools/install-deps.sh --game
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSR_BUILD_TESTS=OFF -DTSR_BUILD_BENCH=OFF >/dev/null
if [ "${1:-}" = "--runner" ]; then
    shift
    cmake --build build --target tesseron
    exec ./build/Runner/tesseron "$@"
fi
cmake --build build --target kelpie
exec ./build/Kelpie/kelpie "$@"

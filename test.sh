#!/bin/sh
# Installs what is missing, builds everything and runs every test, headless:
# first the fast configuration (build/), then the whole suite again built
# with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer
# (build-asan/), where any sanitizer report fails its test and the run.
#
#   ./test.sh          both configurations (what CI runs)
#   ./test.sh --fast   the fast configuration only (TSR_TEST_FAST=1 likewise)
#
# Further arguments after -- go to both ctest runs, e.g. ./test.sh --fast -- -R Sfx
set -eu
cd "$(dirname "$0")"

fast=${TSR_TEST_FAST:-0}
while [ $# -gt 0 ]; do
    case $1 in
    --fast) fast=1 ;;
    --) shift; break ;;
    *) echo "usage: ./test.sh [--fast] [-- ctest arguments]" >&2; exit 2 ;;
    esac
    shift
done

./tools/install-deps.sh
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSR_BUILD_TESTS=ON -DTSR_SANITIZE=OFF
cmake --build build
ctest --test-dir build --output-on-failure -j2 --timeout 600 "$@"

[ "$fast" = 1 ] && exit 0

# Every report aborts the program that made it (non-zero exit), leaks
# included; the test programs and the programs they start inherit this.
# Leaks inside the system's graphics and audio drivers are not ours and are
# listed in tests/common/lsan.supp.
# intercept_tls_get_addr=0: the leak checker's walk of the dynamic TLS of
# libraries the graphics driver loads can crash the checker itself at exit
# ("Tracer caught signal 11"); such TLS is the driver's, not ours.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1:check_initialization_order=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$(pwd)/tests/common/lsan.supp:print_suppressions=0"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSR_BUILD_TESTS=ON -DTSR_SANITIZE=ON
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure -j2 --timeout 900 "$@"

#!/usr/bin/env bash
# Installs what is missing, checks formatting and include layering, builds the test
# configuration (AddressSanitizer and UndefinedBehaviorSanitizer) and runs the whole suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

# The quick checks come first, so a formatting or layering slip fails in seconds, not after a build.
"$root/scripts/check_format.sh"
"$root/scripts/check_layering.py"

build="$root/build-asan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWELL_SANITIZE=ON >/dev/null
cmake --build "$build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600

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
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600

# The threaded playback and window tests once more under ThreadSanitizer (a build of its own: it
# cannot share a build with AddressSanitizer). Only their executables and what they link are built.
tsan_build="$root/build-tsan"
cmake -S "$root" -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWELL_TSAN=ON \
  -DTARNWELL_BENCH=OFF >/dev/null
cmake --build "$tsan_build" --target thread_tests
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp}
cd "$tsan_build"
# Some kernels randomise mappings more than ThreadSanitizer's layout allows; without
# randomisation it always starts.
setarch "$(uname -m)" -R ctest --output-on-failure -j "$(nproc)" --timeout 600 -L threads

#!/usr/bin/env bash
# A larger random run of the damaged-files test, by hand:
#   tests/app/damaged/damaged_files.sh --count N [--seed S] [--jobs J] [--build DIR] [--keep DIR]
# N random damaged copies (kinds and seeds drawn from S), each opened as a single file and in a
# four-channel hour, J at a time, in the sanitizer build (default build-asan). Prints one outcome
# line per case and the failures; exits non-zero when any case failed. --keep keeps the damaged
# copies there. A failing case repeats
# with the same --count and --seed (its name carries the kind and seed).
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
count=50 seed=$RANDOM jobs=4 build="$root/build-asan"
while (($#)); do
  case $1 in
    --count) count=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --keep) export TARNWELL_DAMAGED_KEEP=$2; shift 2 ;;
    *) echo "usage: $0 --count N [--seed S] [--jobs J] [--build DIR] [--keep DIR]" >&2; exit 2 ;;
  esac
done
test_bin="$build/tests/app/damaged/damaged_files_test"
[[ -x $test_bin ]] || { echo "$test_bin is not built" >&2; exit 2; }
export TARNWELL_DAMAGED_COUNT=$count TARNWELL_DAMAGED_SEED=$seed
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy TARNWELL_NO_DESKTOP_INTEGRATION=1
export QT_LOGGING_RULES=${QT_LOGGING_RULES:-"*.debug=false"}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}
echo "damaged files: $count copies from seed $seed" >&2
logs=$(mktemp -d)
# One process per case, so a crash costs only its own case.
"$test_bin" --gtest_list_tests | awk '/^[^ ]/ {suite=$1} /^  / {print suite $1}' |
  xargs -P "$jobs" -I{} sh -c '"$1" --gtest_filter="$2" > "$3/$(echo "$2" | tr / _).log" 2>&1 ||
    echo "FAILED $2"' _ "$test_bin" {} "$logs" | tee "$logs/failed.txt"
grep -h '^outcome: ' "$logs"/*.log | sort
failed=$(grep -c '^FAILED' "$logs/failed.txt" || true)
echo "$failed failed; logs in $logs" >&2
((failed == 0))

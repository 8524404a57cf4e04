#!/usr/bin/env bash
# Checks that every C++ source (.h, .cpp) is formatted as .clang-format says; changes nothing.
# Takes the files git tracks, or every such file in the tree outside build folders when this is
# not a git checkout. Prints each difference as file:line; exits 1 when there is any.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r -d '' f; do
    [[ -f "$f" ]] && files+=("$f")  # tracked but deleted in the work tree: nothing to check
  done < <(git ls-files -z -- '*.h' '*.cpp')
else
  while IFS= read -r -d '' f; do
    files+=("$f")
  done < <(find . \( -path './build*' -o -path ./data -o -path ./.git \) -prune -o \
    -type f \( -name '*.h' -o -name '*.cpp' \) -printf '%P\0' | sort -z)
fi
if ((${#files[@]} == 0)); then
  echo "check_format: no .h or .cpp files found under $root" >&2
  exit 1
fi

if ! printf '%s\0' "${files[@]}" | xargs -0 -n 40 -P 2 clang-format --dry-run --Werror; then
  echo "check_format: files differ from .clang-format; run clang-format -i on them" >&2
  exit 1
fi

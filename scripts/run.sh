#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on a backup folder: the demo set under
# data/demo (generated on first use) unless a folder is given.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWELL_TESTS=OFF >/dev/null
cmake --build "$build" --target tarnwell-cli ssfgen

folder=${1:-}
if [[ -z "$folder" ]]; then
  folder="$root/data/demo"
  if [[ ! -f "$folder/.complete" ]]; then
    echo "Generating the demo backup set in $folder ..."
    rm -rf "$folder"
    "$build/tools/ssfgen/ssfgen" demo "$folder"
    touch "$folder/.complete"
  fi
fi

"$build/tools/tarnwell-cli/tarnwell-cli" summary "$folder"

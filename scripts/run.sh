#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on a backup folder: the demo set under
# data/demo (generated on first use) unless a folder is given. With a display the player opens on
# the folder with its search done and the dates' hours shown, so a double-click on an hour plays
# it; without one, tarnwell-cli prints the header of one file of each channel.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWELL_TESTS=OFF >/dev/null
cmake --build "$build" --target tarnwell tarnwell-cli ssfgen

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

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$build/src/app/tarnwell" "$folder"
fi

# One file per channel: the channel is the two digits after HHMMSS in the file name.
declare -A seen=()
status=0
while IFS= read -r -d '' file; do
  name=$(basename "$file")
  channel=${name:6:2}
  [[ -n "${seen[$channel]:-}" ]] && continue
  seen[$channel]=1
  "$build/tools/tarnwell-cli/tarnwell-cli" info "$file" || status=1
done < <(find "$folder" -iname '*.ssf' -print0 | sort -z)
if ((${#seen[@]} == 0)); then
  echo "No backup files (*.ssf) found under $folder" >&2
  exit 1
fi
exit $status

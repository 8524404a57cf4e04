#!/usr/bin/env bash
# Installs the Debian packages Tarnwell needs to build, test and run.
# Idempotent: only packages that are not installed yet are passed to apt-get.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config git clang libclang-rt-14-dev clang-format lld
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # codecs: libavcodec (with libx264) and the ffmpeg command as a reference decoder
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev ffmpeg
  # SHA-256 for the export manifests (libcrypto uses the processor's SHA instructions)
  libssl-dev
  # GUI, printing, translations, OpenGL
  qt6-base-dev libqt6opengl6-dev qt6-multimedia-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libgl-dev libgl1-mesa-dri
  # audio, still images
  libsdl2-dev libjpeg62-turbo-dev libturbojpeg0-dev libpng-dev libdeflate-dev
  # reference colour conversion for benchmarks
  libyuv-dev
  # a font metric-compatible with Arial for the export overlay
  fonts-liberation2
  # Japanese and Korean: a font with their glyphs, and Qt's own translations (standard buttons)
  fonts-noto-cjk qt6-translations-l10n
  # a narrow sans close to Tahoma for the captions; the desktop entry's and metainfo's checkers
  fonts-dejavu-extra desktop-file-utils appstream
  # the MIME database and shell completion the install tests run, the package's checker
  shared-mime-info libglib2.0-bin bash-completion zsh lintian
  # headless display for GUI tests; printed pages rasterised back from PDF
  xvfb xauth poppler-utils
  # the window list under Xvfb, for the window class the desktop entry names
  x11-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config
  # tests and benchmarks; zlib writes the damaged pictures of the loaders' tests
  googletest libgtest-dev libbenchmark-dev libpixman-1-dev zlib1g-dev
  # public sample 3DS scenes for the scene reader's reference table; lib3ds
  # as the peer of its benchmark
  assimp-testmodels lib3ds-dev
  # Mesa's llvmpipe through OSMesa, the peer of the 3D scenes' benchmark
  libosmesa6-dev
  # PNG decoding; stb_image and PngSuite serve as the loader's test oracle
  libpng-dev libstb-dev libsixel-examples
  # window, input and audio output; MP3 decoding; tracker modules; the FFT
  # of the music's spectrum
  libsdl2-dev libmpg123-dev libopenmpt-dev libkissfft-dev
  # the asset generator: drawing, fonts and MP3 encoding
  libcairo2-dev fonts-dejavu-core libmp3lame-dev
  # a second compiler for the generator, to check that its output does not
  # depend on the compiler
  clang
  # end-to-end tests under a virtual display
  xvfb xdotool imagemagick matchbox-window-manager x11-utils
  # ... which send close requests and read the cursor themselves, and need
  # fonts for SDL's message boxes on a bare X server
  libx11-dev libxfixes-dev xfonts-base
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs what is missing, builds, generates the demo's data and plays it.
#   ./run.sh             the demo in a window
#   ./run.sh fullscreen  the demo full screen
set -euo pipefail
cd "$(dirname "$0")"

program=velmorra
case "${1:-}" in
  "") ;;
  fullscreen) program=velmorra_fullscreen ;;
  *) echo "usage: $0 [fullscreen]" >&2; exit 2 ;;
esac

./scripts/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

# The build writes the demo's data into build/demo/; the program reads it
# from its working directory.
if [ ! -f build/demo/data/intro.png ] || [ ! -f build/demo/discoravu-03.mp3 ]; then
  echo "The demo's data is missing from build/demo/: the data generator is not part of this build yet." >&2
  exit 1
fi
cd build/demo
exec "../$program"

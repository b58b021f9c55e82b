#!/usr/bin/env bash
# Installs what is missing, builds the programs, generates the demo's data and
# plays it.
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
# Only the two programs and the demo's data, so the first picture comes as
# soon as they are built; ./test.sh builds the tests and benchmarks too.
cmake --build build -j"$(nproc)" --target velmorra velmorra_fullscreen demo_data

# The program reads its data from its working directory, where the build
# wrote it.
cd build/demo
exec "../$program"

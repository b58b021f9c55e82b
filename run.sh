#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

if [ ! -x build/velmorra ]; then
  echo "Built. The demo program is not part of this build yet."
  exit 0
fi

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build's
# tests, a check that the asset generator built with Clang writes the same
# data, then the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The demo's data must not depend on the compiler: the generator built with
# Clang writes every file byte for byte as the GCC build wrote it into
# build/demo/. Only the generator is built with Clang.
cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DVELMORRA_BENCH=OFF
cmake --build build-clang -j"$jobs" --target assetgen
rm -rf build-clang/demo
build-clang/tools/assetgen build-clang/demo
differing=()
while IFS= read -r file; do
  cmp -s "build/demo/$file" "build-clang/demo/$file" || differing+=("$file")
done < <(build/tools/assetgen --list)
if [ ${#differing[@]} -ne 0 ]; then
  echo "The Clang-built generator writes these files differently from the GCC build:" >&2
  printf '  %s\n' "${differing[@]}" >&2
  exit 1
fi
echo "The Clang-built generator writes the same data as the GCC build."

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVELMORRA_SANITIZE=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -L unit --output-on-failure -j"$jobs"

echo "All tests passed."

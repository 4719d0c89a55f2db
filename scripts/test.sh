#!/usr/bin/env bash
# Builds everything and runs every test: once in the debug build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer. Installs what it needs on a Debian 12 machine first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build test

jobs=$(nproc)
for preset in dev asan-ubsan; do
  echo "=== $preset: configure and build"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset: tests"
  ctest --preset "$preset" -j "$jobs"
done

#!/usr/bin/env bash
# Builds everything and runs every test: once in the debug build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer. Installs what it needs on a Debian 12 machine first.
#
# Then two further stages, each of which can be left out:
#   QW_TEST_WINDOWS=0  leaves out the Windows programs cross-built with mingw-w64 and tested under Wine
#   QW_TEST_FUZZ=0     leaves out every fuzz target for a short bounded time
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

# The Windows programs: cross-built with mingw-w64 and tested under Wine, and their reports of the
# real configurations compared with the Linux ones (scripts/windows-tests.sh, test preset "windows").
if [ "${QW_TEST_WINDOWS:-1}" = 1 ]; then
echo "=== windows: cross build, tests under Wine, reports compared"
windows_started=$SECONDS
scripts/install-deps.sh windows
cmake --preset dev >/dev/null  # registers the test now that Wine and mingw-w64 are there
ctest --preset windows
echo "=== windows: $((SECONDS - windows_started)) s"
fi

# Fuzzing, short and bounded: each libFuzzer target for 20 s (the whole-file one 40 s), from the
# committed seeds, the generated ones and the regression inputs, under AddressSanitizer and
# UndefinedBehaviorSanitizer. A crash, a hang or an allocation beyond the limits fails the run
# (scripts/fuzz.sh; fuzz/README.md describes the longer run for local use).
if [ "${QW_TEST_FUZZ:-1}" = 1 ]; then
echo "=== fuzz: 20 s per target"
fuzz_started=$SECONDS
scripts/fuzz.sh --time 20
echo "=== fuzz: $((SECONDS - fuzz_started)) s"
fi

#!/usr/bin/env bash
# Builds the program and starts it. Until the window exists this is the command-line checker:
#   scripts/run.sh --list FILE       lists the storages and streams of a configuration file
# Arguments are passed to the program; without any, it lists the first real sample file it finds.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQW_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target quorvane-check

if [ $# -eq 0 ]; then
  sample=$(ls ../shared/corpus/real/*.MD 2>/dev/null | head -n 1 || true)
  if [ -z "$sample" ]; then
    echo "usage: scripts/run.sh --list FILE" >&2
    exit 2
  fi
  set -- --list "$sample"
fi
exec build/release/cli/quorvane-check "$@"

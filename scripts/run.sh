#!/usr/bin/env bash
# Builds the programs and starts the wizard window. Installs what it needs on Debian 12 first.
#
#   scripts/run.sh                  the window (quorvane-wizard)
#   scripts/run.sh ARGS...          the command-line checker with these arguments, for example
#                                   scripts/run.sh /srv/1c/Trade/1Cv7.MD
#                                   scripts/run.sh --list /srv/1c/Trade/1Cv7.MD
#
# Without a display (no DISPLAY or WAYLAND_DISPLAY) the window cannot open: the script then shows
# how to check a configuration from the command line, with the sample files when they are there.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQW_BUILD_TESTS=OFF >/dev/null
targets=(quorvane-check)
[ $# -eq 0 ] && targets+=(quorvane-wizard)
cmake --build build/release -j "$(nproc)" --target "${targets[@]}"

check=build/release/cli/quorvane-check
if [ $# -gt 0 ]; then
  exec "$check" "$@"
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/wizard/quorvane-wizard
fi

echo "No display: the window cannot open here. Check configurations from the command line:"
echo "  $check [--report-dir DIR] FILE...      (see $check --help)"
samples=(../shared/corpus/real/*.MD)
if [ -e "${samples[0]}" ]; then
  echo "For example, the sample configurations:"
  echo "  $check ${samples[*]}"
  echo
  exec "$check" "${samples[@]}"
fi

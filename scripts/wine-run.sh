#!/usr/bin/env bash
# Runs a Windows program under Wine, headless, in a Wine prefix of its own.
# Usage: scripts/wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
# The prefix is created on first use (the slow part of Wine's first start); later runs reuse it.
# The program's exit status is the script's.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 PREFIX PROGRAM.exe [ARGUMENTS...]" >&2
  exit 2
fi
prefix=$(realpath -m "$1")  # Wine takes absolute prefixes only
shift

wine=$(command -v wine || command -v wine64 || true)
if [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ]; then wine=/usr/lib/wine/wine64; fi
if [ -z "$wine" ]; then
  echo "$0: wine not found (scripts/install-deps.sh windows)" >&2
  exit 2
fi

export WINEPREFIX=$prefix
export WINEDEBUG=-all
# No Mono or Gecko download prompts, no window for anything: the programs are console programs.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

mkdir -p "$(dirname "$prefix")"
# Two programs started at once (ctest -j) must not both build the prefix.
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    "$wine" wineboot -i >/dev/null 2>&1 || true
    # wineboot returns before the registry is saved to disk; wait for the server to finish.
    wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
    "$wineserver" -w 2>/dev/null || true
  fi
) 9>"$prefix.lock"

exec "$wine" "$@"

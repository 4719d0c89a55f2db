#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing (run as root).
# Usage: scripts/install-deps.sh [build|test|bench|screenshots|fuzz|windows|windows32]...
#        (default: build test)
set -euo pipefail

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(build test)

pkgs=()
for g in "${groups[@]}"; do
  case "$g" in
    # Qt 6 Widgets and Svg for the window quorvane-wizard (the command line builds without them).
    build) pkgs+=(cmake ninja-build g++ zlib1g-dev pkg-config qt6-base-dev qt6-svg-dev) ;;
    # GoogleTest, and the independent readers the compound-file layer is compared with.
    # strace: the read-only test watches the program's system calls.
    test) pkgs+=(libgtest-dev python3 python3-olefile libgsf-bin 7zip strace) ;;
    bench) pkgs+=(hyperfine libbenchmark-dev) ;;
    # libFuzzer and the sanitizer run-times come with clang's compiler-rt.
    fuzz) pkgs+=(clang libclang-rt-14-dev) ;;
    # A real X server without a screen, for scripts/wizard-screenshots.sh.
    screenshots) pkgs+=(xvfb xauth fonts-dejavu-core) ;;
    # The Windows programs: mingw-w64 (its "posix" flavour), zlib for it, GoogleTest's sources to
    # build with it, and Wine to run them (scripts/windows-tests.sh).
    windows) pkgs+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine wine64 python3) ;;
    # The 32-bit Windows build (scripts/windows-tests.sh --i686); built only, see there.
    windows32) pkgs+=(g++-mingw-w64-i686-posix libz-mingw-w64-dev googletest) ;;
    *) echo "unknown package group: $g" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

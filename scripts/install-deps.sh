#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing (run as root).
# Usage: scripts/install-deps.sh [build|test|bench]...   (default: build test)
set -euo pipefail

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(build test)

pkgs=()
for g in "${groups[@]}"; do
  case "$g" in
    build) pkgs+=(cmake ninja-build g++ zlib1g-dev pkg-config) ;;
    # GoogleTest, and the independent readers the compound-file layer is compared with.
    test) pkgs+=(libgtest-dev python3 python3-olefile libgsf-bin 7zip) ;;
    bench) pkgs+=(hyperfine libbenchmark-dev) ;;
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

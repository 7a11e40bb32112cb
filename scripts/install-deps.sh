#!/usr/bin/env bash
# Installs everything KorvelHTTP needs to build and test, from Debian's packages and the
# npm registry. Safe to run again: it only installs what is missing.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

want_build=(cmake ninja-build g++ make pkg-config libboost1.81-dev librapidxml-dev googletest
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64
  binutils-mingw-w64-i686)
want_test=(clang libclang-rt-14-dev libbenchmark-dev wine wine64 xvfb xauth procps python3 iproute2
  util-linux curl
  chromium wrk nginx-light slowhttptest)

mode=${1:-all}
case "$mode" in
  build) pkgs=("${want_build[@]}") ;;
  *) pkgs=("${want_build[@]}" "${want_test[@]}") ;;
esac

# Node.js may already be on the machine from another source; Debian's is used only when none is.
if [ "$mode" != build ] && ! command -v npm >/dev/null 2>&1; then
  pkgs+=(nodejs npm)
fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  # Boost 1.81 conflicts with the distribution's default 1.74 headers.
  for old in libboost-dev libboost1.74-dev; do
    if dpkg-query -W -f='${Status}' "$old" 2>/dev/null | grep -q 'install ok installed'; then
      apt-get remove -y "$old"
    fi
  done
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ "$mode" != build ]; then
  here=$(cd "$(dirname "$0")/.." && pwd)
  if [ -f "$here/tests/browser/package.json" ] && [ ! -d "$here/tests/browser/node_modules/playwright-core" ]; then
    (cd "$here/tests/browser" && npm ci --no-audit --no-fund)
  fi
fi

#!/usr/bin/env bash
# Installs what the build needs, builds KorvelHTTP and runs it in the foreground in its own
# working folder (where its configuration file is written on the first start). Ctrl-C stops it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/install-deps.sh build
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target KorvelHTTP
workdir=${KORVEL_WORKDIR:-$here/run}
mkdir -p "$workdir"
cd "$workdir"
exec "$here/build/linux/KorvelHTTP" --NoHideConsole "$@"

#!/usr/bin/env bash
# Runs a Windows test executable under the 64-bit Wine loader, in a prefix of its own inside
# the build tree, with an X display for windows and the tray.
set -u
build_prefix=${KORVEL_WINEPREFIX:-${TMPDIR:-/tmp}/korvel-wineprefix}
export WINEPREFIX=$build_prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
loader=$(command -v wine64 || echo /usr/lib/wine/wine64)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a "$loader" "$@"
fi
exec "$loader" "$@"

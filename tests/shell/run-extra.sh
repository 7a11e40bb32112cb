#!/usr/bin/env bash
# Extra shell suites, run after the builds: the checks of the shipped 32-bit executable, and
# the Windows twin run as a whole under Wine with a telemetry sender on 127.0.0.1.
set -uo pipefail
root=${KORVEL_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"
status=0

echo "--- shell: the 32-bit executable"
cmake --preset win32 >/dev/null && cmake --build --preset win32 --target KorvelHTTP || exit 1
python3 tests/shell/check_win32_exe.py build/win32/KorvelHTTP.exe || status=1

echo "--- shell: the Windows twin under Wine"
cmake --build --preset win64 --target KorvelHTTP korvel_window_probe || exit 1
cmake --build --preset linux --target korvel_telemetry_sender || exit 1

loader=$(command -v wine64 || echo /usr/lib/wine/wine64)
export KORVEL_WINE=$loader WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
x=()
[ -z "${DISPLAY:-}" ] && x=(xvfb-run -a)
# A prefix of our own when the test command has not set one up.
own_prefix=
if [ -z "${WINEPREFIX:-}" ]; then
  own_prefix=$(mktemp -d)
  export WINEPREFIX=$own_prefix
  "${x[@]}" "$loader" wineboot -i >/dev/null 2>&1
fi
cleanup() {
  if [ -n "$own_prefix" ]; then
    "$(dirname "$loader")/wineserver" -k 2>/dev/null
    rm -rf "$own_prefix"
  fi
}
trap cleanup EXIT
"${x[@]}" timeout 900 python3 tests/shell/wine_program_test.py build/win64/KorvelHTTP.exe \
  build/win64/tests/shell/korvel_window_probe.exe \
  build/linux/tests/support/korvel_telemetry_sender || status=1
exit $status

#!/usr/bin/env bash
# Installs what is needed, then configures, builds and tests every preset with ctest: Linux
# (plain, AddressSanitizer + UndefinedBehaviorSanitizer, ThreadSanitizer), the bounded fuzz
# runs, the Windows x86_64 twin under Wine and the checks of the 32-bit Windows product. The
# Linux Release build is only built: g++ warns at -O3 where it does not at -O2.
# Every suite is a ctest entry; one ctest run per tested preset, and one closing line.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/install-deps.sh || { echo "installing the dependencies failed"; exit 1; }

jobs=$(nproc)
passed=0
failed=0
failed_names=()

# One X display and one Wine prefix for every Windows run of this test command, both of
# their own: no window or tray of another Wine prefix is seen from this one.
xvfb_pid=
start_windows_env() {
  if [ -z "${DISPLAY:-}" ]; then
    local n=77
    while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
    Xvfb :$n -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=:$n
    # up to a minute for its socket: a loaded machine may start it slowly
    for _ in $(seq 600); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  fi
  export KORVEL_WINEPREFIX=$here/build/wineprefix
  export WINEPREFIX=$KORVEL_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  local loader
  loader=$(command -v wine64 || echo /usr/lib/wine/wine64)
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$loader" wineboot -i >/dev/null 2>&1
  fi
  # A crashing test ends at once instead of waiting in Wine's debugger.
  "$loader" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
    /v Auto /t REG_SZ /d 1 /f >/dev/null 2>&1
  "$loader" reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
    /v Debugger /f >/dev/null 2>&1 || true
  "$(dirname "$loader")/wineserver" -w 2>/dev/null || wineserver -w 2>/dev/null || true
}
stop_windows_env() {
  [ -n "${WINEPREFIX:-}" ] && { "$(dirname "$(command -v wine64 || echo /usr/lib/wine/wine64)")/wineserver" -k 2>/dev/null || true; }
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  xvfb_pid=
}
trap stop_windows_env EXIT

preset() {  # preset NAME [built-only]: configure, build, and unless built only, run its ctest
  local name=$1 only=${2:-}
  echo
  echo "=== $name${only:+ ($only)}"
  if cmake --preset "$name" >/dev/null && cmake --build --preset "$name" -j "$jobs" &&
    { [ -n "$only" ] || ctest --preset "$name"; }; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failed_names+=("$name")
    echo "=== $name: FAILED"
  fi
}

preset linux
preset linux-release built-only
preset linux-asan
preset linux-tsan
preset linux-fuzz
start_windows_env
preset win64
preset win32

echo
if [ $failed -gt 0 ]; then
  printf 'failed: %s\n' "${failed_names[@]}"
fi
echo "suites: $passed passed, $failed failed"
[ $failed -eq 0 ]

#!/usr/bin/env bash
# Installs what is needed, builds every configuration and runs every test suite: Linux (plain,
# AddressSanitizer + UndefinedBehaviorSanitizer, ThreadSanitizer), the Windows x86_64 twin
# under Wine, the 32-bit Windows product's checks, and the extra suites (fuzzing, browser,
# whole-program runs) that the test folders bring.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
export KORVEL_ROOT=$here

bash scripts/install-deps.sh || { echo "installing the dependencies failed"; exit 1; }

jobs=$(nproc)
passed=0
failed=0
failed_names=()

stage() {  # stage NAME COMMAND...
  local name=$1
  shift
  echo
  echo "=== $name"
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failed_names+=("$name")
    echo "=== $name: FAILED"
  fi
}

build() {  # build PRESET
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"
}

# One X display and one Wine prefix for every Windows run of this test command.
start_windows_env() {
  if [ -z "${DISPLAY:-}" ]; then
    local n=77
    while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
    Xvfb :$n -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=:$n
    for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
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
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill $xvfb_pid 2>/dev/null' EXIT

stage "linux build" build linux
stage "linux tests" ctest --preset linux
stage "linux-asan build" build linux-asan
stage "linux-asan tests" ctest --preset linux-asan
stage "linux-tsan build" build linux-tsan
stage "linux-tsan tests" ctest --preset linux-tsan
stage "win64 build" build win64
start_windows_env
stage "win64 tests (Wine)" ctest --preset win64
stage "win32 build" build win32

# Extra suites: each test folder may bring a script run-extra.sh that runs on the builds above.
for extra in tests/*/run-extra.sh; do
  [ -f "$extra" ] || continue
  stage "extra: $extra" bash "$extra"
done

echo
if [ $failed -gt 0 ]; then
  printf 'failed: %s\n' "${failed_names[@]}"
fi
echo "suites: $passed passed, $failed failed"
[ $failed -eq 0 ]

#!/usr/bin/env bash
# Runs a Windows test executable under the 64-bit Wine loader, in a prefix of its own inside
# the build tree, with an X display for windows and the tray.
#
# Given a display, the prefix's Wine session (its server and the system processes: services,
# the desktop, device and RPC hosts) is started here once, by whichever test comes first,
# detached from every test's standard streams, and it stays up for 60 s after its last
# process. Without that, Debian's server ends the session the moment its last process ends,
# and the next test becomes the first process of a new session, which starts the system
# processes while tests started beside it race through that start-up. So no test is the first
# process of a session, and no system process holds a test's output open.
set -u
build_prefix=${KORVEL_WINEPREFIX:-${TMPDIR:-/tmp}/korvel-wineprefix}
export WINEPREFIX=$build_prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
loader=$(command -v wine64 || echo /usr/lib/wine/wine64)
server=$(command -v wineserver || echo "$(dirname "$loader")/wineserver")

start_session() {
  mkdir -p "$WINEPREFIX"
  # One test at a time looks; the session's processes must not inherit the lock.
  exec 9>>"$WINEPREFIX/.korvel-session.lock"
  flock 9
  if ! "$server" -k0 9>&- 2>/dev/null; then
    "$server" -p60 </dev/null >/dev/null 2>&1 9>&-
    "$loader" cmd /c exit </dev/null >/dev/null 2>&1 9>&-
  fi
  exec 9>&-
}

if [ -z "${DISPLAY:-}" ]; then
  # A display for this test alone, and so a session of its own that ends with it.
  exec xvfb-run -a "$loader" "$@"
fi
start_session
exec "$loader" "$@"

#!/usr/bin/env bash
# Runs a test in a network namespace of its own with only its loopback up, so that its ports
# and the program's single-instance mark (an abstract Unix socket, which belongs to the
# network namespace) meet no other copy of the program on this machine.
#   private_network.sh COMMAND [ARG...]
# Where namespaces cannot be made (no unshare, no permission), the test runs as it is, and
# the first such test of a build says so.
set -u
if [ "$(id -u)" -eq 0 ]; then
  unshare_args=(--net)
else
  unshare_args=(--net --map-root-user)
fi
if command -v unshare >/dev/null 2>&1 && command -v ip >/dev/null 2>&1 &&
  unshare "${unshare_args[@]}" true 2>/dev/null; then
  exec unshare "${unshare_args[@]}" -- sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
note=${KORVEL_PRIVATE_NETWORK_NOTE:-}
if [ -z "$note" ] || [ ! -e "$note" ]; then
  echo "private_network.sh: no network namespace here; the test shares this machine's network" >&2
  [ -n "$note" ] && : >"$note"
fi
exec "$@"

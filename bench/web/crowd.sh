#!/usr/bin/env bash
# Figures of a crowded KorvelHTTP (Linux build), not run in CI: 1024 silent connections from 16
# addresses, a NAT of 100 phones, and refused clients reading their 503 (bench/web/crowd.py).
# Usage: bench/web/crowd.sh [silent|nat|refused]...   (env KORVEL_BINARY, KORVEL_SENDER)
set -euo pipefail
root=${KORVEL_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
here=$root/bench/web
bin=${KORVEL_BINARY:-$root/build/linux/KorvelHTTP}
sender_bin=${KORVEL_SENDER:-$root/build/linux/tests/support/korvel_telemetry_sender}
for f in "$bin" "$sender_bin"; do
  [ -x "$f" ] || { echo "missing $f: build the linux preset first" >&2; exit 1; }
done
bench_name=crowd
. "$here/bench_common.sh"
start_korvel --repeat-ms 1000
python3 "$here/crowd.py" "$korvel_port" "$@"
if kill -0 "$korvel_pid" 2>/dev/null; then echo "KorvelHTTP still runs"; else echo "KorvelHTTP has ended!"; fi

#!/usr/bin/env bash
# Soak run of KorvelHTTP's web server (Linux build), not run in CI: for SOAK_SECONDS
# (default 600) at once
#  - wrk, 2 threads and 50 keep-alive connections from 127.0.0.1, on every route in turn;
#  - hostile clients (hostile_clients.py): slow headers from 127.0.0.2, a chunk flood from
#    127.0.0.3, a body trickle from 127.0.0.4, each connection opened again when closed;
#  - a probe from 127.0.0.1 that asks for "/toolface.json" every second;
#  - a telemetry sender that drops its link (RST) every 30 s, after which the program
#    connects again.
# Every 5 s it records the server's resident memory, threads and open descriptors; at the
# end it prints them for the first and the last minute, wrk's figures, the probes and the
# hostile clients' counts. Honest requests (wrk, probe) must all be answered, and memory,
# threads and descriptors stay flat.
# Usage: bench/web/soak.sh   (env KORVEL_ROOT, KORVEL_BINARY, KORVEL_SENDER, SOAK_SECONDS;
# SOAK_KEEP=FILE keeps the samples)
set -euo pipefail
root=${KORVEL_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
here=$root/bench/web
bin=${KORVEL_BINARY:-$root/build/linux/KorvelHTTP}
sender_bin=${KORVEL_SENDER:-$root/build/linux/tests/support/korvel_telemetry_sender}
seconds=${SOAK_SECONDS:-600}
for f in "$bin" "$sender_bin"; do
  [ -x "$f" ] || { echo "missing $f: build the linux preset first" >&2; exit 1; }
done
for t in wrk curl python3; do
  command -v "$t" >/dev/null || { echo "missing $t" >&2; exit 1; }
done

bench_name=soak
. "$here/bench_common.sh"
# the telemetry sender resets its link after 30 frames; the program then connects again
start_korvel --repeat-ms 1000 --count 30 --then reset

cat >"$work/routes.lua" <<'LUA'
local paths = { "/", "/toolface.json", "/priem", "/priem?s=5", "/info", "/tf", "/krug",
                "/dorix.png", "/ToolfaceDiagr.js", "/server_was_shutdown", "/favicon.ico" }
local i = 0
request = function()
  i = i % #paths + 1
  return wrk.format("GET", paths[i])
end
LUA

echo "== soak: ${seconds} s; server pid $korvel_pid on port $korvel_port"
wrk -t2 -c50 -d"${seconds}s" --timeout 5s -s "$work/routes.lua" "$korvel/" >"$work/wrk.log" 2>&1 &
wrk_pid=$!
pids+=($wrk_pid)
python3 "$here/hostile_clients.py" "$korvel_port" "$seconds" >"$work/hostile.log" 2>&1 &
hostile_pid=$!
pids+=($hostile_pid)

probes=0
failed=0
start=$(date +%s)
next_sample=$start
printf 'time_s\trss_kB\tthreads\tfds\n' >"$work/samples.tsv"
while [ $(( $(date +%s) - start )) -lt "$seconds" ]; do
  now=$(date +%s)
  if [ "$now" -ge "$next_sample" ]; then
    kill -0 "$korvel_pid" 2>/dev/null || { echo "KorvelHTTP has ended!" >&2; break; }
    printf '%s\t%s\t%s\t%s\n' $((now - start)) "$(proc_field "$korvel_pid" VmRSS)" \
      "$(proc_field "$korvel_pid" Threads)" "$(ls "/proc/$korvel_pid/fd" | wc -l)" >>"$work/samples.tsv"
    next_sample=$((next_sample + 5))
  fi
  code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 5 "$korvel/toolface.json" || true)
  probes=$((probes + 1))
  [ "$code" = 200 ] || failed=$((failed + 1))
  sleep 1
done
wait "$wrk_pid" || true
wait "$hostile_pid" || true

summary() {  # summary FROM TO: min and max of each column over samples with FROM <= t < TO
  awk -F'\t' -v a="$1" -v b="$2" 'NR > 1 && $1 >= a && $1 < b {
      for (c = 2; c <= 4; c++) {
        if (!(c in lo) || $c < lo[c]) lo[c] = $c
        if (!(c in hi) || $c > hi[c]) hi[c] = $c
      }
    }
    END { printf "RSS %s-%s kB, threads %s-%s, descriptors %s-%s\n", lo[2], hi[2], lo[3], hi[3], lo[4], hi[4] }' \
    "$work/samples.tsv"
}
echo "first minute: $(summary 0 60)"
echo "last minute:  $(summary $((seconds - 60)) "$seconds")"
echo "whole run:    $(summary 0 "$seconds")"
echo "probes: $probes, not answered with 200: $failed"
echo "wrk:"
grep -E "requests in|Requests/sec|Socket errors|Non-2xx" "$work/wrk.log" | sed 's/^/  /'
echo "hostile clients:"
sed 's/^/  /' "$work/hostile.log"
if kill -0 "$korvel_pid" 2>/dev/null; then echo "KorvelHTTP still runs"; else echo "KorvelHTTP has ended!"; fi
if [ -n "${SOAK_KEEP:-}" ]; then cp "$work/samples.tsv" "$SOAK_KEEP"; fi

#!/usr/bin/env bash
# Load figures of KorvelHTTP's web server (Linux build), not run in CI:
#  - wrk, 50 keep-alive connections for 10 s on "/toolface.json", "/" and "/priem", beside
#    the bare thread-per-connection server (bench/web/bare_server.cpp: a blocking receive, then
#    a fixed answer of the same size, no parsing), the bound of the server's model, and nginx
#    serving static files of the same sizes (target: at least 0.8 x nginx's requests per
#    second); each route's ratio to both;
#  - wrk on "/" without a User-Agent (as above), with a desktop browser's and with a phone's,
#    one after the other, and each one's ratio to "/" without (target for the desktop browser:
#    at least 0.95);
#  - resident memory and thread count idle and with 200 idle keep-alive connections, and the
#    time until the thread count is back to idle after they fall silent (target: 6 s);
#  - a slow-headers attack of slowhttptest with 500 connections for 30 s while a normal
#    client asks for "/toolface.json" (target: every answer in under 1 s).
# The telemetry sender feeds the server a frame every second so that the pages carry data.
# Usage: bench/web/load.sh   (env KORVEL_ROOT, KORVEL_BINARY, KORVEL_BARE, WRK_DURATION,
# NGINX_WORKERS override the defaults: the build's binaries, 10s, auto; WRK_ONLY=1 ends the
# run after the wrk figures)
set -euo pipefail
root=${KORVEL_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
here=$root/bench/web
bin=${KORVEL_BINARY:-$root/build/linux/KorvelHTTP}
sender_bin=${KORVEL_SENDER:-$root/build/linux/tests/support/korvel_telemetry_sender}
bare_bin=${KORVEL_BARE:-$root/build/linux/bench/web/web_bare_server}
duration=${WRK_DURATION:-10s}
nginx_workers=${NGINX_WORKERS:-auto}
for f in "$bin" "$sender_bin" "$bare_bin"; do
  [ -x "$f" ] || { echo "missing $f: build the linux preset first" >&2; exit 1; }
done
for t in wrk nginx slowhttptest curl python3; do
  command -v "$t" >/dev/null || [ -x "/usr/sbin/$t" ] || { echo "missing $t" >&2; exit 1; }
done
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

bench_name=load
. "$here/bench_common.sh"
nginx_port=$(free_port)
# the telemetry computer sends a frame every second, so that the pages carry data
start_korvel --repeat-ms 1000
sleep 3  # a few frames in, so that the lists are full

# nginx with static files of the same sizes as KorvelHTTP's answers.
routes=(/toolface.json / /priem)
files=(toolface.json index.html priem)
mkdir -p "$work/nginx/www" "$work/nginx/tmp"
declare -A size bare
for i in "${!routes[@]}"; do
  type=$(curl -sf -o "$work/answer" -w '%{content_type}' "$korvel${routes[$i]}")
  size[${routes[$i]}]=$(stat -c %s "$work/answer")
  head -c "${size[${routes[$i]}]}" /dev/zero | tr '\0' 'x' >"$work/nginx/www/${files[$i]}"
  # the bare server of this route: its answer has the same header fields and body size
  bare_port=$(free_port)
  "$bare_bin" "$bare_port" "${size[${routes[$i]}]}" "$type" >"$work/bare$i.log" 2>&1 &
  pids+=($!)
  bare[${routes[$i]}]=http://127.0.0.1:$bare_port${routes[$i]}
done
cat >"$work/nginx/nginx.conf" <<CONF
daemon off;
worker_processes $nginx_workers;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx/tmp;
  proxy_temp_path $work/nginx/tmp;
  fastcgi_temp_path $work/nginx/tmp;
  uwsgi_temp_path $work/nginx/tmp;
  scgi_temp_path $work/nginx/tmp;
  keepalive_requests 10000000;
  keepalive_timeout 5s;
  default_type text/html;
  types { application/json json; text/html html; }
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/nginx/www;
    index index.html;
  }
}
CONF
"$nginx_bin" -p "$work/nginx" -c "$work/nginx/nginx.conf" 2>"$work/nginx/stderr.log" &
pids+=($!)
nginx=http://127.0.0.1:$nginx_port
for _ in $(seq 50); do
  curl -sf -o /dev/null "$nginx/toolface.json" && break
  sleep 0.1
done

# Requests per second and p99 latency in ms from wrk's output.
wrk_run() {  # wrk_run URL [wrk options] -> "RPS P99MS"
  local out
  out=$(wrk -t2 -c50 -d"$duration" --latency "$@")
  awk '
    /Requests\/sec:/ { rps = $2 }
    $1 == "99%" {
      v = $2
      if (v ~ /us$/) { sub(/us$/, "", v); p = v / 1000 }
      else if (v ~ /ms$/) { sub(/ms$/, "", v); p = v }
      else if (v ~ /s$/) { sub(/s$/, "", v); p = v * 1000 }
      else if (v ~ /m$/) { sub(/m$/, "", v); p = v * 60000 }
    }
    END { printf "%s %s\n", rps, p }' <<<"$out"
}

echo "== wrk: 2 threads, 50 keep-alive connections, $duration per run; nginx workers: $nginx_workers"
printf '%-15s %7s %12s %10s %12s %10s %12s %10s %8s %8s %s\n' route bytes korvel_req/s korvel_p99 \
  bare_req/s bare_p99 nginx_req/s nginx_p99 to_bare to_nginx target
for r in "${routes[@]}"; do
  read -r k_rps k_p99 < <(wrk_run "$korvel$r")
  read -r b_rps b_p99 < <(wrk_run "${bare[$r]}")
  read -r n_rps n_p99 < <(wrk_run "$nginx$r")
  to_bare=$(awk -v a="$k_rps" -v b="$b_rps" 'BEGIN { printf "%.2f", a / b }')
  ratio=$(awk -v a="$k_rps" -v b="$n_rps" 'BEGIN { printf "%.2f", a / b }')
  met=$(awk -v x="$ratio" 'BEGIN { print (x >= 0.8 ? "met" : "MISSED") }')
  printf '%-15s %7s %12.0f %8.2fms %12.0f %8.2fms %12.0f %8.2fms %8s %8s %s\n' "$r" "${size[$r]}" \
    "$k_rps" "$k_p99" "$b_rps" "$b_p99" "$n_rps" "$n_p99" "$to_bare" "$ratio" "$met"
done

# "/" by User-Agent: the big-digit page looks for a mobile browser in it, which a request
# without one skips.
desktop_agent='Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36'
phone_agent='Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Mobile Safari/537.36'
echo
echo "== wrk on \"/\" by User-Agent"
printf '%-15s %12s %10s %8s %s\n' user-agent korvel_req/s korvel_p99 to_none target
read -r none_rps none_p99 < <(wrk_run "$korvel/")
printf '%-15s %12.0f %8.2fms %8s\n' none "$none_rps" "$none_p99" 1.00
for kind in desktop phone; do
  agent_var=${kind}_agent
  read -r a_rps a_p99 < <(wrk_run "$korvel/" -H "User-Agent: ${!agent_var}")
  ratio=$(awk -v a="$a_rps" -v b="$none_rps" 'BEGIN { printf "%.2f", a / b }')
  met=""
  [ "$kind" = desktop ] && met=$(awk -v x="$ratio" 'BEGIN { print (x >= 0.95 ? "met" : "MISSED") }')
  printf '%-15s %12.0f %8.2fms %8s %s\n' "$kind" "$a_rps" "$a_p99" "$ratio" "$met"
done
[ "${WRK_ONLY:-0}" = 1 ] && exit 0

# Memory and threads: idle, with 200 idle keep-alive connections (from four addresses), and
# how soon the thread count is back after those connections have gone silent (the server
# closes them after 5 s).
echo
echo "== memory and threads"
sleep 6  # wrk's connections are gone
idle_rss=$(proc_field "$korvel_pid" VmRSS)
idle_threads=$(proc_field "$korvel_pid" Threads)
coproc HOLD { exec python3 "$here/hold_connections.py" 200 "$korvel_port" /toolface.json; }
read -r ready <&"${HOLD[0]}"
silent_at=$(date +%s.%N)
held_rss=$(proc_field "$korvel_pid" VmRSS)
held_threads=$(proc_field "$korvel_pid" Threads)
back_after=never
for _ in $(seq 200); do
  now_threads=$(proc_field "$korvel_pid" Threads)
  if [ "$now_threads" -le "$idle_threads" ]; then
    back_after=$(awk -v a="$silent_at" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f s", b - a }')
    break
  fi
  sleep 0.05
done
exec {HOLD[1]}>&-
wait "$HOLD_PID" 2>/dev/null || true
echo "idle:                  VmRSS ${idle_rss} kB, ${idle_threads} threads"
echo "200 idle connections:  VmRSS ${held_rss} kB, ${held_threads} threads ($ready)"
echo "threads back to ${idle_threads} after the connections fell silent: ${back_after} (target 6 s)"

# Slow headers: 500 connections that send a header line every 2 s for 30 s, while a normal
# client on another address (the server holds 64 connections from one) asks for the toolface
# document every 0.2 s.
echo
echo "== slowhttptest slow headers, 500 connections, 30 s"
slowhttptest -H -c 500 -r 500 -i 2 -l 30 -s 8192 -t GET -x 24 -p 3 \
  -u "$korvel/toolface.json" >"$work/slow.log" 2>&1 &
slow_pid=$!
pids+=($slow_pid)
sleep 2
probes=0
slow_probes=0
failed_probes=0
worst=0
end=$(( $(date +%s) + 28 ))
max_threads=0
while [ "$(date +%s)" -lt "$end" ]; do
  t=$(curl -s -o /dev/null -w '%{http_code} %{time_total}' --max-time 5 --interface 127.0.0.5 \
    "$korvel/toolface.json" || true)
  code=${t%% *}
  secs=${t##* }
  probes=$((probes + 1))
  [ "$code" = 200 ] || failed_probes=$((failed_probes + 1))
  if awk -v s="$secs" 'BEGIN { exit !(s >= 1) }'; then slow_probes=$((slow_probes + 1)); fi
  worst=$(awk -v a="$worst" -v b="$secs" 'BEGIN { print (b > a ? b : a) }')
  th=$(proc_field "$korvel_pid" Threads)
  [ "$th" -gt "$max_threads" ] && max_threads=$th
  sleep 0.2
done
wait "$slow_pid" 2>/dev/null || true
connected=$(tr '\r' '\n' <"$work/slow.log" | sed 's/\x1b\[[0-9;]*[a-zA-Z]//g' |
  awk '$1 == "connected:" && $2 > m { m = $2 } END { print m + 0 }')
echo "probes: $probes, failed: $failed_probes, 1 s or slower: $slow_probes, slowest: ${worst} s (target < 1 s)"
echo "most connections slowhttptest held at once: ${connected:-?}; most server threads: $max_threads"
if kill -0 "$korvel_pid" 2>/dev/null; then echo "KorvelHTTP still runs"; else echo "KorvelHTTP has ended!"; fi

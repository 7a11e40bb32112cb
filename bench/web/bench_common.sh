# Shared by the web server's load and soak runs (sourced): a scratch folder $work and the
# processes in pids, both gone at exit; free_port, proc_field and start_korvel. Expects $bin
# and $sender_bin.
work=$(mktemp -d "/tmp/korvel-${bench_name:-bench}.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

proc_field() {  # proc_field PID NAME: a field of /proc/PID/status without its unit
  awk -v n="$2:" '$1 == n { print $2 }' "/proc/$1/status"
}

# start_korvel SENDER_OPTIONS...: the telemetry computer (the tests' sender with these
# options), then KorvelHTTP in its own folder, connected to it; returns once KorvelHTTP
# answers, with korvel_pid, korvel_port and the base address korvel set.
start_korvel() {
  korvel_port=$(free_port)
  local src_port
  src_port=$(free_port)
  "$sender_bin" --port "$src_port" "$@" >"$work/sender.log" 2>&1 &
  pids+=($!)
  mkdir -p "$work/korvel"
  printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<KorvelHTTP HTTP_port="%s" KorvelHost="127.0.0.1" KorvelPort="%s"/>\r\n' \
    "$korvel_port" "$src_port" >"$work/korvel/KorvelHTTP.config.xml"
  (cd "$work/korvel" && exec "$bin" --NoHideConsole) >"$work/korvel.log" 2>&1 &
  korvel_pid=$!
  pids+=($korvel_pid)
  korvel=http://127.0.0.1:$korvel_port
  for _ in $(seq 100); do
    curl -sf -o /dev/null "$korvel/toolface.json" && return 0
    if ! kill -0 "$korvel_pid" 2>/dev/null; then
      # a copy that finds another one's window ends at once, with status 0
      wait "$korvel_pid" && echo "KorvelHTTP ended at once: another copy runs on this computer" >&2
      break
    fi
    sleep 0.1
  done
  echo "KorvelHTTP does not answer" >&2
  cat "$work/korvel.log" >&2
  exit 1
}

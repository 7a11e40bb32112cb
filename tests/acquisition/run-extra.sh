#!/usr/bin/env bash
# Extra acquisition suites, run after the builds: the stream fuzz target for a bounded time
# (fails on any finding) and a smoke run of the command-line telemetry sender.
set -euo pipefail
root=${KORVEL_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"
fuzz_seconds=${KORVEL_FUZZ_SECONDS:-60}

work=$(mktemp -d)
sender_pid=
cleanup() {
  [ -n "$sender_pid" ] && kill "$sender_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

echo "--- acquisition: stream fuzzing for ${fuzz_seconds} s"
cmake --preset linux-fuzz >/dev/null
cmake --build --preset linux-fuzz --target wits0_stream_fuzz
fuzzer=build/linux-fuzz/tests/acquisition/fuzz/wits0_stream_fuzz

# Seeds: each receive is a 2-byte length followed by its bytes.
mkdir "$work/corpus"
printf '\x0f\xff&&\r\n0110987.6\r\n0722045.5\r\n072330\r\n2210KORVEL:8|5|x|12.5|\r\n2210KORVEL:7|6|x|187.3|\r\n2210KORVEL:9|4|x|+15|\r\n!!\r\n' >"$work/corpus/one-frame"
printf '\x00\x09&&\r\n0110a\x00\x20\r\n2210KORVEL:3|260|x|-20|\r\n!!\r\n&&\r\n07' >"$work/corpus/split"
printf '\x00\x10!!\r\n&&\r\n2210KORVEL:9|-1|x|5|\r\n\t\x7f\xff!!\r\n' >"$work/corpus/stray-end"
"$fuzzer" -dict=tests/acquisition/fuzz/wits0.dict -max_total_time="$fuzz_seconds" -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus"

echo "--- acquisition: command-line telemetry sender"
sender=build/linux/tests/support/korvel_telemetry_sender
[ -x "$sender" ] || cmake --build --preset linux --target korvel_telemetry_sender
"$sender" --port 0 --port-file "$work/port" --frame '&&\r\n0110{n}\r\n!!\r\n' --vary \
  --repeat-ms 50 --count 3 --then close --max-seconds 20 &
sender_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || { echo "the sender did not start listening"; exit 1; }
python3 - "$(cat "$work/port")" <<'PY'
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=10)
data = b""
while True:
    b = s.recv(4096)
    if not b:
        break
    data += b
want = b"".join(b"&&\r\n0110%d\r\n!!\r\n" % n for n in (1, 2, 3))
if data != want:
    sys.exit("sender sent %r, expected %r" % (data, want))
print("sender smoke run: ok")
PY

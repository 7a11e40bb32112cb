#!/usr/bin/env bash
# Extra suites of the web server: the template splitter and the request view under libFuzzer
# (AddressSanitizer and UndefinedBehaviorSanitizer, bounded runs), then the real KorvelHTTP
# (Linux build) fed by the tests' telemetry sender.
set -uo pipefail
root=${KORVEL_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root" || exit 1
failed=0

echo "--- fuzzing (linux-fuzz)"
if cmake --preset linux-fuzz >/dev/null &&
  cmake --build --preset linux-fuzz --target text2tree_fuzz request_view_fuzz; then
  fuzz_dir=$root/build/linux-fuzz/tests/web/fuzz
  run_fuzz() {  # run_fuzz NAME SECONDS SEED_FILES...
    local name=$1 seconds=$2
    shift 2
    local corpus=$fuzz_dir/corpus-$name
    mkdir -p "$corpus"
    for seed in "$@"; do cp -f "$seed" "$corpus/" 2>/dev/null; done
    timeout --kill-after=10 $((seconds + 60)) "$fuzz_dir/$name" -max_total_time="$seconds" \
      -dict="$root/tests/web/fuzz/${name%_fuzz}.dict" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$fuzz_dir/$name-" "$corpus" 2>&1 | tail -n 12
    local rc=${PIPESTATUS[0]}
    [ "$rc" -eq 0 ] || { echo "$name: FAILED ($rc)"; failed=1; }
  }
  run_fuzz text2tree_fuzz 45 "$root"/resources/*.html
  run_fuzz request_view_fuzz 15
else
  echo "building the fuzz targets failed"
  failed=1
fi

echo "--- end to end"
program=$root/build/linux/KorvelHTTP
sender=$root/build/linux/tests/support/korvel_telemetry_sender
if [ -x "$program" ] && [ -x "$sender" ]; then
  timeout --kill-after=10 180 python3 "$root/tests/web/end_to_end_test.py" "$program" "$sender" ||
    failed=1
else
  echo "missing $program or $sender: build the linux preset first"
  failed=1
fi

exit $failed

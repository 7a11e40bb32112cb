#!/usr/bin/env bash
# Browser tests in headless Chromium: the circle page's script against a scripted toolface
# document, then the pages of the real KorvelHTTP (Linux build) fed by the tests' telemetry
# sender. Every process runs under one time limit and is killed with it.
set -uo pipefail
root=${KORVEL_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
export KORVEL_ROOT=$root
cd "$root/tests/browser" || exit 1

if [ ! -d node_modules/playwright-core ]; then
  npm ci --no-audit --no-fund || { echo "npm ci failed"; exit 1; }
fi
for f in "$root/build/linux/KorvelHTTP" "$root/build/linux/tests/support/korvel_telemetry_sender"; do
  [ -x "$f" ] || { echo "missing $f: build the linux preset first"; exit 1; }
done

timeout --kill-after=10 420 node --test --test-concurrency=1 --test-timeout=120000 \
  script.test.mjs server.test.mjs

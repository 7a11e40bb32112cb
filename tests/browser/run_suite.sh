#!/bin/sh
# Runs one browser suite with node's test runner:  run_suite.sh NODE SUITE.test.mjs
# Where the suite's npm packages or the browser are not installed, it says in one line what
# to run instead of failing with a stack trace.
set -u
node=$1
suite=$2
cd "$(dirname "$0")" || exit 1
install_hint="run: bash scripts/install-deps.sh (or the README's test command, bash scripts/test-all.sh)"
if ! "$node" --input-type=module -e "await import('playwright-core')" >/dev/null 2>&1; then
  echo "browser tests: the npm package playwright-core is not installed in tests/browser/node_modules; $install_hint" >&2
  exit 1
fi
chromium=${KORVEL_CHROMIUM:-/usr/bin/chromium}
if [ ! -x "$chromium" ]; then
  echo "browser tests: no Chromium at $chromium; $install_hint" >&2
  exit 1
fi
exec "$node" --test --test-concurrency=1 --test-timeout=300000 "$suite"

#!/usr/bin/env bash
# Installs the browser driver from the lock file when it is missing or stale, then runs the test.
# Usage: run.sh WEB_CLIENT_DIR SCREENSHOT_DIR
set -euo pipefail
web=$1
export PELLORIN_SCREENSHOT_DIR=$2
if [[ ! -f "$web/node_modules/.package-lock.json" || "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]]; then
  (cd "$web" && npm ci --no-audit --no-fund --ignore-scripts --silent)
fi
exec node "$(dirname "$0")/client_views_test.mjs"

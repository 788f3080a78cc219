#!/usr/bin/env bash
# Starts or stops the test backend for a CTest run.
# Usage: fixture.sh start PROGRAM DIR SCHEMA_DIR [WEATHER_PORT] | fixture.sh stop PROGRAM DIR
set -euo pipefail
cmd=$1 program=$2 dir=$3
case "$cmd" in
  start)
    schema=$4
    # The weather import reads from a stand-in provider on this loopback port, served by its test;
    # the key is only something for that test to look for in replies and the log.
    if [[ -n "${5:-}" ]]; then
      export LOCALBASE_WEATHER_URL="http://127.0.0.1:$5/timeline"
      export LOCALBASE_WEATHER_KEY="fixture-weather-key-7f3a"
      export LOCALBASE_WEATHER_TIMEOUT_MS=2000
    fi
    # Served as a local run's backend is (the shipped sales ledger, the build's platform owner address).
    # shellcheck source=../../scripts/lib/local-backend.sh
    . "$(dirname "$0")/../../scripts/lib/local-backend.sh"
    local_backend_environment "${PELLORIN_BUILD_DIR:?the build folder}"
    "$program" stop --data "$dir" >/dev/null 2>&1 || true
    rm -rf "$dir"
    mkdir -p "$dir"
    log="$dir.log"
    # Detached, with its output in a log, so CTest does not wait for it.
    # Every test runs from the same client address: only the limits per e-mail address apply, with
    # room for a few mails to one address. Links of the backend client's own tests lead to pellorin://app.
    setsid "$program" serve --data "$dir" --port 0 --extra-migrations "$schema" --redirect-allow pellorin://app \
      --rate-limit sign-ins-per-client=0/300 --rate-limit verifications-per-client=0/300 \
      --rate-limit mails-per-client=0/3600 --rate-limit mails-per-address=5/60 >"$log" 2>&1 </dev/null &
    pid=$!
    for _ in $(seq 1 600); do
      if [[ -s "$dir/env" ]]; then
        echo "test backend: $(grep -m1 ready "$log" || true)"
        exit 0
      fi
      if ! kill -0 "$pid" 2>/dev/null; then
        echo "test backend failed to start:" >&2
        cat "$log" >&2
        exit 1
      fi
      sleep 0.1
    done
    echo "test backend did not become ready in 60 s:" >&2
    cat "$log" >&2
    exit 1
    ;;
  stop)
    "$program" stop --data "$dir"
    # Under a sanitizer the shared backend reports a fault in its log, which no test reads; the run
    # fails on it here (AddressSanitizer's report, or UndefinedBehaviorSanitizer's "FILE:LINE:COL:
    # runtime error:" line).
    if grep -q -E '^==[0-9]+==ERROR: AddressSanitizer|^[^ ]+:[0-9]+:[0-9]+: runtime error: ' "$dir.log" 2>/dev/null; then
      echo "the test backend reported a sanitizer finding:" >&2
      cat "$dir.log" >&2
      exit 1
    fi
    ;;
  *)
    echo "usage: fixture.sh start|stop PROGRAM DIR [SCHEMA_DIR]" >&2
    exit 2
    ;;
esac

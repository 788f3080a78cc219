# shellcheck shell=bash
# shellcheck disable=SC2034 # what it sets is read by the scripts that source it
# Sourced by the benches: starts a localbase instance of their own for one run and stops it when
# the script exits. start_instance PROGRAM NAME serves PROGRAM over a new folder /tmp/NAME.XXXXXX
# with the benchmark schema (schema/ beside this file) and returns once the instance has written its
# settings, which it then takes in (PELLORIN_BACKEND_URL, the keys). Sets program (the program's
# full path), dir (the folder; the cluster's data in $dir/data), log (the gateway's output) and
# gateway_pid.
start_instance() {
  program=$(realpath "$1")
  dir=$(mktemp -d "/tmp/$2.XXXXXX")
  chmod 711 "$dir"
  log="$dir.log"
  trap stop_instance EXIT
  local schema
  schema="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/schema"
  "$program" serve --data "$dir/data" --port 0 --extra-migrations "$schema" >"$log" 2>&1 &
  gateway_pid=$!
  for _ in $(seq 1 600); do [[ -s "$dir/data/env" ]] && break; sleep 0.1; done
  [[ -s "$dir/data/env" ]] || { cat "$log" >&2; exit 1; }
  # shellcheck disable=SC1091
  . "$dir/data/env"
}

stop_instance() {
  "$program" stop --data "$dir/data" >/dev/null 2>&1 || true
  rm -rf "$dir" "$log"
}

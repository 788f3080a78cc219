# Shared by the scripts that use the local backend of scripts/run. Source it from the repository root.

# Where the local backend keeps its data: PELLORIN_LOCAL_DIR, else the user's data folder. As root
# the database runs as the postgres user, which cannot enter root's home folder.
local_backend_dir() {
  local default_dir=${XDG_DATA_HOME:-$HOME/.local/share}/pellorin/localbase
  [[ $(id -u) -eq 0 ]] && default_dir=/var/lib/pellorin/localbase
  echo "${PELLORIN_LOCAL_DIR:-$default_dir}"
}

# The address that links in the local backend's mails lead to, and the web application address the
# locally built app sends with invitations and password resets: the two must agree, or the backend
# refuses to mail the links.
# The local backend serves the client web front too, so the links the app mails (built on this
# address) open on it: it listens on this port.
local_site_port=3000
local_site_url=http://localhost:$local_site_port

# The settings the local backend of a local run serves with, exported: the accounting report reads
# its sales from the fictional ledger shipped beside localbase unless LOCALBASE_SALES_LEDGER names
# another, and filing deadline reminders are mailed to the platform owner address the app of the
# build folder $1 is built with (its PELLORIN_PLATFORM_OWNER_EMAIL), so they reach the outbox.
local_backend_environment() {
  local build_dir=$1 root owner
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  export LOCALBASE_SALES_LEDGER=${LOCALBASE_SALES_LEDGER:-$root/src/localbase/ledger/fictional-sales-ledger.json}
  owner=$(sed -n 's/^PELLORIN_PLATFORM_OWNER_EMAIL:[A-Z]*=//p' "$build_dir/CMakeCache.txt" 2>/dev/null | head -n 1)
  if [[ -z "$owner" ]]; then
    echo "No PELLORIN_PLATFORM_OWNER_EMAIL in $build_dir/CMakeCache.txt: filing reminders are not mailed." >&2
  fi
  export LOCALBASE_PLATFORM_OWNER_EMAIL=$owner
}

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

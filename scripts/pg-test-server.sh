#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests, on loopback only.
#   pg-test-server.sh start DIR   starts it and writes DIR/server.env and DIR/pgpass
#   pg-test-server.sh stop DIR    stops it and removes its data folder and DIR's files
# The server runs as an unprivileged user (initdb refuses root); its data sits in a private
# folder under /tmp that user owns, so DIR may be anywhere, e.g. in a root-owned build folder.
set -euo pipefail

usage() {
  echo "usage: $0 start|stop DIR" >&2
  exit 2
}
[ $# -eq 2 ] || usage
ACTION=$1
# The clients read the pass file's path from server.env, so it must not depend on their folder.
DIR=$(realpath -m -- "$2")
PG_OSUSER_SYSTEM=entrylogix-pg
DB_ROLE=entrylogix
DB_NAME=entrylogix
FIRST_PORT=55432
PORT_TRIES=100

# Clients' PG* settings must not redirect our own admin steps to some other server.
unset PGHOST PGHOSTADDR PGPORT PGUSER PGDATABASE PGPASSWORD PGPASSFILE PGSERVICE PGSERVICEFILE PGOPTIONS

# Reads KEY from DIR/server.env; empty when missing.
env_value() {
  [ -f "$DIR/server.env" ] || return 0
  sed -n "s/^$1=//p" "$DIR/server.env" | head -n 1
}

# Runs a command as the server's OS user, from a folder that user can enter.
as_osuser() {
  if [ "$OSUSER" = "$(id -un)" ]; then
    (cd "$RUNBASE" && "$@")
  else
    (cd "$RUNBASE" && runuser -u "$OSUSER" -- "$@")
  fi
}

# Only folders this script made are ever removed as the server's base.
remove_runbase() {
  case "$(basename "$1")" in
    entrylogix-pg.*) rm -rf -- "$1" ;;
  esac
}

stop_server() {
  local pg_ctl datadir
  pg_ctl=$(env_value pg_ctl)
  datadir=$(env_value datadir)
  OSUSER=$(env_value osuser)
  if [ -n "$datadir" ] && [ -d "$datadir" ]; then
    RUNBASE=$(dirname "$datadir")
    if [ -f "$datadir/postmaster.pid" ] && [ -x "$pg_ctl" ] && [ -n "$OSUSER" ]; then
      as_osuser "$pg_ctl" stop -D "$datadir" -m fast -w -t 60 >/dev/null 2>&1 || true
    fi
    remove_runbase "$RUNBASE"
  fi
  rm -f -- "$DIR/server.env" "$DIR/pgpass"
  rmdir -- "$DIR" 2>/dev/null || true
}

newest_bindir() {
  local bindir
  bindir=$(find /usr/lib/postgresql -mindepth 2 -maxdepth 2 -name bin -type d 2>/dev/null | sort -V | tail -n 1)
  if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
    echo "$0: no PostgreSQL server under /usr/lib/postgresql (install the postgresql package)" >&2
    exit 1
  fi
  echo "$bindir"
}

# Only a quick skip of ports already in use; the start itself is the real test.
port_is_free() {
  command -v ss >/dev/null || return 0
  ! ss -Hltn "sport = :$1" | grep -q .
}

# Whatever fails during a start leaves no server and no folder behind.
abandon_start() {
  if [ -n "$STARTED" ]; then
    as_osuser "$BINDIR/pg_ctl" stop -D "$DATADIR" -m immediate -w >/dev/null 2>&1 || true
  fi
  remove_runbase "$RUNBASE"
  rm -f -- "$DIR/server.env" "$DIR/server.env.tmp" "$DIR/pgpass"
}

start_server() {
  if [ -f "$DIR/server.env" ]; then
    if "$(newest_bindir)/pg_isready" -q -h 127.0.0.1 -p "$(env_value port)" -t 5 2>/dev/null; then
      exit 0
    fi
    stop_server
  fi

  local bindir
  bindir=$(newest_bindir)
  if [ "$(id -u)" -eq 0 ]; then
    OSUSER=$PG_OSUSER_SYSTEM
    id -u "$OSUSER" >/dev/null 2>&1 ||
      useradd --system --no-create-home --shell /usr/sbin/nologin "$OSUSER" ||
      id -u "$OSUSER" >/dev/null # another start made it meanwhile
  else
    OSUSER=$(id -un)
  fi

  mkdir -p "$DIR"
  RUNBASE=$(mktemp -d /tmp/entrylogix-pg.XXXXXX)
  BINDIR=$bindir
  DATADIR=$RUNBASE/data
  STARTED=""
  trap abandon_start EXIT
  local datadir=$DATADIR sockdir=$RUNBASE/run
  mkdir "$sockdir"
  [ "$OSUSER" = "$(id -un)" ] || chown "$OSUSER:" "$RUNBASE" "$sockdir"

  as_osuser "$bindir/initdb" -D "$datadir" -U "$OSUSER" -E UTF8 --locale=C.UTF-8 \
    --auth-local=peer --auth-host=reject >"$RUNBASE/initdb.log" 2>&1 ||
    { cat "$RUNBASE/initdb.log" >&2; false; }

  # The admin steps come through the private socket as the server's own OS user; everyone else
  # only by password over loopback.
  as_osuser tee "$datadir/pg_hba.conf" >/dev/null <<EOF
local all $OSUSER peer
host all $DB_ROLE 127.0.0.1/32 scram-sha-256
EOF
  # Durability settings stay as shipped: the tests must see the server the desks really use.
  as_osuser tee -a "$datadir/postgresql.conf" >/dev/null <<EOF

# entrylogix test server
listen_addresses = '127.0.0.1'
unix_socket_directories = '$sockdir'
unix_socket_permissions = 0700
max_connections = 200
shared_buffers = 32MB
password_encryption = 'scram-sha-256'
include_if_exists = 'port.conf'
EOF

  # A port that looked free may be taken before the server binds it (another build's tests),
  # so a start that fails only for its port moves on to the next one.
  local port="" candidate log=$datadir/server.log
  for ((candidate = FIRST_PORT; candidate < FIRST_PORT + PORT_TRIES; candidate++)); do
    port_is_free "$candidate" || continue
    echo "port = $candidate" | as_osuser tee "$datadir/port.conf" >/dev/null
    as_osuser tee "$log" </dev/null >/dev/null
    if as_osuser "$bindir/pg_ctl" start -D "$datadir" -l "$log" -w -t 60 -s >/dev/null 2>&1; then
      STARTED=1
      port=$candidate
      break
    fi
    grep -q 'could not bind\|could not create any TCP/IP sockets' "$log" || break
  done
  if [ -z "$port" ]; then
    echo "$0: the server did not start; its log:" >&2
    tail -n 30 "$log" >&2 || true
    false
  fi

  # The password never appears on a command line: psql reads it on stdin.
  local password
  password=$(od -An -tx1 -N24 /dev/urandom | tr -d ' \n')
  printf "CREATE ROLE %s LOGIN CREATEDB PASSWORD '%s';\nCREATE DATABASE %s OWNER %s;\n" \
    "$DB_ROLE" "$password" "$DB_NAME" "$DB_ROLE" |
    as_osuser "$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$sockdir" -p "$port" -U "$OSUSER" -d postgres >/dev/null

  (
    umask 077
    printf '127.0.0.1:%s:*:%s:%s\n' "$port" "$DB_ROLE" "$password" >"$DIR/pgpass"
  )
  chmod 600 "$DIR/pgpass"
  cat >"$DIR/server.env.tmp" <<EOF
host=127.0.0.1
port=$port
user=$DB_ROLE
passfile=$DIR/pgpass
database=$DB_NAME
datadir=$datadir
pg_ctl=$bindir/pg_ctl
osuser=$OSUSER
EOF
  mv -f "$DIR/server.env.tmp" "$DIR/server.env"
  trap - EXIT
}

case "$ACTION" in
  start) start_server ;;
  stop) stop_server ;;
  *) usage ;;
esac

#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests: `start DIR` initialises it in DIR (which it
# creates), listening only on a Unix socket in DIR, with the login role the tests use; `stop DIR`
# stops it and removes DIR. The server refuses to run as root, so as root the cluster belongs to
# the unprivileged `postgres` account that Debian's package creates.
#
# After start, DIR/conninfo holds the connection of the test role (password included: the tests
# check that it is never shown).
set -euo pipefail

command=${1:-}
dir=${2:-}
[ -n "$command" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -n "$bin" ] && [ -x "$bin/initdb" ] || {
  echo "PostgreSQL server binaries not found in /usr/lib/postgresql/*/bin (scripts/install-deps.sh installs postgresql)" >&2
  exit 1
}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

case "$command" in
  start)
    if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
      echo "running as root and there is no postgres account to run the server" >&2
      exit 1
    fi
    rm -rf "$dir"
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
    chmod 700 "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U postgres --auth-local=trust --auth-host=reject \
      -E UTF8 --no-locale >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    # The superuser keeps trust on the socket; every other role logs in with its password.
    cat >"$dir/data/pg_hba.conf" <<HBA
local all postgres trust
local all all scram-sha-256
HBA
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-k $dir -c listen_addresses= -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
      start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    password="vxfr-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
    as_owner "$bin/psql" -h "$dir" -U postgres -d postgres -v ON_ERROR_STOP=1 -q \
      -c "CREATE ROLE vxfr LOGIN CREATEDB CREATEROLE PASSWORD '$password'" \
      -c "CREATE DATABASE vxfr OWNER vxfr" >/dev/null
    echo "host=$dir port=5432 dbname=vxfr user=vxfr password=$password" >"$dir/conninfo"
    chmod 644 "$dir/conninfo"
    ;;
  stop)
    if [ -f "$dir/data/postmaster.pid" ]; then
      as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 ||
        as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac

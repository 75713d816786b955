#!/usr/bin/env bash
# Starts the private PostgreSQL 15 cluster of the project on its own port (creating it on first use).
set -euo pipefail
source "$(dirname "$0")/env.sh"

mkdir -p "$ERP_PGDIR"
[[ $(id -u) -eq 0 ]] && chown postgres:postgres "$ERP_PGDIR"
chmod 700 "$ERP_PGDIR"

if [[ ! -f $ERP_PGDIR/data/PG_VERSION ]]; then
  as_pg_owner "$(pg_bin)/initdb" -D "$ERP_PGDIR/data" -U "$ERP_PGSUPER" -E UTF8 --locale=C.UTF-8 \
    --auth-local=trust --auth-host=scram-sha-256 >/dev/null
  cat >>"$ERP_PGDIR/data/postgresql.conf" <<CONF
port = $ERP_PGPORT
listen_addresses = '127.0.0.1'
unix_socket_directories = '$ERP_PGDIR'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
timezone = 'UTC'
CONF
fi

if as_pg_owner "$(pg_bin)/pg_ctl" -D "$ERP_PGDIR/data" status >/dev/null 2>&1; then
  echo "pg-start: cluster already running on port $ERP_PGPORT"
else
  if ! as_pg_owner "$(pg_bin)/pg_ctl" -D "$ERP_PGDIR/data" -l "$ERP_PGDIR/server.log" -w start >/dev/null; then
    echo "pg-start: the cluster did not start (is port $ERP_PGPORT taken? set ERP_PGPORT); its log ends with:" >&2
    tail -n 5 "$ERP_PGDIR/server.log" >&2 || true
    exit 1
  fi
  echo "pg-start: cluster running on port $ERP_PGPORT (socket in $ERP_PGDIR)"
fi

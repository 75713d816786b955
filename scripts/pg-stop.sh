#!/usr/bin/env bash
# Stops the private PostgreSQL cluster started by pg-start.sh.
set -euo pipefail
source "$(dirname "$0")/env.sh"
if [[ -f $ERP_PGDIR/data/PG_VERSION ]] && as_pg_owner "$(pg_bin)/pg_ctl" -D "$ERP_PGDIR/data" status >/dev/null 2>&1; then
  as_pg_owner "$(pg_bin)/pg_ctl" -D "$ERP_PGDIR/data" -m fast -w stop >/dev/null
  echo "pg-stop: cluster on port $ERP_PGPORT stopped"
fi

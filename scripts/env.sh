# Shared settings of the scripts; sourced, not run.
# Every value can be overridden from the environment.
ROOT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export ERP_PGPORT=${ERP_PGPORT:-55432}
export ERP_PGDIR=${ERP_PGDIR:-/var/tmp/erp-pg-$ERP_PGPORT}   # data and socket of the private cluster
export ERP_PGHOST=${ERP_PGHOST:-$ERP_PGDIR}
if [[ -z ${ERP_PGSUPER:-} ]]; then
  if [[ $(id -u) -eq 0 ]]; then ERP_PGSUPER=postgres; else ERP_PGSUPER=$(id -un); fi
fi
export ERP_PGSUPER
export ERP_TEMPLATE_DB=${ERP_TEMPLATE_DB:-erp_template}
export ERP_DEMO_DB=${ERP_DEMO_DB:-erp}
# The PostgreSQL ODBC driver registered without its log files (see scripts/odbc/odbcinst.ini).
export ODBCSYSINI=${ODBCSYSINI:-$ROOT_DIR/scripts/odbc}
export BUILD_DIR=${BUILD_DIR:-$ROOT_DIR/build}
export ERP_CUPSDIR=${ERP_CUPSDIR:-/var/tmp/erp-cups-$ERP_PGPORT}   # the private CUPS scheduler of the label tests
# The folder of the PostgreSQL 15 programs, looked up at each use: a script that installs them
# after reading this file (demo.sh, test.sh) finds them too.
pg_bin() {
  ls -d /usr/lib/postgresql/15/bin 2>/dev/null || true
}

# Runs a command as the postgres user when we are root (PostgreSQL refuses to run as root).
as_pg_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

erp_psql() {
  "$(pg_bin)/psql" -X -q -v ON_ERROR_STOP=1 -h "$ERP_PGHOST" -p "$ERP_PGPORT" -U "$ERP_PGSUPER" "$@"
}

# Starts the private cluster for this run; stop_cluster_if_started (run at exit) stops it again
# unless it was already running before.
cluster_started_here=0
start_cluster_for_this_run() {
  if ! as_pg_owner "$(pg_bin)/pg_ctl" -D "$ERP_PGDIR/data" status >/dev/null 2>&1; then
    cluster_started_here=1
  fi
  trap stop_cluster_if_started EXIT
  "$ROOT_DIR/scripts/pg-start.sh"
}

stop_cluster_if_started() {
  if ((cluster_started_here)); then "$ROOT_DIR/scripts/pg-stop.sh" || true; fi
}

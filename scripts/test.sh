#!/usr/bin/env bash
# Runs every test from a fresh clone: installs what is missing, builds, starts the private
# PostgreSQL cluster, creates the ERP database, runs the tests and stops what it started.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

scripts/install-deps.sh
scripts/build.sh

started_cluster=0
if ! as_pg_owner "$PG_BIN/pg_ctl" -D "$ERP_PGDIR/data" status >/dev/null 2>&1; then started_cluster=1; fi
cleanup() { if ((started_cluster)); then scripts/pg-stop.sh || true; fi; }
trap cleanup EXIT
scripts/pg-start.sh
scripts/erp-db.sh

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 --timeout 600 "$@"
